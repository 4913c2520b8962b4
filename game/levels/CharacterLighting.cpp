/*
 * Moves a character's current lighting towards its target and works out the colour multipliers
 * used when it is drawn. Blend reads the target held in the lighting record and writes the current
 * values beside it, so the target has to be filled first. Multipliers picks one base tint from a
 * ladder of rules, then applies the factor, red and blue steps; Tinted scales a copy by the result
 * and leaves the record as it was. The tint globals are shared by all characters.
 */
#include "game/levels/CharacterLighting.h"

#include "game/basics/GameMaths.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

float gCharacterOneShotTint[3] = {1.0f, 1.0f, 1.0f};
float gCharacterLightFactor = 1.0f;
int32_t gCharacterBlinkSwitch = 1;
int32_t gCharacterHitPulseSwitch = 1;
int32_t (*gCharacterFlickerTest)(const CharacterInstance*) = nullptr;
int32_t (*gCharacterRandom)() = nullptr;
float gCharacterLightingTime = 0.0f;

namespace {

constexpr float kHalfPi = 1.57079632679f;

// Odd polynomial close to the sine from 0 to a quarter turn in radians; Sin16 folds other angles
// into that range first.
float QuarterSin(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (0.0083330255f + x2 * (-0.00019807414f + x2 * 0.000002601887f))));
}

// The top two bits pick the quadrant, the low 14 the place in it. Odd quadrants run backwards and
// the last two are negated: 0x6000 is quadrant 1 with r 0x2000, so u is 0x2000, an eighth of a
// turn.
float Sin16(uint32_t a)
{
    a &= 0xFFFFu;
    const uint32_t r = a & 0x3FFFu;
    const uint32_t q = a >> 14;
    const uint32_t u = (q & 1u) ? 0x4000u - r : r;
    const float s = QuarterSin(float(u) * (kHalfPi / 16384.0f));
    return q >= 2 ? -s : s;
}

// The signed integer step lets negative turns wrap: -0.25 becomes -16384, which masks to 49152,
// three quarters of a turn.
uint32_t AngleOf(float turns) { return uint32_t(int64_t(turns * 65536.0f)) & 0xFFFFu; }

bool IsZero(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

void Towards(float* value, const float* target, float rate, bool snap)
{
    if (snap)
        std::memcpy(value, target, 3 * sizeof(float));
    else
        Vec3_LerpFrameScaled(value, value, target, rate);
}

void TakeOrNormalise(float* direction, const float* target)
{
    // A zero vector has no length to divide by, so it takes the target's direction instead.
    if (IsZero(direction))
        std::memcpy(direction, target, 3 * sizeof(float));
    else
        RyVecNormalise(direction, direction);
}

void All(float out[3], float v) { out[0] = out[1] = out[2] = v; }

} // namespace

float Angle16_Sin(float turns) { return Sin16(AngleOf(turns)); }
float Angle16_Cos(float turns) { return Sin16(AngleOf(turns) + 16384u); }

void CharacterLighting_Blend(CharacterLighting* l, bool highAboveGround)
{
    if (!l)
        return;
    const float rate = highAboveGround ? 0.5f : 5.0f;
    const bool snap = l->snap != 0;
    const CharacterLightData& t = l->target;
    Towards(l->ambient, t.ambient, rate, snap);
    Towards(l->colours[0], t.colours[0], rate, snap);
    Towards(l->directions[0], t.directions[0], rate, snap);
    // Each direction is normalised after its blend, because a blend of two unit vectors can be
    // shorter than one.
    for (int i = 0; i < 2; ++i) {
        TakeOrNormalise(l->directions[i], t.directions[i]);
        Towards(l->colours[i + 1], t.colours[i + 1], rate, snap);
        Towards(l->directions[i + 1], t.directions[i + 1], rate, snap);
    }
    TakeOrNormalise(l->directions[2], t.directions[2]);
    l->snap = 0;
}

void CharacterLighting_Multipliers(const CharacterTintInputs& in, const CharacterInstance* character, float out[3])
{
    float* tint = gCharacterOneShotTint;
    if (tint[0] != 1.0f || tint[1] != 1.0f || tint[2] != 1.0f) {
        std::memcpy(out, tint, 3 * sizeof(float));
        // Back to (1, 1, 1), so the next call falls through to the other rules.
        All(tint, 1.0f);
    } else if (in.hitTime > 0.0f) {
        // A hit time of 0.4 gives f = 1 and (2, 0, 0) without white flash; 0.2 gives (1.5, 0.5,
        // 0.5).
        const float f = in.hitTime / 0.4f;
        out[0] = 1.0f + f;
        out[1] = out[2] = in.whiteFlash ? 1.0f + f : 1.0f - f;
    } else if (gCharacterBlinkSwitch && in.player && in.blinkTime > 0.0f &&
               (in.blinkTime >= 2.0f || std::fmod(in.blinkTime, 0.4f) >= 0.2f)) {
        const float second[3] = {1.7f, 2.0f, 1.4f};
        const float first[3] = {1.4f, 1.85f, 2.0f};
        std::memcpy(out, in.playerIndex == 1 ? second : first, 3 * sizeof(float));
    } else if (!in.player && in.lightFactor) {
        out[0] = 1.4f;
        out[1] = 1.85f;
        out[2] = 2.0f;
    } else if (gCharacterFlickerTest && gCharacterFlickerTest(character)) {
        const int32_t n = gCharacterRandom ? gCharacterRandom() : 0;
        All(out, n < 32768 ? 2.0f : 0.5f);
        if (!in.whiteFlash)
            out[0] = 0.0f;
    } else if (in.glowStrength > 0.0f) {
        const float u = RyFMod(gCharacterLightingTime, 0.5f);
        All(out, 1.0f + 0.5f * in.glowStrength * Angle16_Sin(2.0f * u));
    } else if (in.hitTime < -0.5f && gCharacterHitPulseSwitch && in.player && in.pulseMode == 1 &&
               in.pulseCount > 1) {
        // At -0.5 and -1.0 the cosine is 1 and c is 0; half way, at -0.75, c peaks at 0.333.
        const float c = (1.0f - Angle16_Cos(2.0f * (in.hitTime + 1.0f))) * 0.5f * 0.333f;
        out[0] = 1.0f + c;
        out[1] = out[2] = 1.0f - c;
    } else if (in.glowTime > 0.0f && in.playerIndex != -1) {
        const float u = RyFMod(2.5f - in.glowTime, 0.5f);
        All(out, 1.0f + Angle16_Sin(2.0f * u));
    } else {
        All(out, 1.0f);
    }
    if (in.lightFactor)
        for (int i = 0; i < 3; ++i)
            out[i] = std::fmin(out[i] * gCharacterLightFactor, 2.0f);
    // Pulls the tint towards (2, 0, 0) after the cap above.
    if (in.redFlash > 0.0f) {
        out[0] += (2.0f - out[0]) * in.redFlash;
        out[1] -= out[1] * in.redFlash;
        out[2] -= out[2] * in.redFlash;
    }
    if (in.blue)
        out[2] = 2.0f;
}

void CharacterLighting_Tinted(const CharacterLighting& l, const float m[3], CharacterLightData* out)
{
    if (!out)
        return;
    std::memcpy(out->directions, l.directions, sizeof out->directions);
    for (int c = 0; c < 3; ++c) {
        const float k = m[c] == 1.0f ? 1.0f : m[c];
        out->ambient[c] = l.ambient[c] * k;
        for (int i = 0; i < 3; ++i)
            out->colours[i][c] = l.colours[i][c] * k;
    }
}
