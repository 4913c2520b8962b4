#pragma once

// The cursor input of the framework's simple menus: once a frame the pad
// buttons fade the menu in, move the top menu's cursor with key repeat, open
// a requested sub-menu, reach the menu's frame callback and play the cursor
// sound.

#include <cstdint>

// Pad bits of the directions and the two further buttons.
constexpr uint32_t kMenuPadUp = 0x1000;
constexpr uint32_t kMenuPadRight = 0x2000;
constexpr uint32_t kMenuPadDown = 0x4000;
constexpr uint32_t kMenuPadLeft = 0x8000;
constexpr uint32_t kMenuPadDirections = 0xF000;
constexpr uint32_t kMenuPadBit2 = 0x4;
constexpr uint32_t kMenuPadBit3 = 0x8;

// The menu values the input step reads and writes.
struct MenuInputState {
    int32_t active = 0;
    int32_t fading = 0;
    float fade = 1.0f;
    int32_t brightness = 128; // 0 to 128
    float inputDelay = 0.0f;
    float pulseSpeed = 0.0f;
    int32_t pulsePhase = 0;
    float pulse = 0.0f;
    float holdTimer = 0.0f;
    int32_t pendingSound = -1;
    int32_t cursorSound = -1; // sample index: the move sound
    int32_t sounds[3] = {-1, -1, -1}; // Menu_SetSounds' second, back and fourth sounds
    int32_t lastRequested = -1;
    uint8_t locks[4] = {}; // up, down, left, right: swallowed until released
    int32_t result = 0;
    uint8_t wrapAll = 0; // the framework's wrap option
};
extern MenuInputState gMenuInput;

// Returns the result word the frame callbacks may set (0 when no menu runs).
int32_t MenuStack_UpdateInput(uint32_t held, uint32_t pressed, uint32_t held2, uint32_t pressed2, float frameTime,
                              uint32_t button1, uint32_t button2, uint32_t button3, uint32_t button4);
// The menu stack's per-frame input under the name the menu code calls it by.
inline int32_t Menu_Update(uint32_t held, uint32_t pressed, uint32_t heldDirections, uint32_t pressedDirections,
                           float frameTime, uint32_t accept, uint32_t back, uint32_t third, uint32_t fourth)
{
    return MenuStack_UpdateInput(held, pressed, heldDirections, pressedDirections, frameTime, accept, back, third,
                                 fourth);
}

// The move sound, a second sound, the back sound and a fourth sound.
void Menu_SetSounds(int32_t move, int32_t second, int32_t back, int32_t fourth);
// The framework's name for it: the menu move, select, back and no-entry sounds.
inline void Framework_SetMenuSounds(int32_t move, int32_t select, int32_t back, int32_t noEntry)
{
    Menu_SetSounds(move, select, back, noEntry);
}
