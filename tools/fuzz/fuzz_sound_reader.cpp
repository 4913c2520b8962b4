// Sound files as the sound readers open and decode them: RIFF WAVE files, and
// Ogg Vorbis files (inputs that start with "OggS") through the Ogg cache.
#include "tools/fuzz/FuzzDataRoot.h"
#include "ry2api/rysound3/rysoundreader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    FuzzDataRootWrite(FuzzDataRoot("/tmp/fuzz_sound_XXXXXX") + (ogg ? "/input.ogg" : "/input.wav"), data, size);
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
