// Ogg Vorbis encoding through libvorbisenc, for the music.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace content {

// Encodes interleaved float samples (-1..1) at variable bit rate; `quality` is libvorbis's
// -0.1..1 scale. The stream serial number is fixed so that the bytes are the same every
// run. `comments` become the stream's tags (e.g. {"TITLE", "..."}).
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate,
                                  float quality,
                                  const std::vector<std::pair<std::string, std::string>>& comments = {});

}  // namespace content
