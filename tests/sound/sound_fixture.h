// Helpers shared by the sound tests: a small Ogg Vorbis stream made on the spot, an
// independent decode of it, and the SDL "disk" output captured to a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soundtest {

// A tone of `frames` frames, each channel at its own pitch, encoded with libvorbisenc.
std::vector<uint8_t> MakeOgg(int rate, int channels, int frames);

// Interleaved 16-bit PCM decoded through stdio and ov_open, not through the library.
std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& ogg);

// Every value times volume / 100, as the library's gain is applied.
std::vector<int16_t> Scaled(const std::vector<int16_t>& pcm, int volume);

// Drops the leading frames that are silent in every channel.
std::vector<int16_t> WithoutLeadingSilence(const std::vector<int16_t>& pcm, int channels);

// Where `period` repeats back to back in `written`, starting at the first sound written
// (which is the first sound of the period): the count of whole copies and the index after
// the last.
struct Periods {
    int count = 0;
    size_t end = 0;
};
Periods FindPeriods(const std::vector<int16_t>& written, const std::vector<int16_t>& period);

// Points SDL's audio at the disk driver writing to a new file in the test's temp dir.
struct DiskOutput {
    std::string path;
    DiskOutput();
    ~DiskOutput();
    std::vector<int16_t> Read() const;
    size_t Bytes() const;
};

// 0 for a file that does not exist.
size_t FileSize(const std::string& path);

// Gives every test program its own temporary directory, so that counting files is not
// disturbed by other programs running beside it.
std::string PrivateTempDir();

// Names in the temporary directory that begin with "bas".
std::vector<std::string> LibraryFiles();

// Spins until `done` holds; false if it still does not after `limit` (a fault, not a wait).
bool WaitFor(const std::function<bool()>& done,
             std::chrono::seconds limit = std::chrono::seconds(20));

}  // namespace soundtest
