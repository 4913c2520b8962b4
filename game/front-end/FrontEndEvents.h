#pragma once

// The front end's place among the framework's listeners, its per-frame step,
// its answers to the game's save-loaded and menu-closed events, and the system
// menu's fourth choice.

#include <cstdint>

class GameFrontend;

// The menu-request and menu-return words the front end sets.
struct FrontEndMenuWords {
    int32_t menuRequest = 0;
    int32_t menuReturn = 0;
};
extern FrontEndMenuWords gFrontEndMenuWords;

constexpr int32_t kSystemMenuChoice4 = 4;

// Adds the skinning and then the front end to the framework's listeners.
void GameFrontend_Register(GameFrontend* frontEnd);
void GameFrontend_Update(GameFrontend* frontEnd);
void GameFrontend_OnSaveLoaded();
void GameFrontend_OnMenuClosed(GameFrontend* frontEnd);
void GameFrontend_SelectMenuChoice4();
