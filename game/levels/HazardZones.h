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

// The framework's kill-zone query (set up around the default camera first)
// and what the check asks of a character that the character record does not
// hold yet. Empty entries: no zone, no character that may be killed.
struct HazardZoneServices {
    int32_t (*inKillZone)(int32_t list, const float* position) = nullptr;
    // Forced into the check (the forced flag).
    int32_t (*forced)(const CharacterInstance* character) = nullptr;
};
extern HazardZoneServices gHazardZoneServices;
HazardZoneServices HazardZoneServices_Defaults();

// Active and in play, no invulnerability timer, not riding, and of a type
// that kill zones take (neither "can_flatten" nor "flying_vehicle").
int32_t Hazard_MayBeKilled(const CharacterInstance* character);

// The character's hazard word (bit 5: hit by a kill zone this frame).
uint32_t Character_HazardFlags(const CharacterInstance* character);
