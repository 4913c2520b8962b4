/*
 * Draws a grapple rope through the shared rope renderer and puts a shadow object on the ground
 * below its last point. Both entry points turn the rope type into a table row first and draw
 * nothing without one. The whip look is a global the renderer shares, so each sets it for a single
 * draw call and then restores the earlier value. The shadow comes last, from a downward probe at
 * the rope's end.
 */
#include "game/gizmos/GrappleRopeDraw.h"
#include "game/basics/GameAngles.h"
#include "gameapi/kine/CollisionQueries.h"

#include "game/characters/CharacterTilt.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GrappleRope.h"
#include "game/levels/Terrain.h"
#include "game/extras/Extras.h"
#include "game/gizmos/GameRope.h"
#include "ry2api/rycore/rymaths.h"

namespace {

constexpr float kShadowProbe = 100.0f;

const GrappleRopeType* Row(int32_t ropeType)
{
    return ropeType >= 0 && ropeType < kGrappleRopeTypes ? &gGrappleRopeTypes[ropeType] : nullptr;
}

// Surfaces of the first 17 types whose first flag bit is set take no rope shadow.
bool SurfaceTakesNoShadow()
{
    // The surface of the ground the last downward probe found.
    const int32_t surface = Collision_GetGroundSurface3();
    // The range test runs before the table read, so a negative surface never indexes gTerrain;
    // surface 17 and above takes the shadow.
    return surface >= 0 && surface <= 16 && (gTerrain[surface].flags & 1u) != 0;
}

// The shadow object on the ground right under the point, when ground is found
// (and, when asked, of a surface that takes it).
void ShadowUnder(const float* point, bool checkSurface)
{
    float dy = 0.0f;
    float normal[3] = {0.0f, 1.0f, 0.0f};
    if (!GizmoGrapple_CastDown(point, kShadowProbe, &dy, normal))
        return;
    // Has to follow the cast above, since it asks about the surface that the last probe found.
    if (checkSurface && SurfaceTakesNoShadow())
        return;
    // dy is an offset from the point, and the extra 0.005 keeps the shadow just above the ground:
    // a point at height 3 with dy -2 puts it at 1.005.
    const float at[3] = {point[0], point[1] + dy + 0.005f, point[2]};
    uint16_t pitch = 0, roll = 0;
    Math_VecToAngles16Pitch(normal, &pitch, &roll);
    GizmoGrapple_DrawGroundShadow(at, pitch, roll, kRopeShadowOpacity);
}

} // namespace

void GrappleRope_DrawHeld(GizmoGrapple* grapple, const float* start, const float (*points)[3], int32_t count,
                          int32_t ropeType)
{
    const GrappleRopeType* row = Row(ropeType);
    if (!grapple || !start || !points || count <= 0 || !row)
        return;
    // The start point is passed on its own, so the array holds one point fewer than the rope
    // maximum; points past that are dropped.
    if (count > kGameRopeMaxPoints - 1)
        count = kGameRopeMaxPoints - 1;
    GameRopePoint rope[kGameRopeMaxPoints - 1];
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < 3; ++k)
            rope[i].position[k] = points[i][k];
    const bool whip = grapple->WhipHook();
    const float covered = RyVecDist(start, points[count - 1], nullptr);
    const bool wasWhip = gGameRopeWhip;
    gGameRopeWhip = false;
    // A whip hook passes a rope length of 0, while other grapples pass their own length beside the
    // straight distance covered.
    GameRope_DrawRow(start, rope, count, 0, row, whip ? 0.0f : grapple->ropeLength, covered, grapple->RopeShade());
    gGameRopeWhip = wasWhip;
    if (!whip)
        ShadowUnder(points[count - 1], false);
}

void GrappleRope_DrawHanging(GizmoGrapple* grapple, int32_t ropeType, bool whip)
{
    if (!grapple)
        return;
    // The snake whip extra may swap the type, so the row lookup and its range check use the
    // swapped one.
    const GrappleRopeType* row = Row(GrappleRope_DrawnType(ropeType, Extras_IsOn("CHEAT_SNAKEWHIP") != 0));
    if (!row)
        return;
    const float* last = grapple->ropeNodes[kGrappleRopeNodes - 1].position;
    const bool wasWhip = gGameRopeWhip;
    gGameRopeWhip = whip;
    GameRope_DrawRow(grapple->hookPoint, grapple->ropeNodes, kGrappleRopeNodes, 0, row, grapple->ropeLength,
                     RyVecDist(grapple->hookPoint, last, nullptr), grapple->RopeShade());
    gGameRopeWhip = wasWhip;
    if (grapple->flags & kGizmoActive)
        ShadowUnder(last, true);
}
