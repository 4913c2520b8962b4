#pragma once

// The keep-or-revert menu's frame callback: keeping closes it; choosing the
// second item, or its wait running out, reverts the display, takes the
// engine's settings into the options block and the menus' snapshot, closes
// the menu and shows the "OptionsMenu" GUI object again.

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
// The confirmation of a changed display: it waits this long, and the first
// frames after the change never time out.
constexpr float kKeepOrRevertSeconds = 15.0f;
constexpr int32_t kKeepOrRevertHoldFrames = 3;
void OptionsMenu_EnterKeepOrRevert(MenuState* state);
// "Use current settings" and "Revert (Ns)" with the whole seconds left plus one.
void OptionsMenu_DrawKeepOrRevert(MenuState* state);
// Makes the third built-in menu the options menu (id 1002) with this frame
// callback and the GUI's exit callback.
void OptionsMenu_Register();
