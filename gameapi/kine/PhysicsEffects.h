#pragma once

// The listener that turns physics contacts into impact and slide sounds.

#include "gameapi/framework/FrameworkEvent.h"

#include <cstdint>

struct PhysicsContactRecord;

// A sound request posted by a contact, or a sound playing for one.
struct PhysicsEffectSlot {
    int32_t sound = -1; // sample index, -1 empty
    float intensity = -1.0f;
    float position[3] = {};
    float volumeFactor = 1.0f;
    float pitchFactor = 1.0f;
    uint32_t handle = 0; // the player's voice handle
    uintptr_t contact = 0;
    uint8_t countdown = 0; // frames a request may wait for a slot
    uint8_t continuous = 0;

    void Clear()
    {
        sound = -1;
        intensity = -1.0f;
        contact = 0;
        countdown = 0;
        continuous = 0;
    }
};

class PhysicsEffects : public IFrameworkEventListener {
public:
    static constexpr int kSlotCount = 16;
    static constexpr int kRequestCount = 8;

    PhysicsEffects();
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    // Dispatches a contact by its kind; the physics collision callback calls
    // it for every contact with the framework's PhysicsEffects.
    void HandleContact(const PhysicsContactRecord* contact);
    // An impact at the deepest point, and a slide along the surface.
    void HandleCollision(const PhysicsContactRecord* contact);
    // Body B entering body A (water): a splash by B's volume and downward speed.
    void HandleEntry(const PhysicsContactRecord* contact);

    uint8_t active = 0;
    float time = 0.0f; // seconds since the level started
    float quietTime = 2.0f;
    float fadeInLength = 1.0f;
    float impactReferenceSpeed = 0.15f;
    float slideScale = 1.0f;
    float entryGain = 0.0f;
    float volumeExponent = 0.5f;
    float speedExponent = 0.66f;
    // Requests first, then the sounds playing.
    PhysicsEffectSlot slots[kSlotCount];
    PhysicsEffectSlot* Requests() { return slots; }
    PhysicsEffectSlot* Playing() { return slots + kRequestCount; }
};

// Once per physics step: frees finished sounds, places the loudest requests
// (an ongoing contact refreshes its own voice), ages waiting requests and
// lets the loudest waiting request cut the quietest sound.
void PhysicsEffects_UpdateSounds(PhysicsEffects* effects, float stepTime);

enum PhysicsEffectKind : int32_t { PHYSICS_EFFECT_IMPACT = 0, PHYSICS_EFFECT_SLIDE = 1, PHYSICS_EFFECT_ENTRY = 2 };

// The intensity after the quiet time and the fade-in; negative while nothing may be recorded.
float PhysicsEffects_TimedIntensity(const PhysicsEffects* effects, float intensity);
// Records an event into the pending slots by the sharing rules; 1 when recorded.
int32_t PhysicsEffects_Record(PhysicsEffects* effects, int32_t sound, float intensity, const float* position,
                              uintptr_t contact, PhysicsEffectKind kind);
// The impact response 0..1 of an approach speed against the reference speed.
float PhysicsEffects_ImpactResponse(float approach, float referenceSpeed);
// The slide volume of a sliding speed with the record's slide scale.
float PhysicsEffects_SlideVolume(float slidingSpeed, float slideScale);
