#pragma once

// The world update's kill-zone check: every character that may be killed by
// a level hazard and stands in a kill zone of either of the level's two zone
// lists takes a kill-zone hit; the character's hazard bit says so until the
// next frame.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kHazardInKillZone = 1u << 5;
constexpr uint32_t kHitKillZone = 0x800000;
constexpr float kHazardQueryRange = 50.0f;
constexpr int32_t kHazardZoneLists = 2;

// Active and in play, no invulnerability timer, not riding, and of a type
// that kill zones take (neither "can_flatten" nor "flying_vehicle").
int32_t Hazard_MayBeKilled(const CharacterInstance* character);
