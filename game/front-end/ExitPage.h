#pragma once

// The level-exit page (menu page 32): it waits for a continue press or the
// threshold time, fades the music and the screen out, stops the sounds,
// holds, and moves on to the next level.

#include <cstdint>

struct MenuState;
struct LevelRecord;

constexpr int32_t kExitPage = 32;
enum ExitPageStage : int32_t { kExitWaiting = 0, kExitFading = 1, kExitHolding = 2, kExitMovingOn = 3 };

struct ExitPageState {
    int32_t state = kExitWaiting;
    float timer = 0.0f;
    float secondTimer = 0.0f; // running once above 0
    float fade = 0.0f;        // the output fade, 0-1
    float linear = 0.0f;      // the fade before its sine
    LevelRecord* target = nullptr; // null: the default level
    float threshold = 0.0f;
    bool soundsStopped = false;
};
extern ExitPageState gExitPage;

// Back to waiting with the given target (null: the default level).
void ExitPage_Reset(LevelRecord* target);
void ExitPage_Update(MenuState* state);
void ExitPage_GetState(float* threshold, int32_t* state, float* fade);
