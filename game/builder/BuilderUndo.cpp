/*
 * Rebuilds the running level from packed blocks and keeps players, placements, walls and sounds in
 * step with the new gizmos. Undo, redo and the reload of the shown snapshot all pass through Step,
 * which picks a snapshot, has Builder_BuildLevelFromBlock unpack it, and then moves undoStep.
 * Because a rebuild recreates the gizmos, placements come first, the players' edit pointers are
 * cleared next and the walls are placed after that. The automatic commit is a small state machine
 * run once per frame, which reloads the shown snapshot before it saves. The reset empties the
 * level in place, without a block, and then repeats the same refresh steps.
 */
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderHud.h"
#include "game/hud/WorldText.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderWallPlacement.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/basics/GameMaths.h"
#include "game/progress/LevelProgress.h"
#include "game/sound/SpecialSfx.h"

#include <algorithm>
#include <cstring>

namespace {

void RemoveItems(CharacterInstance* c) { Character_RemoveItems(c, 1, 0, 1, 0, 0); }
void GiveDefaultItems(CharacterInstance* c) { Character_GiveDefaultItems(c, 0, 0); }
// Every world marker of the builder's kind, whichever player it shows for.
int32_t MarkersOff()
{
    int32_t n = 0;
    for (int32_t owner : {0, 1, 255})
        n += WorldText_FindByOwner(owner, 0, 1, kBuilderMarkerKind, nullptr, nullptr, 0);
    return n;
}

// A rebuilt level that is played, not built or tested: its complex gizmos are
// bound again and its progress records are made for the new gizmos.
void PrepareForPlay(WorldInfo* world)
{
    ComplexGizmos_Build(world, false);
    GizmoSys_ResolveLinks(world);
    // The load's records were sized for the gizmos the block replaced.
    KuboProgressAllocateProgress(world, 1, 0);
}

// Null for a slot without a character, so each caller tests the result before using it.
CharacterInstance* Player(int32_t slot)
{
    return Builder_PlayerCharacter(slot);
}

BuilderLevelRecord* RecordOf(WorldInfo* world)
{
    return Builder_LevelRecord(world);
}

// Undo's refresh after a rebuild, whatever the rebuild's result.
void AfterStep(BuilderEditor* b, WorldInfo* world)
{
    if (BuilderTerrain* terrain = BuilderTerrain_Of(world))
        BuilderTerrain_LiftPlayers(terrain);
    b->changed = 1;
    b->rebuildNeeded = 1;
    // Builder_ReloadShownSnapshot depends on this being the place where the step changes the state
    // byte: it saves the byte beforehand and writes it back afterwards.
    if (BuilderLevelRecord* record = RecordOf(world))
        record->state = 1; // a validated level is no longer validated
    b->shownLength = static_cast<int32_t>(b->packedDataLength);
    b->shownChecksum = b->packedDataChecksum;
    for (int32_t p = 0; p < kBuilderPlayers; ++p)
        if (CharacterInstance* c = Player(p); c)
            GiveDefaultItems(c);
}

// Items are taken off before the gizmos are replaced. What a player carried is not remembered:
// AfterStep hands out the default set.
void BeforeStep()
{
    for (int32_t p = 0; p < kBuilderPlayers; ++p)
        if (CharacterInstance* c = Player(p); c)
            RemoveItems(c);
}

// undoStep counts how far the shown snapshot lies behind the newest one, so the shown index is
// undoCount - 1 - undoStep. The result says whether a step was taken, not whether the block could
// be read.
int32_t Step(BuilderEditor* b, WorldInfo* world, bool back)
{
    if (!b)
        return 0;
    // Undo needs an older snapshot than the shown one, redo a newer one. With undoCount 3, undo
    // works at undoStep 0 and 1 and is refused at 2, where snapshot 0 is shown; redo is refused at
    // 0.
    if (back ? b->undoCount - b->undoStep <= 1 : b->undoStep <= 0)
        return 0;
    BeforeStep();
    // undoStep still has its old value here. With undoCount 3 and undoStep 0, snapshot 2 is shown
    // and undo loads 3 - 2 - 0 = 1. From undoStep 1, redo loads 3 - 1 = 2.
    const int32_t shown = back ? b->undoCount - 2 - b->undoStep : b->undoCount - b->undoStep;
    Builder_BuildLevelFromBlock(b, world, b->snapshots[shown], b->imageBuffer);
    b->undoStep += back ? 1 : -1;
    AfterStep(b, world);
    return 1;
}

// Rumble, camera blend and jolt come before the step is tried, so a refused command is felt as
// well; just the sound tells the two apart.
int32_t MenuStep(BuilderEditor* b, WorldInfo* world, CharacterInstance* c, int32_t next, bool back)
{
    if (!b || !c)
        return 0;
    Builder_Rumble(c, 2);
    Builder_BlendCamera(c, 0.75f);
    // The random number decides only the direction of the jolt, not its strength.
    const int32_t r = static_cast<int32_t>(Game_Random());
    Builder_JoltCamera(c, r < 32768 ? -0.2f : 0.2f);
    if (!(back ? Builder_Undo(b, world) : Builder_Redo(b, world))) {
        Builder_Sound(71);
        return 0;
    }
    const int32_t p = c->playerIndex;
    // This has to follow the step: the rebuild puts the players of the current world back to
    // roaming, which would overwrite a state set earlier.
    Builder_SetPlayerState(b, c, next);
    if (p >= 0 && p < kBuilderPlayers) {
        b->editRamp[p] = 0.0f;
        Builder_MenuPoint(c, b->menuAnchor[p]);
        // One bit per player: player 1 sets bit value 2 and leaves player 0's bit alone.
        b->menuOpenBits = static_cast<uint16_t>(b->menuOpenBits | (1u << p));
    }
    Builder_Sound(69);
    return 1;
}

} // namespace

void Builder_RebuildPlateMap(BuilderEditor* b, WorldInfo* world)
{
    if (!b)
        return;
    // The rows are emptied first because the walk below can only set bits; a removed plate would
    // otherwise stay marked.
    std::fill(std::begin(b->plateRows), std::end(b->plateRows), uint16_t(0));
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        const auto* r = static_cast<const BuilderPlacement*>(g->builderRecord);
        // Each row is a 16-bit mask, so both coordinates must lie in 0 to 15 before they serve as
        // index and shift. A plate at plateX 3, plateZ 5 sets bit value 8 in plateRows[5].
        if (r && Builder_IsBasePlate(g) && r->plateX >= 0 && r->plateX < 16 &&
            r->plateZ >= 0 && r->plateZ < 16)
            b->plateRows[r->plateZ] = static_cast<uint16_t>(b->plateRows[r->plateZ] | (1u << r->plateX));
        return true;
    });
}

// Works in separate walks over all gizmos, since each stage uses what the one before has settled
// for the whole level: piece, placement, then links.
void Builder_RebuildPlacements(BuilderEditor* b, WorldInfo* world)
{
    if (!b)
        return;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        // Only gizmos made from a template are looked up, and a piece that is already known is
        // kept.
        if (g->templateGizmo && !g->builderPiece)
            g->builderPiece = Builder_FindPiece(b, g, world);
        return true;
    });
    Builder_RebuildPlateMap(b, world);
    // The old links are dropped before any placement is renewed; the last walk fills the pool
    // again.
    Builder_ResetLinkPool(b);
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        Builder_UpdatePlacement(b, g, world);
        return true;
    });
    // The rows are read from the placement records, so they are built once more after every record
    // has had its update.
    Builder_RebuildPlateMap(b, world);
    // Linking has a walk of its own so that a gizmo is linked when all the others already have
    // their new placement.
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        Builder_LinkSupports(b, g);
        return true;
    });
    b->rebuildNeeded = 1;
}

int32_t Builder_BuildLevelFromBlock(BuilderEditor* b, WorldInfo* world, const uint8_t* block, uint8_t* image)
{
    if (!block || !image)
        return 0;
    if (Builder_UnpackLevelBlock(b, world, block, kBuilderBlockBytes, image) != BuilderBlockFault::None)
        return 0;
    // Without a builder the block is still unpacked, but placements, players, walls and play
    // preparation are skipped.
    if (b) {
        // A zero word at kBlockGizmos in the unpacked image skips the placement rebuild.
        if (Builder_GetBE32(image + kBlockGizmos) && world && world->gizmoSys)
            Builder_RebuildPlacements(b, world);
        Builder_ClearPlayerEdits(b, world);
        Builder_PlaceWalls(b, world);
        if (gBuilderMode == 0 && world && world->gizmoSys)
            PrepareForPlay(world);
    }
    // The rebuilt gizmos hold specials of their own: the sound triggers bind
    // to them afresh, unprimed. A level still loading binds and primes once
    // its load is done.
    if (world && world->loaded) {
        // The old bindings are freed before the new ones are made, as they belong to the specials
        // that the rebuild replaced.
        SpecialSfx_FreeBindings(world);
        SpecialSfx_Bind(world);
    }
    return 1;
}

int32_t Builder_Undo(BuilderEditor* b, WorldInfo* world) { return Step(b, world, true); }
int32_t Builder_Redo(BuilderEditor* b, WorldInfo* world) { return Step(b, world, false); }

// The detour through redo works because redo loads undoCount - undoStep. With undoCount 3 and
// undoStep 1, snapshot 1 is shown; undoStep goes to 2, redo loads 3 - 2 = 1 and sets undoStep back
// to 1.
int32_t Builder_ReloadShownSnapshot(BuilderEditor* b, WorldInfo* world)
{
    if (!b || b->undoCount <= 0)
        return 0;
    BuilderLevelRecord* record = RecordOf(world);
    // Kept because AfterStep sets the state to 1, while a reload of the same level is no edit.
    const uint8_t state = record ? record->state : 0;
    // Undo one step, then redo it: the same level with undo's refresh.
    ++b->undoStep;
    const int32_t rebuilt = Builder_Redo(b, world);
    // A refused redo has not moved undoStep, so the increment above is taken back here.
    if (!rebuilt)
        --b->undoStep;
    if (record)
        record->state = state;
    return rebuilt;
}

int32_t Builder_MenuUndo(BuilderEditor* b, WorldInfo* world, CharacterInstance* c, int32_t next)
{
    return MenuStep(b, world, c, next, true);
}
int32_t Builder_MenuRedo(BuilderEditor* b, WorldInfo* world, CharacterInstance* c, int32_t next)
{
    return MenuStep(b, world, c, next, false);
}

int32_t Builder_ClearPlayerEdits(BuilderEditor* b, WorldInfo* world)
{
    if (!b)
        return 0;
    // The per-player arrays are cleared only for the world being run; restGizmo and the markers
    // below are handled for any world.
    if (world == gCurrentWorld)
        for (int32_t p = 0; p < kBuilderPlayers; ++p) {
            // The gizmos were all recreated: no pointer to an old one may stay,
            // whether or not the slot holds a character now.
            b->targetGizmo[p] = nullptr;
            b->targetPiece[p] = nullptr;
            b->lastPiece[p] = nullptr;
            b->hoverGizmo[p] = nullptr;
            b->hoverFade[p][0] = b->hoverFade[p][1] = 0.0f;
            b->editRamp[p] = 0.0f;
            if (CharacterInstance* c = Player(p)) {
                // The running action is dropped before the state changes, so it does not carry on
                // into roaming.
                c->typeBlock.action.id = -1;
                Builder_SetPlayerState(b, c, kBuilderRoaming);
            }
        }
    b->restGizmo = nullptr;
    return MarkersOff();
}

int32_t Builder_UpdateAutoCommit(BuilderEditor* b, WorldInfo* world)
{
    if (!b)
        return 0;
    // State 0 waits for the save system, 1 for a request, 2 counts down and saves, 3 waits for the
    // save to finish and 5 goes back to 1. Only state 1 looks at autoRequest, so a request made
    // during the countdown or the save is taken up afterwards.
    switch (b->autoState) {
    case 0:
        if (Builder_SaveSystemReady())
            b->autoState = 1;
        break;
    case 1:
        if (!b->autoRequest)
            break;
        // What is saved is the last built state, not what a test run left behind.
        // The rebuild clears the players' states: a player waiting for the
        // commit goes on waiting for it.
        {
            bool waiting[kBuilderPlayers] = {};
            for (int32_t p = 0; p < kBuilderPlayers; ++p)
                waiting[p] = b->playerState[p] == kBuilderStateCommitWait;
            Builder_ReloadShownSnapshot(b, world);
            for (int32_t p = 0; p < kBuilderPlayers; ++p)
                if (waiting[p])
                    b->playerState[p] = kBuilderStateCommitWait;
        }
        b->autoTimer = 0.5f;
        b->autoRequest = 0;
        b->autoState = 2;
        break;
    case 2:
        // The frame that brings the timer to zero or below still leaves here; the save happens on
        // the next call. At 60 frames a second, half a second is about 30 calls.
        if (b->autoTimer > 0.0f) {
            b->autoTimer -= Game_FrameTime;
            break;
        }
        if (RecordOf(world) && world->level) {
            // The level table's builder levels ("BuilderMagic01") carry their
            // slot's number at characters 12 and 13, as the start-up reads it.
            const char* name = world->level->name;
            // The length test comes first, so characters 12 and 13 exist when they are read.
            const bool digits = std::strlen(name) >= 14 && name[12] >= '0' && name[12] <= '9' && name[13] >= '0' &&
                                name[13] <= '9';
            // "BuilderMagic12" gives 1 * 10 + 2 = 12 and saves to slot 11, counted from zero. A
            // name without the digits, or with 00, gives 0 and saves nothing, yet the state still
            // moves on.
            const int32_t n = digits ? (name[12] - '0') * 10 + (name[13] - '0') : 0;
            if (n >= 1)
                Builder_SaveLevel(b, world, n - 1);
        }
        b->autoState = 3;
        break;
    case 3:
        // The request flag is looked at again only after the pending save has cleared.
        if (!b->savePending.load(std::memory_order_acquire))
            b->autoState = 1;
        break;
    case 5:
        b->autoState = 1;
        break;
    default:
        break;
    }
    return b->autoState;
}

void Builder_ResetLevel(BuilderEditor* b, WorldInfo* world)
{
    if (!b || !world)
        return;
    Builder_SupportPass(b, world, -1, nullptr);
    // This must come before the terrain is cleared and the pieces are deleted, since the snapshot
    // has to hold the level as it still stands.
    if (b->layoutDirty && !b->changed)
        Builder_TakeSnapshot(b, world);
    for (int32_t p = 0; p < kBuilderPlayers; ++p)
        if (CharacterInstance* c = Player(p); c)
            RemoveItems(c);
    if (BuilderTerrain* terrain = BuilderTerrain_Of(world)) {
        BuilderTerrain_Clear(terrain);
        BuilderTerrain_ComputeRaisedBounds(terrain);
    }
    // Every placed piece (an instance) goes; the templates stay.
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        if (g->templateGizmo || g->builderRecord || g->IsRuntimeCreated()) {
            // Links are undone while the gizmo still exists, so that no link is left pointing at a
            // deleted one.
            Builder_UnlinkPieceLinks(b, g, 1, 1);
            GizmoManager::DeleteGizmo(g->manager, g, 0);
        }
        return true;
    });
    // The default objects are made after the deletion walk, which could otherwise remove them
    // again, and before the placements are rebuilt, so that they get records and links too.
    Builder_CreateDefaultObjects(b, world);
    Builder_RebuildPlacements(b, world);
    if (world->gizmoSys)
        Builder_RebuildFlow(world);
    Builder_ClearPlayerEdits(b, world);
    // The terrain has been cleared by now, so walls without custom positions go where the empty
    // terrain puts them.
    Builder_PlaceWalls(b, world);
    Builder_RefillObstacleGroups(b, world, RecordOf(world));
    if (BuilderTerrain* terrain = BuilderTerrain_Of(world))
        BuilderTerrain_LiftPlayers(terrain);
    b->changed = 1;
    b->rebuildNeeded = 1;
    if (BuilderLevelRecord* record = RecordOf(world))
        record->state = 1;
    for (int32_t p = 0; p < kBuilderPlayers; ++p)
        if (CharacterInstance* c = Player(p); c)
            GiveDefaultItems(c);
    b->layoutDirty = 1;
}
