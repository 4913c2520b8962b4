#pragma once

// Potion transformations and tag trails: three records shared by both. A
// potion transformation takes the first free record and, once the target
// type is loaded, turns the character into it; record i also carries the tag
// trail of player slot i, three particle trails from the old character to the
// new one for half a second after a swap.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kTransformRecords = 3;
constexpr float kTrailTime = 0.5f;
constexpr float kTransformGiveUp = -5.0f; // the action timer at which a target never loaded is taken anyway
// Transformation state bits of the take-over state word.
constexpr uint32_t kTransformStateMask = 0xC0;
constexpr uint32_t kTransforming = 0x40;
constexpr uint32_t kTransformed = 0x80;
constexpr uint32_t kTransformFlag = 0x100;

struct TransformRecord {
    CharacterInstance* source = nullptr;
    float points[3][3] = {};
    float fractions[3] = {};
    float trailTimer = kTrailTime;
    int32_t targetType = -1;
    int32_t ownType = -1;
    uint8_t inUse = 0;
    uint8_t spare = 0;
};
extern TransformRecord gTransformRecords[kTransformRecords];

// A character's centre and height, as the trails read them.
void Transform_Centre(const CharacterInstance* c, float out[3]);
float Transform_Height(const CharacterInstance* c);

void TransformRecords_Reset();
void TransformRecords_ResetTrails();
void TakeOver_RestoreCharacter(CharacterInstance* c);
// Starts the trail of a player slot from one character to another.
void TagTrail_Start(int32_t slot, CharacterInstance* from);
// The potion transformations' completion and the trails; particle types per player, particles per emission.
void Transformations_Update(int32_t particleType1, int32_t particleType2, int32_t perEmission);

// The tag trails' particles: the type for player 1's trail and for the
// others' (-1 none), and the particles per emission.
struct TagTrailSettings {
    int32_t particleTypes[2] = {-1, -1};
    int32_t perEmission = 1;
};
extern TagTrailSettings gTagTrails;
// The world update's step: Transformations_Update with the trail settings.
void Transformations_Step();
