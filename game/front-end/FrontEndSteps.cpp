#include "game/front-end/FrontEndSteps.h"

#include "game/front-end/Customiser.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LegalScreen.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/Fade.h"
#include "game/levels/LevelDescriptors.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"

#include <algorithm>

// The framework's front end keeps no start state of its own: its listener is
// registered with the framework and its per-frame work runs from the update.
void FrontEnd_Start() {}
void Customiser_Step()
{
    if (gCurrentWorld)
        Customiser_Update(gCurrentWorld->customiser, Game_FrameTime);
}

namespace {
FrameworkAPIMenu::APIMenuFlow* SystemMenuFlow() { return gGameFramework ? &gGameFramework->apiMenuFlow : nullptr; }
constexpr int32_t kPressStartState = 4;
} // namespace

FrameworkFrontEndState gFrameworkFrontEnd;

bool FrontEnd_FrameworkFrontEndWaits()
{
    FrameworkFrontEndState& f = gFrameworkFrontEnd;
    FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow();
    if (f.started || !flow || !flow->pressStartScreen.page)
        return false;
    const bool first = !f.shown;
    if (first) {
        f.shown = 1;
        // As at a titles level, no area is current: pads join at the page.
        gCurrentAreaIndex = -1;
        flow->SetSelection(kPressStartState);
    }
    // And as a titles level's start does, the screen uncovers: the start-up's
    // closing fade leaves it black. A start-up cutscene still playing covers
    // it again as it ends, so the uncover waits until the cutscene is gone.
    if (!f.uncovered && !gStartupCutscene.load(std::memory_order_acquire)) {
        f.uncovered = 1;
        Transition_LevelStart();
    }
    if (first)
        return true;
    // The start-screen movie's end raises the front-end flag; the flow's game
    // start lowers it again and leaves the system menu.
    const bool frontEndOn = gGameFramework->movieEnded != 0;
    if (frontEndOn)
        f.entered = 1;
    if (f.entered && !frontEndOn && flow->requestedPage <= 0) {
        f.started = 1;
        return false;
    }
    return true;
}

void SystemMenu_OpenPage(int32_t page)
{
    if (FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow())
        flow->SetSelection(page);
}

void SystemMenu_TakeLegalPage(void* page)
{
    // The legal page's collection is done with: it goes two updates later.
    // Only a collection the GUI holds is handed back.
    GameGUIThing* gui = GameGUIThing::Instance();
    const auto& held = PlayEngine::collections;
    auto* collection = static_cast<PageCollection*>(page);
    if (gui && std::find(held.begin(), held.end(), collection) != held.end())
        gui->RemoveUser(collection, 2, true);
}

int32_t SystemMenu_Result()
{
    FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow();
    return flow ? flow->CurrentResult() : 0;
}

int32_t SystemMenu_Active()
{
    const FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow();
    return flow ? flow->IsMenuActive() : 0;
}

int32_t SystemMenu_BlockingPageShowing()
{
    const FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow();
    return flow ? flow->IsBlockingPageShowing() : 0;
}

void SystemMenu_ResetSelection()
{
    if (FrameworkAPIMenu::APIMenuFlow* flow = SystemMenuFlow())
        flow->SetSelection(0);
}
void FrontEnd_SetUpLevels(const GameHandlerEntry* table)
{
    LevelTable_BindDescriptors(table ? table : kBuiltInLevelDescriptors);
    FrontEnd_InstallLevelHooks();
}
void FrontEnd_SetUpAreas(const GameHandlerEntry* table)
{
    static const GameHandlerEntry kEmpty[] = {{nullptr, nullptr, {}}};
    AreaTable_BindDescriptors(table ? table : kEmpty);
}
