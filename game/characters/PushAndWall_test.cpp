/*
 * Drives the wall contact test, the turn towards a wall, the wall shuffle and the per-frame push
 * step on one character without a full level. WallTest supplies a stored contact, a fully tilted
 * stick and a blanked surface table, and its Test helper keeps the yaw, surface and angle
 * difference that come back. Later tests step Character_UpdatePushAndWall at a fixed frame time
 * and count calls until the action changes. WallPushblockTest adds a gizmo world with a crate
 * around the same character. The fixtures change globals, so they save them first and put them
 * back afterwards.
 */
#include "game/actions/WallContact.h"
#include "game/characters/PushAndWall.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include "game/actions/Hanging.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {


// Base state for the tests: a player-controlled character on the ground, touching a wall whose
// normal points along +z, with no action running. A test changes one or two of these fields and
// expects the outcome to change with them. Yaws are 16-bit, 65536 to a full turn, so 0x4000 is a
// quarter turn and additions wrap.
class WallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWall = gWallServices;
        savedFrame = Game_FrameTime;
        gWallServices = WallServices{};
        // The surface table: no surface flags and none to hang from.
        for (int32_t s = 0; s < kTerrainCount; ++s) {
            // Both fields are saved before they are blanked, in table order, because TearDown puts
            // them back by index.
            savedTerrain.push_back({gTerrain[s].flags, gTerrain[s].phobiaBits});
            gTerrain[s].flags = 0;
            gTerrain[s].phobiaBits = 0;
        }
        // The frame counts expected further down are worked out for this step, for example 0.3 s
        // as 18 frames.
        Game_FrameTime = 1.0f / 60.0f;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->playerIndex = 0;
        c->onGround = 1;
        c->wallContact = 1;
        c->storedContact.surface = 2;
        c->storedContact.normal[2] = 1.0f; // wall yaw 0
        c->typeBlock.control = &pad;
        pad.stickMagnitude = 1.0f;
        // An id of -1 means no action; the tests compare against it to see that an action has
        // ended.
        Character_SetAction(&c->typeBlock.action, -1);
        entry.params = &params;
        c->entry = &entry;
        anims.Give(c.get());
    }
    void TearDown() override
    {
        for (int32_t s = 0; s < kTerrainCount; ++s) {
            gTerrain[s].flags = savedTerrain[size_t(s)].first;
            gTerrain[s].phobiaBits = savedTerrain[size_t(s)].second;
        }
        gWallServices = savedWall;
        Game_FrameTime = savedFrame;
    }
    int32_t Test(uint16_t reference, int32_t skip = 0)
    {
        // The outputs are members and are not reset between calls, so a test can also check what a
        // failed call leaves untouched.
        c->controlYaw = reference;
        return Character_TestWallContact(c.get(), &yaw, &surface, &difference, skip);
    }

    GameActionsInUse actions;
    actiontest::TypeAnims anims; // the animations the character's type has
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    CharacterParams params;
    CharListEntry entry{};
    std::vector<std::pair<uint32_t, uint8_t>> savedTerrain;
    // Recognisable starting values: 0x1234 shows that a failed call did not write the yaw, and 99
    // that the surface was overwritten with -1.
    uint16_t yaw = 0x1234;
    int32_t surface = 99;
    int32_t difference = 0;
    WallServices savedWall;
    float savedFrame = 0.0f;
};

TEST_F(WallTest, TheStickMustPointFarEnoughIntoTheWall)
{
    // The wall's yaw is 0 here, so the reference itself is the angle from the normal. It takes
    // 20025 units, about 110 degrees, to count as pressing in; 20024 still fails.
    EXPECT_EQ(Test(20024), 0);
    EXPECT_EQ(surface, -1);
    EXPECT_EQ(yaw, 0x1234); // left alone on failure
    EXPECT_EQ(difference, -20024); // from the reference to the wall
    EXPECT_EQ(Test(20025), 1);
    EXPECT_EQ(yaw, 0);
    EXPECT_EQ(surface, 2);
    // The same limit holds on the other side, and the difference changes sign: from -20025 to the
    // wall at 0 is +20025.
    EXPECT_EQ(Test(static_cast<uint16_t>(-20025)), 1);
    EXPECT_EQ(difference, 20025);

    // Already shuffling keeps the wall down to a much smaller angle.
    c->typeBlock.action.animation = kAnimWallShuffleLeft;
    // 5462 units is about 30 degrees. The lower limit lets a running shuffle survive a stick
    // pushed mostly sideways, which would be too shallow to start one.
    EXPECT_EQ(Test(5461), 0);
    EXPECT_EQ(Test(5462), 1);
    c->typeBlock.action.animation = kAnimWallShuffleRight;
    EXPECT_EQ(Test(5462), 1);

    // The skip flag takes any angle.
    c->typeBlock.action.animation = 0;
    // A reference of 0 points straight out of the wall, the worst angle there is, so passing here
    // shows that the angle is not considered.
    EXPECT_EQ(Test(0, 1), 1);
}

TEST_F(WallTest, ASlopeIsNeverAWall)
{
    // Both signs are tried because a face leaning over the character is refused like one leaning
    // away. The limit on the normal's y lies between 0.17 and 0.18; the skip flag keeps the angle
    // out of it.
    for (float y : {0.18f, -0.18f}) {
        c->storedContact.normal[1] = y;
        EXPECT_EQ(Test(0x8000, 1), 0) << y;
    }
    c->storedContact.normal[1] = 0.17f;
    EXPECT_EQ(Test(0x8000, 1), 1);
}

TEST_F(WallTest, TheOtherConditionsOfAWall)
{
    c->storedContact.normal[2] = -1.0f;
    // With the wall's yaw at 0x8000, a reference of 0 is now half a turn away and presses straight
    // in. The calls below keep that reference, so a refusal comes from the field just changed.
    EXPECT_EQ(Test(0), 1);
    EXPECT_EQ(yaw, 0x8000); // x = 0 and z < 0 without a division

    pad.stickMagnitude = 0.0f; // the stick at rest
    EXPECT_EQ(Test(0), 0);
    pad.stickMagnitude = 1.0f;
    c->wallContact = 0;
    EXPECT_EQ(Test(0), 0);
    c->wallContact = 1;
    c->stateFlags = 0; // a creature without the wall bits
    EXPECT_EQ(Test(0), 0);
    // With the player bit gone from stateFlags, this playerState bit is enough to let the
    // character use walls again.
    c->playerState = 0x800000;
    EXPECT_EQ(Test(0), 1);

    gTerrain[2].flags = kSurfaceNoWallShuffle;
    EXPECT_EQ(Test(0), 0);
    c->storedContact.surface = 200; // outside the table: never looked up
    EXPECT_EQ(Test(0), 1);
    // The contact still counts as a wall, but the surface is reported as -1 instead of the stored
    // 200.
    EXPECT_EQ(surface, -1);
    gTerrain[3].phobiaBits = kSurfaceHangable; // a ceiling one hangs from is no wall
    c->storedContact.surface = 3;
    EXPECT_EQ(Test(0), 0);
}

TEST_F(WallTest, FacingTheWallAndTheSpinnerOffsets)
{
    c->storedContact.normal[2] = -1.0f;
    c->controlYaw = 0;
    Character_FaceWall(c.get());
    // Facing the wall means the wall's yaw plus half a turn, and the sum wraps in 16 bits to 0.
    EXPECT_EQ(c->facingYaw, 0); // 0x8000 + 0x8000

    PushSpinnerObject spinner;
    Character_SetAction(&c->typeBlock.action, gFixedActions.pushSpinner);
    c->typeBlock.action.object = &spinner;
    c->facingYaw = 0;
    Character_FaceWall(c.get());
    EXPECT_EQ(c->facingYaw, 0); // no angled bit: straight on
    spinner.flags = kSpinnerAngled;
    Character_FaceWall(c.get());
    // 33496 is half a turn plus 728, so the wrapped result is 728, about 4 degrees off the
    // straight line to the wall.
    EXPECT_EQ(c->facingYaw, static_cast<uint16_t>(0x8000 + 33496));
    spinner.flags = kSpinnerAngled | kSpinnerSide;
    c->facingYaw = 0;
    Character_FaceWall(c.get());
    // 32039 is half a turn less 729, so the side bit gives about the same 4 degrees in the other
    // direction.
    EXPECT_EQ(c->facingYaw, static_cast<uint16_t>(0x8000 + 32039));
}

// The handler returns 1 while the shuffle goes on and 0 on the call that ends it. Four calls at
// 1/60 s make 0.067 s and are tolerated; the fifth brings it to 0.083 s and ends the action, so a
// brief flick of the stick does not break the shuffle.
TEST_F(WallTest, ShufflingAwayFromTheWallEndsOnlyAfterItsGrace)
{
    Character_SetAction(&c->typeBlock.action, gFixedActions.wallShuffle);
    c->facingYaw = 0x4000;
    float rates[3] = {};
    // Stick straight along the facing (away from the wall).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ActionHandler_WallShuffle(c.get(), 0x4000, &pad, 1.0f, rates), 1u);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.wallShuffle); // 0.067 s
    EXPECT_EQ(ActionHandler_WallShuffle(c.get(), 0x4000, &pad, 1.0f, rates), 0u);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->facingYaw, static_cast<uint16_t>(0xC000)); // turned about

    // A type that keeps its facing leaves without turning.
    params.flagWords[kFlagWordD] |= 1u << 2; // what "wall_shuffle_face_wall" in the type's text sets
    Character_SetAction(&c->typeBlock.action, gFixedActions.wallShuffle);
    c->facingYaw = 0x4000;
    // Five calls, the number that ended the shuffle above, so the facing is read right after the
    // exit.
    for (int i = 0; i < 5; ++i)
        ActionHandler_WallShuffle(c.get(), 0x4000, &pad, 1.0f, rates);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->facingYaw, 0x4000);
}

TEST_F(WallTest, ShufflingSidewaysSlidesAlongTheWall)
{
    Character_SetAction(&c->typeBlock.action, gFixedActions.wallShuffle);
    c->facingYaw = 0; // facing +z, the wall behind
    float rates[3] = {};
    ActionHandler_WallShuffle(c.get(), 0x4000, &pad, 1.0f, rates); // stick to +x
    // No speed has been supplied for a shuffle animation yet, and the sideways speed is 0.5. Once
    // the animation's data gives 0.8, the same move runs at 0.8.
    EXPECT_NEAR(c->desiredVelocity[0], 0.5f, 1e-4f);
    EXPECT_NEAR(c->desiredVelocity[2], 1.0f, 1e-4f);
    anims.Add(kAnimWallShuffleLeft, 0.0f);
    // The shuffle animation's forward speed in its game data.
    actiontest::TypeAnims typeAnims;
    typeAnims.Add(kAnimWallShuffleLeft, 1.0f);
    typeAnims.Data(kAnimWallShuffleLeft).zSpeed = 0.8f;
    typeAnims.Give(c.get());
    // The stick now points to -x, which picks the left shuffle and makes the x velocity negative.
    ActionHandler_WallShuffle(c.get(), 0xC000, &pad, 1.0f, rates);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimWallShuffleLeft);
    EXPECT_NEAR(c->desiredVelocity[0], -0.8f, 1e-4f);
    // The wall lost: the shuffle ends.
    c->wallContact = 0;
    ActionHandler_WallShuffle(c.get(), 0xC000, &pad, 1.0f, rates);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    // typeAnims is local to this test and is destroyed before the character, so the character's
    // record is dropped while both still exist.
    c->record = nullptr;
}

// The jump has to survive the call, while the push ends and takes its timer back to 0. Without
// that reset a later push would start from the leftover 0.3 s.
TEST_F(WallTest, CancellingEndsOnlyPushFamilyActions)
{
    c->typeBlock.pushTimer = 0.3f;
    Character_SetAction(&c->typeBlock.action, gFixedActions.jump);
    Character_CancelFlaggedAction(c.get());
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    Character_SetAction(&c->typeBlock.action, gFixedActions.push);
    Character_CancelFlaggedAction(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->typeBlock.pushTimer, 0.0f);
}

// ---- the per-character push step ------------------------------------------

TEST_F(WallTest, ThePushTimerStartsAPushAtTheSameTimeAtEveryFrameRate)
{
    c->storedContact.normal[2] = -1.0f; // the stick (yaw 0) presses into it
    // startFrame is the number of the call on which the push begins: the fourth at 1/60 s, the
    // third at 1/20 s.
    struct Case {
        float frame;
        int startFrame;
    } cases[] = {{1.0f / 60.0f, 4}, {1.0f / 20.0f, 3}};
    for (const Case& k : cases) {
        Game_FrameTime = k.frame;
        // Cleared for each case, so time gathered at one frame length does not shorten the next
        // run.
        c->typeBlock.pushTimer = 0.0f;
        for (int i = 1; i <= k.startFrame; ++i) {
            Character_UpdatePushAndWall(c.get(), 0);
            if (i < k.startFrame) {
                EXPECT_LT(c->typeBlock.pushTimer, 0.25f) << k.frame << " " << i;
            }
        }
        // Before the start the timer stays below 0.25; on the starting call it stands at exactly
        // 0.4, so the jump in value marks the start.
        EXPECT_EQ(c->typeBlock.pushTimer, 0.4f) << k.frame;
    }
}

// Without the player bit a single call is enough to reach 0.4, with no build-up. Losing the wall
// then takes off one frame's time, 0.4 to about 0.383, whereas a stick at rest clears the timer at
// once.
TEST_F(WallTest, ACreatureOrPushGroundStartsAtOnceAndLosingTheWallCountsDown)
{
    c->storedContact.normal[2] = -1.0f;
    c->stateFlags = 0;
    c->playerState = 0x800000;
    Character_UpdatePushAndWall(c.get(), 0);
    EXPECT_EQ(c->typeBlock.pushTimer, 0.4f);
    c->wallContact = 0;
    Character_UpdatePushAndWall(c.get(), 0);
    EXPECT_FLOAT_EQ(c->typeBlock.pushTimer, 0.4f - 1.0f / 60.0f);
    pad.stickMagnitude = 0.0f;
    Character_UpdatePushAndWall(c.get(), 0);
    EXPECT_EQ(c->typeBlock.pushTimer, 0.0f);
}

TEST_F(WallTest, APlayerPushesAndThenShufflesAlongAPlainWall)
{
    anims.Have({kAnimWallShuffleIdle});
    c->storedContact.normal[2] = -1.0f;
    c->facingYaw = 0;
    int frames = 0;
    // The limit of 120 frames, two seconds, turns a shuffle that does not come into a failed check
    // instead of an endless loop.
    while (c->typeBlock.action.id != gFixedActions.wallShuffle && frames < 120) {
        Character_UpdatePushAndWall(c.get(), 0);
        ++frames;
    }
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.wallShuffle);
    // Four frames to the push, then half a second held.
    EXPECT_NEAR(frames, 4 + 30, 1);
}

// The wall the player pushes against is a pushblock of the level: the block takes the push over
// and the push goes on instead of turning into a shuffle.
constexpr GizmoTypeTableRow kPushblockTypes[] = {{PushBlocks_Register, nullptr}, {nullptr, nullptr}};

// Stacks the gizmo world on top of WallTest, so the character, pad and stored contact are the same
// as in the plain wall tests and the crate is what differs.
class WallPushblockTest : public gizmo_test::GizmoFixtureOn<WallTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kPushblockTypes; }
    void SetUp() override
    {
        // These are read before the base SetUp runs, so TearDown can return to the values from
        // before the pushblock type was registered.
        savedSpecialHooks = gSpecialHooks;
        savedPushblockType = gGizmoPushblockType;
        savedSceneClass = gSpecialSceneClass;
        // The same class number, 3, is given to the scene object and the special below; the three
        // have to agree.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        GizmoFixtureOn::SetUp();
        world.specialSystem = &specials;
        // A crate just ahead of the player, along +z.
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName("crate");
        crate = SpecialSystem_CreateSpecial(&specials, object, 3);
        // The last four numbers are the translation. With z at 0.9 and the half width of 0.5 set
        // below, the crate's near face lies at z = 0.4, just beyond a radius of 0.3 around the
        // origin.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.9f, 1};
        crate->SetMatrix(m);
        crate->SetVisible(1);
        block = static_cast<GizmoPushblock*>(
            GizmoManager::CreateGizmo(GizmoPushblock_GetManager(&world), &world, nullptr, 0, 0));
        block->special = crate;
        block->Reset(&world);
        // Set after Reset, so these are the bounds the test runs with: one unit wide and deep,
        // standing from y = 0 to y = 1.
        for (int k = 0; k < 3; ++k) {
            block->boundsMin[k] = k == 1 ? 0.0f : -0.5f;
            block->boundsMax[k] = k == 1 ? 1.0f : 0.5f;
        }
        c->capsuleBottom = 0.0f;
        c->capsuleTop = 2.0f;
        c->scale = 1.0f;
        c->scaledRadius = 0.3f;
    }
    void TearDown() override
    {
        // The gizmos go first, because the block points at the crate; the specials are deleted
        // after that and the globals restored last.
        GizmoFixtureOn::TearDown();
        world.specialSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = savedSpecialHooks;
        gSpecialSceneClass = savedSceneClass;
        gGizmoPushblockType = savedPushblockType;
    }
    SpecialSystem specials;
    KuboSpecial* crate = nullptr;
    GizmoPushblock* block = nullptr;
    SpecialHooks savedSpecialHooks;
    int32_t savedPushblockType = -1;
    int32_t savedSceneClass = -1;
};

TEST_F(WallPushblockTest, APushblockTakesThePushOverInsteadOfTheShuffle)
{
    anims.Have({kAnimWallShuffleIdle});
    c->storedContact.normal[2] = -1.0f;
    c->facingYaw = 0;
    ASSERT_EQ(gFixedActions.push, 38) << "the block answers the game's push action";
    // 44 frames is well past the 34 or so at which a plain wall turns the push into a shuffle, so
    // still pushing at the end is the block's doing.
    for (int i = 0; i < 4 + 40; ++i)
        Character_UpdatePushAndWall(c.get(), 0);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.push);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimPush);
    EXPECT_EQ(block->pushingCharacter, c.get());

    // An inactive block takes nothing over: the push turns into the shuffle.
    block->flags &= ~kGizmoActive;
    // Cleared by hand, so that a null pointer at the end shows the inactive block did not take the
    // character up again.
    block->pushingCharacter = nullptr;
    int frames = 0;
    while (c->typeBlock.action.id != gFixedActions.wallShuffle && frames < 120) {
        Character_UpdatePushAndWall(c.get(), 0);
        ++frames;
    }
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.wallShuffle);
    EXPECT_EQ(block->pushingCharacter, nullptr);
}

TEST_F(WallTest, WallJumpWaitHangsThenFallsAndAnEarlyJumpWaits)
{
    Character_SetAction(&c->typeBlock.action, gFixedActions.wallJumpWait);
    c->typeBlock.action.animation = kAnimWallJumpWait;
    c->typeBlock.action.remaining = 0.3f;
    c->onGround = 0;
    c->wallContact = 0;
    int frames = 0;
    while (c->typeBlock.action.id == gFixedActions.wallJumpWait && frames < 100) {
        Character_UpdatePushAndWall(c.get(), 0);
        ++frames;
    }
    // 0.3 s at 1/60 s a frame is 18 frames; one frame either way is allowed for rounding in the
    // countdown.
    EXPECT_NEAR(frames, 18, 1);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    EXPECT_EQ(c->typeBlock.action.animation, 5); // the fall

    // Jump pressed 0.05 s in: the jump comes at 0.1 s.
    Character_SetAction(&c->typeBlock.action, gFixedActions.wallJumpWait);
    c->typeBlock.action.remaining = 0.3f;
    for (int i = 0; i < 3; ++i)
        Character_UpdatePushAndWall(c.get(), 0);
    // The press lasts for one call and is then taken back, so the jump a few frames later depends
    // on the press having been remembered.
    pad.requested = 0x40;
    Character_UpdatePushAndWall(c.get(), 0);
    pad.requested = 0;
    frames = 0;
    while (c->typeBlock.action.id == gFixedActions.wallJumpWait && frames < 100) {
        Character_UpdatePushAndWall(c.get(), 0);
        ++frames;
    }
    EXPECT_NEAR(frames, 3, 1);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    // Both endings set the jump action. The mode tells this real jump from the fall that follows
    // when the wait runs out.
    EXPECT_EQ(c->typeBlock.action.mode, kJumpModeBounce);
}

} // namespace
