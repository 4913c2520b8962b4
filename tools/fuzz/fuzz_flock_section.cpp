// A GizFlock section of the gizmo file over arbitrary bytes, into small
// flock, boid and volume capacities, with every model found as an extra;
// then the same bytes as a flock-extras text.
#include "game/levels/Flocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> buffer(1 << 15);
    uint8_t* cursor = buffer.data();
    FlockLevelData* flocks = Flock_CreateLevelData(&cursor, buffer.data() + buffer.size(), 4, 16, 4);
    if (!flocks)
        __builtin_trap();
    // An exact-size copy, so a read past the section is caught.
    std::vector<uint8_t> section(data, data + size);
    FlockResolvers resolve;
    resolve.findExtra = [](const char* name, RyHSpecial*, float* speed) {
        *speed = 1.0f;
        return name[0] == 'B';
    };
    Flock_ReadSection(flocks, section.data(), uint32_t(section.size()), resolve);
    if (flocks->flockCount > 4 || flocks->volumeCount + flocks->secondVolumeCount > 4)
        __builtin_trap();
    uint32_t masks[4];
    Flock_SaveProgress(flocks, masks);
    Flock_LoadProgress(flocks, masks);
    // The same bytes as a flock-extras text.
    gFlockLoadScene = [](uint8_t**, uint8_t*, const char*) -> RyGScene* { return nullptr; };
    const std::string text(reinterpret_cast<const char*>(data), size);
    Flock_LoadExtras(flocks, text.c_str(), true, &cursor, buffer.data() + buffer.size());
    if (flocks->extraCount > kFlockExtras)
        __builtin_trap();
    return 0;
}
