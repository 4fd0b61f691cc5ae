#include <stdexcept>
#include <thread>

#include "content/image.h"
#include "content/music.h"
#include "content/vorbis_writer.h"

namespace content {

void WriteMusic(const std::filesystem::path& mainDir) {
    const std::vector<NoteEvent> events = ArrangeMusic();
    const int threads = int(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));
    const std::vector<float> samples = RenderMusic(events, kMusicFrames, threads);
    // Quality 0.35 keeps the bells and sleigh bells clean at about 1.5 MB for the piece.
    WriteFile(mainDir / "Music" / "music.ogg",
              EncodeVorbis(samples, kMusicChannels, kMusicRate, 0.35f,
                           {{"TITLE", "Christmas carols"}, {"ARTIST", "Tindervale"}}));
}

}  // namespace content
