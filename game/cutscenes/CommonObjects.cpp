/*
 * Merges the common-object bits of the cutscene definitions taken for a level, loads one scene per
 * set bit into the level's region and stores the loaded scenes there as a pointer list. The
 * world's list pointer ties the functions together: while it is set, loading returns at once, and
 * freeing resets it to null. The list lies in the region itself, so freeing has to run while that
 * memory is still intact.
 */
#include "game/cutscenes/CommonObjects.h"

#include "game/cutscenes/CutsceneInternal.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace cutscene_detail;

void CommonObjects_LoadForLevel(WorldInfo* world)
{
    if (!world || world->commonObjects || !gCutsceneDefs || !gCommonObjectNames || !world->bufferCursor ||
        !world->bufferEnd)
        return;
    uint32_t wanted[kCommonObjectWords] = {};
    for (int32_t i = 0; i < gCutsceneDefCount; ++i)
        if (TakenForLevel(gCutsceneDefs[i], world->levelIndex, world))
            for (int32_t w = 0; w < kCommonObjectWords; ++w)
                wanted[w] |= gCutsceneDefs[i].commonObjects[w];

    RyGScene* loaded[kCommonObjectCapacity];
    int32_t count = 0;
    char path[64];
    for (int32_t n = 0; n < kCommonObjectCapacity; ++n) {
        const char* name = gCommonObjectNames[n];
        // Index 37 tests bit 5 of word 1.
        if (!(wanted[n / 32] >> (n % 32) & 1u) || !name)
            continue;
        // snprintf returns the full length wanted, so a path that would be cut off is skipped
        // instead of naming another file.
        if (std::snprintf(path, sizeof path, "CommonObjects\\%s.gsc", name) >= int(sizeof path))
            continue;
        if (RyGScene* scene = RySceneLoad(&world->bufferCursor, world->bufferEnd, path))
            loaded[count++] = scene;
    }
    if (!count)
        return;
    // The list, null-terminated, after the scenes in the region.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(world->bufferCursor) + alignof(RyGScene*) - 1) &
                         ~uintptr_t(alignof(RyGScene*) - 1);
    // One pointer more than the scenes, for the terminator that CommonObjects_Free stops at.
    const size_t bytes = sizeof(RyGScene*) * (size_t(count) + 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(world->bufferEnd);
    // Aligning can push the start past the end, and the unsigned difference would then wrap to a
    // huge size, so that case is tested first.
    if (at > end || end - at < bytes) {
        // Without the list nothing could release them later.
        for (int32_t i = 0; i < count; ++i)
            SceneData_Release(loaded[i]);
        return;
    }
    auto** list = reinterpret_cast<RyGScene**>(at);
    std::memcpy(list, loaded, sizeof(RyGScene*) * count);
    list[count] = nullptr;
    world->bufferCursor = reinterpret_cast<uint8_t*>(at + bytes);
    world->commonObjects = reinterpret_cast<void**>(list);
}

void CommonObjects_Free(WorldInfo* world)
{
    if (!world || !world->commonObjects)
        return;
    auto** list = reinterpret_cast<RyGScene**>(world->commonObjects);
    for (int32_t i = 0; list[i]; ++i) {
        SceneData_Release(list[i]);
        list[i] = nullptr;
    }
    world->commonObjects = nullptr;
}

RyGScene* const* CommonObjects_Scenes(const WorldInfo* world)
{
    return world ? reinterpret_cast<RyGScene* const*>(world->commonObjects) : nullptr;
}
