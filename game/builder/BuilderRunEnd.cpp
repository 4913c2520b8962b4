/*
 * Ends a run through a builder level with a result screen, the tutorial's completion or the exit
 * to the game, and prepares players, items and sounds when a level starts. A started trigger
 * passes the checks in Builder_OnTriggerStarted before Builder_OnGoalTrigger picks the ending,
 * while a door goes straight to Builder_OnExitDoor. Both choose by gBuilderMode and the tutorial
 * state, and ask Builder_LevelHasGoal whether the level is a race. The finisher is left in
 * gBuilderFinishingCharacter.
 */
#include "game/builder/BuilderRunEnd.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderTutorial.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/sound/LevelSfxPreload.h"
#include "gameapi/framework/MenuStack.h"

float gBuilderFinishingTime = 0.0f;
int32_t gBuilderResultScreens = 0;

namespace {

// A trigger's goal flags: an obstacle's game flags.
uint32_t GoalFlags(GizmoBase* g)
{
    auto* o = dynamic_cast<GizmoObstacle*>(g);
    return o ? o->gameFlags : 0;
}
// The builder's two door bits name the players the exit belongs to.
uint32_t DoorPlayers(GizmoBase* g)
{
    auto* d = dynamic_cast<GizmoDoor*>(g);
    if (!d)
        return 0;
    // Bit 1 stands for player slot 0 and bit 2 for slot 1, so a door with both flags gives 3.
    return ((d->doorFlags & kDoorBuilder100) ? 1u : 0u) | ((d->doorFlags & kDoorBuilder200) ? 2u : 0u);
}
// A trigger other than excluded whose goal flags share a bit with mask.
GizmoBase* FindTrigger(WorldInfo* w, uint32_t mask, GizmoBase* excluded)
{
    const float origin[3] = {};
    return GizmoObstacle_FindByMask(w, origin, mask, nullptr, false, dynamic_cast<GizmoObstacle*>(excluded));
}
void RemoveItems(CharacterInstance* c) { Character_RemoveItems(c, 1, 1, 0, 0, 0); }
// The complex gizmos are set up by the world's load; a test run (1) and the
// builder's mode 0 (2) take the level's sound set again, with the pieces the
// builder changed.
void SetUpPasses(WorldInfo* w, int32_t kind)
{
    if (kind != 0)
        LevelSfx_Preload(w);
}

void Push(uint32_t screen, CharacterInstance* finisher)
{
    Menu_Push(screen, -1); // the screens are rows of the game's menu table
    // A null finisher is stored as it is; Builder_OnExitDoor reads it as having no winner.
    gBuilderFinishingCharacter = finisher;
}

// The finished tutorial, once: its step, the completion and its screen.
void FinishTutorial(BuilderEditor* b, WorldInfo* w)
{
    // A goal reached again must not advance tutorialStep a second time.
    if (b->tutorialComplete)
        return;
    ++b->tutorialStep;
    Builder_TutorialComplete(b, w);
}

// A piece counts only through a gizmo in the level whose root template is the piece's own. The
// null test on templateGizmo keeps an unbound piece from matching a null root template.
bool PieceGoal(BuilderEditor* b, WorldInfo* w, uint32_t playerBit)
{
    bool found = false;
    Builder_ForEachGizmo(w, [&](GizmoBase* g) {
        for (const BuilderPiece* p = w->builderPieces; p; p = p->next)
            if ((p->flags & kPieceEndDoor) && (p->flags & playerBit) && p->templateGizmo &&
                GizmoBase::GetRootTemplate(g) == p->templateGizmo) {
                found = true;
                return false;
            }
        return true;
    });
    (void)b;
    return found;
}

} // namespace

int32_t Builder_LevelHasGoal(BuilderEditor* b, WorldInfo* w, uint32_t mask, GizmoBase* excluded)
{
    if (FindTrigger(w, mask, excluded))
        return 1;
    // excluded limits the trigger search alone; end door pieces count regardless.
    return PieceGoal(b, w, mask == kBuilderGoalPlayer2 ? kPiecePlayer2 : kPiecePlayer1) ? 1 : 0;
}

void Builder_OnGoalTrigger(BuilderEditor* b, WorldInfo* w, GizmoBase* trigger, BuilderLevelRecord* record)
{
    if (!b)
        return;
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 1);
    gBuilderFinishingTime = 0.0f;
    const uint32_t flags = GoalFlags(trigger);
    // Fail is tested first, so a trigger with both 0x400 and 0x800 set fails the run, and neither
    // the tutorial nor the record moves on.
    if (flags & kBuilderGoalFail) {
        Push(kBuilderScreenFailed, PlayerSlots[0]);
        return;
    }
    // A tutorial ends before the mode 3 test, so it leaves the record's state alone.
    if (b->tutorialActive) {
        gBuilderFinishingCharacter = PlayerSlots[0];
        FinishTutorial(b, w);
        return;
    }
    if (gBuilderMode == 3) {
        Push(kBuilderScreenRunComplete, PlayerSlots[0]);
        if (record)
            record->state = kBuilderRecordValidated;
        return;
    }
    // A winner needs a goal for the other player too. Excluding trigger stops one that carries
    // both bits, 0x1800, from serving as its own rival.
    if ((flags & kBuilderGoalPlayer1) && Builder_LevelHasGoal(b, w, kBuilderGoalPlayer2, trigger))
        Push(kBuilderScreenWinner, PlayerSlots[0]);
    else if ((flags & kBuilderGoalPlayer2) && Builder_LevelHasGoal(b, w, kBuilderGoalPlayer1, trigger))
        Push(kBuilderScreenWinner, PlayerSlots[1]);
    else
        Push(kBuilderScreenLevelComplete, PlayerSlots[0]);
    // The level keeps its time as its best when it is better.
    if (gBuilderMode == 0)
        gBuilderFinishingTime = w && w->level ? Level_RecordTime(w->level, nullptr) : 0.0f;
}

void Builder_OnTriggerStarted(WorldInfo* w, GizmoBase* trigger)
{
    constexpr uint32_t kGoalBits = kBuilderGoalFail | kBuilderGoalPlayer1 | kBuilderGoalPlayer2;
    if (!w || !trigger || !(GoalFlags(trigger) & kGoalBits))
        return;
    // The menu check stops a second goal from stacking another result screen on an open one.
    if (!w->area || !(w->area->flags & kAreaCanUseBuilder) || gBuilderMode == 1 || Menu_Depth() > 0)
        return;
    if (BuilderLevelRecord* record = Builder_LevelRecord(w))
        Builder_OnGoalTrigger(theBuilderEditor, w, trigger, record);
}

void Builder_OnExitDoor(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, GizmoBase* door)
{
    if (!b)
        return;
    gBuilderFinishingTime = 0.0f;
    const uint32_t players = DoorPlayers(door);
    const bool twoPlayerGoal = Builder_LevelHasGoal(b, w, kBuilderGoalPlayer2, nullptr) != 0;
    if (gBuilderMode == 0) {
        // Cleared so that the test below sees only a winner set by this call; a finisher left from
        // an earlier run would block the exit.
        gBuilderFinishingCharacter = nullptr;
        if (gBuilderResultScreens) {
            if ((players & 1) && twoPlayerGoal)
                Push(kBuilderScreenWinner, PlayerSlots[0]);
            else if ((players & 2) && twoPlayerGoal)
                Push(kBuilderScreenWinner, PlayerSlots[1]);
        }
        if (!gBuilderFinishingCharacter)
            Builder_ExitToGame(w, 1);
        return;
    }
    if (b->tutorialActive) {
        gBuilderFinishingCharacter = c;
        FinishTutorial(b, w);
        return;
    }
    if (gBuilderMode == 3) {
        Push(kBuilderScreenRunComplete, c);
        GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 1);
        if (BuilderLevelRecord* record = Builder_LevelRecord(w))
            record->state = kBuilderRecordValidated;
    } else if ((players & 1) && twoPlayerGoal) {
        Push(kBuilderScreenWinner, PlayerSlots[0]);
    } else if ((players & 2) && twoPlayerGoal) {
        Push(kBuilderScreenWinner, PlayerSlots[1]);
    } else {
        Push(kBuilderScreenLevelComplete, PlayerSlots[0]);
    }
}

void Builder_LevelUpkeep(BuilderEditor* b, WorldInfo* w)
{
    if (!b || !Builder_IsBuilderLevelRecord(w))
        return;
    // PieceGoal compares templateGizmo, so pieces must be bound before their end doors can count.
    Builder_BindPieces(b, w);
    if (gBuilderMode != 0) {
        const int32_t pending = gBuilderPendingMode;
        // -1 means no character is chosen, and one such entry leaves every player's type alone.
        if (pending && gBuilderCharacters[0] != -1 && gBuilderCharacters[1] != -1 ) {
            for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
                CharacterInstance* c = PlayerSlots[slot];
                // Even slots take the first character and odd slots the second; for slot 3, 3 & 1
                // gives 1.
                if (c && (c->stateFlags & 1))
                    Character_ChangeType(c, gBuilderCharacters[slot & 1], c->typeId);
            }
        }
        // Items go from every filled slot, active or not, once the types have changed.
        for (CharacterInstance* c : PlayerSlots)
            if (c)
                RemoveItems(c);
        // A pending mode outranks the current one: pending 1 gives false even in mode 3, while
        // pending 0 falls back to the current mode in a builder area.
        const bool testRun = pending == 2 || pending == 3 ||
                             (pending == 0 && w->area && (w->area->flags & kAreaCanUseBuilder) &&
                              (gBuilderMode == 2 || gBuilderMode == 3));
        SetUpPasses(w, testRun ? 1 : 0);
    } else {
        SetUpPasses(w, 2);
    }
}
