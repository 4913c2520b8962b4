#pragma once

// The game's clocks: small records the per-frame timer update advances while
// the game is not paused.

#include <cstdint>

struct GameTimer {
    float time = 0.0f;
    float previousTime = 0.0f; // the time before the last advance
    float fraction = 0.0f;     // the part of a second since the last whole second
    int32_t frames = 0;        // -1 stopped
    int32_t seconds = 0;       // -1 stopped
};

// Sets the time (and previous time); both counters start again from 0.
void GameTimer_Set(GameTimer* timer, float value);
// One frame: previous time, time and fraction move on, the counters count
// unless stopped.
void GameTimer_Advance(GameTimer* timer, float frameTime);
