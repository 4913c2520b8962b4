#pragma once

// Spell points: up to four places where a spell announces itself to nearby
// magic targets and characters, and whether a caster works a target.

#include <cstdint>

struct CharacterInstance;
class GizmoMagic;
struct MagicCaster;

constexpr int32_t kSpellPoints = 4;
constexpr uint32_t kSpellPointReused = 0x1;
constexpr uint32_t kSpellPointFirstOption = 0x2;
constexpr uint32_t kSpellPointSecondOption = 0x4;

struct SpellPoint {
    uint16_t active = 0;
    CharacterInstance* character = nullptr;
    const float* position = nullptr; // the character's centre, or the caller's point
    uint32_t kind = 0;
    uint32_t parameter = 0;
    float radius = 0.0f;             // 1.5 x the radius asked for
    float radiusSquared = 0.0f;
    uint32_t word = 0;               // kept across resets
    uint32_t flags = 0;
};

struct SpellPointTable {
    uint8_t enabled = 0;
    SpellPoint points[kSpellPoints];
    uint16_t cursor = 0; // the entry the next point takes
};
extern SpellPointTable gSpellPoints;

// The entry taken, or -1 without a position.
int32_t SpellPoints_Add(CharacterInstance* character, const float* position, float radius, uint32_t kind,
                        uint32_t parameter, uint32_t firstOption, uint32_t secondOption);
void SpellPoints_Reset();

// 1 when the caster is in "Magic" aimed at this target.
int32_t Character_IsCastingMagicAt(const MagicCaster* caster, const GizmoMagic* gizmo);

