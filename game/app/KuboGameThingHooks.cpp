/*
 * Connects the game thing's update, render and event slots to the game. An event is matched by its
 * type against one table, and several handlers only leave a request behind in gNewGame, gTrailer,
 * gLevelFlow, gPendingLevel or the thing's own fields, for the mode steps to pick up later.
 * Rendering comes in once per stage number, and the thing's mode decides what that stage draws.
 * The slots lead here only after the install function at the end has filled the hook table.
 */
#include "game/app/PlayModes.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelPlaySteps.h"
#include "game/sound/GameMusic.h"
#include "game/app/KuboGameThingHooks.h"

#include "game/aiscript/AIScriptSteps.h"
#include "game/displays/DisplaySteps.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LegalScreen.h"
#include "game/hud/HudSteps.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSteps.h"
#include "game/app/PlayFrame.h"
#include "game/controls/ControlsOverlay.h"
#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "game/progress/SaveData.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIClipNotice.h"
#include "gameapi/gui/MenuText.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/ryprompt.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/framework/FrameworkScreens.h"

#include <new>

NewGameState gNewGame;
TrailerState gTrailer;

namespace {

constexpr int32_t kStageBackdrop = 800;
constexpr int32_t kStageOverlay = 5300;
// The GUI's full-screen stage, where the game's 2-D screens draw.
constexpr int32_t kStageScreen = 4100;

// With no world or no level attached the answer is false, so callers treat the game as being away
// from the titles.
bool TitlesIsCurrent() { return gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level->titlesLevel; }

// The cast gives null for a null event and for an event of another class, so a missing value reads
// as 0.
intptr_t EventValue(FrameworkEventData* event)
{
    auto* data = dynamic_cast<FrameworkEventValueData*>(event);
    return data ? data->value : 0;
}

void OnGuiPage(KuboGameThing* thing, FrameworkEventData* event)
{
    // The notice names the clip that finished; the legal screen waits for its page.
    const GUIClip* clip = GUIClip_FromNotice(event);
    const char* page = clip ? clip->Name() : nullptr;
    if (!page)
        return;
    for (const char* name : {"Legal", "Nunchuk"}) {
        if (RyStrICmp(page, name) != 0)
            continue;
        LegalScreen_OnPageEvent();
        // The exchange takes the page and leaves null in one atomic step, so a repeated notice
        // finds nothing and the same page is not handed to the menu twice.
        if (void* legal = thing->legalPage.exchange(nullptr, std::memory_order_acq_rel)) {
            PlayEngine::ClearDisplay(-1);
            SystemMenu_TakeLegalPage(legal);
        }
    }
}

void OnNewGame()
{
    NewGameState& n = gNewGame;
    Level_ExitRoutine(1);
    n.exitState = 2;
    // A choice of 0 starts Y1Charms and any other value except -1 starts Y1Forest_A. The choice
    // goes back to -1 once used, so a second event without a new choice takes the level table's
    // path below.
    if (n.engineNewGame && n.latch && n.startChoice != -1) {
        gPendingLevel = Level_FindByName(n.startChoice == 0 ? "Y1Charms" : "Y1Forest_A", nullptr);
        n.startChoice = -1;
        n.newGameFlag = 1;
        return;
    }
    n.newGameFlag = 0;
    LevelTable_SecondStep();
}

// Does nothing on the titles level, so the request is not raised for a place the game is already
// in.
void ReturnToTitles(KuboGameThing* thing, FrameworkEventData*)
{
    if (!TitlesIsCurrent())
        KuboGameThing_SetGoToTitles(thing, 1);
}

void LevelExitRequest(KuboGameThing*, FrameworkEventData*)
{
    Game_SetPendingFlags(1);
    gNewGame.exitState = 2;
}

// New game or load game chosen in the main menu: the level is left, and a new
// game (the menu's choice clears the current slot) starts from cleared save data.
void NewOrLoadGame(KuboGameThing* thing, FrameworkEventData* event)
{
    LevelExitRequest(thing, event);
    if (FrameworkSaveCore_CurrentSlot() == -1)
        Game_NewGame(1);
}

void TrailerRequest(KuboGameThing* thing, FrameworkEventData* event)
{
    if ((thing->mode != kModePlayEntering && thing->mode != kModePlay) || !TitlesIsCurrent())
        return;
    // A selected level that differs from the pending one refuses the trailer with a sound. No
    // selection at all lets it through.
    if (gTrailer.selectedLevel && gTrailer.selectedLevel != gPendingLevel) {
        GameSound_Play(71);
        return;
    }
    // With a movie queued and a restart pending, a further request is dropped and the queued entry
    // stays as it is.
    if (gLevelFlow.pendingMovie != -1 && gRestartPending)
        return;
    Transition_Start(kStandardTransition, 2, 0.0f);
    GameMusic_StopTrailerKinds();
    gTrailer.movieLatch = 1;
    // A value of 1 queues movie row 2. Any other value, including a missing one read as 0, queues
    // row 1. Game_PrepareArea plays the entry later.
    gLevelFlow.pendingMovie = EventValue(event) == 1 ? 2 : 1;
    Game_SetPendingFlags(3);
    gTrailer.firstLevelFlag = 1;
}

void ResumeRequest(KuboGameThing* thing, FrameworkEventData*)
{
    const bool paused = (gGameFramework && gGameFramework->frame.paused) || gTrailer.pauseLatch;
    // A request still waiting on the thing is kept, since storing a new pointer over it would lose
    // the old object.
    if (!gTrailer.resumeAllowed || thing->pauseRequest || !paused)
        return;
    // The non-throwing form returns null when memory runs out, and the resume request is then
    // simply dropped.
    auto* request = new (std::nothrow) KuboGameThingPauseRequest;
    if (!request)
        return;
    request->kind = 0;
    request->flags = 1;
    thing->pauseRequest = request;
}

void MenuResult(KuboGameThing* thing, FrameworkEventData*)
{
    // Result 1 is only passed to the renderer and leaves the mode alone. Every other result covers
    // the screen and asks for level start.
    if (SystemMenu_Result() == 1) {
        Render_TellMenuResult();
        return;
    }
    Transition_SetLevel(1.0f);
    Game_RequestMode(thing, kModeLevelStart);
    SystemMenu_ResetSelection();
}

// Handlers share one plain signature, so lambdas without captures can sit in the table beside
// named functions.
struct EventRow {
    uint32_t type;
    void (*handle)(KuboGameThing* thing, FrameworkEventData* event);
};

// The framework events the game acts on; every other type is ignored.
const EventRow kEvents[] = {
    {0x8001, [](KuboGameThing*, FrameworkEventData* e) { Specials_OnObjectCreated(e); }},
    {0x8003, [](KuboGameThing*, FrameworkEventData* e) { Specials_OnObjectDestroyed(e); }},
    {0x1005, [](KuboGameThing*, FrameworkEventData* e) { GamePads_OnInputEvent(e); }},
    {0x20001, OnGuiPage},
    {0x40002, ReturnToTitles},
    {0x100001, ReturnToTitles},
    {0x100002, ReturnToTitles},
    {0x40003, NewOrLoadGame},
    {0x40004, [](KuboGameThing*, FrameworkEventData*) { LevelTable_MenuStep(); }},
    {0x40005, [](KuboGameThing*, FrameworkEventData*) { OnNewGame(); }},
    {0x40006, TrailerRequest},
    {0x40007, [](KuboGameThing*, FrameworkEventData* e) { gNewGame.startChoice = static_cast<int32_t>(EventValue(e)); }},
    {0x4000E, ResumeRequest},
    {0x40010, MenuResult},
    {0x100003, [](KuboGameThing*, FrameworkEventData* e) { AIPathControl_SetValue(static_cast<int32_t>(EventValue(e))); }},
};

void UpdateHook(KuboGameThing* thing, ThingProcessData* data, const int32_t* registration, int32_t)
{
    KuboGameThing_UpdateGame(thing, data, registration);
}

// A missing registration is drawn as stage 0, which matches none of the stage constants above.
void RenderHook(KuboGameThing* thing, ThingRenderData*, const int32_t* registration, int32_t)
{
    KuboGameThing_Render(thing, registration ? *registration : 0, 0.0f);
}

} // namespace

// Order matters within a stage: the prompt and backdrop work come first, then the mode's drawing,
// then the menu on top.
void KuboGameThing_Render(KuboGameThing* thing, int32_t stage, float time)
{
    // The controls overlay draws over every mode, through the engine's prompt hook.
    if (stage == kStageOverlay && ControlsOverlay_IsOpen())
        RyPromptDraw();
    if (stage == kStageBackdrop && !gPlayFrame.stillScreenShown)
        gKuboGameFramework.UpdateIrradiance();
    InteractiveDisplays_HandleDrawEvent(stage);
    switch (thing->mode) {
    case kModePlayEntering:
    case kModePlay:
        Game_RenderStage(thing, stage, time);
        if (stage == kStageScreen)
            GamePanels_Draw();
        break;
    // The shop's fade-out still draws the game's stages but leaves out the panels that play adds.
    case kModeShopFadeOut: Game_RenderStage(thing, stage, time); break;
    case kModeWorldMap: WorldMap_DrawText(stage); break;
    case kModeLoadingLevel:
    case kModeLoadingThen: AreaTransition_DrawText(stage); break;
    case kModeLegal:
    case kModeStartGame:
    case kModeGoToTitles:
    case kModePrepareArea:
        // While an area is prepared the loading text shows only if no level has been chosen yet,
        // that is, with a negative level index.
        if (stage == kStageBackdrop && (thing->mode != kModePrepareArea || gCurrentLevelIndex < 0))
            LoadingText_Draw();
        break;
    default: break;
    }
    // The game runs the menu stack's input in its world step; the top menu
    // draws here, every mode, and that draw is what turns a pushed menu's
    // input on. It draws last, over the frozen frame a pause shows.
    if (stage == kStageScreen)
        Menu_Draw(gGameFramework ? gGameFramework->frame.paused : 0);
}

// Returns 1 for unknown types too. Each type has a single row, so stopping at the first match
// skips no handler.
int32_t KuboGameThing_HandleGameEvent(KuboGameThing* thing, uint32_t type, FrameworkEventData* event)
{
    for (const EventRow& row : kEvents) {
        if (row.type == type) {
            row.handle(thing, event);
            break;
        }
    }
    return 1;
}

void KuboGameThingHooks_Install()
{
    gKuboGameThingHooks.update = UpdateHook;
    gKuboGameThingHooks.render = RenderHook;
    gKuboGameThingHooks.handleEvent = KuboGameThing_HandleGameEvent;
}
