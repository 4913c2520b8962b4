#pragma once

// The spell-it (spell-letter pile) unit's globals whose start-up values its
// code relies on; the game's start-up and settings routines change some.

#include <cstdint>

struct SpellItOptions {
    uint8_t enabled = 0;  // the manager's update calls hook only while set
    uint8_t altMode = 0;  // flagged gizmos (their own flag 0x1) take their alternative way
    uint8_t altMode2 = 0;
    float altScale = 1.0f; // a flagged gizmo's scaled value while altMode is set
    float useLimit = 4.0f; // what the game's use-target code compares a spell-it target with
    void (*hook)() = nullptr;
};
extern SpellItOptions gSpellItOptions;

// The wobble amplitudes: sines of the game clock with periods 1.2, 1.0 and
// 1.4 seconds, and a fourth value, in this order.
constexpr int32_t kSpellItWobbleCount = 4;
extern const float SpellItWobble[kSpellItWobbleCount];
