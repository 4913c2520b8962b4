#pragma once

// Shoving the characters inside an area away from its centre: their velocity
// is steered, the movement step moves them.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kAreaPushVertical = 0x1;      // the box test checks y too
constexpr uint32_t kAreaPushGroundOnly = 0x2;
constexpr uint32_t kAreaPushPlayersOnly = 0x4;
constexpr uint32_t kAreaPushNoPlayers = 0x8;     // ignored with kAreaPushPlayersOnly
constexpr uint32_t kAreaPushIndexedOnly = 0x10;  // only characters with a player index
constexpr uint32_t kAreaPushUnindexedOnly = 0x20; // ignored with kAreaPushIndexedOnly
constexpr uint32_t kAreaPushUnpushable = 0x40;   // also characters marked not to be pushed
constexpr uint32_t kAreaPushSkipLight = 0x80;    // skip types flagged light

// The push force is strength x "run_speed", within these.
constexpr float kAreaPushMinForce = 1.0f;
constexpr float kAreaPushMaxForce = 5.0f;

// Both box corners or neither: with one missing the box is the cube of
// radius about the centre. A null only-character means every character.
int32_t Characters_ApplyAreaEffect(const float* centre, float radius, const float* boxMin, const float* boxMax,
                                   CharacterInstance* only, CharacterInstance* const* exclusions,
                                   int32_t exclusionCount, float strength, uint32_t options);
