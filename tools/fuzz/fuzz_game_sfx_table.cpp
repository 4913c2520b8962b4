// The game sound table's file over arbitrary text: every id keeps a sample
// the registry knows or -1, and every character sound name stays terminated.
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Runs the sound table reader against a registry of three samples. Samples builds that registry on
// its first call and returns the same one afterwards; the entry point installs it in gSoundSystem
// for the read and puts the earlier pointer back at the end.
SoundInterface* Samples()
{
    static SoundInterface* sound = [] {
        RyMemInit();
        auto* s = new SoundInterface;
        SoundInterface_InitSampleTable(s);
        for (const char* name : {"jump", "land", "splash"}) {
            SfxSample record = SfxSample_Defaults();
            const size_t n = std::strlen(name) + 1;
            // The length includes the terminator, so "jump" takes five bytes.
            record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "fuzz"));
            std::memcpy(record.name, name, n);
            Sfx_AddSample(s, record);
        }
        return s;
    }();
    return sound;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    SoundInterface* const saved = gSoundSystem;
    gSoundSystem = Samples();
    std::vector<uint8_t> text(data, data + size);
    GameSfx_InitTable();
    if (RyParser* p = RyParOpenMem("sfx.txt", text.data(), static_cast<uint32_t>(text.size()))) {
        GameSfx_ReadTable(p);
        RyParCloseFile(p);
    }
    // Three samples were added, so 0 to 2 are the valid indexes and -1 stands for no sample.
    for (int32_t id = 0; id < kGameSfxIdCount; ++id)
        if (gGameSfx.samples[id] < -1 || gGameSfx.samples[id] > 2)
            std::abort();
    // The search is bounded by the array's size, so an unterminated name is caught without reading
    // past it.
    for (const auto& name : gGameSfx.charSoundNames)
        if (!std::memchr(name, 0, sizeof name))
            std::abort();
    gSoundSystem = saved;
    return 0;
}
