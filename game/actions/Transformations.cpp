/*
 * Runs two jobs on one array of records: timed changes of a character's type, and the particle
 * trails drawn after a swap. A transforming character finds its record through its own
 * transformRecord index, while a trail uses the record with the number of its player slot, so one
 * record can serve a different character for each job. Transformations_Update must run every
 * frame, since it counts both timers by Game_FrameTime. TagTrail_Start arms a trail for it, and
 * TakeOver_RestoreCharacter cancels or undoes a transformation.
 */
#include "game/actions/Transformations.h"

#include "game/characters/AlterEgo.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"

#include "game/characters/MagicEffects.h"
#include "game/actions/MagicAnims.h"
#include "game/actions/PotionEffects.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include <cmath>

TransformRecord gTransformRecords[kTransformRecords];
TagTrailSettings gTagTrails;

void Transform_Centre(const CharacterInstance* c, float out[3])
{
    for (int32_t k = 0; k < 3; ++k)
        out[k] = c->centre[k];
}

float Transform_Height(const CharacterInstance* c) { return c->boxMax[1] - c->boxMin[1]; }

namespace {

constexpr int32_t kTempChangeAlterEgo = 16;
constexpr float kPi = 3.14159265f;

void Centre(const CharacterInstance* c, float out[3]) { Transform_Centre(c, out); }

float Height(const CharacterInstance* c) { return Transform_Height(c); }

// In [0, 1), from the magic's random numbers.
float Fraction() { return float(Magic_Random() & 0xFFFFu) / 65536.0f; }

// A type is ready once its record is loaded.
bool TypeReady(int32_t type) { return Character_LoadedRecord(type) != nullptr; }

// The state becomes kTransformed even if the type could not be taken on, so a target that never
// loads still ends the wait. kTransformFlag lies outside the mask and survives.
void Complete(CharacterInstance* c, TransformRecord& r)
{
    Character_ChangeType(c, r.targetType, -1);
    Magic_ChangeEffect(c);
    if (c->heldPotion)
        c->heldPotionTime = Potion_Duration(c->heldPotion);
    Character_SetAction(&c->typeBlock.action, -1);
    c->takeOverState = (c->takeOverState & ~kTransformStateMask) | kTransformed;
}

void Trail(int32_t slot, TransformRecord& r, CharacterInstance* to, int32_t type, int32_t count)
{
    // The source is read afresh each frame, so it must stay valid until the trail ends.
    const CharacterInstance* from = r.source ? r.source : to;
    float a[3], b[3];
    Centre(from, a);
    Centre(to, b);
    const float fromBottom = from->position[1], toBottom = to->position[1];
    const float fromHeight = Height(from), toHeight = Height(to);
    // Over kTrailTime u runs from 0 to 1. The three steps part on the way and meet at 1: at 0.25
    // s, u is 0.5, s about 0.71 and e about 0.56.
    const float u = 2.0f * r.trailTimer;
    const float s = std::sin(u * kPi / 2.0f);
    const float e = 1.0f - std::cos(s * kPi / 2.0f);
    const float steps[3] = {u, s, e};
    const float lifts[3] = {0.0f, 0.005f * std::sin(2.0f * kPi * s), 0.01f * std::sin(e)};
    for (int32_t t = 0; t < 3; ++t) {
        const float f = r.fractions[t], m = steps[t];
        const float y0 = fromBottom + f * fromHeight, y1 = toBottom + f * toHeight;
        float* p = r.points[t];
        p[0] = a[0] + m * (b[0] - a[0]);
        p[1] = y0 + m * (y1 - y0) + lifts[t];
        p[2] = a[2] + m * (b[2] - a[2]);
        Particles_EmitAngled(type, p, count, Game_FrameTime, 0, 0, nullptr);
    }
    (void)slot;
}

} // namespace

void TransformRecords_Reset()
{
    for (TransformRecord& r : gTransformRecords) {
        // The trail fields are left alone, so a running trail goes on;
        // TransformRecords_ResetTrails stops those.
        r.inUse = r.spare = 0;
        r.targetType = r.ownType = -1;
    }
}

void TransformRecords_ResetTrails()
{
    for (TransformRecord& r : gTransformRecords)
        r.trailTimer = kTrailTime;
}

void TakeOver_RestoreCharacter(CharacterInstance* c)
{
    if (!c)
        return;
    if (c->tempChange && c->tempChange->source == kTempChangeAlterEgo)
        Character_StartChangeBack(c);
    if (c->transformRecord >= 0 && c->transformRecord < kTransformRecords) {
        TransformRecord& r = gTransformRecords[c->transformRecord];
        // Still drinking, the character is its own type yet: taking the other
        // type now would leave it changed with no transformation to end.
        const bool changed = (c->takeOverState & kTransformStateMask) != kTransforming;
        // With own type 1 and target 3, a character now of type 3 goes back to 1. A type of -1, as
        // a reset leaves it, means no change.
        const int32_t back = c->typeId == r.targetType ? r.ownType : r.targetType;
        if (changed && back >= 0)
            Character_ChangeType(c, back, -1);
        r.inUse = r.spare = 0;
    }
    c->transformRecord = -1;
    // The game's play-mode flags are not given, so a restored held object clears none.
    c->takeOverState &= ~(kTransformStateMask | kTransformFlag);
    c->heldPotion = nullptr;
    c->heldPotionTime = 0.0f;
}

void TagTrail_Start(int32_t slot, CharacterInstance* from)
{
    if (slot < 0 || slot >= kTransformRecords || !from)
        return;
    TransformRecord& r = gTransformRecords[slot];
    r.source = from;
    // Each trail leaves from its own height on the old character's body.
    for (int32_t t = 0; t < 3; ++t) {
        // A Fraction of 0.5 gives 0.6: with feet at 1 and a height of 2, the trail starts at 2.2.
        r.fractions[t] = 0.4f + 0.4f * Fraction();
        Centre(from, r.points[t]);
        r.points[t][1] = from->position[1] + r.fractions[t] * Height(from);
    }
    r.trailTimer = 0.0f;
}

void Transformations_Update(int32_t particleType1, int32_t particleType2, int32_t perEmission)
{
    for (CharacterInstance* player : PlayerSlots)
        AlterEgo_Update(player);
    for (int32_t i = 0; i < kTransformRecords; ++i) {
        TransformRecord& trail = gTransformRecords[i];
        CharacterInstance* c = PlayerSlots[i];
        if (!c) {
            // Ending the trail here keeps it from resuming when another character takes the slot.
            trail.trailTimer = kTrailTime;
            continue;
        }
        if ((c->takeOverState & kTransformStateMask) == kTransforming && c->transformRecord >= 0 &&
            c->transformRecord < kTransformRecords) {
            TransformRecord& r = gTransformRecords[c->transformRecord];
            float& timer = c->typeBlock.action.remaining;
            // The timer is tested before it is lowered: a 0.25 s drink at 0.125 s a frame reads
            // 0.25, 0.125, 0 and -0.125, so the fourth update completes it.
            if ((timer < 0.0f && TypeReady(r.targetType)) || timer < kTransformGiveUp)
                Complete(c, r);
            else
                timer -= Game_FrameTime;
            // The slot's trail timer stands still while its character transforms.
            continue;
        }
        if (trail.trailTimer < kTrailTime) {
            trail.trailTimer += Game_FrameTime;
            // A step past kTrailTime draws nothing, which keeps u from exceeding 1; landing
            // exactly on it draws the arrival.
            if (trail.trailTimer <= kTrailTime)
                Trail(i, trail, c, i == 0 ? particleType1 : particleType2, perEmission);
        }
    }
}

void Transformations_Step()
{
    Transformations_Update(gTagTrails.particleTypes[0], gTagTrails.particleTypes[1], gTagTrails.perEmission);
}
