#pragma once

// The options menu's frame callback: once its wait is over it takes the
// engine's display settings into the options block, applies the brightness,
// closes the menu and marks the "OptionsMenu" GUI object.

#include <cstdint>

struct MenuState;

struct OptionsBlock {
    uint32_t width;
    uint32_t height;
    uint32_t mode;
    uint32_t switches[5];
    uint8_t option;
    uint32_t word;
    uint32_t moreSwitches[2];
    float brightness;
};
extern OptionsBlock gOptionsBlock;

// The program-wide values the callback reads and writes.
struct OptionsMenuGlobals {
    int32_t applyCountdown = 0;    // running while above 0
    float applyThreshold = 0.5f;   // seconds a waiting menu waits
    int32_t selection = -1;        // the selection the menu leaves behind
    int32_t pendingSelection = -1; // remembered on close; -1 none
    int32_t selectionWords[3] = {};
};
extern OptionsMenuGlobals gOptionsMenu;

void OptionsMenu_Frame(MenuState* state);
// Closes the top menu: its leave callback, its items saved, the stack popped
// and the new top opened again at its item; a pending selection clears the
// three selection words.
void OptionsMenu_CloseTop();
// Makes the third built-in menu the options menu (id 1002) with this frame
// callback and the GUI's exit callback.
void OptionsMenu_Register();
