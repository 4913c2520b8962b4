/*
 * Applies the pending builder mode to a starting level and brings the builder's state in line with
 * it. Work that depends on the mode being left runs first, then gBuilderMode changes, then lifts,
 * creatures, walls, surface, gates and goal counts are set up for the new mode. A level that does
 * not qualify as a builder level just gets mode 0. The snapshot reload after a test play comes
 * near the end, outside that branch, and relies on the local copy of the pending mode.
 */
#include "game/builder/BuilderLevelStart.h"

#include "game/builder/BuilderCapacity.h"
#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderWallPlacement.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

namespace {

bool BuilderArea(const WorldInfo* w) { return w && w->area && (w->area->flags & kAreaCanUseBuilder); }

// Both the builder record and the level flag are required; a null world or level counts as no
// builder level.
bool IsBuilderLevel(const WorldInfo* w)
{
    return w && w->builderRecord && w->level && (w->level->flags2 & kLevel2BuiltByBuilder);
}

} // namespace

// A null builder returns before any mode is touched. The skip argument holds back only the piece
// creatures; the rest of the setup still runs.
void Builder_OnLevelStart(BuilderEditor* b, WorldInfo* w, int32_t skip)
{
    if (!b)
        return;
    b->creatureCount = 0;
    int32_t pending = gBuilderPendingMode;
    // Out-of-range requests fall back to build mode: -1 or 4 becomes 1, and then also qualifies
    // for the snapshot reload below.
    if (pending < 0 || pending > 3)
        pending = 1;
    if (IsBuilderLevel(w)) {
        // Navigation follows the pieces whenever play runs on them.
        if (gBuilderMode == 0 || pending == 2 || pending == 3 ||
            (pending == 0 && BuilderArea(w) && (gBuilderMode == 2 || gBuilderMode == 3))) {
            // gBuilderMode still holds the mode being left, and pending 0 means keep it. Leaving
            // mode 0 for build mode therefore gets here, while a restart that stays in mode 1 does
            // not.
            Builder_HideTemplates(b, w);
            Builder_RefreshNavigation(b, w);
        }
        // Must stay ahead of the gBuilderMode assignments below, since it goes by the previous
        // mode.
        Builder_RebuildPlacements(b, w); // links only when build mode was in force before
        b->changed = 1;
        b->rebuildNeeded = 1;
        b->restGizmo = nullptr;
        if (pending == 2 || pending == 3) {
            gBuilderMode = pending;
            // Starting a test clears the mark set above; with pending 0 or 1 the level stays
            // marked as changed.
            b->changed = 0;
        } else if (pending == 1) {
            gBuilderMode = 1;
        }
        // Consumed here, so a later start without a new request keeps the current mode. The local
        // copy is still needed further down.
        gBuilderPendingMode = 0;
        if (gBuilderMode == 1 && w->gizmoSys) {
            // Lifts stand at their full height while the level is built.
            GizmoManager* lifts = GizmoLift_TypeId >= 0 ? GizmoSys_GetManager(w->gizmoSys, GizmoLift_TypeId) : nullptr;
            for (GizmoBase* g = lifts ? lifts->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
                if (auto* lift = dynamic_cast<GizmoLift*>(g)) {
                    const float height = static_cast<float>(lift->height) * kLiftStep;
                    // Parts are placed again only for lifts that are not already at full height.
                    if (lift->offset != height) {
                        lift->offset = height;
                        GizmoLift_PlaceParts(lift);
                    }
                }
            ComplexGizmos_HideBuilderOnlyParts(w);
        }
        const bool testing = BuilderArea(w) && (gBuilderMode == 2 || gBuilderMode == 3);
        // Mode 0 makes creatures in any area, modes 2 and 3 only where the area allows the
        // builder, and build mode never does.
        if ((testing || gBuilderMode == 0) && !skip)
            Builder_SpawnPieceCreatures(b, w);
        Builder_PlaceWalls(b, w);
        if (BuilderTerrain* terrain = BuilderTerrain_Of(w))
            BuilderTerrain_ComputeRaisedBounds(terrain);
        Builder_ResetSurface(b, w);
        if (GizmoPushblockManager* blocks = GizmoPushblock_GetManager(w))
            GizmoPushblock_InitLevel(blocks, w);
        b->activeGroup[0] = b->activeGroup[1] = 255;
        for (BuilderObstacleGroup& group : b->obstacleGroups) {
            if (!group.gateCount)
                continue;
            group.sound[0] = group.sound[1] = 0;
            group.nextGate = 0;
            group.timer = 0.0f;
            // Bounded by both the stored count and the array size; empty gate entries are skipped.
            for (int32_t k = 0; k < group.gateCount && k < kBuilderGroupGates; ++k)
                if (group.gates[k])
                    group.gates[k]->Reset(w);
        }
        Builder_CountStudPads(b, w);
        // Test play from the start points shows no camera or start pieces.
        if (gBuilderMode == 0 || gBuilderMode == 3)
            Builder_ForEachGizmo(w, [&](GizmoBase* g) {
                const BuilderPiece* piece = Builder_FindPiece(b, g, w);
                if (piece && g->templateGizmo && (piece->flags & (kPieceCamera | kPieceStartPoint)))
                    g->SetVisible(0);
                return true;
            });
        // The prompts follow the game's current button choice.
        const int32_t kPromptWords[4] = {5, 4, 3, 2}; // triangle, circle, square, cross
        // Entry k takes its mask through the table: k = 1, circle, reads gPadMasks[4].
        for (int32_t k = 0; k < 4; ++k)
            gBuilderButtonMasks[k] = gPadMasks[kPromptWords[k]];
        // The goal counts the placed instances of the level's "zorezir" piece.
        b->goalTotal = 0;
        if (const BuilderPiece* goal = w->builderSpecialPieces[kSpecialZorezir])
            Builder_ForEachGizmo(w, [&](GizmoBase* g) {
                // Templates have no templateGizmo and are not counted, so three placed instances
                // give a total of 3. An instance matches by its root template or by the piece that
                // root points to.
                GizmoBase* root = g->templateGizmo ? GizmoBase::GetRootTemplate(g) : nullptr;
                if (root && (root == goal->templateGizmo || root->builderPiece == goal))
                    ++b->goalTotal;
                return true;
            });
        b->goalCount = 0;
    } else {
        gBuilderMode = 0;
    }
    // Clearing the flag makes the reload happen once per test play.
    if (pending == 1 && b->restoreAfterTest) {
        Builder_ReloadShownSnapshot(b, w);
        b->restoreAfterTest = 0;
    }
    if (gBuilderMode == 1 || b->tutorialActive)
        Extras_SwitchOff(0);
}
