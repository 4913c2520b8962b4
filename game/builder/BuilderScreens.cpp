/*
 * Times out the screens that end a builder run and carries out the moves into build mode and back
 * to the game. The menu stack drives each screen through its row of callbacks: draw prints the
 * banner and figures, frame watches menuTime and then calls Builder_Enter, a level restart or
 * Builder_ExitToGame. Which one follows depends on the screen and, for three of them, on
 * gBuilderMode being nonzero. Nothing here closes a screen, so its frame callback may act again on
 * later frames. gBuilderSaveRequested carries the one-time save request between frames and has to
 * be cleared when a saving screen opens.
 */
#include "game/builder/BuilderScreens.h"

#include "game/actions/Transformations.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerStart.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/progress/LevelProgress.h"
#include "game/app/PlayModes.h"
#include "game/controls/GamePads.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>

CharacterInstance* gBuilderFinishingCharacter = nullptr;
int16_t gBuilderCharacters[2] = {-1, -1};
int32_t gBuilderSaveRequested = 0;
int32_t gBuilderLeaving = 0;

namespace {

// The players' start points of the current world; all null chooses them afresh.
// From a test play the level starts again on them, so that build mode takes
// effect; in build mode, or while the level loads, they only wait for the
// next start.
void SetRespawn(const float* a, const float* b, const uint16_t* yawA, const uint16_t* yawB)
{
    if (gBuilderMode == 2 || gBuilderMode == 3)
        Level_RestartWithStartPoints(a, b, yawA, yawB);
    else
        Players_SetStartPoints(gCurrentWorld, a, b, yawA, yawB, 0);
}
// The save system is free, not blocked, and has a storage device to save to.
int32_t CanSave()
{
    // No save object counts as unable to save; that test comes first because the others read
    // through the pointer.
    const FrameworkSave* save = gFrameworkSave;
    return save && save->Free() && !(save->saveFlags & FrameworkSave::kBlocked) && Builder_SaveDeviceReady() ? 1 : 0;
}
void RequestSave() { FrameworkSave_RequestKind3(); }
void Counter(const char* text) { Builder_Print(text, 0.0f, 0.0f, 1.0f, 255, 255, 255, 128); }

const char* Text(const char* key) { return Builder_Text(key, key); }

bool InBuilder() { return gBuilderMode != 0; }

// With the level start asked for, the finishing character's own position and yaw go unused. Only
// its presence counts: null has the start points chosen afresh.
void EnterFromScreen() { Builder_Enter(theBuilderEditor, gCurrentWorld, gBuilderFinishingCharacter, 1); }

// The first frame from the delay on asks for the progress save (outside the
// builder, when it can be made); later frames leave once the system is idle.
void SaveThenLeave()
{
    // The word goes up even when no save can be made, so the request is tried only once and the
    // exit comes on a later call at the earliest.
    if (!gBuilderSaveRequested) {
        gBuilderSaveRequested = 1;
        if (!InBuilder() && CanSave())
            RequestSave();
        return;
    }
    if (!BuilderScreens_SystemBusy())
        Builder_ExitToGame(gCurrentWorld, 0);
}

bool Initialising() { return gMenuInitialising != 0; }

void RunCompleteDraw(MenuState* s)
{
    if (!Initialising())
        Builder_DrawBanner(s, Text("BUILDER_COMPLETE"), nullptr, 3, 3.0f);
}
void RunCompleteFrame(MenuState* s)
{
    // Unlike the other screens that can return to build mode, this one does not ask whether the
    // builder is on.
    if (s->menuTime >= 3.0f)
        EnterFromScreen();
}

void FailedDraw(MenuState* s)
{
    if (!Initialising())
        Builder_DrawBanner(s, Text("BUILDER_FAIL"), nullptr, 1, 4.0f);
}
void FailedFrame(MenuState* s)
{
    if (s->menuTime < 4.0f)
        return;
    if (InBuilder()) {
        EnterFromScreen();
        return;
    }
    // A restart without a door keeps the players where the restart puts them:
    // the level has no door transition to run.
    BuilderScreens_RequestRestart();
}

void WinnerDraw(MenuState* s)
{
    if (Initialising())
        return;
    // The null test matters: with no finisher and an empty second slot the two pointers would be
    // equal and player 2 would win. Without a finisher the banner names player 1.
    const bool second = gBuilderFinishingCharacter && gBuilderFinishingCharacter == PlayerSlots[1];
    Builder_DrawBanner(s, Text(second ? "BUILDER_PLAYER2WIN" : "BUILDER_PLAYER1WIN"), nullptr, second ? 3 : 2, 4.0f);
    Builder_DrawResultsPanel(s);
}
void WinnerFrame(MenuState* s)
{
    // This exit asks for no progress save, unlike the level and tutorial screens.
    if (s->menuTime < 4.0f)
        return;
    if (InBuilder())
        EnterFromScreen();
    else
        Builder_ExitToGame(gCurrentWorld, 0);
}

void LevelCompleteEnter(MenuState*)
{
    if (theBuilderEditor)
        theBuilderEditor->milestones |= 1u << 9;
    // A 1 left from an earlier showing would skip the save and go straight to the exit.
    gBuilderSaveRequested = 0;
}
void LevelCompleteDraw(MenuState* s)
{
    if (Initialising())
        return;
    // The banner ends after three seconds, but the counter and results panel stay, since the
    // screen can remain up while the system is busy.
    if (s->menuTime < 3.0f)
        Builder_DrawBanner(s, Text("BUILDER_COMPLETE"), nullptr, 4, 3.0f);
    const BuilderEditor* b = theBuilderEditor;
    // A level without goals shows no counter rather than "0/0"; 3 of 5 goals prints "3/5". Two
    // 32-bit numbers, the slash and the terminator take at most 24 characters of the buffer.
    if (b && b->goalTotal > 0) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%i/%i", static_cast<int>(b->goalCount), static_cast<int>(b->goalTotal));
        Counter(counter);
    }
    Builder_DrawResultsPanel(s);
}
void LevelCompleteFrame(MenuState* s)
{
    if (s->menuTime < 3.0f)
        return;
    if (InBuilder()) {
        EnterFromScreen();
        return;
    }
    SaveThenLeave();
}

void TutorialCompleteEnter(MenuState*) { gBuilderSaveRequested = 0; }
void TutorialCompleteDraw(MenuState* s)
{
    if (Initialising() || s->menuTime >= 6.0f)
        return;
    // Bit 10 is tested first and changes only the title; bit 1 is looked at only without it.
    // Milestones of 0 give the plain title with the first-tutorial text, 1 << 1 the plain title
    // and plain text, 1 << 10 the all-tutorials title with the plain text. No editor counts as 0.
    const uint32_t m = theBuilderEditor ? theBuilderEditor->milestones : 0;
    const char* title = "BUILDER_TUTORIAL_COMPLETE";
    const char* text = "BUILDER_TUTORIAL_COMPLETE_TEXT";
    if (m & (1u << 10))
        title = "BUILDER_ALL_TUTORIALS_COMPLETE";
    else if (!(m & (1u << 1)))
        text = "BUILDER_FIRST_TUTORIAL_COMPLETE_TEXT";
    Builder_DrawBanner(s, Text(title), Text(text), 3, 6.0f);
}
// Leaves for the game even from within the builder, where SaveThenLeave skips the save but still
// waits a frame.
void TutorialCompleteFrame(MenuState* s)
{
    if (s->menuTime >= 6.0f)
        SaveThenLeave();
}

// Only the two screens that go through SaveThenLeave need an enter callback, to clear
// gBuilderSaveRequested.
const MenuRegistration kRows[] = {
    {kBuilderScreenRunComplete, nullptr, RunCompleteDraw, RunCompleteFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kBuilderScreenFailed, nullptr, FailedDraw, FailedFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kBuilderScreenWinner, nullptr, WinnerDraw, WinnerFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kBuilderScreenLevelComplete, LevelCompleteEnter, LevelCompleteDraw, LevelCompleteFrame, nullptr,
     {kMenuNone, kMenuNone}, 0, 0, 0},
    {kBuilderScreenTutorialComplete, TutorialCompleteEnter, TutorialCompleteDraw, TutorialCompleteFrame, nullptr,
     {kMenuNone, kMenuNone}, 0, 0, 0},
};

// The name need not be in the character list; Builder_Enter then falls back on the level's roster.
const char* BuilderCharacterName(const BuilderEditor* b)
{
    if (!b || !b->tutorialActive)
        return "KUBO_Props";
    switch (b->tutorialNumber) {
    case 8: return "UFO";
    case 5: return "KUBO_BasePlates";
    case 6: return "KUBO_Creatures";
    default: return "KUBO_Props";
    }
}

} // namespace

void BuilderScreens_RequestRestart()
{
    Game_SetPendingFlags(3);
    Level_RequestRestart();
}

int32_t BuilderScreens_SystemBusy() { return SystemMenu_Active() || SystemMenu_BlockingPageShowing() ? 1 : 0; }

// Finds one character for both players, asks for build mode and sets the start points. When
// neither the list nor the roster gives a character, both indices become -1 and the pending mode
// and start points stay untouched, but the rumble, take-over and tutorial steps at the end still
// run.
void Builder_Enter(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t useLevelStart)
{
    if (!w)
        w = gCurrentWorld;
    int32_t index = CharList_FindByName(BuilderCharacterName(b));
    if (index == -1)
        index = World_FirstRosterCharacter(w);
    gBuilderCharacters[0] = gBuilderCharacters[1] = static_cast<int16_t>(index);
    if (index == -1) {
        Builder_Sound(71);
    } else {
        // Only a request: gBuilderMode itself does not change here.
        gBuilderPendingMode = 1;
        BuilderStartPoints& start = gBuilderStartPoints;
        if (!c) {
            SetRespawn(nullptr, nullptr, nullptr, nullptr);
        } else {
            float at[3] = {c->position[0], c->position[1], c->position[2]};
            uint16_t yaw = c->yaw;
            // The level start lies midway between the side walls, and midway between the terrain's
            // origin and the back wall. Walls at -10 and 30 give x = 10; an origin z of 0 and a
            // back wall at 40 give z = 20. Without a level record or terrain it is 0, 5, 0.
            if (useLevelStart) {
                const BuilderLevelRecord* record = Builder_LevelRecord(w);
                const BuilderTerrain* terrain = BuilderTerrain_Of(w);
                at[0] = at[2] = 0.0f;
                if (record && terrain) {
                    at[0] = (record->wallLeftX + record->wallRightX) * 0.5f;
                    at[2] = (terrain->origin[2] + record->wallBackZ) * 0.5f;
                }
                at[1] = 5.0f;
                yaw = 0x8000;
            }
            for (int32_t p = 0; p < 2; ++p) {
                for (int32_t k = 0; k < 3; ++k)
                    start.position[p][k] = at[k];
                start.yaw[p] = yaw;
            }
            // The players' start points keep these pointers, not copies, so they must lead into
            // the global gBuilderStartPoints; the locals at and yaw end with this call.
            SetRespawn(start.position[0], start.position[1], &start.yaw[0], &start.yaw[1]);
        }
        Builder_Sound(69);
    }
    // Zero strength for two frames replaces whatever rumble the test play left running.
    GamePad_RumbleAllPlayers(0.0f, 0.0f, 2);
    for (CharacterInstance* player : PlayerSlots)
        if (player && (player->takeOverByte & 0xC0))
            TakeOver_RestoreCharacter(player);
    // Entering build mode is itself what step 3 of this tutorial waits for; the step time restarts
    // for step 4.
    if (b && b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep == 3) {
        b->tutorialStep = 4;
        b->tutorialStepTime = 0.0f;
    }
}

namespace {

// Bit 5 of the area's flag byte: leaving a builder level of the area goes back to the hub.
constexpr uint8_t kAreaBitBuilderToHub = 0x20;
// Also guards the unlock message in Builder_LeaveCheck, which goes out only while this bit is
// still clear.
constexpr uint32_t kProgressDone = 0x1000000;
constexpr uint32_t kProgressFromHub = 0x8000000;

bool ReturnsToHub(const WorldInfo* world)
{
    return (world->level && (world->level->flags2 & kLevel2ReturnsToHub)) ||
           (world->area && (world->area->areaBits & kAreaBitBuilderToHub));
}

// Lowers the leaving word that Builder_LeaveCheck raised. The transition is set even when no hub
// level is known, and the current level then stays as it was.
void BackToHub()
{
    gBuilderLeaving = 0;
    if (const auto* hub = static_cast<const LevelRecord*>(gDovanLevelWords[kDovanStreetHubLevel]))
        LevelHandle_Set(&gCurrentLevelIndex, hub->index);
    gLevelFlow.transition = 7;
}

void KeepTime(WorldInfo* world, int32_t recordTime)
{
    if (recordTime && world->level)
        gLevelFlow.lastTime = Level_RecordTime(world->level, nullptr);
}

} // namespace

// The leaving word goes up before any test, so it stands even when the result is 0. A result of 0
// leaves the destination to the caller.
int32_t Builder_LeaveCheck(WorldInfo* world)
{
    gBuilderLeaving = 1;
    if (!world)
        return 0;
    uint32_t* progress = LevelProgress_Flags(world);
    const LevelRecord* current = LevelTable_GetRecord(gCurrentLevelIndex);
    if (!current || !(current->flags2 & kLevel2ExitRecorded)) {
        if (gHub.builderFlag && progress)
            *progress |= kProgressFromHub;
        return 0;
    }
    LevelHandle_Set(&gCurrentLevelIndex, current->index);
    // The name is emptied for a world without a level, so that an earlier level's name does not
    // linger.
    if (world->level)
        RyStrNCpy(gLevelFlow.lastLevelName, world->level->name, sizeof gLevelFlow.lastLevelName);
    else
        gLevelFlow.lastLevelName[0] = 0;
    if (progress) {
        if (!(*progress & kProgressDone)) {
            *progress |= kProgressDone;
            // 0xFFFF stands for no level to unlock; an index that finds no record sends no message
            // either.
            const LevelRecord* unlock = current->unlockLevel != 0xFFFF ? Level_FindByIndex(current->unlockLevel) : nullptr;
            if (unlock)
                KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), nullptr, unlock->name, 0, 1.0f, nullptr);
        }
        if (gHub.builderFlag)
            *progress |= kProgressFromHub;
    }
    if (ReturnsToHub(world))
        BackToHub();
    return 1;
}

// Takes one of two routes: a level that records its exit has its destination settled by
// Builder_LeaveCheck, otherwise the game returns to the hub or to gLevelplayLevel. The second
// route returns 0 although the exit was made, so 0 does not mean failure.
int32_t Builder_ExitToGame(WorldInfo* world, int32_t recordTime)
{
    if (!world)
        return 0;
    if (Builder_LeaveCheck(world)) {
        KeepTime(world, recordTime);
        return 1;
    }
    // With no level to go back to, nothing more is done, but the leaving word stays raised.
    if (!gLevelplayLevel)
        return 0;
    if (gHub.builderFlag)
        gHub.builderReturnRequest = 1;
    KeepTime(world, recordTime);
    if (ReturnsToHub(world))
        BackToHub();
    else
        LevelHandle_SetFromRecord(&gCurrentLevelIndex, gLevelplayLevel);
    // Runs on the second route only.
    Builder_PlayEndHook();
    return 0;
}

// The count is optional, and the rows are static, so the pointer stays valid and the caller must
// not free it.
const MenuRegistration* BuilderScreens_Rows(int32_t* count)
{
    if (count)
        *count = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}
