#pragma once

// The game's per-frame menu input: the pad history kept while playing, the
// menu input mode, and one frame of the menu stack on a pad's words, held
// back while the screen is covered or a level change is on its way.

#include <cstdint>

struct RyPadRecord;

constexpr int32_t kMenuHistoryLength = 15;
constexpr uint32_t kMenuPageCharacterSelection = 25;
constexpr uint32_t kMenuPageFirst = 1;
constexpr float kMenuFirstPageHold = 4.0f;
// The buttons the menus take: accept, back and the two further ones, as the
// framework's own menu input uses them.
constexpr uint32_t kMenuAcceptMask = 64;
constexpr uint32_t kMenuBackMask = 32;
constexpr uint32_t kMenuThirdMask = 2048;
constexpr uint32_t kMenuFourthMask = 256;

// The four input words of a frame.
struct MenuInputWords {
    uint32_t held = 0;
    uint32_t pressed = 0;
    uint32_t heldDirections = 0;
    uint32_t newDirections = 0;
};

struct MenuInputStepState {
    uint32_t history[kMenuHistoryLength] = {}; // newest first
    int32_t historyCount = 0;
    uint8_t active = 0;                        // the menu input mode
};
extern MenuInputStepState gMenuInputStep;

// The running game's next-level handle (the level a pending change goes to,
// -1 none).
int32_t Game_NextLevelHandle();

// One step on a pad's words. With the clock stopped the stack takes the
// buttons but its timers do not run (a second step in the same frame).
void MenuInput_Update(const RyPadRecord* pad, int32_t history, bool clockRuns = true);
// The record the first step reads: in the engine's menu mode its menu
// device's, else the first game pad's.
const RyPadRecord* MenuInput_FirstRecord();
// The world update's step: the first game pad, then the pad of the last
// player-controlled character when that is another pad.
void MenuInput_WorldStep();
