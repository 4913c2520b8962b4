/*
 * Checks the wiping of the action block and the course of the Waiting action from start to end.
 * The fixture gives one character a type with two known animations and a fixed step of 1/60 s, so
 * a test can start Waiting, call Update a counted number of times and compare the action id, yaw
 * and times. The fixed action ids and the frame time are globals, saved before each fixture test
 * and put back after it.
 */
#include "game/characters/ActionBlock.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/camera/GameCamera.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int16_t kWaitingId = 156;

// A character whose type has animations 1 and 7, each 0.5 s long with a 0.1 s
// blend-out (0.4 s when the blend-out is left off the end).
constexpr int16_t kNoAnimation = 99;
struct WaitingTest : ::testing::Test {
    void SetUp() override
    {
        savedIds = gFixedActions;
        savedFrameTime = Game_FrameTime;
        anims.Add(1, 0.5f, 30, 0.1f);
        anims.Add(7, 0.5f, 30, 0.1f);
        gFixedActions.waiting = kWaitingId;
        Game_FrameTime = 1.0f / 60.0f;
        c = std::make_unique<CharacterInstance>();
        anims.Give(c.get());
        // An id the type does not have, so a test can tell whether starting the action made
        // another animation current.
        c->animation.current = kNoAnimation;
    }
    void TearDown() override
    {
        gFixedActions = savedIds;
        Game_FrameTime = savedFrameTime;
    }
    bool Waiting() const { return c->typeBlock.action.id == kWaitingId; }
    void Update() { Character_UpdateWaiting(c.get(), nullptr, nullptr, nullptr, nullptr); }

    actiontest::TypeAnims anims;
    FixedActionIds savedIds;
    float savedFrameTime = 0.0f;
    std::unique_ptr<CharacterInstance> c;
};

} // namespace

TEST(ActionBlock, SetActionClearsTheWholeBlockAndKeepsOnlyIdAndPartner)
{
    CharActionBlock block;
    // A non-zero fill, padding included, so a byte that the wipe misses shows up in the loop
    // below.
    std::memset(static_cast<void*>(&block), 0xAB, sizeof block);
    Character_SetAction(&block, 42);
    EXPECT_EQ(block.id, 42);
    EXPECT_EQ(block.partner, -1);

    // Every byte but the id and the partner index reads zero.
    block.id = 0;
    // The two fields that may differ from zero are set to 0 by hand, so the loop can treat the
    // block's bytes alike.
    block.partner = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&block);
    for (size_t i = 0; i < sizeof block; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;

    Character_SetAction(&block, -1);
    EXPECT_EQ(block.id, -1);
    EXPECT_EQ(block.partner, -1);
    EXPECT_EQ(block.target, nullptr);

    Character_SetAction(nullptr, 42); // a null block: nothing happens
}

TEST_F(WaitingTest, MissingOrDefaultAnimationPlaysIdle)
{
    // The type lacks animation 3, and 70000 does not fit the 16-bit field: cut short it would
    // become 4464, so it has to turn into idle first.
    const struct {
        int32_t asked;
        int16_t played;
    } cases[] = {{-1, kAnimIdle}, {3, kAnimIdle}, {7, 7}, {70000, kAnimIdle}};
    for (const auto& k : cases) {
        Character_StartWaiting(c.get(), k.asked, 0, nullptr, 0.0f);
        EXPECT_TRUE(Waiting()) << k.asked;
        EXPECT_EQ(c->typeBlock.action.animation, k.played) << k.asked;
        EXPECT_EQ(c->typeBlock.action.partner, -1);
    }
}

TEST_F(WaitingTest, UnknownWaitingIdStartsNothing)
{
    gFixedActions.waiting = -1;
    // The running action must survive, so the start has to give up before it wipes the block.
    c->typeBlock.action.id = 5;
    Character_StartWaiting(c.get(), 7, kWaitEndWithAnim, nullptr, 0.0f);
    EXPECT_EQ(c->typeBlock.action.id, 5);
}

TEST_F(WaitingTest, NoOptionBitsNeverEndsNorTurns)
{
    c->yaw = 1234;
    Character_StartWaiting(c.get(), 7, 0, nullptr, 0.0f);
    // 600 frames of 1/60 s make 10 s, well past the animation's length. The timer check below
    // allows for rounding that adds up over the frames.
    for (int i = 0; i < 600; ++i)
        Update();
    EXPECT_TRUE(Waiting());
    EXPECT_EQ(c->yaw, 1234);
    EXPECT_NEAR(c->typeBlock.action.timer, 10.0f, 1e-3f);
    EXPECT_EQ(c->animation.current, kNoAnimation) << "no animation made current";
}

TEST_F(WaitingTest, TimeLimitZeroEndsOnTheFirstUpdate)
{
    Character_StartWaiting(c.get(), 7, kWaitEndWithTime, nullptr, 0.0f);
    ASSERT_TRUE(Waiting());
    // The time left goes from 0 to -1/60, so one update is enough.
    Update();
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->typeBlock.action.partner, -1);
}

TEST_F(WaitingTest, PlayOnceEndsAfterTheAnimationsLength)
{
    // 0.4 s (the blend-out left off) at 1/60 s: still waiting after 23 frames, ended by frame 25.
    Character_StartWaiting(c.get(), 7, kWaitEndWithAnim, nullptr, 0.0f);
    EXPECT_EQ(c->typeBlock.action.byte1486, kWaitEndWithAnim | kWaitEndWithTime);
    // 23 frames are 0.383 s, just short of 0.4. Frame 24 lands on 0.4 itself, where rounding
    // decides, so the test looks again only after frame 25, at 0.417 s.
    for (int i = 0; i < 23; ++i)
        Update();
    EXPECT_TRUE(Waiting());
    Update();
    Update();
    EXPECT_FALSE(Waiting());

    // Starting at once takes the whole length and makes the animation current.
    Character_StartWaiting(c.get(), 7, kWaitStartNow | kWaitEndWithAnim, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(c->typeBlock.action.remaining, 0.5f);
    EXPECT_EQ(c->animation.current, 7);
}

TEST_F(WaitingTest, FacesTheTargetPointUnlessFacingIsLocked)
{
    c->position[0] = 1.0f;
    c->position[2] = 1.0f;
    const float behind[3] = {1.0f, 0.0f, -3.0f};
    // No option bits are passed: giving a point is enough to set the face-point bit.
    Character_StartWaiting(c.get(), 7, 0, behind, 0.0f);
    EXPECT_EQ(c->typeBlock.action.byte1486, kWaitFacePoint);
    Update();
    // The point lies 4 units towards negative z with no x offset, a half turn, where 0x10000 is a
    // full one.
    EXPECT_EQ(c->yaw, 0x8000);

    const float right[3] = {5.0f, 0.0f, 1.0f};
    c->facingLock = 1;
    c->yaw = 77;
    Character_StartWaiting(c.get(), 7, 0, right, 0.0f);
    Update();
    EXPECT_EQ(c->yaw, 77);
    c->facingLock = 0;
    // Waiting is not started again: the block kept the point while facing was locked, so the next
    // update turns a quarter, 0x4000, towards positive x.
    Update();
    EXPECT_NEAR(c->yaw, 0x4000, 1);
}

TEST_F(WaitingTest, FaceCameraUsesTheCamerasPointWithoutAGivenPoint)
{
    // The character's camera stands at (0, 2, 9).
    std::vector<GameCamera> cameras(kGameCamMainCount);
    cameras[0].eye[0] = 0.0f, cameras[0].eye[1] = 2.0f, cameras[0].eye[2] = 9.0f;
    GameCamera* keptCameras = gGameCamMain;
    gGameCamMain = cameras.data();
    c->playerIndex = 0;
    // Animation -1 falls back to idle, and the start-now bit makes idle the current animation at
    // once.
    Character_StartWaiting(c.get(), -1, kWaitFaceCamera | kWaitStartNow, nullptr, 0.0f);
    const CharActionBlock& a = c->typeBlock.action;
    EXPECT_EQ(a.byte1486, kWaitFaceCamera | kWaitFacePoint | kWaitStartNow);
    EXPECT_EQ(a.targetY, 2.0f);
    EXPECT_EQ(a.velocityZ, 9.0f);
    EXPECT_EQ(c->animation.current, kAnimIdle);
    // The global points into the local vector, so it is put back before the vector is freed.
    gGameCamMain = keptCameras;
}

