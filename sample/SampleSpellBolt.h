#pragma once

// The sample's spell bolt: the game-wide bolt-type file that names it, and
// its look, a small orange box in the permanent things scene. The walker and
// the arena's caster cast it.

#include <cstdint>

namespace sample {

inline constexpr const char* kBoltTypesPath = "stuff\\BoltTypes.txt";
inline constexpr const char* kSpellBoltType = "spell";
inline constexpr const char* kSpellBoltModel = "spell_bolt";
inline constexpr uint32_t kPaletteSpellBolt = 0xFFFF9020u;
// The model's half size: long along its Y axis, which the bolt stretches out after launch.
inline constexpr float kSpellBoltHalf[3] = {0.1f, 0.2f, 0.1f};
// How fast and how long it flies, its reach (radius) and the hit points it takes.
inline constexpr float kSpellBoltSpeed = 8.0f;
inline constexpr float kSpellBoltDuration = 1.5f;
inline constexpr float kSpellBoltRadius = 0.2f;
inline constexpr int kSpellBoltDamage = 1;
// The row of the game's animation names a character it hits plays as its
// hit reaction (the creatures' hit, rocking back), when it has it.
inline constexpr const char* kSpellBoltHitAnimation = "pushed";

// The bolt-type file, in the keywords its reader takes. The type is one a
// player casts with the action button (the "poison" bit), so that the
// walker's attack button still punches.
const char* SampleSpellBolt_Types();

} // namespace sample
