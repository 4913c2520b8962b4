#include "game/actions/Jumping.h"
#include "game/characters/JumpControl.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/actions/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/app/GameSteps.h"
#include "game/builder/BuilderModes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {


class JumpingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTuning = gJumpTuning;
        savedAnims = gJumpAnims;
        savedFrame = Game_FrameTime;
        savedList = gCharList;
        savedListCount = gCharListCount;
        savedBuilderPlay = gBuilderIsPlayActive;
        savedTerrain = gTerrain[kTrampolineRow];
        Game_FrameTime = 1.0f / 60.0f;
        gJumpTuning = JumpTuning{};
        gJumpAnims = JumpAnimIds{};
        gBuilderIsPlayActive = [] { return int32_t{0}; };
        params.airGravity = -10.0f;
        params.jumpSpeed = 5.0f;
        params.jump2Speed = 6.0f;
        params.jump2Height = 1.0f;
        entry.bottom = 0.0f; // the body bottom at the position
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        gTerrain[kTrampolineRow].flags = kSurfaceTrampoline;
        c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        model.Give(c.get());
        c->stateFlags = kCharPlayerControlled;
        c->scale = 1.0f;
        c->defaultActions[10] = 2; // the jump animation
        c->defaultActions[11] = 3; // the landing animation
        c->typeBlock.control = &pad;
        c->onGround = 1;
        Character_SetAction(&c->typeBlock.action, -1);
    }
    void TearDown() override
    {
        gJumpTuning = savedTuning;
        gJumpAnims = savedAnims;
        Game_FrameTime = savedFrame;
        gCharList = savedList;
        gCharListCount = savedListCount;
        gBuilderIsPlayActive = savedBuilderPlay;
        gTerrain[kTrampolineRow] = savedTerrain;
    }

    // The model's animation of that length (whole frames at 60 a second).
    void Length(int32_t anim, float seconds) { model.Add(anim, seconds, 60); }
    // The model has these animations too (of no length unless given one).
    void Has(std::initializer_list<int32_t> anims)
    {
        for (int32_t a : anims)
            if (!CharDef_HasAnim(&model.record, a))
                model.Add(a, 0.0f, 60);
    }
    void BuilderPlay(bool on)
    {
        gBuilderIsPlayActive = on ? +[] { return int32_t{1}; } : +[] { return int32_t{0}; };
    }
    // The body touches a trampoline surface, or nothing.
    void OnTrampoline(bool on)
    {
        c->contactsFlag = on ? 1 : 0;
        c->storedContact.surface = kTrampolineRow;
    }
    // How many voices play the game sound.
    int32_t Heard(int32_t id) const
    {
        const std::vector<int32_t> playing = sounds.Playing();
        return int32_t(std::count(playing.begin(), playing.end(), id));
    }

    static constexpr int32_t kTrampolineRow = 30;
    static constexpr int32_t kJumpSound = 0; // a plain type's jump sound
    GameActionsInUse actions;
    CharacterParams params;
    CharListEntry entry;
    actiontest::TypeAnims model{0, 1};
    game::test::GameSounds sounds{kJumpSound, 101, 156, 157};
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    JumpTuning savedTuning;
    JumpAnimIds savedAnims;
    float savedFrame = 0.0f;
    CharListEntry* savedList = nullptr;
    int32_t savedListCount = 0;
    int32_t (*savedBuilderPlay)() = nullptr;
    TerrainEntry savedTerrain{};

    CharActionBlock& A() { return c->typeBlock.action; }
    bool InJump() const { return c->typeBlock.action.id == gFixedActions.jump; }
    // One controller frame with the jump button pressed, held or neither.
    void Frame(uint32_t options, bool press, bool hold, bool attack = false)
    {
        Character_UpdateJumpControl(c.get(), press ? 0x40u : 0u, (press || hold) ? 0x40u : 0u, options,
                                    attack ? 0x80u : 0u, attack ? 0x80u : 0u, -1);
    }
    // Frames in the air (off the ground), falling or rising as given.
    void AirFrames(int n, uint32_t options, float vy = 1.0f)
    {
        for (int i = 0; i < n; ++i) {
            c->onGround = 0;
            c->velocity[1] = vy;
            Frame(options, false, false);
        }
    }
};

// ---- starts ---------------------------------------------------------------

// The scripts' no-jump bit keeps a character on the ground; a techno lets its
// operator jump off only when its flag byte says so.
TEST_F(JumpingTest, TheScriptsNoJumpBitAndTheTechnosFlagDecideTheJumpStart)
{
    c->vehicleFlags |= kCharVehicleNoJump;
    Frame(8, true, true);
    EXPECT_FALSE(InJump()) << "blocked by the script";
    c->vehicleFlags &= ~kCharVehicleNoJump;
    Frame(8, true, true);
    EXPECT_TRUE(InJump());

    const int16_t savedTechno = gFixedActions.techno;
    gFixedActions.techno = int16_t(gTechnoUser.technoAction);
    GizmoTechno techno;
    for (const uint32_t flags : {0u, 0x8u}) {
        techno.technoFlags = flags;
        Character_SetAction(&c->typeBlock.action, gFixedActions.techno);
        c->actionGizmo = Gizmo_Handle(&techno);
        c->onGround = 1;
        c->velocity[1] = 0.0f;
        EXPECT_EQ(Character_TechnoAllowsJump(c.get()), flags != 0);
        Frame(8, true, true);
        EXPECT_EQ(InJump(), flags != 0) << flags;
    }
    c->actionGizmo = nullptr;
    gFixedActions.techno = savedTechno;
}

TEST_F(JumpingTest, ModeStartPlaysTheJumpSoundOnlyWhereTheModeAsksForIt)
{
    ASSERT_TRUE(sounds.ok());
    Character_StartModeAction(c.get(), kJumpModeQuiet6, -1);
    EXPECT_TRUE(InJump());
    EXPECT_TRUE(sounds.Playing().empty());
    EXPECT_EQ(c->velocity[1], 5.0f);
    EXPECT_EQ(c->movementMode, 2);

    Character_StartModeAction(c.get(), kJumpModeOrdinary, -1);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kJumpSound});

    Character_StartModeAction(c.get(), kJumpModeOrdinary, 101);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kJumpSound, 101}));
}

TEST_F(JumpingTest, AirAttackWithNoHeightKeepsExactlyTheGivenSpeed)
{
    c->airAttackAnim = 40;
    c->velocity[1] = 4.0f;
    Character_StartAirAttack(c.get(), 0.5f, 0.0f);
    EXPECT_EQ(c->velocity[1], 0.5f);
    EXPECT_EQ(A().mode, kJumpModeAirAttack);
    EXPECT_EQ(A().flags, kJumpStateAttack);
    EXPECT_EQ(A().value, 1.5f); // no Z speed: the tuned phase length

    // A height above the body lifts the speed to reach it.
    c->position[1] = 0.0f;
    Character_SetAction(&c->typeBlock.action, -1);
    Character_StartAirAttack(c.get(), 0.5f, 1.25f);
    EXPECT_FLOAT_EQ(c->velocity[1], 5.0f); // sqrt(2 * 10 * 1.25)

    // Without an air attack animation nothing starts.
    c->airAttackAnim = -1;
    Character_SetAction(&c->typeBlock.action, -1);
    Character_StartAirAttack(c.get(), 0.5f, 0.0f);
    EXPECT_FALSE(InJump());
}

TEST_F(JumpingTest, TrampolineBouncesButNeverInBuilderPlay)
{
    ASSERT_TRUE(sounds.ok());
    OnTrampoline(true);
    BuilderPlay(true);
    EXPECT_EQ(Character_TryTrampolineJump(c.get(), 0), 0);
    EXPECT_FALSE(InJump());

    BuilderPlay(false);
    // Not holding jump and not rising: the low bounce.
    ASSERT_EQ(Character_TryTrampolineJump(c.get(), 0), 1);
    EXPECT_TRUE(InJump());
    EXPECT_EQ(A().byte1486, kJumpModeBounce);
    EXPECT_FALSE(A().flags & kJumpStateHighBounce);
    EXPECT_FLOAT_EQ(c->velocity[1], std::sqrt(2.0f * 10.0f * 0.3f));
    EXPECT_EQ(Heard(156), 1);

    // Holding jump: the high bounce with its apex.
    pad.words[1] = 0x40;
    ASSERT_EQ(Character_TryTrampolineJump(c.get(), 0), 1);
    EXPECT_TRUE(A().flags & kJumpStateHighBounce);
    EXPECT_FLOAT_EQ(c->velocity[1], std::sqrt(2.0f * 10.0f * 1.0f));
    EXPECT_EQ(Heard(157), 1);

    OnTrampoline(false);
    EXPECT_EQ(Character_TryTrampolineJump(c.get(), 0), 0);
}

TEST_F(JumpingTest, LandingFollowsTheKitFlagAndFailsWhenItsAnimationIsMissing)
{
    c->playerKit = kKitSonar | kKitBomb;
    Has({JumpAnim::kBombFallLand, 3});
    c->padPressBits = kPressLandingWanted;
    EXPECT_EQ(Character_StartLanding(c.get(), 77), 0);
    EXPECT_FALSE(c->padPressBits & kPressLandingWanted);

    Has({JumpAnim::kSonarFallLand});
    Length(JumpAnim::kSonarFallLand, 0.8f);
    c->padPressBits = kPressLandingWanted;
    ASSERT_EQ(Character_StartLanding(c.get(), 77), 1);
    EXPECT_EQ(A().id, gFixedActions.landJump);
    EXPECT_EQ(A().animation, JumpAnim::kSonarFallLand);
    EXPECT_FLOAT_EQ(A().timer, 0.8f);
    EXPECT_TRUE(c->padPressBits & kPressLandingKept);
}

// ---- the Jump animation step ---------------------------------------------

class JumpFallTest : public JumpingTest {
protected:
    void StartFinishedTakeOff(uint8_t mode, float heightAboveGround)
    {
        Character_StartModeAction(c.get(), mode, -1);
        c->animation.current = A().animation;
        c->animation.events = 0x1; // the take-off animation has played
        c->heightAboveGround = heightAboveGround;
    }
    bool Falling() { return (A().flags & kJumpStateFalling) != 0; }
};

TEST_F(JumpFallTest, AnAirAttackNeverTurnsIntoAFall)
{
    StartFinishedTakeOff(kJumpModeAirAttack, 5.0f);
    for (int i = 0; i < 120; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());
}

TEST_F(JumpFallTest, AFinishedTakeOffFallsAfterTheDelayOnlyWellAboveTheGround)
{
    Game_FrameTime = 1.0f / 20.0f;
    StartFinishedTakeOff(kJumpModeOrdinary, 0.3f);
    for (int i = 0; i < 20; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());

    StartFinishedTakeOff(kJumpModeOrdinary, 0.36f);
    Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling()); // 0.05 s held
    Jump_UpdateAnimation(c.get());
    EXPECT_TRUE(Falling()); // 0.1 s held
}

TEST_F(JumpFallTest, AHeldOrUnfinishedAnimationRestartsTheDelay)
{
    StartFinishedTakeOff(kJumpModeOrdinary, kNoGround);
    c->animation.state = 0x10;
    for (int i = 0; i < 30; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());
    EXPECT_EQ(c->fallDelayTimer, 0.0f);
    c->animation.state = 0;
    for (int i = 0; i < 7; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_TRUE(Falling());
}

TEST_F(JumpingTest, AVehicleLandingOfNoLengthEndsTheNextFrame)
{
    c->onGround = 1;
    Character_SetAction(&c->typeBlock.action, gFixedActions.vehicleFall);
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleLand);
    EXPECT_EQ(A().animation, 3);
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, -1);
}

TEST_F(JumpingTest, AVehicleJumpGoesToFallInTheAirAndLandsOnTheGround)
{
    Length(7, 0.1f);
    Length(3, 0.5f);
    Character_SetAction(&c->typeBlock.action, gFixedActions.vehicleJump);
    A().animation = 7;
    c->onGround = 0;
    for (int i = 0; i < 6 && A().id == gFixedActions.vehicleJump; ++i)
        Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleFall);
    EXPECT_EQ(A().animation, JumpAnim::kFall);
    c->onGround = 1;
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleLand);
    EXPECT_FLOAT_EQ(A().timer, 0.5f);
}

TEST_F(JumpingTest, AGlidingNonPlayerAskingHalfTheRunSpeedGlidesAtHalfItsGlideSpeed)
{
    gJumpAnims.glide = 60;
    Has({60});
    Length(60, 1.0f);
    model.Data(60).zSpeed = 4.0f;
    params.runSpeed = 6.0f;
    c->stateFlags = 0;
    pad.stickMagnitude = 3.0f;
    c->targetYaw = 0; // straight ahead along z
    Character_SetAction(&c->typeBlock.action, -1);
    A().timer = 1.0f;
    float rates[3] = {5.0f, 0.0f, 0.0f};
    EXPECT_EQ(Glide_Move(c.get(), 0, nullptr, 0.0f, rates), 7u);
    EXPECT_NEAR(c->desiredVelocity[2], 2.0f, 1e-4f);
    EXPECT_NEAR(c->desiredVelocity[0], 0.0f, 1e-4f);
    EXPECT_EQ(c->desiredVelocity[1], -0.375f);
    EXPECT_EQ(rates[1], 5.0f);
    EXPECT_EQ(rates[0], 2.0f);
}

// ---- the controller ---------------------------------------------------------

TEST_F(JumpingTest, ASecondJumpNeedsAirJumpsAndHappensOncePerChain)
{
    chartypes::test::SetKeyword(entry, "high_jump");
    Has({JumpAnim::kJump2});
    Frame(kJumpOptAirJump, true, true);
    ASSERT_TRUE(InJump());
    EXPECT_EQ(A().bytes2[0], 1);
    AirFrames(3, kJumpOptAirJump);
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_TRUE(A().flags & kJumpStateAirJumped);
    EXPECT_EQ(A().animation, JumpAnim::kJump2);
    AirFrames(3, kJumpOptAirJump);
    const float vy = c->velocity[1];
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true); // a third press does nothing
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_EQ(c->velocity[1], vy);

    // Without the option the press in the air does nothing.
    Character_SetAction(&c->typeBlock.action, -1);
    c->onGround = 1;
    Frame(0, true, true);
    AirFrames(3, 0);
    c->onGround = 0;
    Frame(0, true, true);
    EXPECT_EQ(A().bytes2[0], 1);
}

TEST_F(JumpingTest, InBuilderPlayEveryPressBelowTheCeilingJumpsAgain)
{
    BuilderPlay(true);
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    ASSERT_TRUE(InJump());
    for (int i = 0; i < 3; ++i) {
        AirFrames(2, kJumpOptAirJump, -2.0f);
        c->onGround = 0;
        c->velocity[1] = -2.0f;
        Frame(kJumpOptAirJump, true, true);
        EXPECT_EQ(c->velocity[1], 5.0f) << i;
    }
    AirFrames(2, kJumpOptAirJump, -2.0f);
    c->position[1] = 10.0f * Builder_MaximumHeight() + 1.0f; // above the ceiling nothing starts
    c->onGround = 0;
    c->velocity[1] = -2.0f;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(c->velocity[1], -2.0f);
}

TEST_F(JumpingTest, AnAirJumpWhileFallingFastDoesNothingOutsideBuilderPlay)
{
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    AirFrames(3, kJumpOptAirJump, -1.3f);
    c->onGround = 0;
    c->velocity[1] = -1.3f;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(A().bytes2[0], 1);
    EXPECT_EQ(c->velocity[1], -1.3f);

    // Falling slowly without the always-reach setting: the fall stops, no rise.
    c->velocity[1] = -0.5f;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_EQ(c->velocity[1], 0.0f);
}

TEST_F(JumpingTest, NeverJumpsWithTheNeverOption)
{
    for (int i = 0; i < 5; ++i)
        Frame(kJumpOptNever | kJumpOptAirJump, true, true);
    EXPECT_FALSE(InJump());
    EXPECT_EQ(c->velocity[1], 0.0f);
}

TEST_F(JumpingTest, ChainedJumpsCountAsSecondOnlyWhileTheWaitTimerRuns)
{
    Has({3, JumpAnim::kJump2});
    Length(3, 1.0f);
    const uint32_t options = kJumpOptChain;
    for (float wait : {0.1f, 0.3f}) {
        Character_SetAction(&c->typeBlock.action, -1);
        c->jumpWaitTimer = 0.0f;
        c->onGround = 1;
        Frame(options, true, true);
        ASSERT_TRUE(InJump());
        EXPECT_EQ(A().bytes2[0], 1);
        AirFrames(10, options);
        c->onGround = 1;
        Frame(options, false, false); // touchdown: LandJump
        ASSERT_EQ(A().id, gFixedActions.landJump);
        EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);
        const int frames = static_cast<int>(wait * 60.0f + 0.5f);
        for (int i = 0; i < frames - 1; ++i)
            Frame(options, false, false);
        const int32_t jumpsHeard = Heard(kJumpSound);
        Frame(options, true, true);
        ASSERT_TRUE(InJump()) << wait;
        if (wait < 0.2f) {
            EXPECT_EQ(A().bytes2[0], 2);
            EXPECT_EQ(A().animation, JumpAnim::kJump2);
            EXPECT_EQ(c->velocity[1], 6.0f);
            EXPECT_EQ(Heard(kJumpSound), jumpsHeard + 1) << "the second jump is heard";
        } else {
            EXPECT_EQ(A().bytes2[0], 1);
            EXPECT_EQ(A().animation, 2);
            EXPECT_EQ(c->velocity[1], 5.0f);
        }
    }
}

TEST_F(JumpingTest, TouchingGroundEarlyDoesNotLandButAnAirAttackEndsAfterItsTime)
{
    Has({3});
    Length(3, 1.0f);
    Frame(0, true, true);
    for (int i = 0; i < 5; ++i) {
        c->onGround = 1;
        Frame(0, false, false);
        EXPECT_TRUE(InJump()) << i;
    }
    c->onGround = 1;
    Frame(0, false, false);
    Frame(0, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump);

    c->airAttackAnim = 40;
    Character_StartAirAttack(c.get(), 0.0f, 0.0f);
    int frames = 0;
    while (InJump() && frames < 400) {
        c->onGround = 0;
        c->position[1] -= 0.01f; // still falling
        Frame(0, false, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 150, 1); // 2.5 s
    EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);
}

TEST_F(JumpingTest, FirstJumpLandingsWaitAndSecondJumpLandingsDoNot)
{
    Has({3, JumpAnim::kLand2});
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    AirFrames(10, kJumpOptAirJump);
    c->onGround = 1;
    Frame(kJumpOptAirJump, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump);
    EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);

    Character_SetAction(&c->typeBlock.action, -1);
    c->jumpWaitTimer = 0.0f;
    Frame(kJumpOptAirJump, true, true);
    AirFrames(3, kJumpOptAirJump);
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true); // the second jump
    AirFrames(10, kJumpOptAirJump);
    c->onGround = 1;
    Frame(kJumpOptAirJump, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump2);
    EXPECT_EQ(A().animation, JumpAnim::kLand2);
    EXPECT_EQ(c->jumpWaitTimer, 0.0f);
}

TEST_F(JumpingTest, ReleasingAndHoldingJumpAtTouchdownJumpsAgainAtOnce)
{
    Has({3});
    Frame(0, true, true);
    AirFrames(10, 0); // released in the air
    c->onGround = 1;
    Frame(0, false, true); // held again at touchdown
    EXPECT_TRUE(InJump());
    EXPECT_EQ(c->velocity[1], 5.0f);
}

TEST_F(JumpingTest, PushingTheStickEndsAnOrdinaryLanding)
{
    Has({3});
    Length(3, 1.0f);
    Frame(0, true, true);
    AirFrames(10, 0);
    c->onGround = 1;
    Frame(0, false, false);
    ASSERT_EQ(A().id, gFixedActions.landJump);
    pad.stickMagnitude = 1.0f;
    Frame(0, false, false);
    EXPECT_EQ(A().id, -1);
}

TEST_F(JumpingTest, AJumpThatStopsFallingForTwoSecondsIsAbandoned)
{
    Frame(0, true, true);
    for (int i = 0; i < 130 && InJump(); ++i) {
        c->onGround = 0;
        Frame(0, false, false);
    }
    EXPECT_FALSE(InJump());
    EXPECT_FLOAT_EQ(c->landingStep, 0.2f);
}

// ---- the big jump ---------------------------------------------------------

class BigJumpTest : public JumpingTest {
protected:
    void SetUp() override
    {
        JumpingTest::SetUp();
        params.jumpTime = 0.5f;   // the type's own jump flies this long
        params.jumpHeight = 1.0f; // and rises this high
        Has({JumpAnim::kComboJump, JumpAnim::kComboLand});
        Length(JumpAnim::kComboLand, 0.25f);
    }
    // Flies frame by frame; the highest rise above the straight line and the frames flown.
    int Fly(float* highest)
    {
        int frames = 0;
        *highest = 0.0f;
        while (A().id == gFixedActions.bigJump && A().subState == 1 && frames < 1000) {
            for (int i = 0; i < 3; ++i)
                c->previousPosition[i] = c->position[i];
            Character_UpdateBigJump(c.get());
            *highest = std::max(*highest, c->position[1]);
            ++frames;
        }
        return frames;
    }
    float target[3] = {4.0f, 0.0f, 0.0f};
};

TEST_F(BigJumpTest, CannotBigJumpNeverLeaps)
{
    chartypes::test::SetKeyword(entry, "cannotbigjump");
    EXPECT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 0);
    EXPECT_EQ(A().id, -1);
}

TEST_F(BigJumpTest, NoBigJumpTimeFliesOneSecondInTheFallAndEndsOnArrival)
{
    params.jumpTime = 0.0f;
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 1);
    EXPECT_EQ(A().animation, JumpAnim::kFall);
    float highest;
    EXPECT_NEAR(Fly(&highest), 60, 1);
    EXPECT_EQ(A().id, -1);
}

TEST_F(BigJumpTest, TimeScaleStretchesTheFlightButKeepsTheArc)
{
    float high1, high2;
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.5f, 1.0f, 0, 0), 1);
    const int frames1 = Fly(&high1);
    EXPECT_EQ(A().subState, 2); // landing
    EXPECT_EQ(A().animation, JumpAnim::kComboLand);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_EQ(c->velocity[0], 0.0f);

    c->position[0] = 0.0f;
    Character_SetAction(&c->typeBlock.action, -1);
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.5f, 2.0f, 0, 0), 1);
    const int frames2 = Fly(&high2);
    EXPECT_NEAR(frames2, 2 * frames1, 1);
    EXPECT_NEAR(high1, 3.0f, 0.01f); // 2 x height x scale at the middle
    EXPECT_NEAR(high2, 3.0f, 0.01f);
}

TEST_F(BigJumpTest, TheArcAddsNothingAtTheEnds)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 1);
    c->previousPosition[1] = 0.0f;
    Character_UpdateBigJump(c.get()); // the first frame: t = 1/30
    EXPECT_LT(c->position[1], 0.25f);
    float highest;
    Fly(&highest);
    EXPECT_EQ(c->position[1], 0.0f); // landed on the point
    EXPECT_NEAR(highest, 2.0f, 0.01f);
}

TEST_F(BigJumpTest, ANegativeArcScaleFliesFlat)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, -3.0f, 1.0f, 0, 0), 1);
    float highest;
    Fly(&highest);
    EXPECT_EQ(highest, 0.0f);
}

TEST_F(BigJumpTest, AFollowedPointIsReachedWhereItHasMoved)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 1), 1);
    for (int i = 0; i < 10; ++i)
        Character_UpdateBigJump(c.get());
    target[2] = 2.0f;
    float highest;
    Fly(&highest);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_FLOAT_EQ(c->position[2], 2.0f);
}

} // namespace
