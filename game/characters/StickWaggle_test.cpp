#include "game/characters/StickWaggle.h"

#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

namespace {

// The stick-waggle count: one per frame whose stick is deflected and turned
// more than 45 degrees since the last; buttons alone and small turns do not count.
TEST(StickWaggle, CountsTheStickTurnsOnly)
{
    CharacterInstance c;
    GamePadState pad;
    Character_UpdateStickWaggle(&c);
    EXPECT_EQ(c.stickWaggleCount, 0) << "no pad";
    c.typeBlock.control = &pad;
    struct Case {
        float magnitude;
        uint16_t angle, previous;
        uint32_t pressed;
        int counted;
    } cases[] = {
        {1.0f, 0x4000, 0x0000, 0, 1},
        {1.0f, 0x2001, 0x0000, 0, 1}, // just over 45 degrees
        {1.0f, 0x2000, 0x0000, 0, 0}, // exactly 45
        {1.0f, 0xF000, 0x3000, 0, 1}, // the short way round is 90 degrees
        {0.0f, 0x4000, 0x0000, 0, 0}, // centred stick
        {0.0f, 0x0000, 0x0000, ~0u, 0}, // buttons are no waggle
    };
    for (const Case& k : cases) {
        c.stickWaggleCount = 0;
        pad.stickMagnitude = k.magnitude;
        pad.stickAngle = k.angle;
        pad.previousAngle = k.previous;
        pad.requested = k.pressed;
        Character_UpdateStickWaggle(&c);
        EXPECT_EQ(c.stickWaggleCount, k.counted) << k.angle << " from " << k.previous;
    }
    c.stickWaggleCount = 255;
    pad.stickMagnitude = 1.0f, pad.stickAngle = 0x8000, pad.previousAngle = 0;
    Character_UpdateStickWaggle(&c);
    EXPECT_EQ(c.stickWaggleCount, 255) << "the byte does not wrap";
    Character_UpdateStickWaggle(nullptr);
}

} // namespace
