/*
 * Checks the pad slots, stick directions, change detection, timers and button masks. The slot
 * tests use a fixture that places the slots in its own memory and clears the global pointer
 * afterwards, while the stick and timer tests work on local values. Each direction or timer call
 * stands for one frame, so the order of the calls forms the input history being tested.
 */
#include "game/support/GameMaths.h"
#include "game/support/GamePads.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GamePadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 0xCD fill shows that the slots are really zeroed, and the 64 extra bytes leave room
        // for aligning the start.
        memory_.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0xCD);
        // The offset of 3 forces the slot allocation to align the cursor itself.
        uint8_t* cursor = memory_.data() + 3;
        ASSERT_TRUE(GamePads_InitFrom(&cursor, memory_.data() + memory_.size()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(gGamePads) % 16, 0u);
    }
    void TearDown() override { GamePads_Clear(); }
    std::vector<uint8_t> memory_;
};

TEST(GamePadSticks, TheThresholdLiesJustPastEightyFive)
{
    // Each axis is measured from 127.5 and must pass 85 to count: 42 gives -85.5 and sets a bit,
    // 43 gives -84.5 and does not. Y grows downwards, so a small y means up.
    struct Case {
        uint8_t x, y;
        uint32_t mask;
    } cases[] = {
        {42, 42, kPadLeft | kPadUp},      // -85.5
        {43, 43, 0},                      // -84.5
        {213, 213, kPadRight | kPadDown}, // 85.5
        {212, 128, 0},
        {0, 255, kPadLeft | kPadDown},
        {128, 0, kPadUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GamePad_StickMask(c.x, c.y), c.mask) << int(c.x) << " " << int(c.y);
}

TEST(GamePadSticks, AHeldDirectionIsNewOnlyOnItsFirstRead)
{
    uint32_t directions = 0, fresh = 0, previous = 0;
    GamePad_SetDirections(kPadLeft, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, kPadLeft);
    // Left is still held, so only the added up direction counts as new.
    GamePad_SetDirections(kPadLeft | kPadUp, &directions, &fresh, &previous);
    EXPECT_EQ(directions, kPadLeft | kPadUp);
    EXPECT_EQ(fresh, kPadUp);
    GamePad_SetDirections(kPadLeft | kPadUp, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, 0u);
    // One read without directions ends the hold, so the same direction is new again on the next
    // read.
    GamePad_SetDirections(0, &directions, &fresh, &previous);
    GamePad_SetDirections(kPadLeft, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, kPadLeft);
}

TEST_F(GamePadsTest, SlotsStartEmptyAndRunOutAfterSixtyFour)
{
    EXPECT_EQ(gGamePads[0].enginePad, &RyPadRecords[0]);
    EXPECT_EQ(gGamePads[1].enginePad, nullptr);
    EXPECT_EQ(gGamePads[63].held, 0u);
    // Slots are given out in index order, lowest free one first.
    for (int32_t i = 0; i < kGamePadSlots; ++i)
        EXPECT_EQ(GamePad_AllocSlot(), &gGamePads[i]);
    EXPECT_EQ(GamePad_AllocSlot(), nullptr);
    // Clearing the allocated bit is all it takes to free a slot; the next search finds slot 10
    // because all the others are still taken.
    gGamePads[10].flags &= ~kPadSlotAllocated;
    EXPECT_EQ(GamePadState_Alloc(), &gGamePads[10]);
}

TEST(GamePadSlots, TheSlotsNeedRoom)
{
    // 64 bytes cannot hold 64 slots, so the call must fail and leave the cursor where it was.
    uint8_t small[64];
    uint8_t* cursor = small;
    EXPECT_FALSE(GamePads_InitFrom(&cursor, small + sizeof small));
    EXPECT_EQ(cursor, small);
    EXPECT_EQ(GamePad_AllocSlot(), nullptr); // no slots
}

TEST_F(GamePadsTest, AHandOverMovesThePadStateAcross)
{
    GamePadState& from = gGamePads[2];
    from.held = 0x40;
    from.pressed = 0x800;
    from.leftDirections = kPadUp;
    from.stickMagnitude = 0.8f;
    from.viewStrength = 0.5f;
    from.handOverFloat = 2.0f;
    from.flags = kPadSlotAllocated | kPadSlotHandOverBit;
    GamePad_HandOver(&from, &gGamePads[3]);
    EXPECT_EQ(gGamePads[3].held, 0x40u);
    EXPECT_EQ(gGamePads[3].stickMagnitude, 0.8f);
    // The target receives the flags as they were before the source lost its hand-over bit, so the
    // copy has to come before the clearing.
    EXPECT_EQ(gGamePads[3].flags, kPadSlotAllocated | kPadSlotHandOverBit);
    EXPECT_EQ(from.held, 0u);
    EXPECT_EQ(from.pressed, 0u);
    EXPECT_EQ(from.stickMagnitude, 0.0f);
    EXPECT_EQ(from.viewStrength, 0.0f);
    EXPECT_EQ(from.handOverFloat, 0.0f);
    EXPECT_EQ(from.flags, kPadSlotAllocated);
    EXPECT_EQ(from.leftDirections, kPadUp); // directions stay
}

TEST(GamePadSticks, AStickChangesWhenPushedReleasedOrTurnedPastFortyFiveDegrees)
{
    GamePadState s;
    EXPECT_EQ(GamePad_StickChanged(&s), 0); // still at rest
    s.previousMagnitude = 1.0f;
    EXPECT_EQ(GamePad_StickChanged(&s), 1); // released
    s.stickMagnitude = 1.0f;
    s.previousAngle = 0;
    // A full turn is 65536, so 8192 is exactly 45 degrees, which is not yet a change; 8193 is.
    s.stickAngle = 8192;
    EXPECT_EQ(GamePad_StickChanged(&s), 0);
    s.stickAngle = 8193;
    EXPECT_EQ(GamePad_StickChanged(&s), 1);
    // This wraps to 57343, yet counts as a turn of 8193 the other way from angle 0.
    s.stickAngle = uint16_t(-8193);
    EXPECT_EQ(GamePadState_DirectionChanged(&s), 1);
    // The angle has turned by only 100, so the change comes from the stick leaving rest.
    s.stickAngle = 100;
    s.previousMagnitude = 0.0f;
    EXPECT_EQ(GamePad_StickChanged(&s), 1); // pushed
    EXPECT_EQ(GamePad_StickChanged(nullptr), 0);
}

TEST(GamePadTimers, TimersCountDownByTheFrameTime)
{
    PadTimers t;
    t.timer1 = 0.5f;
    t.timer2 = 0.0f;
    t.frames = 2;
    PadTimers_Update(&t);
    EXPECT_FLOAT_EQ(t.timer1, 0.5f - Game_FrameTime);
    EXPECT_EQ(t.timer2, 0.0f);
    EXPECT_EQ(t.frames, 1u);
    // The first of these two updates takes the frame count from 1 to 0, and the second shows that
    // it stays there instead of wrapping round.
    PadTimers_Update(&t);
    PadTimers_Update(&t);
    EXPECT_EQ(t.frames, 0u);
    t.word1 = 7;
    // A reset clears the timers and the frame count but leaves the words alone, so word1 keeps its
    // 7.
    PadTimers_Reset(&t);
    EXPECT_EQ(t.timer1, 0.0f);
    EXPECT_EQ(t.frames, 0u);
    EXPECT_EQ(t.word1, 7);
}

TEST(GamePadMasks, TheMaskWordsStartAsTheButtonsTheyName)
{
    EXPECT_EQ(gPadMasks[1], 0x800u);
    // 0x850 combines the other three masks checked here: 0x800, 0x40 and 0x10.
    EXPECT_EQ(gPadMasks[12], 0x850u);
    EXPECT_EQ(gPadMasks[19], 0x40u);
    EXPECT_EQ(gPadMasks[20], 0x10u);
}

} // namespace
