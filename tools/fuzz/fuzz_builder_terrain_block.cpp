// The builderterrain block of a builder level's configuration text over
// arbitrary text: the terrain is made in a guarded level arena, its grid must
// stay inside the record's storage, and it is released again.
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/levels/GameWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 17))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr size_t kArena = (sizeof(BuilderTerrain) + 4096 + 63) / 64 * 64, kGuard = 64;
    static uint8_t* arena = static_cast<uint8_t*>(std::aligned_alloc(64, kArena + kGuard));
    std::memset(arena + kArena, 0x5A, kGuard);
    static LevelRecord* level = new LevelRecord();
    level->flags2 = kLevel2BuiltByBuilder;
    WorldInfo world;
    world.level = level;
    world.bufferStart = world.bufferCursor = arena;
    world.bufferEnd = arena + kArena;
    BuilderTerrain_LevelLoad(&world, text.c_str());
    BuilderTerrain* t = world.builderTerrain;
    if (!t)
        std::abort();
    if (t->initialised && (t->gridSize < 1 || t->gridSize > kTerrainStore || t->tileWidth < 1 || t->cellSize <= 0.0f))
        std::abort();
    if (t->initialised) {
        BuilderTerrain_RaiseLowerArea(t, 0, 0, t->gridSize, t->gridSize, 3, 6, -18, 60);
        BuilderTerrain_FinishSettle(t);
    }
    BuilderTerrain_Shutdown(t);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A || world.bufferCursor > world.bufferEnd)
            std::abort();
    return 0;
}
