// Sound files as the sound readers open and decode them: RIFF WAVE files, and
// Ogg Vorbis files (inputs that start with "OggS") through the Ogg cache.
#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rysoundreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Root()
{
    static std::string root = [] {
        char pattern[] = "/tmp/fuzz_sound_XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string r = made ? made : "/tmp";
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::ResetConfiguration();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(r).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        Pellum::FlushGamePathCache();
        RyFileSystemInit(RY_DEVICE_HOST);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileSetRootDir(nullptr);
        return r;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    const std::string path = Root() + (ogg ? "/input.ogg" : "/input.wav");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Pellum::FlushGamePathCache();
    OggReader reader;
    WAVEFORMATEX format = {};
    uint32_t info[3] = {};
    if (reader.Open(nullptr, ogg ? "input.ogg" : "input", &format, info) == 0) {
        std::vector<uint8_t> buffer(4096);
        for (int i = 0; i < 64; ++i) {
            uint32_t got = 0;
            if (reader.Read(buffer.data(), uint32_t(buffer.size()), &got) != 0 || got == 0) break;
        }
        reader.SetPosition(0.5f);
        reader.GetSizeBytes();
        reader.Rewind();
        reader.Close();
    }
    return 0;
}
