#pragma once

// The leave-level question (menu 7): with a destination level it offers to
// go on (saving first where the game saves) or to leave for the level the
// exit names; otherwise "yes" leaves the level for the place the rules below
// choose: the attract level, the preset level, the world's destination, the
// special level, the last level played, the hub and so on.

#include "game/front-end/MenuPages.h"

#include <cstdint>

constexpr uint32_t kLeaveLevelVaultWord2 = 0x2;     // second flag word: a vault level
constexpr uint32_t kLeaveLevelAttractWord2 = 0x40;
constexpr uint32_t kLeaveLevelHubWord2 = 0x200;
constexpr uint32_t kLeaveLevelDirect = 0x400;        // the destination is gone to at once
constexpr int32_t kPageBuilderSavePrompt = 8;

// The default hub: the first hub level of the table, else the first special level (-1 none).
int32_t HubLevel_Default();

// The destination case: a destination level and no builder block.
bool LeavePage_HasDestination();
void LeavePage_Actions(const MenuPageInput& in);
// The title (and subtitle) above the page's items; the items themselves.
struct LeavePageTitle {
    const char* title = nullptr;
    const char* subtitle = nullptr;
    float linesAbove = 1.5f; // how many line heights above the title position
};
LeavePageTitle LeavePage_Title();
void LeavePage_Draw(MenuState* state);
