/*
 * Takes a builder level into test play and settles what the players were still editing.
 * Builder_StartTestPlay picks the test characters, sets the pending mode and requests the level
 * restart, then ends each player's edit before the terrain, support and snapshot steps run on the
 * result. Builder_CancelHeldPiece serves that path for carried pieces, either putting the piece
 * back or removing it with its placement. Both work on the editor's arrays indexed by player slot.
 * The held switch's prompt stands apart and only reads the hold time and the mode.
 */
#include "game/builder/BuilderTestPlay.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderCarry.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/LevelSelection.h"
#include "game/controls/GamePads.h"

#include <cmath>

namespace {

// A marker rather than a real height: a saved position with exactly this y belongs to a piece that
// has never stood in the level. The test is for equality, so the value must be stored unrounded.
constexpr float kFreshHeight = 2000000.0f;
constexpr uint32_t kCharTester = 1u << 22; // flag word E: "builder_tester"

// The list ends at the id 0xFFFF, and a null list holds nobody.
bool Lists(const CharIdEntry* list, uint16_t id)
{
    for (; list && list->character != 0xFFFF; ++list)
        if (list->character == id)
            return true;
    return false;
}
// The first character of the list that may test-play ("builder_tester") and
// that the current area lists among its characters.
int32_t AreaTestCharacter()
{
    const AreaRecord* area =
        gAreas && gCurrentAreaIndex >= 0 && gCurrentAreaIndex < gAreaCount ? &gAreas[gCurrentAreaIndex] : nullptr;
    if (!area || !gCharList)
        return -1;
    for (int32_t i = 0; i < gCharListCount; ++i) {
        const CharListEntry& e = gCharList[i];
        // Being in either of the area's two lists is enough, but an entry without params is passed
        // over because its flags cannot be read.
        if (e.params && (e.params->flagWords[kFlagWordE] & kCharTester) &&
            (Lists(area->charLists[0], e.id) || Lists(area->charLists[1], e.id)))
            return e.id;
    }
    return -1;
}
void RumbleStrength(CharacterInstance* c, float strength)
{
    if (c && c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
}
void PostText(const char* text, const float* point, float scale)
{
    WorldText_AddSimple(text, point, scale, nullptr, scale, 255, 255, 255, 0x87, 0.0f);
}

// Gives -1 for a null character or one outside the builder's player range; check for it before
// indexing the editor's arrays.
int32_t Slot(const CharacterInstance* c)
{
    return c && c->playerIndex >= 0 && c->playerIndex < kBuilderPlayers ? c->playerIndex : -1;
}

// With useChosen and a level record, the record's pair is taken as it is. Otherwise the area's
// tester stands in for both players, and the record's pair is only the fallback. With neither
// tester nor record both entries become -1, which Builder_StartTestPlay treats as having nobody to
// play.
void ChooseTestCharacters(WorldInfo* w, int32_t useChosen)
{
    const BuilderLevelRecord* record = Builder_LevelRecord(w);
    const int16_t r1 = record ? record->player1Character : -1, r2 = record ? record->player2Character : -1;
    if (useChosen && record) {
        gBuilderTestCharacters[0] = r1;
        gBuilderTestCharacters[1] = r2;
        return;
    }
    const int32_t found = AreaTestCharacter();
    if (found != -1) {
        gBuilderTestCharacters[0] = gBuilderTestCharacters[1] = static_cast<int16_t>(found);
    } else {
        gBuilderTestCharacters[0] = r1;
        gBuilderTestCharacters[1] = r2;
    }
}

void AdvanceTutorial(BuilderEditor* b)
{
    if (!b->tutorialActive)
        return;
    const int32_t n = b->tutorialNumber, step = b->tutorialStep;
    // Only these steps move on when a test starts, and by one step per call: tutorial 7 at step 2
    // goes to 3 and then waits there, since 3 is not listed.
    if ((n == 7 && (step == 2 || step == 5)) || (n == 6 && step == 3)) {
        ++b->tutorialStep;
        b->tutorialStepTime = 0.0f;
    }
}

// Ends whatever edit the player was in the middle of.
void EndPlayerEdit(BuilderEditor* b, WorldInfo* w, int32_t p)
{
    CharacterInstance* c = Builder_PlayerCharacter(p);
    GizmoBase* target = b->targetGizmo[p];
    // Carrying and nudging need the character, rotating and stretching need the target gizmo;
    // whichever is missing makes the case do nothing.
    switch (b->playerState[p]) {
    case kBuilderStateCarrying:
        if (c)
            Builder_CancelHeldPiece(b, w, c);
        break;
    case kBuilderStateNudge:
        if (c)
            Builder_DropHeldPiece(b, w, c);
        break;
    case kBuilderStateRotate:
        if (target) {
            target->SetAngleY(b->targetYaw[p]);
            target->Reset(w);
            b->changed = 1;
            b->rebuildNeeded = 1;
        }
        break;
    case kBuilderStateStretch:
        if (target) {
            // An index of -1 means there is no stretch property to write, but the gizmo is still
            // reset.
            const int32_t index = target->GetStretchProperty();
            if (index != -1)
                target->SetProperty(index, b->adjustValue[p]);
            target->Reset(w);
        }
        break;
    default: break;
    }
}

} // namespace

void Builder_StartTestPlay(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t useChosen)
{
    if (!b)
        return;
    if (!w)
        w = gCurrentWorld;
    ChooseTestCharacters(w, useChosen);
    // Only the first entry is tested, so a record without a second character can still start a
    // test.
    if (gBuilderTestCharacters[0] == -1) {
        Builder_Sound(71);
    } else {
        BuilderStartPoints& start = gBuilderStartPoints;
        if (c) {
            // The pending mode has to be set before the restart, because Builder_ResetSurface
            // reads it to decide whether the surface pieces already count. Mode 2 starts both
            // players at this character's position and yaw; mode 3 uses the level's start points.
            gBuilderPendingMode = 2;
            for (int32_t p = 0; p < 2; ++p) {
                for (int32_t k = 0; k < 3; ++k)
                    start.position[p][k] = c->position[k];
                start.yaw[p] = c->yaw;
            }
            Level_RestartWithStartPoints(start.position[0], start.position[1], &start.yaw[0], &start.yaw[1]);
        } else {
            gBuilderPendingMode = 3;
            if (Builder_ChooseStartPoints(b, w))
                Level_RestartWithStartPoints(start.position[0], start.position[1], &start.yaw[0], &start.yaw[1]);
            else
                Level_RestartWithStartPoints(nullptr, nullptr, nullptr, nullptr);
        }
        Builder_Sound(69);
    }
    GamePad_RumbleAllPlayers(0.0f, 0.0f, 2);
    for (CharacterInstance* player : PlayerSlots)
        if (player)
            player->hitPoints = static_cast<int8_t>(player->maxHitPoints);
    AdvanceTutorial(b);
    // Edits end before the terrain is settled and support is worked out, so those steps and the
    // snapshot see pieces where they were finally left.
    for (int32_t p = 0; p < kBuilderPlayers; ++p)
        EndPlayerEdit(b, w, p);
    if (BuilderTerrain* terrain = BuilderTerrain_Of(w))
        BuilderTerrain_FinishSettle(terrain);
    Builder_SupportPass(b, w, 0, nullptr);
    // If changed is still set at this point, no snapshot is taken here even though the layout is
    // dirty.
    if (b->layoutDirty && !b->changed)
        Builder_TakeSnapshot(b, w);
    b->restoreAfterTest = 1;
}

int32_t Builder_CarriedRaceKind(BuilderEditor* b, WorldInfo* w, int32_t p)
{
    // A group of 255 means the player has none. The answer depends on the carrying state and on
    // lastPiece, so ask before either is cleared.
    if (!b || p < 0 || p >= kBuilderPlayers || b->playerState[p] != kBuilderStateCarrying || b->activeGroup[p] == 255)
        return 0;
    GizmoBase* g = b->lastPiece[p];
    return g ? Builder_PieceRaceKind(b, w, Builder_FindPiece(b, g, w), g) : 0;
}

void Builder_CancelHeldPiece(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Slot(c);
    if (!b || p < 0)
        return;
    if (!w)
        w = gCurrentWorld;
    GizmoBase* g = b->lastPiece[p];
    if (g) {
        // Read now because lastPiece is cleared further down, while the group deletion there still
        // needs the kind.
        const int32_t kind = Builder_CarriedRaceKind(b, w, p);
        const BuilderPiece* piece = Builder_FindPiece(b, g, w);
        const bool socket = piece && (piece->flags & (kPieceSocketInput | kPieceSocketOutput));
        const bool fresh = b->savedPosition[p][1] == kFreshHeight;
        // Only a fresh race or socket piece that has a manager is removed. Anything else gets its
        // saved yaw and pivot back, and that includes a fresh ordinary piece, whose saved height
        // is the 2000000 marker.
        if (!g->manager || (!kind && !socket) || !fresh) {
            g->SetAngleY(b->targetYaw[p]);
            Builder_SetPivot(b, g, b->savedPosition[p]);
            g->Reset(w);
            g->SetVisible(1);
        } else if (kind == 3 && (b->raceFinishBits & (1u << p))) {
            // The finish goes back to the checkpoint it replaced.
            b->raceFinishBits = static_cast<uint16_t>(b->raceFinishBits & ~(1u << p));
            // The checkpoint copies the finish's position and angle, so it must be made before the
            // finish is removed.
            GizmoBase* checkpoint = Builder_InstanceTemplate(w, Builder_SpecialTemplate(w, kSpecialRaceCheckpoint),
                                                             g->position, g->angleY);
            b->lastPiece[p] = nullptr;
            Builder_RemoveGizmo(b, w, g);
            b->lastPiece[p] = checkpoint;
            // Returning here skips the clearing below: the player keeps the checkpoint as the last
            // piece, along with the menu entry and the character's action.
            return;
        } else {
            // The partner is looked up through the piece, so this has to come before the piece is
            // removed.
            GizmoBase* partner = GizmoSocket_FindByObject(w, g);
            Builder_ClearPlacement(b, g, w, 1);
            Builder_ClearPlacement(b, partner, w, 1);
            b->lastPiece[p] = nullptr;
            Builder_RemoveGizmo(b, w, g);
            Builder_ForgetGizmo(b, w, partner);
            // A plain socket piece has kind 0 and leaves its group alone; the bound also keeps 255
            // from indexing the groups.
            if (kind && b->activeGroup[p] < kBuilderObstacleGroups)
                Builder_DeleteGroup(b, w, &b->obstacleGroups[b->activeGroup[p]]);
        }
    }
    b->menuEntry[p] = nullptr;
    Builder_SetCharacterAction(c, -1);
    b->lastPiece[p] = nullptr;
    b->changed = 1;
    b->rebuildNeeded = 1;
}

void Builder_ShowHoldPrompt(CharacterInstance* c, int32_t buildMode)
{
    if (!c)
        return;
    const float t = c->builderHold[kBuilderHoldSwitch];
    // In build mode the first 0.35 of the hold only rumbles, so a brief press shows no text.
    if (buildMode && t < 0.35f) {
        RumbleStrength(c, 0.25f * t);
        return;
    }
    // The text shows in the first half of each 0.2 of hold time: 0.45 leaves 0.05 and shows it,
    // 0.55 leaves 0.15 and hides it.
    if (std::fmod(t, 0.2f) < 0.1f) {
        const char* key = gBuilderMode == 1 ? "BUILDER_TEST" : "BUILDER_BUILD";
        PostText(Builder_Text(key, key), c->textPoint, 3.0f);
    }
    // Strength grows with the hold, so 0.4 gives 0.1 and 0.8 gives 0.2.
    RumbleStrength(c, 0.25f * t);
}
