/*
 * Bounds-checked flag lookup: an index outside the layer table, such as -1, is not water.
 */
#include "game/actions/SurfaceWater.h"

#include "game/levels/Terrain.h"

bool Surface_IsWater(int32_t surfaceType)
{
    return surfaceType >= 0 && surfaceType < kLayerCount && (gLayers[surfaceType].flags & 0x8u);
}
