#pragma once

// The extras menu page: one line per shown extra, switched on and off with
// accept; locked extras show their brick.

#include <cstdint>

struct MenuState;

// One line of the page as it is printed.
struct ExtrasMenuLine {
    char text[128] = {};
    int32_t row = -1;       // the extras list row
    float y = 0.0f;         // from the page's centre
    uint8_t colour[3] = {};
    uint8_t alpha = 0;      // 128 opaque
};
// Lines further than this from the centre fade out, invisible at the second.
constexpr float kExtrasMenuFadeStart = 0.15f;
constexpr float kExtrasMenuFadeEnd = 0.6f;
constexpr float kExtrasMenuLineHeight = 0.10664f;

// The rows the menu shows, in list order (neither hidden bit); the number written.
int32_t ExtrasMenu_Rows(int32_t* rows, int32_t capacity);
// The lines around the selected one, for the area the game is in.
int32_t ExtrasMenu_Lines(ExtrasMenuLine* lines, int32_t capacity, int32_t selected, int32_t area);

void ExtrasMenu_Update(MenuState* state);
void ExtrasMenu_Draw(MenuState* state);
