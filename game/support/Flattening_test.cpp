/*
 * Checks flattening, wheelies, footprints and turning back on two bare characters, an attacker and
 * a victim. The code under test reads its settings from global service tables, so the fixture
 * fills these before each test and puts back the saved flatten and jump tables and frame time
 * afterwards. Timed actions are driven by calling the update routine once per simulated frame and
 * counting the calls.
 */
#include "game/support/Flattening.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/ActionBlock.h"
#include "game/support/CombatTestSupport_test.h"
#include "game/support/GameMaths.h"
#include "game/support/Jumping.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// The service callbacks are lambdas without captures, so they reach the running fixture's sets
// through these pointers, which are null between tests.
std::set<std::string>* gKeywords = nullptr;
std::set<int32_t>* gAnims = nullptr;
bool gBlocked = false;

class FlattenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gFlattenServices;
        savedJump = gJumpServices;
        savedFrame = Game_FrameTime;
        // A fixed frame of 1/60 second lets the tests turn frame counts into seconds: 60 updates
        // are one second.
        Game_FrameTime = 1.0f / 60.0f;
        // The table is emptied first, so a service that a test does not set keeps its default and
        // nothing carries over from an earlier test.
        gFlattenServices = FlattenServices{};
        gFlattenServices.flatten = static_cast<int16_t>(ActionType_FindByName("Flatten"));
        gFlattenServices.splat = 70;
        gFlattenServices.wheelieAnim = 71;
        gFlattenServices.runAnim = 3;
        gFlattenServices.getUpAnim = 72;
        gJumpServices = JumpServices{};
        gKeywords = &keywords;
        gAnims = &anims;
        gBlocked = false;
        gCharPredicateServices.hasKeyword = [](const CharacterInstance*, const char* k) { return gKeywords->count(k) != 0; };
        gCharPredicateServices.hasAnim = [](const CharacterInstance*, int32_t a) -> int32_t { return gAnims->count(a) ? 1 : 0; };
        gFlattenServices.flattenBlocked = [](const CharacterInstance*) { return gBlocked; };
        attacker = std::make_unique<CharacterInstance>();
        attacker->stateFlags = kCharPlayerControlled;
        attacker->playerIndex = 0;
        // An action id of -1 means no action is running; both characters start that way.
        Character_SetAction(&attacker->typeBlock.action, -1);
        victim = std::make_unique<CharacterInstance>();
        victim->onGround = 1;
        victim->centre[2] = 1.0f;
        Character_SetAction(&victim->typeBlock.action, -1);
        // The victim has only the splat animation (70). The wheelie (71) and get-up (72)
        // animations are absent unless a test adds them.
        anims = {70};
    }
    void TearDown() override
    {
        gFlattenServices = saved;
        gJumpServices = savedJump;
        Game_FrameTime = savedFrame;
        gKeywords = nullptr;
        gAnims = nullptr;
    }

    // Being a member, this is constructed before SetUp runs and looks up the "Flatten" action.
    GameActionsInUse actions;
    std::set<std::string> keywords;
    std::set<int32_t> anims;
    std::unique_ptr<CharacterInstance> attacker, victim;
    FlattenServices saved;
    JumpServices savedJump;
    float savedFrame = 0.0f;
};

TEST_F(FlattenTest, AStompOnACreatureInTheAirDoesNothing)
{
    // If the lookup had failed, the id would be -1, the same as no action, and the comparisons
    // below would prove nothing.
    ASSERT_NE(gFlattenServices.flatten, -1);
    victim->onGround = 0;
    EXPECT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 0);
    EXPECT_EQ(victim->typeBlock.action.id, -1);
    // Only the ground flag changes between the two attempts, so it alone decides the different
    // results.
    victim->onGround = 1;
    ASSERT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 1);
    EXPECT_EQ(victim->typeBlock.action.id, gFlattenServices.flatten);
    EXPECT_EQ(victim->typeBlock.action.partner, 0);
    EXPECT_GE(victim->typeBlock.action.remaining, 1.0f);
    EXPECT_LT(victim->typeBlock.action.remaining, 3.0f);
}

TEST_F(FlattenTest, AFlattenedCreatureStaysFlatWhileStoodOnAndThenGetsUp)
{
    anims.insert(72);
    ASSERT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 1);
    gBlocked = true;
    // 400 frames are about 6.7 seconds, well past the longest flatten time of 3 seconds, so only
    // the block can be keeping the creature flat.
    for (int i = 0; i < 400; ++i)
        Character_UpdateFlatten(victim.get());
    EXPECT_EQ(victim->typeBlock.action.id, gFlattenServices.flatten);
    gBlocked = false;
    int frames = 0;
    // The limit of 400 ends the loop if the creature never gets up; the frame check below then
    // fails instead of the test hanging.
    while (victim->typeBlock.action.id == gFlattenServices.flatten && frames < 400) {
        Character_UpdateFlatten(victim.get());
        ++frames;
    }
    // The time is below 3 seconds, so at most 180 frames at 1/60 second, plus one for the change
    // of action.
    EXPECT_LE(frames, 181);
    EXPECT_EQ(victim->typeBlock.action.id, gFixedActions.jump); // the get-up
}

TEST_F(FlattenTest, WithoutItsAnimationAWheelieLastsThreeQuartersOfASecond)
{
    keywords = {"wheelie"};
    gFlattenServices.wheelieButton = 0x20;
    victim->stateFlags = kCharPlayerControlled;
    GamePadState pad;
    pad.requested = 0x20;
    victim->typeBlock.control = &pad;
    Character_UpdateWheelie(victim.get());
    ASSERT_EQ(victim->typeBlock.action.id, gFixedActions.wheelie);
    // Animation 71 is not in the set, so the wheelie falls back to the run animation and a fixed
    // time.
    EXPECT_EQ(victim->typeBlock.action.animation, 3); // "run"
    EXPECT_EQ(victim->typeBlock.action.remaining, 0.75f);
    // With the button released, the wheelie that runs out is not requested again.
    pad.requested = 0;
    int frames = 0;
    while (victim->typeBlock.action.id == gFixedActions.wheelie && frames < 200) {
        Character_UpdateWheelie(victim.get());
        ++frames;
    }
    // 0.75 seconds * 60 frames is 45; the tolerance of one allows for rounding as the frame time
    // is subtracted repeatedly.
    EXPECT_NEAR(frames, 45, 1);
}

TEST_F(FlattenTest, FootprintsAndTurningBack)
{
    float local[4][3];
    EXPECT_EQ(CharType_GetFootprint(victim.get(), local, nullptr), nullptr);
    // A full turn is 65536, so half a turn adds 0x8000: 0x1000 becomes 0x9000. All three yaws must
    // end on it, not just the target.
    victim->targetYaw = 0x1000;
    Character_TurnBack(victim.get());
    EXPECT_EQ(victim->yaw, static_cast<uint16_t>(0x9000));
    EXPECT_EQ(victim->facingYaw, static_cast<uint16_t>(0x9000));
    EXPECT_EQ(victim->targetYaw, static_cast<uint16_t>(0x9000));
}

} // namespace
