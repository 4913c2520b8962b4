#include "game/front-end/FrontEndEvents.h"

#include "game/front-end/FrontEndView.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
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
int32_t CurrentLevel() { return gCurrentLevelIndex; }
// The first special level is the titles level.
bool InSpecialLevel() { return gTitlesLevel && gCurrentWorld && gCurrentWorld->level == gTitlesLevel; }
int32_t EngineDisplaySetting() { return static_cast<int32_t>(SaveDisplaySetting); }
// The progress record's display flag byte (nothing without a save record).
void SetDisplayFlag(uint8_t on)
{
    if (gSaveData.options)
        gSaveData.options[kOptionsDisplayByte] = on;
}
void ReturnToSpecialLevel() { KuboGameThing_SetGoToTitles(KuboGameThing_Instance(), 1); }

FrontEndEventServices DefaultServices()
{
    FrontEndEventServices s{};
    s.menuFlow = FrameworkFlow;
    s.currentLevelIndex = CurrentLevel;
    s.gameMode = Game_CurrentMode;
    s.displaySetting = EngineDisplaySetting;
    s.setDisplayFlag = SetDisplayFlag;
    s.inSpecialLevel = InSpecialLevel;
    s.returnToSpecialLevel = ReturnToSpecialLevel;
    return s;
}

FrontEndEventServices& S() { return gFrontEndEventServices; }
bool Ask(bool (*query)()) { return query && query(); }

} // namespace

FrontEndEventServices gFrontEndEventServices = DefaultServices();

void GameFrontend_Update(GameFrontend* frontEnd)
{
    FrameworkAPIMenu::APIMenuFlow* flow = S().menuFlow ? S().menuFlow() : nullptr;
    // The framework's controls menu closes once the controller prompt overlay is done.
    if (frontEnd && frontEnd->controlsMenuOpen && flow && GamePads_ControllerMenuUpdate(Game_FrameTime) == 0)
        FrameworkAPIMenu::SetControlsMenuOpen(flow, 0);
    if (flow && S().setRestrictedEntry) {
        // Restricted outside the new-game level.
        const int32_t level = S().currentLevelIndex ? S().currentLevelIndex() : -1;
        const bool off = Ask(S().menuRestricted) && gNewGameLevel && level != gNewGameLevel->index;
        S().setRestrictedEntry(off ? 0 : 1);
    }
    if (S().updateSkinCamera)
        S().updateSkinCamera();
}

void GameFrontend_OnSaveLoaded()
{
    if (S().restoreSavedTables)
        S().restoreSavedTables();
    const int32_t display = S().displaySetting ? S().displaySetting() : 0;
    if (S().setDisplayFlag)
        S().setDisplayFlag(display != 0 && display != 3 ? 1 : 0);
    if (S().applyGameRules)
        S().applyGameRules();
}

void GameFrontend_OnMenuClosed(GameFrontend* frontEnd)
{
    if (!Ask(S().inSpecialLevel) && S().returnToSpecialLevel)
        S().returnToSpecialLevel();
    if (S().closeMenuFlow)
        S().closeMenuFlow();
    gFrontEndMenuWords.menuReturn = 0;
    if (frontEnd)
        frontEnd->menuFlag = 0;
    if (Ask(S().inSpecialLevel) && (!S().gameMode || S().gameMode() != 2))
        GameFrontend_SelectMenuChoice4();
}

void GameFrontend_SelectMenuChoice4()
{
    gFrontEndMenuWords.menuRequest = 2;
    gFrontEndMenuWords.menuReturn = 0;
    if (FrameworkAPIMenu::APIMenuFlow* flow = S().menuFlow ? S().menuFlow() : nullptr)
        flow->SetSelection(kSystemMenuChoice4);
}
