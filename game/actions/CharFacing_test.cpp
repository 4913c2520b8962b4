/*
 * Builds one character by hand, with its own type, pad and animation set, and checks where it
 * faces after single calls or whole frames of CharAction_Update. Angles are 16-bit and wrap,
 * 0x10000 to the full turn, with 0 along +Z, 0x4000 along +X and 0x8000 along -Z. In a frame the
 * stick becomes controlYaw, a facing rule picks targetYaw, and the turn moves facingYaw and the
 * drawn yaw. Tests that call one stage directly must first set what the earlier stage would have
 * left. The frame time, default camera and player slots are globals that the fixture replaces and
 * puts back.
 */
#include "game/actions/CharFacing.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/CharAction.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/ItemUse.h"
#include "game/chartypes/CharList.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"

#include "game/actions/SideViewTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderEditorScope_test.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/AnimationNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace {

// The tagging update, one of the post-turn services, takes back a skipped frame's mark.
constexpr uint32_t kSkipFrameMark = 1u << 16;

// Sets up a computer character on the ground with no action, driven by a pad that the test writes.
// The saved frame time and camera are member initialisers, so they are read before the constructor
// body overwrites the globals.
struct CharFacingTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    actiontest::TypeAnims model;
    actiontest::SideViewZone sideView;
    GameCamera* keptCamera = gGameCamDefault;
    CharacterInstance* savedSlots[kMaxPlayers];
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    // Declared after the type, entry and pad it points into, because members are destroyed in
    // reverse order and the character must go first.
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    CharFacingTest()
    {
        // With empty slots no player left by another test can be found; the follower test depends
        // on this.
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        // The step sizes expected below, such as 273 and 1638 units a frame, are worked out for
        // this frame time.
        Game_FrameTime = 1.0f / 60.0f;
        model.Have({kAnimFlip});
        gGameCamDefault = nullptr; // no camera turns the stick
        params.runSpeed = 3.0f;
        params.walkSpeed = 2.0f;
        params.tiptoeSpeed = 1.0f;
        params.acceleration = 6.0f;
        params.turnRate = 1.0f;
        // The character holds pointers to params, entry and pad, so a test can change its type or
        // stick at any moment by writing the fixture's members.
        entry.params = &params;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->playerIndex = -1;
        c->onGround = 1;
        model.Give(c.get());
    }
    ~CharFacingTest() override
    {
        Game_FrameTime = savedFrameTime;
        gGameCamDefault = keptCamera;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
    }
    // Writes the pad only. controlYaw follows when CharAction_Update reads the stick, so tests
    // that skip the update set it by hand.
    void Push(uint16_t angle, float speed = 2.0f)
    {
        pad.stickAngle = angle;
        pad.stickMagnitude = speed;
    }
};

TEST_F(CharFacingTest, AReversalOfOneHundredAndFiftyDegreesStartsTheTurnAroundDelay)
{
    struct Case {
        uint16_t stick;
        bool flipAnim;
        bool delays;
    } cases[] = {{0x6AAB, true, true}, {0x6AAA, true, false}, {0x8000, true, true}, {0x8000, false, false}};
    // 0x6AAB is 27307 units or 150.002 degrees and 0x6AAA is 149.996, so the first two rows lie on
    // either side of the limit. The last two make the same half turn with and without a flip
    // animation: a model that has none gets no delay.
    for (const Case& k : cases) {
        model.Have(k.flipAnim ? std::vector<int32_t>{kAnimBackflip} : std::vector<int32_t>{});
        c->turnDelay = 0.0f;
        c->targetYaw = 0;
        c->controlYaw = k.stick;
        CharAction_TurnAroundDelay(c.get(), true);
        EXPECT_EQ(c->turnDelay > 0.0f, k.delays) << std::hex << k.stick;
    }
    // The delay follows the stick and then hands its yaw to the target.
    model.Have({kAnimFlip});
    c->turnDelay = 0.0f;
    c->targetYaw = 0;
    Push(0x8000);
    CharAction_Update(c.get());
    ASSERT_NEAR(c->turnDelay, 0.2f, 1e-6f);
    EXPECT_EQ(c->targetYaw, 0) << "no facing rule runs while the delay runs";
    // Moving the stick during the delay shows that the yaw handed over is the latest one, not the
    // 0x8000 that started it.
    Push(0x7000);
    // At 1/60 a frame, 0.2 seconds last about 12 frames; the limit of 20 only keeps a delay that
    // never runs down from looping forever.
    for (int32_t f = 0; f < 20 && c->turnDelay > 0.0f; ++f)
        CharAction_Update(c.get());
    EXPECT_EQ(c->turnDelay, 0.0f);
    EXPECT_EQ(c->targetYaw, 0x7000);
}

// A throw in the item action faces its target character, whatever the stick says.
TEST_F(CharFacingTest, AThrowOfTheItemActionFacesItsTargetInsteadOfTheStick)
{
    ASSERT_GE(ItemAction_Id(), 0);
    CharacterInstance target;
    target.centre[0] = 5.0f; // along +X (yaw 0x4000)
    int held = 0;
    CharActionBlock& b = c->typeBlock.action;
    b.id = ItemAction_Id();
    b.subState = kPhaseThrow;
    b.object = &held;
    b.target = &target;
    Push(0x8000);
    CharAction_Update(c.get());
    // The throw takes no turning time: facingYaw and yaw both cover the quarter turn in a single
    // frame.
    EXPECT_EQ(c->facingYaw, 0x4000);
    EXPECT_EQ(c->yaw, 0x4000);
    // The target and the held object are locals of this test while the character belongs to the
    // fixture, so the pointers are cleared before the locals go.
    b.object = nullptr;
    b.target = nullptr;
    b.id = -1;
}

TEST_F(CharFacingTest, AShootBackAnimationFacesAwayFromItsTarget)
{
    struct Case {
        uint32_t flags;
        uint16_t turn;
    } cases[] = {{kAnimShootBack, 0x8000}, {kAnimShootLeft, 0x4000}, {kAnimShootRight, 0xC000},
                 {kAnimShootLeft | kAnimShootBack, 0x4000}, {kAnimNameRun, 0}};
    // The result is an offset from the target's yaw, and 0xC000 is a quarter turn the other way,
    // -0x4000 in 16 bits. Left wins when the back bit is set too, and a flag word with none of the
    // three bits gives 0.
    for (const Case& k : cases)
        EXPECT_EQ(CharFacing_ShootTurn(k.flags), k.turn) << std::hex << k.flags;
    // The game's animation table gives no shooting direction: the shot turns nothing here.
    c->typeBlock.action.id = 10;        // Shoot
    c->typeBlock.action.animation = 23; // "shoot"
    c->aimPoint[0] = 5.0f;              // the target lies along +X (yaw 0x4000)
    c->targetYaw = 0x1234;
    const CharFacing f = CharAction_DecideFacing(c.get(), ActionType_Get(10), false, false, false);
    EXPECT_FALSE(f.handled);
    EXPECT_EQ(c->targetYaw, 0x1234);
}

TEST_F(CharFacingTest, ASideViewReversalTurnsTheSameWayRoundAtOneAndAHalfTurnsASecond)
{
    sideView.Put(c.get(), true);
    // Without a flip animation a reversal starts no turn-around delay, so the turn begins on the
    // first frame.
    model.Have({});
    c->facingYaw = c->yaw = c->targetYaw = 0xE000;
    c->sideViewLeft = 0;
    // Stick to the left: the target is the path's yaw turned half round; the
    // shorter way from 0xE000 would go down, the turn goes up through 0.
    Push(static_cast<uint16_t>(-0x4000));
    int32_t frames = 0, paced = 0;
    while (frames < 60) {
        const uint16_t before = c->facingYaw;
        // 10922 units are 60 degrees. Farther out the step has its full size, closer in it eases.
        // Going up from 0xE000 the shorter gap first grows from 0x6000 to 0x8000 at yaw 0 and only
        // then shrinks.
        const bool far = std::abs(Angle_Diff16(before, 0x8000)) > 10922;
        CharAction_Update(c.get());
        ++frames;
        EXPECT_EQ(c->yaw, c->facingYaw) << frames;
        // The difference wraps in 16 bits, so a step across 0 stays small: 0xFF00 to 0x0566 is
        // 0x0666, or 1638. A step downwards would come out as a large number.
        const uint16_t moved = static_cast<uint16_t>(c->facingYaw - before);
        EXPECT_LT(moved, 0x8000) << "always the increasing way, frame " << frames;
        if (far) {
            EXPECT_EQ(moved, 1638) << frames; // 98304 / 60, truncated
            ++paced;
        }
    }
    // The way up is 0xA000 or 40960 units, and 30038 of them lie outside the last 10922. That is
    // about 19 full steps, so the fixed rate is really measured.
    EXPECT_GT(paced, 10);
    EXPECT_EQ(c->targetYaw, 0x8000);
    EXPECT_EQ(c->sideViewLeft, 1);
    EXPECT_NEAR(c->facingYaw, 0x8000, 64) << "the eased turn closes on the target";
}

TEST_F(CharFacingTest, SideViewSteeringAtTheEdgeOfTheSideKeepsTheFacing)
{
    model.Have({});
    c->sideViewLeft = 1;
    c->targetYaw = 0x8000;
    struct Case {
        int32_t stick;
        uint8_t left;
    } cases[] = {{27306, 1}, {27305, 0}, {-27306, 1}, {5461, 1}, {5462, 0}};
    // Right is 0x4000, and it takes over from 5462 to 27305, about 30 to 150 degrees. The sticks
    // 5461 and 27306 lie just outside and keep the side. The character is on no sock, so the
    // path's yaw is 0 and facing left is 0x8000.
    for (const Case& k : cases) {
        // Each row starts from the left again, because outside the right-hand range the result is
        // the side held before.
        c->sideViewLeft = 1;
        Push(static_cast<uint16_t>(k.stick));
        Character_SideViewSteer(c.get(), &pad);
        EXPECT_EQ(c->sideViewLeft, k.left) << k.stick;
        EXPECT_EQ(c->targetYaw, k.left ? 0x8000 : 0) << k.stick;
    }
}

TEST_F(CharFacingTest, ALockedYawKeepsItsTargetButStillTurnsAndLeans)
{
    params.banking[0] = 0.01f;
    c->typeBlock.action.id = 72; // Float: its flags2 asks for the rate-limited turn
    c->facingLock = 1;
    c->targetYaw = 0x4000;
    c->facingYaw = c->yaw = 0;
    c->previousYaw = 0;
    c->stateFlags |= kCharStateMask;
    c->controlFlags |= kSkipFrameMark;
    Push(0xC000);
    CharAction_Update(c.get());
    // The stick asks for 0xC000, so an unchanged target shows that the lock stops the facing rule,
    // while the turn towards 0x4000 goes on.
    EXPECT_EQ(c->targetYaw, 0x4000);
    EXPECT_GT(c->facingYaw, 0);
    EXPECT_GT(c->yaw, 0);
    EXPECT_NE(c->leanRoll, 0);
    EXPECT_EQ(c->controlFlags & kSkipFrameMark, 0u) << "the locked yaw runs the post-turn services";
    // The first update cleared the mark, so it is set again to see whether the second one clears
    // it too.
    c->controlFlags |= kSkipFrameMark;
    c->facingLock = 0;
    CharAction_Update(c.get());
    EXPECT_NE(c->controlFlags & kSkipFrameMark, 0u) << "without the lock they never run";
    EXPECT_EQ(c->targetYaw, c->facingYaw) << "the rate-limited turn writes its facing back";
}

// A type on a wheel base turns about its back wheels: the velocity the update
// leaves moves the character so that the back point stays where it was,
// compared with the same turn of a type without one.
TEST_F(CharFacingTest, AWheelBaseTypeTurnsAboutItsBackWheels)
{
    params.acceleration = 6000.0f; // the velocity reaches the wanted one in a frame
    params.footRect[0] = -0.5f;
    params.footRect[1] = -1.0f; // the back wheels
    params.footRect[2] = 0.5f;
    params.footRect[3] = 2.0f;
    const float dt = Game_FrameTime;
    float velocity[2][3] = {};
    uint16_t yaws[2] = {};
    for (int run = 0; run < 2; ++run) {
        params.traits = run ? kTypeFourPointTilt : 0u;
        params.wheelBase = run ? 2 : 0; // "back_only"
        // Both runs start from the same zeroed state, so they make the same turn and any
        // difference in velocity comes from the wheel base alone.
        c->yaw = c->facingYaw = c->targetYaw = c->previousYaw = 0;
        c->bodyYaw = 0;
        for (float* v : {c->position, c->previousPosition, c->velocity, c->desiredVelocity})
            v[0] = v[1] = v[2] = 0.0f;
        Push(0x4000);
        CharAction_Update(c.get());
        yaws[run] = c->yaw;
        std::copy(c->velocity, c->velocity + 3, velocity[run]);
    }
    ASSERT_EQ(yaws[0], yaws[1]);
    ASSERT_NE(yaws[1], 0) << "the character turned this frame";
    // The back point, one unit behind the position along the yaw.
    const auto back = [](uint16_t yaw, const float* at, float* out) {
        // The back edge of the foot rectangle is at -1, so the point is the position minus the
        // sine and cosine of the yaw. At yaw 0 that is X 0, Z -1; the height is left alone.
        out[0] = at[0] - Angle_Sin16(yaw);
        out[2] = at[2] - Angle_Cos16(yaw);
    };
    float before[3] = {}, after[3] = {}, plain[3] = {};
    const float origin[3] = {};
    back(0, origin, before);
    const float moved[3] = {velocity[1][0] * dt, 0.0f, velocity[1][2] * dt};
    back(yaws[1], moved, after);
    // Without the wheel base the back point swings with the turn.
    const float movedPlain[3] = {velocity[0][0] * dt, 0.0f, velocity[0][2] * dt};
    back(yaws[0], movedPlain, plain);
    // Both runs also travel with the stick, so the plain run's movement is taken off first. What
    // remains must be the back point from before the turn.
    EXPECT_NEAR(after[0] - movedPlain[0], before[0], 1e-4f);
    EXPECT_NEAR(after[2] - movedPlain[2], before[2], 1e-4f);
    // In the plain run the back point swings to minus the sine of the yaw in X. Demanding a
    // visible swing keeps the two checks above from passing on a turn too small to matter.
    EXPECT_GT(std::fabs(plain[0] - movedPlain[0] - before[0]), 1e-3f);
}

TEST_F(CharFacingTest, TheTwoTurnsArriveExactlyOnTheirTargets)
{
    // The rate-limited turn: a quarter turn a second at 60 frames closes
    // 0x1000 in 16 frames (273 units a frame) and stops on it.
    c->facingYaw = c->yaw = 0;
    c->targetYaw = 0;
    int32_t frames = 0;
    // 16384 / 60 is 273.07, cut to 273. Fifteen steps reach 4095, one unit short of 0x1000, and
    // the sixteenth covers that unit without passing the target.
    while (c->facingYaw != 0x1000 && frames < 100) {
        Character_ApproachFacing(c.get(), 0x1000, 1.0f);
        ++frames;
        EXPECT_EQ(c->targetYaw, c->facingYaw) << "the target follows the facing";
    }
    EXPECT_EQ(frames, 16);
    EXPECT_GT(c->yaw, 0);
    EXPECT_LT(c->yaw, 0x1000) << "the displayed yaw eases after the facing";
    c->facingLock = 1;
    c->targetYaw = 0x7000;
    // From 0x1000 to 0xF000 it is 0x2000 downwards but 0xE000 upwards, so the step of 273 is
    // subtracted.
    Character_ApproachFacing(c.get(), 0xF000, 1.0f);
    EXPECT_EQ(c->targetYaw, 0x7000) << "a locked yaw keeps its target";
    EXPECT_EQ(c->facingYaw, 0x1000 - 273) << "and goes the shorter way";

    // Increasing only: from just past the target it goes the long way round
    // at 1638 a frame and lands on the target exactly.
    c->facingLock = 0;
    c->facingYaw = c->yaw = 0x0100;
    c->targetYaw = 0x0000;
    frames = 0;
    // 39 full steps cover 63882 of the 65280 units, so 40 is the smallest possible count and the
    // last step has to be cut to 1398.
    while (c->facingYaw != 0 && frames < 100) {
        const uint16_t before = c->facingYaw;
        Character_TurnFacing(c.get(), 4.0f, 1);
        EXPECT_LE(static_cast<uint16_t>(c->facingYaw - before), 1638);
        EXPECT_EQ(c->yaw, c->facingYaw);
        ++frames;
    }
    EXPECT_EQ(c->facingYaw, 0);
    EXPECT_EQ(frames, 40); // 0xFF00 / 1638, rounded up
}

TEST_F(CharFacingTest, AFallingComputerCharacterKeepsItsYawWhileItsStickIsPushed)
{
    c->onGround = 0;
    c->animation.current = kAnimFall;
    c->targetYaw = c->facingYaw = c->yaw = 0x1234;
    Push(0x5000);
    for (int32_t f = 0; f < 10; ++f)
        CharAction_Update(c.get());
    EXPECT_EQ(c->targetYaw, 0x1234);
    EXPECT_EQ(c->yaw, 0x1234);
    // On the ground the same stick turns it.
    c->onGround = 1;
    c->animation.current = 1;
    // From 0x1234 to 0x5000 is 15820 units, under the 27307 that start the turn-around delay, so
    // the target changes in this same frame.
    CharAction_Update(c.get());
    EXPECT_EQ(c->targetYaw, 0x5000);
}

TEST_F(CharFacingTest, TheStickTurnsTheFacingTowardsTheCameraRelativeYaw)
{
    GameCamera camera;
    camera.yaw = 0x2000;
    gGameCamDefault = &camera;
    Push(0x2000);
    // The camera's 0x2000 is added to the stick's 0x2000. The quarter turn that results is too
    // small for the turn-around delay, so the target is set at once.
    CharAction_Update(c.get());
    EXPECT_EQ(c->controlYaw, 0x4000);
    EXPECT_EQ(c->targetYaw, 0x4000);
    // The eased turn moves the facing part of the way each frame and the drawn yaw with it.
    const uint16_t first = c->facingYaw;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0x4000);
    EXPECT_EQ(c->yaw, first);
    // The eased turn covers a part of the gap each frame, so after two seconds the facing is
    // checked within 8 units and not for equality.
    for (int32_t f = 0; f < 120; ++f)
        CharAction_Update(c.get());
    EXPECT_NEAR(c->facingYaw, 0x4000, 8);
    EXPECT_GT(c->desiredVelocity[0], 1.99f) << "the desired velocity runs along the control yaw";
}

TEST_F(CharFacingTest, AFollowerWithNoActivePlayerStopsDead)
{
    c->followPlayers = 1;
    c->velocity[0] = 3.0f;
    c->desiredVelocity[2] = 2.0f;
    c->turnDelay = 0.1f;
    c->facingLock = 1;
    // With no camera this stick would give a controlYaw of 0x4000; finding 0 afterwards shows that
    // the update returned before working it out.
    Push(0x4000);
    CharAction_Update(c.get());
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
    EXPECT_EQ(c->turnDelay, 0.0f);
    EXPECT_EQ(c->controlYaw, 0) << "nothing else of the frame ran";
}

TEST_F(CharFacingTest, TheBuilderEasesTheFacingAndHoldsTheCharacterStill)
{
    // Its builder player is busy placing a piece while the level is edited.
    game::test::BuilderEditorScope builder(1);
    builder.editor->playerState[0] = 5;
    c->playerIndex = 0;
    c->targetYaw = 0x4000;
    c->facingYaw = 0;
    Push(0x8000);
    CharAction_Update(c.get());
    // The step is the gap times 8 times the frame time: 16384 * 8 / 60 is 2184.53, cut to 2184.
    EXPECT_EQ(c->facingYaw, static_cast<uint16_t>(0x4000 * 8.0f / 60.0f));
    EXPECT_EQ(c->targetYaw, 0x4000) << "no facing rule ran";
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
}

TEST_F(CharFacingTest, LocomoteInASideViewZoneKeepsTheVelocityAtZero)
{
    sideView.Put(c.get(), true);
    c->typeBlock.action.id = 128;
    Push(0x4000, 3.0f);
    c->velocity[0] = 1.0f;
    // The velocity starts at 1 and the stick asks for 3, so both an old motion that is kept and a
    // new one that builds up would show here.
    for (int32_t f = 0; f < 5; ++f) {
        CharAction_Update(c.get());
        EXPECT_EQ(c->velocity[0], 0.0f);
        EXPECT_EQ(c->velocity[2], 0.0f);
    }
}

TEST_F(CharFacingTest, SteppedSpeedsMoveInWholeThirdsOfTheRunSpeed)
{
    // The type's bit and the character's steppedMode are both set for the thirds; clearing the
    // mode alone at the end switches them off.
    params.moveBits = kMoveSteppedSpeeds;
    c->steppedMode = 1;
    struct Case {
        float asked;
        float thirds;
    } cases[] = {{1.4f, 1}, {1.6f, 2}, {2.4f, 2}, {2.6f, 3}, {3.0f, 3}};
    // With a run speed of 3.0 a third is 1.0, and the asked speed goes to the nearest whole third:
    // 1.4 gives 1.0 and 1.6 gives 2.0.
    for (const Case& k : cases) {
        Push(0, k.asked);
        CharAction_Update(c.get());
        EXPECT_FLOAT_EQ(c->desiredVelocity[2], params.runSpeed / 3.0f * k.thirds) << k.asked;
    }
    c->steppedMode = 0;
    // The pad still asks for 3.0 from the last row, yet the plain rule gives this character the
    // walk speed of 2.0.
    CharAction_Update(c.get());
    EXPECT_FLOAT_EQ(c->desiredVelocity[2], params.walkSpeed);
}

} // namespace

namespace {

// A live character standing at +X of the origin, where the tested one stands.
struct CharFacingTargetTest : CharFacingTest {
    CharacterInstance target;
    CharFacingTargetTest()
    {
        target.stateFlags = 3;
        target.position[0] = 5.0f;
        c->targetYaw = c->facingYaw = c->yaw = 0x1234;
    }
    CharFacing Decide(bool stick = false)
    {
        // Only the decision runs, with no turn after it, so facingYaw moves only when a rule turns
        // the character itself. The type is looked up from the current action, which must
        // therefore be set before the call.
        return CharAction_DecideFacing(c.get(), ActionType_Get(c->typeBlock.action.id), stick, false, false);
    }
};

TEST_F(CharFacingTargetTest, TheActionTargetRulesFaceTheTargetTurnAwayOrLeaveTheFacing)
{
    struct Case {
        const char* what;
        int16_t action;
        uint32_t flags;
        int16_t animation;
        uint8_t phase;
        uint16_t yaw;
    } cases[] = {
        {"combo", 5, 0, 0, 0, 0x4000},
        {"combo told not to seek", 5, 0x4, 0, 0, 0x1234},
        {"swipe turns away", 15, 0, 0, 0, 0xC000},
        {"swipe on the default rules", 15, 0x40, 0, 0, 0x1234},
        {"punch", 37, 0, 0, 0, 0x4000},
        {"punch behind", 37, 0x80, 0, 0, 0xC000},
        {"punch already chosen", 37, 0x40, 0, 0, 0x1234},
        {"dodge", 36, 0, 0, 0, 0x4000},
        {"forwards dodge", 36, 0, kAnimDodgeForwards, 0, 0x1234},
        {"float in phase 1", 72, 0, 0, 1, 0x4000},
        {"a computer's magic push", 26, 0, 0, 0, 0x4000},
        {"forced back by the pusher", 33, 0, 0, 0, 0x4000},
    };
    // Facing the target is 0x4000, facing away is 0x4000 + 0x8000 = 0xC000, and 0x1234 means that
    // no rule touched the yaw. The flag 0x40 stops both the swipe and the punch, while 0x80 turns
    // the punch away.
    for (const Case& k : cases) {
        c->targetYaw = 0x1234;
        // The action is set before its fields, so the row's values stand whatever
        // Character_SetAction does to the block.
        Character_SetAction(&c->typeBlock.action, k.action);
        CharActionBlock& a = c->typeBlock.action;
        a.flags = k.flags;
        a.animation = k.animation;
        a.subState = k.phase;
        a.target = &target;
        const CharFacing f = Decide();
        EXPECT_FALSE(f.handled) << k.what;
        EXPECT_EQ(c->targetYaw, k.yaw) << k.what;
        EXPECT_EQ(c->facingYaw, 0x1234) << k.what << ": the turn itself is left to the turning";
    }
    // Pushed back with no pusher, it faces the point the action keeps.
    Character_SetAction(&c->typeBlock.action, 33);
    // The character stands at the origin, so a kept point at Z -3 lies at 0x8000. The target of
    // the last table row would give 0x4000, so this also needs the new action to have dropped it.
    c->typeBlock.action.velocityZ = -3.0f;
    Decide();
    EXPECT_EQ(c->targetYaw, 0x8000);
    // The zap faces its target only while the game's zap-facing switch is on.
    Character_SetAction(&c->typeBlock.action, 21);
    c->typeBlock.action.target = &target;
    c->targetYaw = 0x1234;
    Decide();
    EXPECT_EQ(c->targetYaw, 0x1234);
    // The switch is a global that the fixture does not save, so it goes back to 0 right after the
    // call.
    gZapFacing = 1;
    Decide();
    gZapFacing = 0;
    EXPECT_EQ(c->targetYaw, 0x4000);
}

TEST_F(CharFacingTargetTest, ABlockFacesItsThreatUntilItIsReadyAndAHoldAlways)
{
    c->blockedThreat = &target;
    struct Case {
        int16_t action;
        uint8_t ready;
        uint16_t yaw;
    } cases[] = {{11, 0, 0x4000}, {11, 1, 0x1234}, {23, 1, 0x4000}};
    // Action 11 follows its threat only while blockReady is 0; action 23 follows it even when
    // blockReady is 1.
    for (const Case& k : cases) {
        c->targetYaw = 0x1234;
        Character_SetAction(&c->typeBlock.action, k.action);
        c->blockReady = k.ready;
        Decide();
        EXPECT_EQ(c->targetYaw, k.yaw) << k.action << " ready " << int(k.ready);
    }
    // A live deflected bolt comes before the attacker; a spent one does not count.
    Bolt bolt{};
    bolt.position[2] = -4.0f;
    bolt.flags = kBoltLive;
    c->blockedBolt = &bolt;
    // The last row left this at 1, which would keep action 11 from facing anything.
    c->blockReady = 0;
    Character_SetAction(&c->typeBlock.action, 11);
    Decide();
    EXPECT_EQ(c->targetYaw, 0x8000);
    // With the live flag gone the choice falls back to blockedThreat, which is still set, and the
    // yaw returns to 0x4000.
    bolt.flags = 0;
    Decide();
    EXPECT_EQ(c->targetYaw, 0x4000);
}

TEST_F(CharFacingTargetTest, AJumpInTheAirTurnsToItsTargetItselfOnlyWhenItsTypeSteers)
{
    Character_SetAction(&c->typeBlock.action, 0);
    c->typeBlock.action.subState = kJumpInAir;
    c->typeBlock.action.target = &target;
    CharFacing f = Decide();
    EXPECT_FALSE(f.handled) << "a target without the steering bit is left to the normal turn";
    EXPECT_EQ(c->targetYaw, 0x4000);
    EXPECT_EQ(c->facingYaw, 0x1234);
    params.moveBits = kMoveJumpSteers;
    f = Decide();
    EXPECT_TRUE(f.handled);
    EXPECT_GT(c->facingYaw, 0x1234);
    EXPECT_LT(c->facingYaw, 0x4000);
    EXPECT_EQ(c->yaw, c->facingYaw);
    // Without a target it steers towards the stick, more slowly.
    const uint16_t steered = c->facingYaw;
    c->typeBlock.action.target = nullptr;
    c->controlYaw = 0x4000;
    // Same start, same aim of 0x4000 and same frame time as the turn to the target, so the smaller
    // step can only come from a lower rate.
    c->facingYaw = c->yaw = 0x1234;
    f = Decide();
    EXPECT_TRUE(f.handled);
    EXPECT_GT(c->facingYaw, 0x1234);
    EXPECT_LT(c->facingYaw, steered);
}

TEST_F(CharFacingTargetTest, TheSonarTurnsToTheStickAndTakesTheFrame)
{
    Character_SetAction(&c->typeBlock.action, 80);
    Push(0x4000);
    const CharFacing f = Decide(true);
    EXPECT_TRUE(f.handled);
    EXPECT_NE(c->facingYaw, 0x1234);
    // The turn writes its facing back into the target, so no gap is left over for a later turn to
    // close.
    EXPECT_EQ(c->targetYaw, c->facingYaw);
}

TEST_F(CharFacingTargetTest, ThePadsLookAtPointComesBeforeTheStick)
{
    const float point[3] = {0.0f, 0.0f, -2.0f};
    pad.lookAtPoint = point;
    Push(0x4000);
    // Decide does not read the stick into controlYaw as a whole frame would, so the stick's yaw is
    // given here as well.
    c->controlYaw = 0x4000;
    Decide(true);
    EXPECT_EQ(c->targetYaw, 0x8000);
    pad.lookAtPoint = nullptr;
    Decide(true);
    EXPECT_EQ(c->targetYaw, 0x4000);
}

TEST_F(CharFacingTargetTest, CarryingAHeavyObjectTurnsAtTheActionsOwnSpeed)
{
    auto turned = [this](float speed) {
        Character_SetAction(&c->typeBlock.action, gFixedActions.superCarry);
        c->typeBlock.action.subState = 3; // walking with it
        c->typeBlock.action.speed = speed;
        c->targetYaw = 0x4000;
        c->facingYaw = c->yaw = 0;
        CharFacing f;
        CharAction_Turn(c.get(), ActionType_Get(c->typeBlock.action.id), f);
        EXPECT_EQ(c->targetYaw, c->facingYaw) << "the rate-limited turn";
        return int32_t(c->facingYaw);
    };
    const int32_t slow = turned(0.5f), fast = turned(1.0f);
    EXPECT_GT(slow, 0);
    // Whole units are cut at each speed, so the faster turn may differ slightly from exactly twice
    // the slower one.
    EXPECT_NEAR(fast, 2 * slow, 2);
}

TEST_F(CharFacingTest, TheHeadLooksByTheSlideThePushAndTheHeadTurnersEase)
{
    Character_SetAction(&c->typeBlock.action, 50); // Slide
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookMode, 0) << "without the slide-look bit";
    params.moveBits = kMoveSlideLook;
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookMode, 2);

    Character_SetAction(&c->typeBlock.action, 27); // MagicPushed
    c->typeBlock.action.angles[0] = 0x0800;
    c->typeBlock.action.angles[1] = 0x0300;
    c->typeBlock.action.lookKind = 3;
    // The look kind picks which kept angle is used: 3 takes the pitch from angles[1] with a yaw of
    // 0, and 1 takes the yaw from angles[0] with a pitch of 0.
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookMode, 3);
    EXPECT_EQ(c->lookYaw, 0);
    EXPECT_EQ(c->lookPitch, 0x0300);
    c->typeBlock.action.lookKind = 1;
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookMode, 0);
    EXPECT_EQ(c->lookPitch, 0);
    EXPECT_EQ(c->lookYaw, 0x0800);

    Character_SetAction(&c->typeBlock.action, -1);
    c->lookYaw = 0x2000;
    c->lookPitch = 0x1000;
    c->lookMode = 2;
    // Both bits are set to show that the skip bit wins over the head-turner bit.
    params.moveBits = kMoveHeadTurner | kMoveSkipHeadTurn;
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookYaw, 0x2000) << "a head-turner told to skip it keeps its head";
    params.moveBits = kMoveHeadTurner;
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookMode, 0);
    EXPECT_LT(c->lookYaw, 0x2000);
    EXPECT_GT(c->lookYaw, 0);
    EXPECT_LT(c->lookPitch, 0x1000);
    // In phase 0 the head eased back by a part of its angle; in phase 1 both angles drop to 0 in
    // one call.
    c->typeBlock.action.subState = 1;
    CharAction_HeadLook(c.get());
    EXPECT_EQ(c->lookYaw, 0);
    EXPECT_EQ(c->lookPitch, 0);
}

} // namespace

namespace {

// The game's own camera yaw: a player's stick turns with its camera.
TEST_F(CharFacingTest, TheStickIsRelativeToTheCharactersCamera)
{
    GameCamera* const kept = gGameCamDefault;
    auto camera = std::make_unique<GameCamera>();
    camera->yaw = 0x4000;
    c->playerIndex = 0;
    Push(0x1000);
    gGameCamDefault = nullptr;
    EXPECT_EQ(Character_GetControlYaw(c.get(), &pad), 0x1000) << "no camera: the stick's own yaw";
    gGameCamDefault = camera.get();
    EXPECT_EQ(Character_GetControlYaw(c.get(), &pad), 0x5000);
    camera->yaw = 0xF000;
    // 0xF000 + 0x1000 is 0x10000, which is 0 in 16 bits.
    EXPECT_EQ(Character_GetControlYaw(c.get(), &pad), 0x0000) << "wrapped";
    gGameCamDefault = kept;
}

// The game's side-view yaw is the heading of the sock path where the player's
// camera last found the character: the steering faces along it, or against it
// when facing left; off every sock it is 0.
TEST_F(CharFacingTest, SideViewSteeringFollowsTheHeadingOfThePlayersSock)
{
    model.Have({});
    c->stateFlags |= kCharActive;
    c->playerIndex = 0;
    PlayerSlots[0] = c.get();
    CamPlayer p{};
    ASSERT_TRUE(GameCam_ReadPlayer(0, &p));
    ASSERT_NE(p.sock, nullptr);
    SockLocation& at = *p.sock;
    // p.sock points at the camera's own record, so the writes below reach the steering. The copy
    // is put back at the end for later tests.
    const SockLocation before = at;
    EXPECT_EQ(CharAction_SideViewYaw(c.get()), 0) << "in no sock";
    at.sock = 2;
    at.headingYaw = 0x3000;
    Push(0x4000); // right
    Character_SideViewSteer(c.get(), &pad);
    EXPECT_EQ(c->targetYaw, 0x3000);
    Push(0xC000); // left
    Character_SideViewSteer(c.get(), &pad);
    EXPECT_EQ(c->targetYaw, 0xB000);
    // The sock is still set, so the 0 comes from the missing player index and not from an empty
    // record.
    c->playerIndex = -1;
    EXPECT_EQ(CharAction_SideViewYaw(c.get()), 0) << "only a player's camera finds it";
    at = before;
}

} // namespace
