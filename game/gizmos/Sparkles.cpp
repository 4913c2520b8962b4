/*
 * Scatters sparkle particles around a point and works out the spin angle of an item's halo. The
 * construction, spell-letter and magic-target functions differ in the shell of radii they pass to
 * one shared burst, which emits each point through a replaceable hook.
 */
#include "game/gizmos/Sparkles.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>

SparkleEffects gSparkleEffects;

namespace {
void EmitOne(int32_t effect, const float point[3]) { Particles_EmitAt(effect, point, 1, 0, 0); }
constexpr int32_t kBurstCap = 10;
} // namespace

// May be pointed at another function; when null, bursts still draw their random numbers but emit
// nothing.
void (*gSparkleEmit)(int32_t effect, const float point[3]) = EmitOne;

void Sparkles_Burst(const float position[3], float minRadius, float maxRadius, float rate, int32_t alternate)
{
    const int32_t effect = alternate ? gSparkleEffects.alternate : gSparkleEffects.sparkle;
    // However long the frame or high the rate, one call emits at most ten.
    const int32_t n = std::min(Rand_RateCount(rate * 10.0f, Game_FrameTime), kBurstCap);
    for (int32_t i = 0; i < n; ++i) {
        // A draw of 0 gives minRadius and 65535 gives maxRadius.
        const float r = static_cast<float>(Game_Random()) * ((maxRadius - minRadius) / 65535.0f) + minRadius;
        float v[3] = {0.0f, r, 0.0f};
        RyVecRotateX(v, v, static_cast<int32_t>(Game_Random()));
        RyVecRotateZ(v, v, static_cast<int32_t>(Game_Random()));
        const float point[3] = {position[0] + v[0], position[1] + v[1], position[2] + v[2]};
        if (gSparkleEmit)
            gSparkleEmit(effect, point);
    }
}

void Sparkles_Construction(void*, const float position[3], float radius, float rate)
{
    Sparkles_Burst(position, 0.75f * radius, 1.2f * radius, rate, 0);
}

void Sparkles_SpellLetter(void*, const float position[3], float radius, float rate)
{
    Sparkles_Burst(position, radius, 1.2f * radius, rate, 0);
}

void Sparkles_MagicTarget(int32_t alternate, const float position[3], float radius, float rate)
{
    Sparkles_Burst(position, 0.5f * radius, radius, rate, alternate);
}

int32_t (*gSparkleAlternateOf)(const void* gizmo) = nullptr;

void Sparkles_MagicTargetGizmo(void* gizmo, const float position[3], float radius, float rate)
{
    // Without a gizmo or a hook the ordinary effect is used.
    Sparkles_MagicTarget(gizmo && gSparkleAlternateOf ? gSparkleAlternateOf(gizmo) : 0, position, radius, rate);
}

uint32_t ItemGlow_HaloAngle(uint32_t seed, float clock)
{
    // One turn takes 15 units of the clock. Seed 3 at 7.5 gives 49152 - 32768 = 16384, a quarter
    // turn.
    const float turn = std::fmod(clock, 15.0f) / 15.0f * 65536.0f;
    const float base = static_cast<float>((seed & 0x7FFFu) * 0x4000u) - turn;
    // Odd and even seeds spin in opposite directions.
    const float signedAngle = (seed & 1) ? base : -base;
    // Going through a signed integer lets negative angles wrap: -16384 becomes 49152.
    return static_cast<uint32_t>(static_cast<int64_t>(signedAngle)) & 0xFFFFu;
}
