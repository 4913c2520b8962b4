#pragma once

// Sparkle clouds around magic things, and the slowly turning halo of an
// item lying on the ground.

#include <cstdint>

// The game effect table's entries these use (-1: not loaded).
struct SparkleEffects {
    int32_t sparkle = -1;
    int32_t alternate = -1;
};
extern SparkleEffects gSparkleEffects;
// Emits one particle of the effect at the point (the particle layer by default).
extern void (*gSparkleEmit)(int32_t effect, const float point[3]);

// At most 10 particles a frame for rate x 10 per second, each on a random
// direction between the two radii from the position.
void Sparkles_Burst(const float position[3], float minRadius, float maxRadius, float rate, int32_t alternate);
void Sparkles_Construction(void* unused, const float position[3], float radius, float rate);
void Sparkles_SpellLetter(void* unused, const float position[3], float radius, float rate);
// The gizmo's alternate-sparkle flag picks the alternate effect.
void Sparkles_MagicTarget(int32_t alternate, const float position[3], float radius, float rate);
// The magic-target interface's form: the gizmo's alternate-sparkle flag (null: never set).
extern int32_t (*gSparkleAlternateOf)(const void* gizmo);
void Sparkles_MagicTargetGizmo(void* gizmo, const float position[3], float radius, float rate);

// The halo's 16-bit turn about Z for the item's seed at the game clock:
// odd seeds turn one way, even seeds the other.
uint32_t ItemGlow_HaloAngle(uint32_t seed, float clock);
