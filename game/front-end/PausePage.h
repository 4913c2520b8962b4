#pragma once

// The pause page (menu 2): its items depend on the builder, the attract
// mode and how many players are in; its actions take one frame's input.

#include "game/front-end/MenuPages.h"

#include <cstdint>

constexpr int32_t kPagePause = 2;
constexpr int32_t kPageExtras = 5;
constexpr int32_t kPageLeaveQuestion = 7;

enum class PauseItem : int32_t { Resume, Options, Third, DropOut, Leave };

// The page's items this frame, in order; returns their count (at most 5).
int32_t PausePage_Items(PauseItem items[5]);
void PausePage_Actions(const MenuPageInput& in);
// The text of an item (the leave line by its rules); null when it has none.
const char* PausePage_ItemText(PauseItem item);
void PausePage_Draw(MenuState* state);
