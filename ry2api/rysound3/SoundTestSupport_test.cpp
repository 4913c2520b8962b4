/*
 * Prepares a temporary game folder for sound tests and builds RIFF data in memory. The constructor
 * points the path translation and the engine's file layer at that folder, Write puts files into
 * it, and the destructor resets the process-wide path settings.
 */
#include "ry2api/rysound3/SoundTestSupport_test.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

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
    // Earlier path settings are cleared before the new root is set, and the cache is flushed
    // afterwards so that no lookup made under an older root survives.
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
    // A path looked up before the file existed may be cached, so the cache is dropped after the
    // write.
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
    // Cuts or zero-fills the 16 bytes written above: a fmtSize of 18 adds two zero bytes.
    fmt.resize(std::max<size_t>(w.fmtSize, 0), '\0');
    std::string body = "WAVE" + Chunk("fmt ", fmt) + w.between + Chunk("data", w.data);
    std::string s = "RIFF";
    // Counts WAVE and the chunks but not the 8-byte header: 8 data bytes with the default format
    // give 4 + 24 + 16 = 44.
    Put32(s, uint32_t(body.size()));
    return s + body;
}

} // namespace ry::test
