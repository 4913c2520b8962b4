#pragma once
// The terrain defaults saved once, for fuzz targets that read "surface" and
// "layer" lines into a world.

#include "game/levels/Terrain.h"

#include <vector>

inline void FuzzTerrain_SaveDefaultsOnce()
{
    static std::vector<uint8_t> perm(sizeof(TerrainEntry) * 52);
    static bool saved = false;
    if (saved)
        return;
    uint8_t* cursor = perm.data();
    Terrain_SaveDefaults(&cursor, perm.data() + perm.size());
    saved = true;
}
