#include "game/app/GameGroundProbe.h"

#include "game/characters/GroundProbe.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"

namespace {

// Flag of a surface-type entry that characters may walk on.
constexpr uint32_t kSurfaceWalkable = 0x2;
// How far above the position the walkable probe looks.
constexpr float kWalkableProbeReach = 1.0f;

} // namespace

float Game_GetWalkableGroundHeight(const float* position)
{
    if (!Physics_HasWorld() || !position)
        return kNoGroundHeight;
    Collision_SetHitFlag();
    const float height = Character_GetGroundHeight(nullptr, position, kWalkableProbeReach, gGroundProbeSettings.levelSurfaceMask);
    const int32_t surface = Collision_GetGroundSurface();
    if (surface >= 0 && surface < kTerrainCount && (gTerrain[surface].flags & kSurfaceWalkable))
        return height;
    return kNoGroundHeight;
}
