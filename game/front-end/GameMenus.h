#pragma once

// The game's one menu table: every page the game owns (the in-play pages and
// the builder's screens and the hub's menus), handed to the menu stack once at start-up.

#include <cstdint>

struct MenuPageInput;
struct MenuRegistration;
struct MenuState;
struct OptionsSettings;

// The table's count word and the two values the stack keeps beside it.
constexpr int32_t kGameMenusArgA = 23;
constexpr int32_t kGameMenusArgC = 1;

// The game's rows, in table order.
const MenuRegistration* GameMenus_Rows(int32_t* count);
// Registers the table with the menu stack and connects the pages to the stack
// (push, pop, the current and covered page, the frame's input) where nothing
// else has been connected.
void GameMenus_Register();
// Makes the level-change transition (kind 6) current, covering at rate 1.
void GameMenus_CoverScreen();
// The page on top of the menu stack (-1 none).
int32_t GameMenus_CurrentPage();
// Asks for the change to that level of the level table (none outside it).
void GameMenus_SetNextLevel(int32_t level);
// Takes the level's progress into the save data, then asks the framework for the save.
void GameMenus_RequestSave();
// The save data's options record as the options page edits it (null without save data).
OptionsSettings* GameMenus_StoredSettings();
// The page under the top one (-1 none).
int32_t GameMenus_PageBelow();
// This frame's input of a page from its stack level (nothing read without one).
void GameMenus_ReadInput(const MenuState* state, MenuPageInput* in);
// The language of that row of the engine's language table; none past its end.
void GameMenus_SelectLanguage(int32_t index);
// The options' volumes and switches into the engine settings.
void GameMenus_SaveEngineSettings(const OptionsSettings& settings);
// The options copy's volumes and level-music switch handed to the sound.
void GameMenus_ApplySettings(const OptionsSettings& settings);
// Saving: the save device answers (the engine's save core is up), a save may start, one is running.
bool GameMenus_SaveDeviceReady();
bool GameMenus_SaveAllowed();
bool GameMenus_SaveBusy();
// The world's destination level (-1 none).
int32_t GameMenus_DestinationLevel();
// Marks the level finished and chooses the next one.
void GameMenus_MarkCompleted();
