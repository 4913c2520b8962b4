#pragma once

// The listener that turns physics contacts into impact and slide sounds.

#include "gameapi/FrameworkEvent.h"

#include <cstdint>

struct PhysicsEffectSlot {
    int32_t sound = -1;
    float intensity = -1.0f;
    uint8_t bytes[8] = {};
    uint32_t words[6] = {};
};

class PhysicsEffects : public IFrameworkEventListener {
public:
    static constexpr int kSlotCount = 16;

    PhysicsEffects();
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    uint8_t active = 0;
    float time = 0.0f; // seconds since the level started
    float quietTime = 2.0f;
    float fadeInLength = 1.0f;
    float impactReferenceSpeed = 0.15f;
    float slideScale = 1.0f;
    float entryGain = 0.0f;
    float volumeExponent = 0.5f;
    float speedExponent = 0.66f;
    PhysicsEffectSlot slots[kSlotCount];
};
