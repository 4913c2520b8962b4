#pragma once

// What the script sound actions need of the game's sound code; the game
// fills it at start-up. A null entry plays nothing.

#include <cstdint>

struct AIGameSoundServices {
    // A named sample (group -1 any) after the start delay, then repeated
    // that many times with the delay between, at the position.
    void (*playNamedRepeat)(const char* name, int32_t group, float startDelay, int32_t repeats, float repeatDelay,
                            const float* position) = nullptr;
    // A sample's index by name, -1 when there is no sound system or no such sample.
    int32_t (*findSample)(const char* name) = nullptr;
    // Plays or renews a sample at the position with the parameter record.
    void (*playSound)(int32_t index, const float* position, uint16_t* params, int32_t a, int32_t b) = nullptr;
};
extern AIGameSoundServices gAIGameSound;

// The parameter record handed with every renewal of a held script sound;
// cleared when such a line starts.
extern uint16_t gAIGameLoopingSfxParams[2];
