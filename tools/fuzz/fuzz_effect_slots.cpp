// The effect slot file over arbitrary text, read from a temporary data root
// for two game kinds.
#include "game/levels/EffectSlots.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_effect_slots_XXXXXX");
    mkdir((root + "/stuff").c_str(), 0700);
    FuzzDataRootWrite(root + "/stuff/ParticleEffectTypes.txt", data, size);
    EffectSlots_Load("stuff\\ParticleEffectTypes.txt", 1);
    EffectSlots_Load("stuff\\ParticleEffectTypes.txt", 0);
    return 0;
}
