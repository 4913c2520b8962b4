/*
 * Builds a sine tone as an Ogg Vorbis stream in memory. Three header packets come first, then the
 * samples go to the encoder in chunks, and finished blocks become packets, then pages appended to
 * the returned string. If the encoder refuses the settings, the string is empty.
 */
#include "ry2api/rysound3/OggFixture_test.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace ry::test {

std::string MakeOgg(int channels, int rate, int frames, float frequency)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return {};
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::string out;
    auto flushPage = [&](bool force) {
        ogg_page og;
        // A flush also writes out a part-filled page, while pageout waits until enough data has
        // gathered.
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
            out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
        }
    };
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    // Vorbis audio must begin on a fresh page after the headers.
    flushPage(true);
    int done = 0;
    while (true) {
        const int n = std::min(frames - done, 1024);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * frequency * float(done + i) / float(rate));
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            // Zero samples mark the end of the stream, so the loop below drains the last blocks.
            // With 2500 frames the chunks are 1024, 1024, 452, then this.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPage(false);
            }
        }
        if (n <= 0) break;
    }
    flushPage(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace ry::test
