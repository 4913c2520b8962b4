#include "game/front-end/FrontEndEvents.h"

#include "game/front-end/FrontEndView.h"
#include "game/hud/Hints.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounterCounts.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/controls/PadJoin.h"
#include "game/progress/SaveData.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/rydisplaysettings.h"

FrontEndMenuWords gFrontEndMenuWords;

namespace {

FrameworkAPIMenu::APIMenuFlow* FrameworkFlow() { return gGameFramework ? &gGameFramework->apiMenuFlow : nullptr; }
// The first special level is the titles level.
bool InSpecialLevel() { return gTitlesLevel && gCurrentWorld && gCurrentWorld->level == gTitlesLevel; }
// The progress record's display flag byte (nothing without a save record).
void SetDisplayFlag(uint8_t on)
{
    if (gSaveData.options)
        gSaveData.options[kOptionsDisplayByte] = on;
}
void ReturnToSpecialLevel() { KuboGameThing_SetGoToTitles(KuboGameThing_Instance(), 1); }

} // namespace

void GameFrontend_Update(GameFrontend* frontEnd)
{
    FrameworkAPIMenu::APIMenuFlow* flow = FrameworkFlow();
    // The framework's controls menu closes once the controller prompt overlay is done.
    if (frontEnd && frontEnd->controlsMenuOpen && flow && GamePads_ControllerMenuUpdate(Game_FrameTime) == 0)
        FrameworkAPIMenu::SetControlsMenuOpen(flow, 0);
    // The system menu has no restricted entry: every entry stays available.
    if (gGameFrontend)
        SaveSkin_UpdateCamera(&gGameFrontend->skinning);
}

void GameFrontend_OnSaveLoaded()
{
    // No saved tables or game-rule re-apply are built: the engine's display
    // setting alone goes into the progress record.
    const uint32_t display = SaveDisplaySetting;
    SetDisplayFlag(display != 0 && display != 3 ? 1 : 0);
    // The hints seen in the loaded slot stay seen.
    Hint_LoadDoneBits();
    // The global super counters count on from the loaded slot.
    SuperCounters_TakeSavedBlock(gSaveData.superCounters);
}

void GameFrontend_OnMenuClosed(GameFrontend* frontEnd)
{
    // The system menu flow closes itself: nothing more to close here.
    if (!InSpecialLevel())
        ReturnToSpecialLevel();
    gFrontEndMenuWords.menuReturn = 0;
    if (frontEnd)
        frontEnd->menuFlag = 0;
    if (InSpecialLevel() && Game_CurrentMode() != 2)
        GameFrontend_SelectMenuChoice4();
}

void GameFrontend_SelectMenuChoice4()
{
    gFrontEndMenuWords.menuRequest = 2;
    gFrontEndMenuWords.menuReturn = 0;
    if (FrameworkAPIMenu::APIMenuFlow* flow = FrameworkFlow())
        flow->SetSelection(kSystemMenuChoice4);
}

void GameFrontend_Register(GameFrontend* frontEnd)
{
    if (!frontEnd || !gGameFramework)
        return;
    CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(&frontEnd->skinning));
    CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(frontEnd));
}
