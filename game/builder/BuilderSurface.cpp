/*
 * Floods a builder level with a single surface layer whose state lives in gBuilderSurface.
 * Builder_SurfaceFrameStart drops the request back to the terrain floor, pieces then raise it, and
 * Builder_UpdateSurface eases the current height toward the target and places the matching layer.
 * The questions about characters and points read the shown kind and current height rather than the
 * request, so they follow the layer as it is placed. A request made before the frame start is
 * overwritten by it.
 */
#include "game/builder/BuilderSurface.h"

#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"

#include <algorithm>
#include <cmath>

BuilderSurfaceState gBuilderSurface;

namespace {

// Water (2) is left out because Builder_UnderWater answers for it separately.
bool Deadly(int32_t kind) { return kind == 1 || kind == 3 || kind == 4; }

// Characters meet the surface only while the level is played.
bool Playing(WorldInfo* world)
{
    // Mode 1 never counts as played, and modes 2 and 3 count only while Builder_IsTestPlayMode
    // agrees.
    return gBuilderMode == 0 || ((gBuilderMode == 2 || gBuilderMode == 3) && Builder_IsTestPlayMode(world));
}

void Requests(WorldInfo* world)
{
    Builder_SurfaceRequests(world, &gBuilderSurface.requestedKind, &gBuilderSurface.targetHeight);
}

// Where the obstacles' fill requests land during a request pass.
int32_t* gRequestKind = &gBuilderSurface.requestedKind;
float* gRequestHeight = &gBuilderSurface.targetHeight;

} // namespace

// Hands out pointers, so a fill writes straight into whichever request the current pass has
// selected; outside a pass that is gBuilderSurface itself.
bool Builder_SurfaceFillTarget(WorldInfo* world, ObstacleBuilderFill* out)
{
    out->fillLevel = gRequestHeight;
    out->fillMode = gRequestKind;
    out->floorLevel = Builder_SurfaceFloor(world);
    out->playing = gBuilderMode == 1;
    return true;
}

namespace {

// A piece's template stands in the palette, not in the level: it asks for nothing.
bool IsTemplate(const GizmoBase* g)
{
    const auto* piece = static_cast<const BuilderPiece*>(g->builderPiece);
    return piece && piece->templateGizmo == g;
}

} // namespace

// The caller's values are the starting point: nothing is reset here, and without a world or
// manager they stay as they were.
void Builder_SurfaceRequests(WorldInfo* world, int32_t* kind, float* height)
{
    GizmoObstacleManager* m = world ? GizmoObstacle_Manager(world) : nullptr;
    if (!m || !kind || !height)
        return;
    gRequestKind = kind;
    gRequestHeight = height;
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* o = dynamic_cast<GizmoObstacle*>(g);
        if (o && o->kind == 9 && !IsTemplate(o))
            GizmoObstacle_TriggerFill(world, o);
    }
    // Fills triggered outside a pass must land in the live surface again, not in the caller's
    // variables, which may be gone by then.
    gRequestKind = &gBuilderSurface.requestedKind;
    gRequestHeight = &gBuilderSurface.targetHeight;
}

float Builder_SurfaceFloor(WorldInfo* world)
{
    BuilderTerrain* t = BuilderTerrain_Of(world);
    float min[3], max[3];
    if (!t || !BuilderTerrain_GetRaisedBounds(t, min, max))
        return 0.0f;
    return min[1] - 0.1f;
}

// Sets the surface without easing; defaultKind is kept for the next frame start.
void Builder_ResetSurface(BuilderEditor*, WorldInfo* world)
{
    BuilderSurfaceState& s = gBuilderSurface;
    s.requestedKind = s.shownKind = s.previousKind = -1;
    s.targetHeight = 0.0f;
    s.changed = 0;
    if (BuilderTerrain_Of(world))
        s.targetHeight = Builder_SurfaceFloor(world);
    s.currentHeight = s.targetHeight;
    // Builder_StartTestPlay sets only the pending mode before it asks for the restart, so Playing
    // alone could miss a level about to be tested.
    const bool testPending = gBuilderPendingMode == 2 || gBuilderPendingMode == 3;
    if (testPending || Playing(world)) {
        Requests(world);
        // currentHeight still holds the floor here, so a height difference means a piece moved the
        // target. Copying it lets the level open already flooded: floor 1.9 and a request of 5
        // give 5 at once.
        if (s.targetHeight != s.currentHeight || s.requestedKind != s.shownKind) {
            s.changed = 1;
            s.currentHeight = s.targetHeight;
            s.shownKind = s.requestedKind;
        }
    }
    if (world && world->builderRecord)
        for (KuboSpecial* layer : gBuilderLevelObjects.layers)
            if (layer) {
                const float origin[3] = {};
                layer->SetVisible(0);
                layer->SetPosition(origin);
            }
}

void Builder_SurfaceFrameStart(WorldInfo* world)
{
    BuilderSurfaceState& s = gBuilderSurface;
    s.previousKind = s.requestedKind;
    s.previousTarget = s.targetHeight;
    s.targetHeight = Builder_SurfaceFloor(world);
    s.requestedKind = s.defaultKind;
}

void Builder_RequestSurface(int32_t kind, float height)
{
    BuilderSurfaceState& s = gBuilderSurface;
    // The highest request wins together with its kind, and a tie keeps the earlier one: kind 2 at
    // 3.0 followed by kind 4 at 2.0 leaves kind 2 at 3.0.
    if (height > s.targetHeight) {
        s.targetHeight = height;
        s.requestedKind = kind;
    }
}

void Builder_UpdateSurface(BuilderEditor*, WorldInfo* world, float frameTime)
{
    BuilderSurfaceState& s = gBuilderSurface;
    if (gBuilderMode == 1)
        Requests(world);
    if (s.requestedKind != s.previousKind || s.targetHeight != s.previousTarget)
        s.changed = 1;
    const bool rising = s.targetHeight > s.currentHeight;
    // Each frame covers a share of the remaining gap: from 0 toward 10 with frameTime 0.25 the
    // height becomes 2.5, then 4.375. Capping the share at 1 keeps a long frame from overshooting.
    s.currentHeight += (s.targetHeight - s.currentHeight) * std::min(frameTime, 1.0f);
    // A rising surface takes the new kind at once. A sinking one keeps its old kind until it is
    // within 0.01 of the target, so draining lava stays visible and deadly on the way down.
    if (rising || std::fabs(s.currentHeight - s.targetHeight) <= 0.01f)
        s.shownKind = s.requestedKind;
    // Marking the scene objects below a deadly surface belongs to the scene code's flag pass.
    s.changed = 0;
    for (int32_t k = 0; k < kBuilderLayerKinds; ++k) {
        KuboSpecial* layer = gBuilderLevelObjects.layers[k];
        if (!layer)
            continue;
        // A shown kind of -1 matches no index, which hides every layer.
        layer->SetVisible(k == s.shownKind ? 1 : 0);
        if (k == s.shownKind) {
            const float at[3] = {0.0f, s.currentHeight, 0.0f};
            layer->SetPosition(at);
        }
    }
}

int32_t Builder_UnderWater(WorldInfo* world, float height, bool canDrown)
{
    const BuilderSurfaceState& s = gBuilderSurface;
    if (!world || !world->builderRecord || !Playing(world) || !canDrown || s.shownKind != 2)
        return 0;
    // The 0.11 margin lets a character dip slightly: with the surface at 5.0, a height of 4.9
    // gives 0 and 4.8 gives 1.
    return s.currentHeight - 0.11f > height ? 1 : 0;
}

int32_t Builder_InDeadlySurface(WorldInfo* world, float lowerHeight, bool canDrown)
{
    const BuilderSurfaceState& s = gBuilderSurface;
    if (!world || !world->builderRecord || !Playing(world) || !canDrown || !Deadly(s.shownKind))
        return 0;
    return s.currentHeight - 0.11f > lowerHeight ? 1 : 0;
}

// Unlike the two character questions, this one checks neither world nor mode, so it also answers
// while building. Water or no surface gives 1 at any depth.
int32_t Builder_PointAboveSurface(const float* point)
{
    const BuilderSurfaceState& s = gBuilderSurface;
    return Deadly(s.shownKind) && s.currentHeight - point[1] > 0.11f ? 0 : 1;
}
