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

// The game's hold-deactivated switch (off at start): deactivated characters stay down
// after a non-looping animation ends.
extern uint8_t gHoldDeactivated;
// The sample the spreading zap plays at the character passing it on.
constexpr const char* kZapSample = "sfx_zap";

// One frame of Webbed, Deactivated, Activate and the operated-machine rule.
void CharAction_DisabledUpdate(CharacterInstance* character);
