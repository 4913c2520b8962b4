#pragma once

// Thrown detonators: a tap of the detonator button throws one as a flying
// part, a second tap sets it off once it lies still; a creature attack
// throws a spread. The part callbacks make it beep before its end, stick to
// sticky ground, splash into water, draw its blinking lamp and explode.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

constexpr int32_t kThrownDetonatorKind = 1;
// The throw animations: standing, with the pose bit 0x200000, and in ground mode 1.
constexpr int32_t kAnimThrow = 106, kAnimThrow2 = 115, kAnimThrow3 = 116;
constexpr int32_t kThrownDetonatorBody = 251;
constexpr float kThrownDetonatorRestLife = 5.0f;
constexpr uint32_t kThrownAtRest = 0x2;
constexpr uint32_t kThrownBeeped = 0x4000;
constexpr uint32_t kThrownUnderWater = 0x8000;
constexpr uint32_t kThrownShiny = 0x20000;

// Whether the super-detonators extra is on (a player's detonators blow up bigger).
bool ThrownDetonator_SuperOn();

// The game's answers: the character's "throw_locator" matrix; the ground below
// a point (2000000 none) with its surface's sticky ("detonator") and shiny
// ("reflect") flags; the surface of water (or swamp) over or under it.
bool ThrownDetonator_ThrowLocator(const CharacterInstance* character, float matrix[16]);
float ThrownDetonator_Ground(const float at[3], bool* sticky, bool* shiny);
float ThrownDetonator_Water(const float at[3]);
// A thrown detonator part from the matrix with the velocity, gravity and part
// options, owned by the character, with the thrown detonator's callbacks; null
// when no part is free.
EffectPart* ThrownDetonator_Create(CharacterInstance* character, const float matrix[16], const float velocity[3],
                                   float gravity, uint32_t options);

void ThrownDetonator_Update(EffectPart* part);
void ThrownDetonator_OnBounce(EffectPart* part);
void ThrownDetonator_OnEnd(EffectPart* part, int32_t reason);
// The debris rest rule for thrown detonators: five seconds left.
void ThrownDetonator_OnRest(EffectPart* part);
int32_t ThrownDetonator_Draw(EffectPart* part);
