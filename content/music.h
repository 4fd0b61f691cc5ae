// The background music: four public-domain carols arranged as note events, synthesised
// (music box, bells, a soft pad, bass, sleigh bells) and written as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace content {

constexpr int kMusicRate = 44100;
constexpr int kMusicChannels = 2;
// 147.6 seconds; the piece ends in silence so that the loop back to the start is clean.
constexpr int64_t kMusicFrames = 6509160;

// ---------------------------------------------------------------------------- score
enum class Voice { MusicBox, Bells, Pad, Bass, SleighBells };

struct NoteEvent {
    double start = 0;     // seconds
    double length = 0;    // seconds the note is held (percussive voices ring on)
    float pitch = 60;     // MIDI note number, 69 = A 440 Hz
    float velocity = 1;   // 0..1
    float pan = 0;        // -1 left .. 1 right
    Voice voice = Voice::MusicBox;
};

// A line of notes: "E5 E5 E5:2 | G5:1.5 r:.5" — pitch (letter, optional # or b, octave)
// or r for a rest, an optional length in beats after ':' (default 1); '|' marks bars
// and is ignored. Returns (MIDI pitch or -1 for a rest, beats) pairs; throws on a
// malformed token.
struct ScoreNote {
    int pitch = -1;
    double beats = 1;
};
std::vector<ScoreNote> ParseMelody(std::string_view text);

// Chord symbols with lengths in beats: "C:4 F:2 G7:2 Am:3 D7:3 r:1".
struct ScoreChord {
    int root = -1;  // pitch class 0..11, -1 for no chord
    std::vector<int> intervals;
    double beats = 1;
};
std::vector<ScoreChord> ParseChords(std::string_view text);

// The whole arrangement, sorted by start time; everything ends before kMusicFrames.
std::vector<NoteEvent> ArrangeMusic();

// ---------------------------------------------------------------------------- synthesis
// Interleaved stereo floats, `frames` long, peak normalised below full scale. The work is
// split into fixed blocks rendered on up to `threads` threads; the result does not depend
// on the number of threads.
std::vector<float> RenderMusic(const std::vector<NoteEvent>& events, int64_t frames, int threads);

// Music/music.ogg of the main archive.
void WriteMusic(const std::filesystem::path& mainDir);

}  // namespace content
