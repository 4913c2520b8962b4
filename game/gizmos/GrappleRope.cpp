/*
 * Holds the rope type table with the code that fills in its materials and looks up its rows, plus
 * the arithmetic for climbing and swinging. A row's index is the rope type used elsewhere, so the
 * start-up routine and the name lookup both walk the same order. The climb and swing functions
 * touch no globals; the swing's state belongs to the caller and is advanced once a frame.
 */
#include "game/gizmos/GrappleRope.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>

// The order is fixed: kRopeWhip and kRopeSnake are indices into it, and row i takes the texture
// numbered i + 1.
GrappleRopeType gGrappleRopeTypes[kGrappleRopeTypes] = {
    {nullptr, 0.5f, "Brown", 12.5f, 12.5f, 0.0f},   {nullptr, 0.5f, "Grey", 12.5f, 12.5f, 0.0f},
    {nullptr, 0.5f, "Green", 12.5f, 12.5f, 0.0f},   {nullptr, 0.5f, "Vine", 37.5f, 37.5f, 0.0f},
    {nullptr, 0.2f, "Chain", 15.625f, 15.625f, 0.0f}, {nullptr, 0.5f, "Whip", 12.5f, 4.1625f, 0.7f},
    {nullptr, 0.175f, "Snake", 18.75f, 8.325f, 0.0f},
};

namespace {
// Replaces one bit field and leaves the rest of the word alone. Shift 20, width 2, value 2 clears
// bits 20 and 21, then sets bit 21. Value bits beyond the width are cut off.
uint32_t Field(uint32_t word, int32_t shift, int32_t width, uint32_t value)
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}
} // namespace

void GrappleRope_InitMaterials(uint8_t** cursor)
{
    for (int32_t i = 0; i < kGrappleRopeTypes; ++i) {
        gGrappleRopeTypes[i].material = nullptr;
        RYMTL* m = RyMtlCreatePlainDefault(1);
        if (!m)
            continue;
        uint32_t a = m->stateA & ~(0xFu << 16) & ~(0x3u << 22);
        a = Field(a, 8, 4, 1);
        a = Field(a, 12, 2, 1);
        a = Field(a, 20, 2, 2);
        a = Field(a, 24, 2, 2);
        a = Field(a, 28, 3, 5);
        m->stateA = a;
        m->stateB = (m->stateB & ~RY_MTL_B_ALPHA_MASK) | 60u;
        m->stateC |= 0x10u;
        m->desc.floatA = 1.0f;
        // Rounds the caller's cursor up to 16 bytes, 0x1001 becoming 0x1010; nothing is stored
        // there.
        if (cursor && *cursor)
            *cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t{15});
        char path[32];
        std::snprintf(path, sizeof path, "stuff\\Rope%i", static_cast<int>(i + 1));
        const int texture = RyTexLoadFile(path);
        // The row was set to null above, so releasing the material here leaves no dangling pointer
        // in the table.
        if (texture <= 0) {
            RyMtlRelease(m);
            continue;
        }
        m->desc.diffuseMapTID[0] = texture;
        RyMtlUpdate(m);
        gGrappleRopeTypes[i].material = m;
    }
}

void InitGrappleMtls(uint8_t** cursor) { GrappleRope_InitMaterials(cursor); }

int32_t GrappleRope_TypeByName(const char* name, int32_t defaultType)
{
    if (!name)
        return defaultType;
    for (int32_t i = 0; i < kGrappleRopeTypes; ++i)
        if (RyStrICmp(name, gGrappleRopeTypes[i].name) == 0)
            return i;
    return defaultType;
}

int32_t GrappleRope_DrawnType(int32_t type, bool snakeWhip) { return type == kRopeWhip && snakeWhip ? kRopeSnake : type; }

void Grapple_ClimbSpeeds(float upZSpeed, float downZSpeed, bool fastGrapple, float* up, float* down)
{
    // A Z speed of 0.3 is raised to 0.5, and one of 0 or less takes the fallback. Doubling comes
    // afterwards, so the fast minimum is 1.0.
    auto speed = [](float z, float fallback) { return z > 0.0f ? (z < 0.5f ? 0.5f : z) : fallback; };
    const float k = fastGrapple ? 2.0f : 1.0f;
    if (up)
        *up = speed(upZSpeed, 1.0f) * k;
    if (down)
        *down = speed(downZSpeed, 0.75f) * k;
}

bool GrappleSwing_Advance(GrappleSwing* swing, float dt, float period, bool stickPushed, bool sideways, bool left)
{
    if (!swing)
        return false;
    bool sound = false;
    // A full turn is 65536 steps: a dt of 1/60 s with a period of 2 s gives 546. A period of 0 or
    // less stops the phase.
    const int32_t step = period > 0.0f ? static_cast<int32_t>(dt * 65536.0f / period) : 0;
    const int32_t before = swing->phase;
    // Kept wider than 16 bits until the test below, which needs to see values past 0xFFFF or under
    // 0 to notice a wrap.
    const int32_t after = swing->forwards ? before + step : before - step;
    // A half turn or a wrap passed in the moving direction.
    const bool passed = swing->forwards ? (before < 0x8000 && after >= 0x8000) || after >= 0x10000
                                        : (before >= 0x8000 && after < 0x8000) || after < 0;
    swing->phase = static_cast<uint16_t>(after & 0xFFFF);
    if (passed) {
        // Worked out as a signed int, because 10 - 20 in the byte itself would wrap instead of
        // clamping to 0.
        int32_t s = swing->strength;
        s += !stickPushed ? -10 : sideways ? 10 : -20;
        swing->strength = static_cast<uint8_t>(s < 0 ? 0 : s > 60 ? 60 : s);
        sound = swing->strength != 0;
    }
    // Reached with strength 0 only if no turn was passed on this push, since a sideways turn has
    // just added 10. Either start lies 0x6000 steps, three eighths of a period, from its first
    // turn.
    if (stickPushed && swing->strength == 0 && sideways) {
        swing->strength = 10;
        swing->phase = left ? 0xA000 : 0xE000;
        swing->forwards = left;
        sound = true;
    }
    return sound;
}
