// The sound-trigger file over arbitrary bytes, read from a temporary data
// root into one slot of a small bump region, then bound and run.
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/sound/SpecialSfx.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Stores the input as level.sfx and loads it against a scene with two named specials. If the load
// gives a slot, its sounds are bound, collected and freed, in that order; the owner slots are
// freed whether or not there was one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_sfx_XXXXXX");
    FuzzDataRootWrite(root + "/level.sfx", data, size);
    static RySpecial specials[2] = {};
    specials[0].namePtr = "lift";
    specials[1].namePtr = "lamp";
    static RySceneDisplay display{};
    display.specials = specials;
    display.specialCount = 2;
    RyGScene scene;
    scene.displayRecord = &display;
    std::vector<uint8_t> region(1 << 16);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    WorldInfo world;
    SpecialSystem system;
    SpecialSystem_Init(&system);
    world.specialSystem = &system;
    // The name is passed without its extension. Both cursor and end go by address, so the loader
    // can move either end of the free region.
    world.sfxSlot = SpecialSfx_LoadFile("level", &world, &scene, &cursor, &end);
    if (world.sfxSlot) {
        SpecialSfx_BindAndPrime(&world);
        int32_t list[kSpecialSfxCollectMax];
        int32_t count = 0;
        SpecialSfx_CollectSamples(&world, list, &count);
        SpecialSfx_FreeBindings(&world);
    }
    SpecialSfx_FreeOwnerSlots(&world);
    // Detaches the static display before the local scene is destroyed.
    scene.displayRecord = nullptr;
    return 0;
}
