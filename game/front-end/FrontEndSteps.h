#pragma once

// The front end's and the GUI's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void FrontEnd_TitlesLevelStep();
void FrontEnd_RefreshStep();
void FrontEnd_SetUpNextArea();
// The area the level change heads for: the door destination's, else the pending level's (-1 none).
int32_t FrontEnd_NextArea();
void FrontEnd_AreaLoader();
void FrontEnd_Start();
// A game without a titles level starts from the framework's own front end
// when its GUI holds the press-start page: the first call shows that page;
// true while the front end is up and its start item has not started the game.
bool FrontEnd_FrameworkFrontEndWaits();
struct FrameworkFrontEndState {
    uint8_t shown = 0;   // the press-start page was asked for
    uint8_t entered = 0; // the front end came up (the start-screen movie ended)
    uint8_t started = 0; // its start item started the game
    uint8_t uncovered = 0; // the screen was uncovered for it
};
extern FrameworkFrontEndState gFrameworkFrontEnd;
void FrontEnd_HubAreaStart();
void FrontEnd_SequenceStart();
void FrontEnd_LoadAreaData();
void Customiser_Step();

// Opens the system menu on a page.
void SystemMenu_OpenPage(int32_t page);
// Hands the legal page object to the system-menu code with (2, 1).
void SystemMenu_TakeLegalPage(void* page);
// The system-menu flow's result and its selection reset.
int32_t SystemMenu_Result();
void SystemMenu_ResetSelection();
// 1 while a system menu page is showing; the blocker's answer while a
// blocking system page is the current page (0 without a framework).
int32_t SystemMenu_Active();
int32_t SystemMenu_BlockingPageShowing();
// Installs a level- or area-handler table (null: the built-in default table),
// resolving its entries against the level or area table.
struct GameHandlerEntry;
void FrontEnd_SetUpLevels(const GameHandlerEntry* table);
void FrontEnd_SetUpAreas(const GameHandlerEntry* table);
