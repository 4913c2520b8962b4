#pragma once

// The framework thing's screen: the top menu of the code-driven menu stack,
// drawn in the framework's screen stage while the framework takes GUI input.
// It is the menu stack's own draw under the framework thing's name, so a menu
// pushed in a framework-driven program takes input from the next frame on.

#include <cstdint>

constexpr int32_t kFrameworkScreenRenderStage = 3;

// Selects the screen stage and draws the top menu with the paused flag as
// its argument: nothing before a reset, under an imposed state or with no
// menu open.
void FrameworkThing_DrawScreen(int32_t paused);
// Draws the top menu: nothing before a reset, under an imposed state or with
// no menu open. Turns the menu input on.
void Menu_Draw(int32_t argument);
