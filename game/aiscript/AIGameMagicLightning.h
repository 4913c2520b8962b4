#pragma once

// The magic lightning row's per-creature state and neighbours.

#include <cstdint>

struct AICreature;
struct AISystem;
struct CharacterInstance;

constexpr int32_t kAIMagicLightningStates = 16;

struct AIMagicLightningState {
    AICreature* creature = nullptr;
    float target[3] = {};
    float spread = 0.0f;
    uint8_t on = 0;
};

// The creatures' states; the target is the AI system's locator, the bolts
// leave from the type's hand locators as the engine's beam effect, with their
// crackle.
struct AIMagicLightningServices {
    AIMagicLightningState states[kAIMagicLightningStates];
};
extern AIMagicLightningServices gAIMagicLightning;
