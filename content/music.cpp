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
    // Quality 0.2 is about 96 kbit/s: the file stays near 2 MB.
    WriteFile(mainDir / "Music" / "music.ogg",
              EncodeVorbis(samples, kMusicChannels, kMusicRate, 0.2f,
                           {{"TITLE", "Christmas carols"}, {"ARTIST", "Tindervale"}}));
}

}  // namespace content
