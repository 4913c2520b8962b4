#pragma once

// What the script sound actions need of the game's sound code; the game
// fills it at start-up. A null entry plays nothing.

#include <cstdint>

struct AIGameSoundServices {
    // A named sample (group -1 any) after the start delay, then repeated
    // that many times with the delay between, at the position.
    void (*playNamedRepeat)(const char* name, int32_t group, float startDelay, int32_t repeats, float repeatDelay,
                            const float* position) = nullptr;
};
extern AIGameSoundServices gAIGameSound;
