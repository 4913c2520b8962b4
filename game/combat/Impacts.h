#pragma once

// Area impacts: shocks at a point that the frame's hit pass applies to the
// characters inside their radius. Kept for one frame, at most kAreaImpacts.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kAreaImpacts = 32;
constexpr uint32_t kImpactSparesPlayers = 128;

struct AreaImpact {
    CharacterInstance* source = nullptr;
    float position[3] = {};
    float radius = 0.0f;
    uint32_t flags = 0;
};

// Adds an impact; false (nothing kept) without a position, with a radius not
// above 0 or with the frame's list full.
bool Impacts_Add(CharacterInstance* source, const float* position, float radius, uint32_t flags);
int32_t Impacts_Count();
// The frame's impact i, null outside the list.
const AreaImpact* Impacts_Get(int32_t i);
// Empties the list (the frame's end).
void Impacts_Clear();
