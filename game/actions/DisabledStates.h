#pragma once

// Webbed, deactivated and reactivating characters, and the zap a deactivated
// character passes on to one neighbour.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterCombat.h"

#include <cstdint>

struct CharacterInstance;

constexpr float kWebHoldTime = 10.0f;
constexpr float kZapRadius = 3.0f;
constexpr float kZapDeactivation = 8.0f;
constexpr float kForever = 1.0e9f;

// Deactivated sub-states (the action block's sub-state).
constexpr uint8_t kDeactivatedZap = 2;
constexpr uint8_t kDeactivatedWhip = 3;
constexpr uint8_t kDeactivatedWhipHeld = 4;

// What the disabled states ask. Empty entries answer "no" and do nothing.
struct DisabledServices {
    int32_t (*hasAnim)(const CharacterInstance* c, int32_t anim) = nullptr;
    int32_t (*animLoops)(const CharacterInstance* c, int32_t anim) = nullptr;
    float (*animLength)(const CharacterInstance* c, int32_t anim) = nullptr; // less its blend-out time
    int32_t (*animPlaying)(const CharacterInstance* c, int32_t anim) = nullptr; // playing or blended to
    void (*playAnim)(CharacterInstance* c, int32_t anim) = nullptr;            // set and start
    int32_t (*playerControlled)(const CharacterInstance* c) = nullptr;
    int32_t (*hasPlayerSlot)(const CharacterInstance* c) = nullptr;
    int32_t (*operatedByPlayer)(const CharacterInstance* c) = nullptr;
    // Zap candidates: Character_CanBeZapped and the protected, exempt, behaviour and action rules.
    int32_t (*canBeZapped)(const CharacterInstance* c) = nullptr;
    CharacterInstance** (*characters)(int32_t* count) = nullptr;
    void (*zapEffects)(CharacterInstance* from, CharacterInstance* victim) = nullptr; // sound, spark, jolt
    void (*jumpFree)(CharacterInstance* c) = nullptr; // into the jump action, mode 0, default sound
    void (*hopFeedback)(CharacterInstance* c) = nullptr; // a player's jolt, sound and rumble
    uint32_t (*random)() = nullptr;                  // Game_Random
    // The character layer's deactivation: 1 when the character was deactivated.
    int32_t (*deactivate)(CharacterInstance* c, float time, int32_t flag) = nullptr;
    void (*reactivate)(CharacterInstance* c) = nullptr;
};
extern DisabledServices gDisabledServices;
// The game's hold-deactivated switch (off at start): deactivated characters stay down
// after a non-looping animation ends.
extern uint8_t gHoldDeactivated;
// The sample the spreading zap plays at the character passing it on.
constexpr const char* kZapSample = "sfx_zap";
// Puts the character records, the pool and the character layer into the entries still empty.
void DisabledServices_Install();

// One frame of Webbed, Deactivated, Activate and the operated-machine rule.
void CharAction_DisabledUpdate(CharacterInstance* character);
