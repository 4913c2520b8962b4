#pragma once

// The game's control defaults: the two keyboard pads' layouts and the option
// values taken from the engine's settings at start-up.

#include <cstdint>

constexpr int32_t kKeyboardLayoutSlots = 25;
constexpr uint16_t kKeyUnbound = 0xFFFF;
// DirectInput scan codes by pad control slot (0-7 the stick directions,
// 8-23 the buttons); the first keyboard, then the second.
extern const uint16_t kKeyboardLayouts[2][kKeyboardLayoutSlots];
// The controls one key may not serve twice, ended by 0xFF.
extern const uint8_t kPadButtonOrder[22];

// Once at the framework's platform start-up: the keyboard layouts to the
// engine, the stored settings' volumes, music switch and brightness into the
// save data's options, then the audio options applied.
void Game_InitControlsAndOptions();
