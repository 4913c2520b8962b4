#include "ry2api/rysound3/SoundTestSupport_test.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ry::test {

SoundDataRoot::SoundDataRoot() : root_(temp_.path() / "game")
{
    std::filesystem::create_directories(root_);
    RyMemInit();
    RyThreadInitMain();
    CMacFilePath::ResetConfiguration();
    CMacFilePath::SetTranslateByDefault(true);
    CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(root_.string()).c_str(), -1, kCFStringEncodingUTF8),
                                true, 0);
    Pellum::FlushGamePathCache();
    RyFileSystemInit(RY_DEVICE_HOST);
    RyFileSetCurrentDevice(&RyFileHostDevice);
    RyFileSetRootDir(nullptr);
}

SoundDataRoot::~SoundDataRoot()
{
    RyFileSetRootDir(nullptr);
    CMacFilePath::ResetConfiguration();
    Pellum::FlushGamePathCache();
}

void SoundDataRoot::Write(const std::string& gamePath, const std::string& bytes) const
{
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    WriteFile(root_ / p, bytes);
    Pellum::FlushGamePathCache();
}

namespace {
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v)
{
    s.push_back(char(v));
    s.push_back(char(v >> 8));
}
} // namespace

std::string Chunk(const char* id, const std::string& body)
{
    std::string s(id, 4);
    Put32(s, uint32_t(body.size()));
    return s + body;
}

std::string MakeWav(const WavSpec& w)
{
    std::string fmt;
    Put16(fmt, w.tag);
    Put16(fmt, w.channels);
    Put32(fmt, w.rate);
    Put32(fmt, w.rate * w.blockAlign);
    Put16(fmt, w.blockAlign);
    Put16(fmt, w.bits);
    fmt.resize(std::max<size_t>(w.fmtSize, 0), '\0');
    std::string body = "WAVE" + Chunk("fmt ", fmt) + w.between + Chunk("data", w.data);
    std::string s = "RIFF";
    Put32(s, uint32_t(body.size()));
    return s + body;
}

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
