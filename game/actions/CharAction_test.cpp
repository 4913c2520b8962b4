/*
 * Checks how a character's action turns stick, timers and hits into velocity, facing and marks.
 * One fixture builds a character with known speeds and a pad, and tests either call a handler
 * directly or go through CharAction_Update, which also covers the default stick rule and the
 * blending. A second fixture adds screen fades and steps CharAction_BeginFrame, where taps, slide
 * grace and the edge timer are kept. Several tests swap in global tables or change the frame time,
 * so expected numbers depend on the values set just before.
 */
#include "game/actions/CharAction.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/spells/SpellModeSteps.h"

#include "game/transitions/ScreenFade.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterPool.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The character keeps pointers to entry and pad, and entry to params. It is declared after them so
// that it is destroyed first and never outlives what it points at.
struct CharActionUpdate : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    CharActionUpdate()
    {
        // At 1/60 s the acceleration of 6 gives a blend of 6/60 = 0.1 per frame, which the
        // velocity checks rely on.
        Game_FrameTime = 1.0f / 60.0f;
        params.runSpeed = 4.0f;
        params.walkSpeed = 2.0f;
        params.acceleration = 6.0f;
        params.jumpTime = 0.5f;
        entry.params = &params;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        // A negative id means no action is running, so the default stick rule applies until a test
        // calls SetAction.
        c->typeBlock.action.id = -1;
        c->playerIndex = -1;
    }
    ~CharActionUpdate() override { Game_FrameTime = savedFrameTime; }

    void SetAction(int16_t id, uint8_t state = 0)
    {
        c->typeBlock.action.id = id;
        c->typeBlock.action.subState = state;
    }
    // Calls the handler directly with a stick magnitude of 0, so results come from the character's
    // state and not from the stick.
    uint32_t Jump() { return CharAction_JumpUpdate(c.get(), 0, &pad, 0.0f, rates); }
    float rates[3] = {};
};

TEST_F(CharActionUpdate, JumpStatesSetTheHorizontalVelocityAlongTheTargetYaw)
{
    // Yaw is a 16-bit turn, so 0x4000 is a quarter of it, and all the motion should land on x with
    // none on z.
    c->targetYaw = 0x4000; // +X
    c->typeBlock.action.speed = 3.0f;
    c->jumpRunSpeed = 1.5f;
    struct Case {
        uint8_t state;
        uint32_t flags;
        uint32_t result;
        float x;
    } cases[] = {
        {kJumpInAir, 0, 1, 3.0f},
        {kJumpLanding, 0, 1, 0.0f},
        {kJumpTakeOff, 0, 1, 4.0f},
        {kJumpTakeOff, kJumpBackwards, 1, -4.0f},
        {7, 0, 1, 1.5f},
        {9, 0, 1, 1.5f},
        {7, kJumpForced, 0, 99.0f},
        {6, kJumpForced, 0, 99.0f},
        {5, 0, 0, 99.0f},
    };
    for (const Case& k : cases) {
        SetAction(0, k.state);
        c->typeBlock.action.flags = k.flags;
        // 99 is a marker no state produces. If the handler declines by returning 0, it must still
        // be there afterwards.
        c->desiredVelocity[0] = 99.0f;
        c->desiredVelocity[2] = 99.0f;
        EXPECT_EQ(Jump(), k.result) << int(k.state);
        EXPECT_NEAR(c->desiredVelocity[0], k.x, 1e-4f) << int(k.state);
        // A declined case leaves z at its marker, so the zero check applies to handled cases only.
        if (k.result) {
            EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-4f) << int(k.state);
        }
    }
}

TEST_F(CharActionUpdate, JumpInStateSixStopsDeadAtTheJumpTime)
{
    c->targetYaw = 0;
    c->jumpRunSpeed = 2.0f;
    SetAction(0, 6);
    c->velocity[0] = 1.0f;
    c->velocity[2] = 2.0f;
    // Just under the jump time of 0.5 set by the fixture: the wanted speed is still 2 and the
    // current velocity is not touched.
    c->typeBlock.action.timer = 0.4999f;
    EXPECT_EQ(Jump(), 1u);
    EXPECT_NEAR(c->desiredVelocity[2], 2.0f, 1e-5f);
    EXPECT_EQ(c->velocity[2], 2.0f);
    c->typeBlock.action.timer = 0.5f; // exactly the jump time, stick still pushed
    // Reaching the jump time must clear the velocity itself as well as the wanted one, and a
    // pushed stick must not prevent it.
    pad.stickMagnitude = 4.0f;
    EXPECT_EQ(Jump(), 1u);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->velocity[2], 0.0f);
}

TEST_F(CharActionUpdate, RollDrivesOnlyPlayerControlledCharacters)
{
    const int16_t roll = static_cast<int16_t>(ActionType_FindByName("Roll"));
    // Pins the row number, which the handler table test below uses directly.
    ASSERT_EQ(roll, 48);
    SetAction(roll);
    c->targetYaw = 0;
    // A computer character in Roll moves by the stick rule, not at full speed.
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0;
    // A marker value: the handler returns 0 for a computer character and must not have written
    // over it.
    c->desiredVelocity[2] = 7.0f;
    EXPECT_EQ(CharAction_RollUpdate(c.get(), 0, &pad, 1.0f, rates), 0u);
    EXPECT_EQ(c->desiredVelocity[2], 7.0f);
    CharAction_Update(c.get());
    // The stick magnitude of 1 comes through as the speed, since the declined handler left the
    // default rule in charge.
    EXPECT_NEAR(c->desiredVelocity[2], 1.0f, 1e-5f);
    // A player's roll runs at the maximum speed whatever the stick says.
    c->stateFlags |= kCharPlayerControlled;
    CharAction_Update(c.get());
    // 4 is the fixture's run speed, although the stick still asks for 1.
    EXPECT_NEAR(c->desiredVelocity[2], 4.0f, 1e-5f);
}

TEST_F(CharActionUpdate, TheTableRunsTheJumpAndRollHandlers)
{
    EXPECT_EQ(ActionType_Get(0)->handler, &CharAction_JumpUpdate);
    EXPECT_EQ(ActionType_Get(48)->handler, &CharAction_RollUpdate);
}

// From 0.9 to 1 the expected target follows 1 + 10 × (1 - f), so 0.95 gives 1.5. Below 0.9 it goes
// up in steps of 3, 4 and 5, and the values on either side of a threshold pin where the steps
// fall.
TEST_F(CharActionUpdate, CatchUpTargetSteps)
{
    EXPECT_EQ(CharAction_CatchUpTarget(0.8999f), 3.0f);
    EXPECT_NEAR(CharAction_CatchUpTarget(0.9f), 2.0f, 1e-5f);
    EXPECT_NEAR(CharAction_CatchUpTarget(0.95f), 1.5f, 1e-5f);
    EXPECT_EQ(CharAction_CatchUpTarget(1.0f), 1.0f);
    EXPECT_NEAR(CharAction_CatchUpTarget(1.05f), 1.5f, 1e-5f); // folded about 1
    EXPECT_EQ(CharAction_CatchUpTarget(0.75f), 4.0f);
    EXPECT_EQ(CharAction_CatchUpTarget(0.69f), 5.0f);
    EXPECT_EQ(CharAction_CatchUpTarget(-1.0f), 5.0f); // zero desired velocity
    // At f = 1 the multiplier decays to 1.0 at 5 per second: 12 frames from 2.0.
    float m = 2.0f;
    for (int frame = 0; frame < 11; ++frame) {
        // Each frame takes off 5/60, about 0.083. After 11 frames the multiplier is near 1.083,
        // still above 1, and the twelfth step brings it to 1.
        m = CharAction_StepCatchUp(m, 1.0f);
        EXPECT_GT(m, 1.0f) << frame;
    }
    EXPECT_NEAR(CharAction_StepCatchUp(m, 1.0f), 1.0f, 1e-5f);
}

// Writes a wanted velocity and then declines, so a test can show that the stray 55 does not
// survive into the result.
uint32_t Declines(CharacterInstance* ch, uint16_t, GamePadState*, float, float*)
{
    ch->desiredVelocity[0] = 55.0f;
    return 0;
}

// Asks for motion on the vertical axis too, and supplies its own rate: 60 per second over 1/60 s
// is a blend of 1, the whole way in one frame.
uint32_t FixesRates(CharacterInstance* ch, uint16_t, GamePadState*, float, float* r)
{
    ch->desiredVelocity[0] = 6.0f;
    ch->desiredVelocity[1] = 6.0f;
    ch->desiredVelocity[2] = 0.0f;
    r[0] = 60.0f; // reaches the target in one frame
    return kActionHandled | kActionAllAxes | kActionRatesFixed;
}

TEST_F(CharActionUpdate, HandlerResultsAndTheDefaultStickRule)
{
    // The table lives on the stack, so the global pointer set here is good only while this test
    // body runs.
    ActionType rows[2] = {{"Declines", Declines, 0, 0, 0}, {"Fixes", FixesRates, 0, 0, 0}};
    gActionTypes = rows;
    gActionTypeCount = 2;
    pad.stickMagnitude = 2.0f;
    pad.stickAngle = 0x4000;
    // A handler returning 0 leaves the default desired velocity.
    SetAction(0);
    CharAction_Update(c.get());
    EXPECT_NEAR(c->desiredVelocity[0], 2.0f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-5f);
    EXPECT_NEAR(c->velocity[0], 2.0f * 0.1f, 1e-5f); // blended at the acceleration, 6/60
    EXPECT_EQ(c->velocity[1], 0.0f);
    // All axes at the handler's rates.
    SetAction(1);
    CharAction_Update(c.get());
    // The velocity was 0.2 after the first update, and the fixed rate takes it straight to 6 where
    // the normal acceleration would have covered a tenth of the gap.
    EXPECT_NEAR(c->velocity[0], 6.0f, 1e-5f);
    EXPECT_NEAR(c->velocity[1], 6.0f, 1e-5f);
}

TEST_F(CharActionUpdate, ActionFlagTwoAndReleasedStickStandStill)
{
    // The row has no handler, so the flag 0x2 alone must cancel a stick pushed to 3.
    ActionType rows[1] = {{"Still", nullptr, 0x2, 0, 0}};
    gActionTypes = rows;
    gActionTypeCount = 1;
    pad.stickMagnitude = 3.0f;
    SetAction(0);
    CharAction_Update(c.get());
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
    SetAction(-1);
    pad.stickMagnitude = 0.0f;
    // A leftover value, so that a pass proves the released stick writes zero and does not merely
    // leave zero in place.
    c->desiredVelocity[2] = 5.0f;
    CharAction_Update(c.get());
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
}

// A frame with a hit counts its time on the stun and launch clocks (to their
// full 4.5 s and 3 s); frames between hits run them down, stun three times as fast.
TEST_F(CharActionUpdate, HitsBuildTheStunAndLaunchClocksWhichRunDownBetween)
{
    ActionType rows[1] = {{"Stand", nullptr, 0x2, 0, 0}};
    gActionTypes = rows;
    gActionTypeCount = 1;
    SetAction(0);
    Game_FrameTime = 0.5f;
    // Twelve frames of 0.5 s add up to 6 s, past both limits, so the clocks must stop at 4.5 and
    // 3.
    for (int32_t frame = 0; frame < 12; ++frame) {
        c->flags4564 |= 0x10u | 0x20u; // hit this frame
        CharAction_Update(c.get());
    }
    EXPECT_FLOAT_EQ(c->stunClock, 4.5f);
    EXPECT_FLOAT_EQ(c->launchClock, 3.0f);
    EXPECT_EQ(c->flags4564 & 0x30u, 0u) << "each hit is counted once";
    CharAction_Update(c.get());
    // One frame of 0.5 s without a hit takes 1.5 off the stun clock and 0.3 off the launch clock.
    EXPECT_FLOAT_EQ(c->stunClock, 3.0f);
    EXPECT_FLOAT_EQ(c->launchClock, 2.7f);
    // A launched character's launch clock does not grow.
    c->flags4544 |= 0x80000u;
    c->flags4564 |= 0x20u;
    CharAction_Update(c.get());
    // Despite the hit bit, the clock went on falling by 0.3, from 2.7 to 2.4.
    EXPECT_FLOAT_EQ(c->launchClock, 2.4f);
}

TEST_F(CharActionUpdate, SinkingCharacterStopsAtHalfItsTimer)
{
    const int16_t doomed = gFixedActions.doomed;
    // A negative id would mean no action, and the cases below would then be checking the plain
    // stick rule.
    ASSERT_GE(doomed, 0);
    pad.stickMagnitude = 4.0f;
    pad.stickAngle = 0;
    // With the stick at 4, states 0 and 1 expect 4 × (1 - 2 × timer): 4 at 0, 2 at 0.25 and 0 at
    // 0.5. At 0.6 the result stays 0 and does not turn negative. States 2 and 4 get a quarter of
    // that speed, so 0.5 at 0.25.
    struct Case {
        float timer;
        uint8_t state;
        float z;
    } cases[] = {{0.5f, 0, 0.0f}, {0.6f, 0, 0.0f}, {0.25f, 0, 2.0f}, {0.25f, 2, 0.5f}, {0.25f, 4, 0.5f}, {0.0f, 1, 4.0f}};
    for (const Case& k : cases) {
        SetAction(doomed, k.state);
        c->typeBlock.action.timer = k.timer;
        CharAction_Update(c.get());
        EXPECT_NEAR(c->desiredVelocity[2], k.z, 1e-5f) << k.timer << " " << int(k.state);
    }
}

TEST_F(CharActionUpdate, PunchTakesTheDesiredVelocityAtOnceAndALockedYawLeavesItAlone)
{
    pad.stickMagnitude = 2.0f;
    pad.stickAngle = 0;
    SetAction(gFixedActions.punch);
    CharAction_Update(c.get());
    // Exact equality, because a punch skips the blend; the default rule would have reached a tenth
    // of the wanted speed in this frame.
    EXPECT_EQ(c->velocity[2], c->desiredVelocity[2]);
    SetAction(-1);
    c->velocity[2] = 0.0f;
    // With the facing locked the velocity stays at the 0 set above, even though the stick is still
    // pushed to 2.
    c->facingLock = 1;
    CharAction_Update(c.get());
    EXPECT_EQ(c->velocity[2], 0.0f);
}

// While the builder holds a player (its menus and its raise, lower, turn and
// stretch states) the facing only eases towards the target yaw and the stick
// asks for no motion; a roaming player is steered as usual.
TEST_F(CharActionUpdate, TheBuildersBusyStatesHoldTheFacing)
{
    ry::test::KeptGlobals keep;
    BuilderEditor editor;
    keep(theBuilderEditor, &editor);
    keep(gBuilderMode, 1);
    c->playerIndex = 0;
    // Worked out with the same easing function and a rate of 8, so the expectation follows the
    // fixture's frame time.
    const uint16_t eased = static_cast<uint16_t>(Angle_LerpFrameScaled(0, 0x4000, 8.0f));
    struct Case {
        // State 16 holds the player while 17 does not, so the busy states are not one unbroken
        // range.
        int32_t state;
        bool held;
    } cases[] = {{kBuilderStateRoaming, false}, {5, true}, {16, true}, {17, false},
                 {kBuilderStateRaise, true},    {20, true}, {21, true}, {kBuilderStateStretch, true}};
    for (const Case& k : cases) {
        editor.playerState[0] = k.state;
        // Reset on every pass, since the previous case has already turned the character.
        c->facingYaw = c->yaw = 0;
        c->targetYaw = 0x4000;
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        pad.stickMagnitude = 2.0f;
        // The stick points half a turn round while the target yaw is a quarter turn, so steering
        // by the stick gives a facing different from the eased one.
        pad.stickAngle = 0x8000;
        SetAction(-1);
        CharAction_Update(c.get());
        if (k.held) {
            EXPECT_EQ(c->facingYaw, eased) << "state " << k.state;
            EXPECT_EQ(c->yaw, eased) << "state " << k.state;
            EXPECT_EQ(c->desiredVelocity[0], 0.0f) << "state " << k.state;
            EXPECT_EQ(c->desiredVelocity[2], 0.0f) << "state " << k.state;
        } else {
            EXPECT_NE(c->facingYaw, eased) << "state " << k.state;
        }
    }
}

// The action update runs the spell mode's step for a player: in mode 3 the light flag follows
// the wand light, in another mode the wand light's state is dropped; a non-player keeps both.
TEST_F(CharActionUpdate, ThePlayersSpellModeStepRunsEveryFrame)
{
    struct Case {
        int8_t player;
        uint8_t mode;
        uint8_t light;
        bool wandState;
    };
    const Case cases[] = {{0, 3, 1, true}, {0, 0, 0, false}, {0, 2, 0, false}, {-1, 0, 0, true}};
    for (const Case& k : cases) {
        c->playerIndex = k.player;
        c->spellMode = k.mode;
        // Starts from light off and wand state on, so either one changing can only come from the
        // update. The case with player index -1 must keep both as set here.
        c->spellLight = 0;
        c->spellState = kSpellWandLightState;
        CharAction_Update(c.get());
        EXPECT_EQ(c->spellLight, k.light) << int(k.player) << " mode " << int(k.mode);
        EXPECT_EQ((c->spellState & kSpellWandLightState) != 0, k.wandState) << int(k.player) << " mode " << int(k.mode);
    }
}

// The current fade is saved by a member initialiser, which runs before the constructor body clears
// the global.
struct CharActionFrameStart : CharActionUpdate {
    FadeBase* keptFade = gScreenFadeCurrent;
    CharActionFrameStart()
    {
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        gScreenFadeCurrent = nullptr;
    }
    ~CharActionFrameStart() override
    {
        // Brings the shared fade's level back to 0 before the saved pointer is restored; otherwise
        // a test that ended covered would leave it at 1.
        Fade(false);
        gScreenFadeCurrent = keptFade;
    }
    // The screen's current fade covers it, or no fade is current.
    static void Fade(bool covering)
    {
        if (covering) {
            gScreenFadeCurrent = gScreenFadeTable.kinds[0];
            gScreenFadeCurrent->level = 1.0f;
        } else if (gScreenFadeCurrent) {
            gScreenFadeCurrent->level = 0.0f;
            gScreenFadeCurrent = nullptr;
        }
    }

    // Holds the first tap control for one frame of `held` seconds, then releases it.
    void HoldFor(float held)
    {
        // The frame time stands in for the length of the hold, so one call gives an exact duration
        // without summing rounded frames.
        Game_FrameTime = held;
        pad.words[1] = kTapControls[0];
        pad.requested = kTapControls[0];
        CharAction_BeginFrame(c.get());
        // The release frame is a normal one, and its time is not meant to count towards the hold.
        Game_FrameTime = 1.0f / 60.0f;
        pad.words[1] = pad.requested = 0;
        CharAction_BeginFrame(c.get());
    }
};

TEST_F(CharActionFrameStart, AHoldOfExactlyAQuarterSecondIsNoTap)
{
    HoldFor(0.25f);
    EXPECT_FALSE(c->actionMarks & kTapMarks[0]);
    // 0.2499 s is a tap although the release frame adds 1/60 s, which would pass a quarter second
    // if it were counted. The limit itself is excluded, as the 0.25 s case shows.
    HoldFor(0.2499f);
    EXPECT_TRUE(c->actionMarks & kTapMarks[0]);
    EXPECT_EQ(c->tapTimers[0], 0.0f);
    // The mark stands for the release frame only.
    CharAction_BeginFrame(c.get());
    EXPECT_FALSE(c->actionMarks & kTapMarks[0]);
}

TEST_F(CharActionFrameStart, TheThirdControlAllowsALongerHold)
{
    // 0.3 s is over the limit that the first control was held to above, yet it must still be a tap
    // here.
    Game_FrameTime = 0.3f;
    pad.words[1] = kTapControls[2];
    CharAction_BeginFrame(c.get());
    pad.words[1] = 0;
    CharAction_BeginFrame(c.get());
    EXPECT_TRUE(c->actionMarks & kTapMarks[2]);
    EXPECT_FALSE(c->actionMarks & (kTapMarks[0] | kTapMarks[1]));
}

TEST_F(CharActionFrameStart, AControlHeldThroughAFadeGivesNoTap)
{
    pad.words[1] = kTapControls[0];
    pad.requested = kTapControls[0];
    Fade(true);
    CharAction_BeginFrame(c.get());
    // The fade puts the wait mark on every tap control, including those that were not held.
    for (uint32_t wait : kTapWaitMarks)
        EXPECT_TRUE(c->actionMarks & wait);
    // The fade ends with the control still held (no fresh press), then it is released.
    Fade(false);
    // Clearing requested while words[1] stays set is what makes this a continued hold and not a
    // new press.
    pad.requested = 0;
    CharAction_BeginFrame(c.get());
    pad.words[1] = 0;
    CharAction_BeginFrame(c.get());
    EXPECT_FALSE(c->actionMarks & kTapMarks[0]);
    // Only a fresh press counts.
    HoldFor(0.1f);
    EXPECT_TRUE(c->actionMarks & kTapMarks[0]);
    // The fresh press also removes the wait mark, so later taps on this control work normally.
    EXPECT_FALSE(c->actionMarks & kTapWaitMarks[0]);
}

TEST_F(CharActionFrameStart, SlideGraceLastsAFifthOfASecondOffTheGround)
{
    c->onGround = 1;
    // Standing on the ground refills the grace to its full 0.2 s each frame; the countdown starts
    // once onGround is cleared.
    CharAction_BeginFrame(c.get());
    EXPECT_EQ(c->slideGrace, 0.2f);
    c->onGround = 0;
    int frames = 0;
    // The cap of 100 frames ends the loop even if the grace never runs out, so the checks below
    // fail instead of the test hanging.
    while (c->slideGrace > 0.0f && frames < 100) {
        CharAction_BeginFrame(c.get());
        ++frames;
    }
    EXPECT_GE(frames, 12); // 0.2 s at 1/60 s, give or take the rounding of the last frame
    EXPECT_LE(frames, 13);
    // In the slide action the grace is expected at 0 even with the character on the ground, so the
    // action outranks the refill.
    SetAction(gFixedActions.slide);
    c->onGround = 1;
    CharAction_BeginFrame(c.get());
    EXPECT_EQ(c->slideGrace, 0.0f);
}

} // namespace

namespace {

TEST_F(CharActionFrameStart, TheEdgeTimerRunsDownAndNothingStartsIt)
{
    c->velocity[0] = 1.0f;
    // A stale locator from an earlier frame; beginning a frame must reset it to -1.
    c->hitLocator = 3;
    c->stateFlags |= kCharPlayerControlled;
    CharAction_BeginFrame(c.get());
    EXPECT_EQ(c->typeBlock.edgeTimer, 0.0f) << "no edge-ahead answer starts it";
    EXPECT_EQ(c->hitLocator, -1);
    // Set by hand, because the first call left the timer at 0 even for a moving player character.
    // One frame then takes off exactly 1/60 s.
    c->typeBlock.edgeTimer = 0.1f;
    CharAction_BeginFrame(c.get());
    EXPECT_NEAR(c->typeBlock.edgeTimer, 0.1f - 1.0f / 60.0f, 1e-6f);
}

} // namespace
