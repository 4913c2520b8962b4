#pragma once

// The front end's per-frame step and its answers to the game's save-loaded
// and menu-closed events, and the system menu's fourth choice.

#include <cstdint>

class GameFrontend;
namespace FrameworkAPIMenu {
class APIMenuFlow;
}

// The menu-request and menu-return words the front end sets.
struct FrontEndMenuWords {
    int32_t menuRequest = 0;
    int32_t menuReturn = 0;
};
extern FrontEndMenuWords gFrontEndMenuWords;

constexpr int32_t kSystemMenuChoice4 = 4;

// What the front end reaches in the game (null: skipped or the neutral answer).
struct FrontEndEventServices {
    FrameworkAPIMenu::APIMenuFlow* (*menuFlow)();
    // The flow's restricted entry on or off.
    void (*setRestrictedEntry)(int32_t available);
    bool (*menuRestricted)();
    int32_t (*currentLevelIndex)();
    void (*updateSkinCamera)();
    // Save loaded: the saved tables back into their live records, the engine's
    // display setting, the progress record's display flag and the game rules.
    void (*restoreSavedTables)();
    int32_t (*displaySetting)();
    void (*setDisplayFlag)(uint8_t on);
    void (*applyGameRules)();
    // Menu closed: the special level and the way back to it, the flow's close and the mode.
    bool (*inSpecialLevel)();
    void (*returnToSpecialLevel)();
    void (*closeMenuFlow)();
    int32_t (*gameMode)();
};
extern FrontEndEventServices gFrontEndEventServices;

void GameFrontend_Update(GameFrontend* frontEnd);
void GameFrontend_OnSaveLoaded();
void GameFrontend_OnMenuClosed(GameFrontend* frontEnd);
void GameFrontend_SelectMenuChoice4();
