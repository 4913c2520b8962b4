#include "game/builder/BuilderWallPlacement.h"

#include "game/builder/BuilderModes.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/BuilderWalls.h"

#include <algorithm>

namespace {

enum : int32_t { kLeft, kRight, kBack };

// The coordinate a wall moves along: x for the side walls, z for the back wall.
int32_t AxisOf(int32_t wall) { return wall == kBack ? 2 : 0; }

// The record's custom position, else the terrain's; false when neither applies.
bool Target(int32_t wall, const BuilderLevelRecord* record, const BuilderTerrain* terrain, float* out)
{
    if (record && (record->flags & kBuilderCustomWalls)) {
        *out = wall == kLeft ? record->wallLeftX : wall == kRight ? record->wallRightX : record->wallBackZ;
        return true;
    }
    if (!terrain)
        return false;
    *out = wall == kLeft    ? BuilderTerrain_GetLeftWallX(terrain)
           : wall == kRight ? BuilderTerrain_GetRightWallX(terrain)
                            : BuilderTerrain_GetBackWallZ(terrain);
    return true;
}

// The cell under the wall bounds the editable range: the left wall's cell
// and the back wall's cell stay outside it, the right wall's starts it.
void NarrowRange(BuilderTerrain* t, int32_t wall, const float* at)
{
    int32_t i = -1, j = -1;
    BuilderTerrain_WorldToCell(t, at, &i, &j);
    if (wall == kLeft)
        t->activeRange[0] = i == -1 ? 0 : i + 1;
    else if (wall == kRight)
        t->activeRange[1] = i == -1 ? t->activeRange[1] : i;
    else
        t->activeRange[2] = j == -1 ? 0 : j + 1;
}

} // namespace

void Builder_PlaceWalls(BuilderEditor*, WorldInfo* world)
{
    if (!world)
        return;
    const BuilderLevelRecord* record =
        Builder_LevelRecord(world);
    BuilderTerrain* terrain = BuilderTerrain_Of(world);
    for (int32_t wall = kLeft; wall <= kBack; ++wall) {
        float from[3] = {};
        if (!BuilderTerrain_WallPosition(world, wall, from))
            continue;
        float to[3] = {from[0], from[1], from[2]};
        if (Target(wall, record, terrain, &to[AxisOf(wall)]) && terrain)
            NarrowRange(terrain, wall, to);
        BuilderWalls_Move(world, from, to, wall, 0);
    }
    BuilderWalls_UpdateSegments(&gBuilderWalls);
}
