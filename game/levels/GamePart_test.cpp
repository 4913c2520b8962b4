// The default draw test of effect parts: drawn while their time has run out
// and in three of every six frames, else by the time left and their blink bits.
#include "game/levels/GamePart.h"

#include "game/app/KuboGameFramework.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FrameScope {
    FrameScope() : saved(gGameFramework), savedCount(gKuboGameFramework.frame.frameCount)
    {
        gGameFramework = &gKuboGameFramework;
    }
    ~FrameScope()
    {
        gKuboGameFramework.frame.frameCount = savedCount;
        gGameFramework = saved;
    }
    void Frame(uint32_t n) { gKuboGameFramework.frame.frameCount = n; }
    GameFramework* saved;
    uint32_t savedCount;
};

EffectPart MakePart(float left, uint8_t ownerFlags, uint32_t flags2 = 0)
{
    EffectPart p;
    std::memset(&p, 0, sizeof p);
    p.lifeLeft = left;
    p.ownerFlags = ownerFlags;
    p.collisionMask = flags2;
    return p;
}

} // namespace

TEST(PartIsShown, ThreeOfSixFramesAlwaysDrawTheOthersByTimeLeftAndBlinkBits)
{
    FrameScope frames;
    // Frames 0-2 and 6-8 draw anything; an ended part draws in every frame.
    for (uint32_t n : {0u, 1u, 2u, 6u, 8u, 600u}) {
        frames.Frame(n);
        EffectPart p = MakePart(0.5f, 0);
        EXPECT_EQ(Part_IsShown(&p), 1) << n;
    }
    frames.Frame(5);
    for (EffectPart p : {MakePart(0.0f, 0), MakePart(-1.0f, kPartBlinkEarly), MakePart(0.0f, kPartNoBlink, PART_KEEP)})
        EXPECT_EQ(Part_IsShown(&p), 1);

    struct Case {
        float left;
        uint8_t ownerFlags;
        uint32_t flags2;
        int32_t drawn;
    } cases[] = {
        {1.99f, 0, 0, 0}, {2.0f, 0, 0, 1},                             // no bit: from 2.0 s left
        {0.99f, kPartBlinkLate, 0, 0}, {1.0f, kPartBlinkLate, 0, 1},   // bit 1: from 1.0 s
        {3.99f, kPartBlinkEarly, 0, 0}, {4.0f, kPartBlinkEarly, 0, 1}, // bit 2: from 4.0 s
        {0.1f, kPartNoBlink, 0, 1},                                    // bit 8: never blinks
        {0.1f, kPartNoBlink, PART_KEEP, 0},                            // unless it keeps its body
        {1.5f, kPartNoBlink | kPartBlinkLate, PART_KEEP, 1},
        {0.1f, kPartNoBlink, PART_AWAKE_BY_OWNER, 1},
    };
    for (uint32_t n : {3u, 4u, 5u, 11u}) {
        frames.Frame(n);
        for (const Case& k : cases) {
            EffectPart p = MakePart(k.left, k.ownerFlags, k.flags2);
            EXPECT_EQ(Part_IsShown(&p), k.drawn) << n << " " << k.left << " " << int(k.ownerFlags);
        }
    }
    EXPECT_EQ(Part_IsShown(nullptr), 0);
}
