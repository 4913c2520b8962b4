// The "terrain" pass of a level's configuration text over arbitrary text,
// into a world buffer that holds one private table of each kind.
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "tools/fuzz/FuzzTerrain.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    FuzzTerrain_SaveDefaultsOnce();
    std::vector<uint8_t> buffer(sizeof(TerrainEntry) * 50);
    std::vector<char> text(data, data + size);
    WorldInfo world;
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    Terrain_ReadLevelOverrides(&world, text.data(), static_cast<uint32_t>(text.size()));
    Terrain_RestoreForWorld(&world);
    Terrain_RestoreForWorld(nullptr);
    return 0;
}
