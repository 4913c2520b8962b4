#pragma once

// Force-back zones: places (round a character, or fixed) from which the
// characters of a zone's type are pushed back, or pulled towards it. The
// character code reads the list; scripts add and clear zones.

#include <cstdint>

struct CharacterInstance;
struct AIConvexLocator;

constexpr int32_t kForceBackZones = 16;

struct ForceBackZone {
    CharacterInstance* character = nullptr; // null: a fixed place
    float position[3] = {};
    uint8_t hasPosition = 0;
    float radius = 0.0f;
    int32_t type = 0;
    AIConvexLocator* targetLocator = nullptr;
    uint8_t sightOnly = 0;
    uint8_t pull = 0;
};

struct ForceBackZoneList {
    ForceBackZone zones[kForceBackZones];
    int32_t count = 0;
};
extern ForceBackZoneList gForceBackZones;

// Adds a zone; false when the list is full or neither a character nor a
// position is given.
bool ForceBack_AddZone(CharacterInstance* character, const float* position, float radius, int32_t type,
                       AIConvexLocator* targetLocator, int32_t sightOnly, int32_t pull);
void ForceBack_ClearZones();
