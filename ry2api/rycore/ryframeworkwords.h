#pragma once

// The engine words the game framework reads and writes: the imposed byte
// (written by the process pass), the level-freeze byte and the level step
// word (read by the frame), the visibility-override byte, the short-boot
// byte (read by the press-start routine), the save-refusal byte, the
// timer-reset request word and the particle time step word. All 0 at start;
// nothing in the engine sets the freeze, override, short-boot or refusal
// bytes besides the game.
//
// Also the argument vector the framework was run with and the editor
// layers' visible bytes.

#include <cstdint>

struct RyFrameworkWords {
    uint8_t imposed;
    uint8_t levelFreeze;
    float levelStep; // the frame time RyUpdateSystem last returned
    uint8_t visibilityOverride;
    uint8_t shortBoot;
    uint8_t refuseSaves;
    uint32_t timerResetRequest;
    float particleTimeStep;
};
extern RyFrameworkWords ryFrameworkWords;

uint8_t RyGetImposed();
void RySetImposed(uint8_t imposed);
uint8_t RyGetLevelFreeze();
void RySetLevelFreeze(uint8_t freeze);
float RyGetLevelStep();
void RySetLevelStep(float seconds);
// The byte that lets level containers step while the game is paused.
uint8_t RyGetVisibilityOverride();
void RySetVisibilityOverride(uint8_t value);
uint8_t RyGetShortBoot();
void RySetShortBoot(uint8_t value);
// Non-zero: the framework's save record refuses requests.
uint8_t RyGetRefuseSaves();
void RySetRefuseSaves(uint8_t value);
float RyGetParticleTimeStep();
void RySetParticleTimeStep(float seconds);

// Sets the timer-reset request word: the next frame-time measurement starts
// from a fresh stamp, so the time before the request never counts.
void RyRequestTimerReset();
uint32_t RyGetTimerResetRequest();
// Clears the request and answers whether one was set.
bool RyTakeTimerResetRequest();

// The framework's argument count and array, as it was run with them (the
// pointers themselves; RyArgc/RyArgv stay the entry's own vector). Null
// until set.
void RySetArguments(int32_t* argc, char*** argv);
void RyGetArguments(int32_t** argc, char**** argv);

// The editor layers' visible bytes (1 at start); an index outside the
// table is ignored (and reads as 0).
constexpr int RY_EDITOR_LAYERS = 16;
void RySetLayerVisible(int32_t layer, uint8_t visible);
uint8_t RyGetLayerVisible(int32_t layer);
