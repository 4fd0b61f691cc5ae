/*
 * Compresses interleaved float samples into a complete Ogg Vorbis stream in memory. EncodeVorbis
 * sends three header packets first, then feeds the samples to libvorbis in chunks; the packets
 * that come out pass through one Ogg stream, and Append collects its finished pages. All the
 * library state lives for a single call.
 */
#include <stdexcept>

#include <vorbis/vorbisenc.h>

#include "content/vorbis_writer.h"

namespace content {

namespace {

// Copies the page at once, because its header and body point into memory that libogg reuses on
// later stream calls.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate,
                                  float quality,
                                  const std::vector<std::pair<std::string, std::string>>& comments) {
    // The channel test comes first, which keeps the remainder from dividing by zero. Empty input
    // passes and goes straight to the end-of-stream call.
    if (channels < 1 || rate < 1 || interleaved.size() % size_t(channels))
        throw std::invalid_argument("Vorbis input");
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality)) {
        // Only info has been set up at this point, so it is all there is to clear.
        vorbis_info_clear(&info);
        throw std::runtime_error("Vorbis encoder rejects the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& [key, value] : comments) vorbis_comment_add_tag(&comment, key.c_str(), value.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x54564d31);  // fixed serial: same bytes on every run

    std::vector<uint8_t> out;
    ogg_page page;
    ogg_packet packet;
    {
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        // The audio starts on a fresh page, as decoders expect.
        while (ogg_stream_flush(&stream, &page)) Append(out, page);
    }

    const size_t frames = interleaved.size() / size_t(channels);
    const size_t chunk = 4096;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        // For 10,000 frames the passes take 4096, 4096 and 1808, and a last pass with n at 0
        // closes the stream.
        const size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            // libvorbis wants one array per channel: in stereo, frame 3 comes from samples 6 and
            // 7.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // One chunk may complete no block or several, so the encoder is drained after each write.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // Ends the loop even if no page marked as the last has come out yet; the flush below
        // writes what is left.
        if (n == 0) finished = true;
    }
    while (ogg_stream_flush(&stream, &page)) Append(out, page);

    // The block goes before the encoder state it was made from, and info goes last because that
    // state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace content
