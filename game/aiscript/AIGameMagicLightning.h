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

// The locator lookup (the AI system's by default), the character's two hand
// points (bit k: hand k exists), the bolt (the engine's beam effect by
// default) and the crackle sample at the target.
struct AIMagicLightningServices {
    AIMagicLightningState states[kAIMagicLightningStates];
    bool (*locator)(AISystem* system, const char* name, float out[3]);
    int32_t (*hands)(CharacterInstance* character, float out[2][3]);
    void (*bolt)(const float* from, const float* to);
    void (*crackle)(const char* sample, const float* at);
};
extern AIMagicLightningServices gAIMagicLightning;
