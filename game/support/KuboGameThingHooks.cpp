/*
 * Connects the game thing to the framework through update, render and event hooks. Events store
 * the player's start choice in gNewGame, and a later new-game event uses it to pick the pending
 * level. Rendering depends on the thing's mode: play modes draw the game stage, while loading
 * modes draw only the loading text. KuboGameThingHooks_Install puts the three hooks in place.
 */
#include "game/support/KuboGameThingHooks.h"

#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LegalScreen.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/PlayFrame.h"
#include "game/support/GameModes.h"
#include "game/support/SupportSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "ry2api/rycore/rystring.h"

NewGameState gNewGame;

namespace {

constexpr uint32_t kEventGUIPage = 0x20001;
constexpr uint32_t kEventNewGame = 0x40005;
constexpr uint32_t kEventStartChoice = 0x40007;
constexpr int32_t kStageBackdrop = 800;

intptr_t EventValue(FrameworkEventData* event)
{
    // A null event or one of another type yields 0, which OnGuiPage treats as no page.
    auto* data = dynamic_cast<FrameworkEventValueData*>(event);
    return data ? data->value : 0;
}

void OnGuiPage(KuboGameThing* thing, FrameworkEventData* event)
{
    const char* page = reinterpret_cast<const char*>(EventValue(event));
    if (!page)
        return;
    for (const char* name : {"Legal", "Nunchuk"}) {
        if (RyStrICmp(page, name) != 0)
            continue;
        LegalScreen_OnPageEvent();
        // The exchange takes the page and clears the field in one step, so it is handed to the
        // system menu only once.
        if (void* legal = thing->legalPage.exchange(nullptr, std::memory_order_acq_rel))
            SystemMenu_TakeLegalPage(legal);
    }
}

void OnNewGame()
{
    NewGameState& n = gNewGame;
    Level_ExitRoutine(1);
    n.exitState = 2;
    // A start choice of -1 means none was made. It is set back to -1 after use, so one choice
    // starts one game.
    if (n.engineNewGame && n.latch && n.startChoice != -1) {
        gPendingLevel = Levels_FindByName(n.startChoice == 0 ? "Y1Charms" : "Y1Forest_A");
        n.startChoice = -1;
        n.newGameFlag = 1;
        return;
    }
    n.newGameFlag = 0;
    LevelTable_SecondStep();
}

void UpdateHook(KuboGameThing* thing, ThingProcessData* data, const int32_t* registration, int32_t)
{
    KuboGameThing_UpdateGame(thing, data, registration);
}

void RenderHook(KuboGameThing* thing, ThingRenderData*, const int32_t* registration, int32_t)
{
    KuboGameThing_Render(thing, registration ? *registration : 0, 0.0f);
}

} // namespace

LevelRecord* Levels_FindByName(const char* name)
{
    // A table that is not loaded gives null, as does an unknown name.
    for (int32_t i = 0; gLevels && i < gLevelCount; ++i)
        if (RyStrICmp(gLevels[i].name, name) == 0)
            return &gLevels[i];
    return nullptr;
}

void KuboGameThing_Render(KuboGameThing* thing, int32_t stage, float time)
{
    switch (thing->mode) {
    case kModePlayEntering:
    case kModePlay:
    case kModeShopFadeOut: Game_RenderStage(thing, stage, time); break;
    case kModeLegal:
    case kModeStartGame:
    case kModeGoToTitles:
    case kModePrepareArea:
        // While an area is being prepared, the text shows only if no level is current.
        if (stage == kStageBackdrop && (thing->mode != kModePrepareArea || gCurrentLevelIndex < 0))
            LoadingText_Draw();
        break;
    default: break;
    }
}

int32_t KuboGameThing_HandleGameEvent(KuboGameThing* thing, uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventGUIPage: OnGuiPage(thing, event); break;
    case kEventNewGame: OnNewGame(); break;
    case kEventStartChoice: gNewGame.startChoice = static_cast<int32_t>(EventValue(event)); break;
    default: break;
    }
    // Unhandled event types also return 1.
    return 1;
}

void KuboGameThingHooks_Install()
{
    gKuboGameThingHooks.update = UpdateHook;
    gKuboGameThingHooks.render = RenderHook;
    gKuboGameThingHooks.handleEvent = KuboGameThing_HandleGameEvent;
}
