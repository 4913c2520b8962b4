// Particle type files (".ptl") read through the buffered data file's memory
// source, as a level file (types and placements) and as the permanent file.
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    for (int32_t mode : {1, 0}) {
        // Every input starts from a fresh system: no emitter, type or
        // placement of an earlier one stays behind.
        Particles_Init(nullptr, false);
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!BufferedDataFile_Open("ptl", 0)) return 0;
        const int32_t slot = Particles_ReadTypeStream(mode, nullptr);
        BufferedDataFile_Close();
        if (slot < 0) continue;
        // What was read is used: scaled copies, prepared data, placements.
        for (int32_t i = 1; i < 8; ++i)
            if (Particles_TypeAt(i)) Particles_GetScaledType(i, 2.0f);
        if (mode == 1) {
            ParticlePlacements_ActivateSlot(slot);
            Particles_Update(0);
            ParticlePlacements_DeactivateSlot(slot);
            Particles_UnloadTypeSlot(slot);
        }
    }
    return 0;
}
