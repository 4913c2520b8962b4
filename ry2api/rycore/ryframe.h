#pragma once

// The frame start and the key-name table.

#include "ry2api/ry3d/ryoccluder.h"

#include <cstdint>

constexpr int RY_KEY_NAMES = 238;
constexpr int RY_KEY_NAME_BYTES = 64;

// 1 between RyBeginFrame and the frame end (the system update decrements it).
extern int32_t RyInFrameCount;

// Names indexed by DirectInput key code, and the pointer readers use.
extern const char* RyKeyNameTable[RY_KEY_NAMES];
extern const char* const* RyKeyNames;
// The platform's names, filled once per run (UTF-8).
extern char RyKeyNameStore[RY_KEY_NAMES][RY_KEY_NAME_BYTES];
void RyKeyNameStoreClear();

// The input system's first-frame mark and the key buffer of its first read.
extern uint8_t RyInputSeenFrame;
extern uint8_t* RyInputKeyBuffer;

// The layout and font the table was built for last.
extern uintptr_t RyKeyboardLayout;
extern const void* RyKeyNamesFont;
extern uintptr_t RyKeyNamesLayout;
// The engine's current font and its built-in font (set by start-up).
extern const void* RyCurrentFont;
extern const void* RyBuiltInFont;

// The two occluder sets of start-up option 78, swapped each frame, and the
// two values kept beside them.
extern RyOccluderSet RyOccluderSets[2];
extern RyOccluderSet* RyOccluderTested;
extern RyOccluderSet* RyOccluderOther;
extern float RyOccluderValues[2];
extern uint8_t RyOccluderSetsMade;
extern uint8_t RyOcclusionSwitch;
extern int32_t RyOcclusionTested;
extern int32_t RyOcclusionCulled;

// Opens a frame: 1, or 0 (and nothing changes) when one is already open.
int RyBeginFrame();
// Rebuilds the key-name table when the font or the layout changed.
void RyKeyNamesUpdate();
