#pragma once

// Start-up installation: links the level and area tables, fills the fixed id tables and puts the
// game's hooks into their words, once, before the game configuration file can override any of it.

#include <cstdint>

// The three table passes of the installation, exposed for the tests of their rules.
void GameInstall_LinkEpisodes();
void GameInstall_LinkLevels();
void GameInstall_ClearStoryAreas();
// The game-wide default action ids: idle, tiptoe, walk and run.
void GameInstall_DefaultActionIds();

// The framework's region word the main id fill reads (1 selects the second UI id).
extern int32_t gGameRegionWord;
// The platform word: the item pick-up filter is installed only when it is set.
constexpr int32_t kGamePlatformWord = 0;

void Game_RegisterSpecialThings();
