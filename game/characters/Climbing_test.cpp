/*
 * Checks the climb against real collision: the fixture builds a character with a stored contact, a
 * pushed stick and a wall body just ahead, then the tests call the update once per simulated frame
 * and read the action block. Taking the wall out of the scene stands for reaching the top, while
 * clearing the contact flag stands for losing touch. The code under test works through global
 * services, animation ids, terrain bits and the frame time, so each of these is saved before a
 * test changes it and put back afterwards. The last test covers the lookup of animation ids by
 * name.
 */
#include "game/characters/Climbing.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/actions/WallContact.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include "game/levels/Terrain.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class ClimbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything is changed, since TearDown hands these copies back to the tests
        // that follow.
        saved = gClimbServices;
        savedHang = gHangServices;
        savedAnims = gClimbAnims;
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        // Default services give a push-off speed of 1 and game mode 0, in which climbing is
        // allowed.
        gClimbServices = ClimbServices{};
        gHangServices = HangServices{};
        // The surface table: surface 9 is one to hang from.
        for (int32_t s = 0; s < kTerrainCount; ++s) {
            savedBits.push_back(gTerrain[s].phobiaBits);
            gTerrain[s].phobiaBits = s == 9 ? kSurfaceHangable : 0;
        }
        // A wall of surface 9 just ahead (+z) in the level's collision.
        KineAgentTable_Fill();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(&scene);
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, 1.0f, 0.12f);
        // The body belongs to the fixture, not to the scene; TearDown deletes it.
        wall = kinetest::MakeBoxBody(KineVec(1.0f, 2.0f, 0.1f, 0.0f), pose, 0.0f);
        wall->geom->material = 9;
        WallAhead(true);
        entry.params = &params;
        // Only idle and up get ids. The other climb animations keep whatever value they had.
        gClimbAnims.idle = 60;
        gClimbAnims.up = 61;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->typeBlock.control = &pad;
        pad.stickMagnitude = 1.0f;
        Character_SetAction(&c->typeBlock.action, -1);
        c->contactsFlag = 1;
        c->storedContact.surface = 9;
        // The normal points back at the character while the contact point lies ahead on z, so yaw
        // 0 faces the wall and passes the direction check.
        c->storedContact.normal[2] = -1.0f; // a wall ahead (+z)
        c->storedContact.point[2] = 0.3f;
        c->facingYaw = 0;
        c->entry = &entry;
    }
    void TearDown() override
    {
        // The wall has to leave the scene before it is deleted, or the scene would keep a dangling
        // pointer.
        WallAhead(false);
        delete wall;
        Collision_SetWorld(previousWorld);
        gClimbServices = saved;
        gHangServices = savedHang;
        for (int32_t s = 0; s < kTerrainCount; ++s)
            gTerrain[s].phobiaBits = savedBits[size_t(s)];
        gClimbAnims = savedAnims;
        Game_FrameTime = savedFrame;
    }
    bool Climbing() const { return c->typeBlock.action.id == gFixedActions.climb; }
    void WallAhead(bool on)
    {
        // The body's own scene pointer decides, so asking twice for the same state does nothing
        // and TearDown may call this whatever the test did.
        if (on && !wall->scene)
            scene.AddEntity(wall);
        else if (!on && wall->scene)
            scene.RemoveEntity(wall);
    }

    GameActionsInUse actions;
    GamePadState pad;
    KineScene scene{64};
    KineScene* previousWorld = nullptr;
    RigidBody* wall = nullptr;
    CharacterParams params;
    CharListEntry entry;
    std::unique_ptr<CharacterInstance> c;
    ClimbServices saved;
    HangServices savedHang;
    std::vector<uint8_t> savedBits;
    ClimbAnimIds savedAnims;
    float savedFrame = 0.0f;
};

TEST_F(ClimbTest, AWallLeaningMoreThanFortyFiveDegreesIsNotClimbed)
{
    // The two normals lie either side of the limit near 0.7071, the sine of 45 degrees: 0.7072 is
    // refused and 0.70 accepted.
    c->storedContact.normal[1] = 0.7072f;
    c->storedContact.normal[2] = -0.7070f;
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    c->storedContact.normal[1] = 0.70f;
    c->storedContact.normal[2] = -0.714f;
    // The refused try left the character without an action, so the same one can be used again with
    // only the normal changed.
    Character_UpdateClimb(c.get());
    EXPECT_TRUE(Climbing());
}

TEST_F(ClimbTest, OnlyFacingTowardsTheContactStartsAClimb)
{
    // Each refusal breaks one condition and restores the one before it: first the facing, then the
    // stick, then the wall in front of the probe. With all restored the climb starts, which shows
    // that nothing else was in the way.
    c->facingYaw = 0x4000; // along the wall
    c->storedContact.point[0] = 0.0f;
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    pad.stickMagnitude = 0.0f;
    c->facingYaw = 0;
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    pad.stickMagnitude = 1.0f;
    WallAhead(false);
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    WallAhead(true);
    Character_UpdateClimb(c.get());
    EXPECT_TRUE(Climbing());
}

TEST_F(ClimbTest, WithoutClimbUpTheClimbUsesTheIdleAtHalfSpeed)
{
    // The first update only grabs the wall; the animation for the stick's direction is picked from
    // the second one on.
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    c->controlYaw = 0; // up the wall
    Character_UpdateClimb(c.get());
    // The up id is set, but the type has no such animation, so the update falls back to the idle.
    EXPECT_EQ(c->typeBlock.action.animation, gClimbAnims.idle);
    float rates[3] = {};
    EXPECT_EQ(Climb_Move(c.get(), 0, &pad, 1.0f, rates), 7u);
    // Without an animation speed the default of 0.5 applies. The stick at 0 matches the facing, so
    // it goes fully upwards, while the 0.5 along z is the steady push into the wall.
    EXPECT_NEAR(c->desiredVelocity[1], 0.5f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.5f, 1e-5f);
    EXPECT_EQ(rates[0], 10.0f);
}

TEST_F(ClimbTest, AJumpCountsOnlyOnceFallingOrAfterASecond)
{
    Character_SetAction(&c->typeBlock.action, gFixedActions.jump);
    // Past the 0.1 second minimum but short of the full second, so the vertical speed alone
    // decides.
    c->typeBlock.action.timer = 0.5f;
    c->velocity[1] = 1.0f;
    EXPECT_EQ(Character_CanStartClimb(c.get()), 0);
    c->velocity[1] = -0.1f;
    EXPECT_EQ(Character_CanStartClimb(c.get()), 1);
    // Falling does not help before 0.1 seconds have passed.
    c->typeBlock.action.timer = 0.05f;
    EXPECT_EQ(Character_CanStartClimb(c.get()), 0);
    // Rising again, but a timer of exactly 1.0 is enough by itself.
    c->velocity[1] = 1.0f;
    c->typeBlock.action.timer = 1.0f;
    EXPECT_EQ(Character_CanStartClimb(c.get()), 1);
}

TEST_F(ClimbTest, TheTopOfTheWallIsClimbedOverAndPushingAwayTurnsRound)
{
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    // With the contact flag still set, only the probe misses, which is the case that lifts the
    // character over the top.
    WallAhead(false);
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    EXPECT_TRUE(c->typeBlock.action.flags & kClimbOverTop);
    // The fixture sets no body height, so only the extra 0.2 shows in the result.
    EXPECT_FLOAT_EQ(c->position[1], 0.2f) << "lifted over the top by its height and 0.2";

    WallAhead(true);
    Character_SetAction(&c->typeBlock.action, -1);
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    // Here the probe still hits and only the contact is gone, so the grace time runs instead of
    // the climb ending at once.
    c->contactsFlag = 0;
    c->controlYaw = 0x8000; // away from the wall
    // A grace of 0.25 seconds takes 15 frames of 1/60; the sixteenth leaves room for rounding in
    // the repeated subtraction.
    for (int i = 0; i < 16 && Climbing(); ++i)
        Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
    // The stick pointed away when the grace ran out, so the facing turned by half a turn from 0.
    EXPECT_EQ(c->facingYaw, 0x8000);
}

TEST_F(ClimbTest, TheMagnetClimbWalksOnTheMetalWithItsOwnAnimations)
{
    const HangAnimIds keptHang = gHangAnims;
    gHangAnims.magnetWalk = 70;
    gHangAnims.magnetIdle = 71;
    // The walk id is 0, which differs from the idle's 1, so the two fallbacks can be told apart.
    gHangAnims.walk = 0;
    // The type has the metal walk but no metal idle.
    actiontest::TypeAnims anims;
    anims.Have({70});
    anims.Give(c.get());
    params.flagWords[kFlagWordE] |= 1u << 4; // "magnet_climb_anything"
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    // The contact is still surface 9; the type's flag alone makes the stored kind 5.
    EXPECT_EQ(c->typeBlock.action.byte1486, 5);
    EXPECT_EQ(c->typeBlock.action.animation, 70);
    Character_UpdateClimb(c.get());
    EXPECT_EQ(c->typeBlock.action.animation, 70);
    EXPECT_TRUE(c->padPressBits & 0x800000u);
    pad.stickMagnitude = 0.0f;
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    EXPECT_EQ(c->typeBlock.action.animation, 1) << "the plain idle stands in for the metal idle";
    // Without the metal walk, the plain walk.
    anims.Remove(70);
    pad.stickMagnitude = 1.0f;
    Character_UpdateClimb(c.get());
    // Removing the animation from the type takes effect on the next update, since the choice is
    // made every frame.
    EXPECT_EQ(c->typeBlock.action.animation, 0);
    // The contact's own surface type is not the metal climb's 5: held (twisted
    // to the wall's quarter turn) it climbs on for a second.
    c->bodyTwist[0] = 16384;
    for (int i = 0; i < 60; ++i)
        Character_UpdateClimb(c.get());
    EXPECT_TRUE(Climbing());
    gHangAnims = keptHang;
    // The character outlives the local animation set, so its record must not keep pointing there.
    c->record = nullptr;
}

// The particle system beside the test, with a "sparks" type loaded: its
// emitters show where sparks started.
class ParticlesBeside : public actiontest::ActionNeighboursTest {
public:
    // Used as a plain object inside another test, so the constructor and destructor do the set-up
    // and tear-down that the test runner would otherwise call.
    ParticlesBeside() { SetUp(); }
    ~ParticlesBeside() override { TearDown(); }
    using ActionNeighboursTest::BurstsOf;
    using ActionNeighboursTest::UseParticleTypes;
    // The base leaves the test body pure virtual; an empty one lets the class be created directly.
    void TestBody() override {}
};

TEST_F(ClimbTest, TheMetalClimbAsksForItsModeSparksAtTheBodysLocatorsAndTurnsThePlayersBody)
{
    game::test::LocatorModel model(21); // locators 0..20
    struct Restore {
        // Declared after the model, so it is destroyed first: the record is cleared while the
        // model still exists, even when a failed ASSERT leaves the test early.
        CharacterInstance* c;
        ~Restore() { c->record = nullptr; }
    } restore{c.get()};
    c->record = &model.record;
    params.flagWords[kFlagWordE] |= 1u << 4; // "magnet_climb_anything"
    ParticlesBeside particles;
    // Type 0 stands for none: a first type holds that slot.
    const int32_t sparks = particles.UseParticleTypes({"first", "sparks"})[1];
    ASSERT_GT(sparks, 0);
    // A particle step long enough for one spark's emission to fall inside it.
    const float keptStep = RyGetParticleTimeStep();
    RySetParticleTimeStep(0.1f);
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    // Indices 12 and 13 of a locator are the x and y of its position. These values are distinct so
    // that its spark can be recognised below.
    c->typeBlock.locators[15][12] = 0.5f; // the last body locator
    c->typeBlock.locators[15][13] = 1.25f;
    // The model has locator 20 too, so a spark at 9.0 could only mean that the loop ran past index
    // 15.
    c->typeBlock.locators[20][12] = 9.0f; // beyond the sixteen body locators
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    ASSERT_EQ(c->typeBlock.action.byte1486, 5);
    c->bodyTwist[0] = 16384; // held square to the wall

    // A player asks for the metal climb's mode every frame.
    c->controlYaw = 0x4000; // the stick walks sideways along the wall
    // A frame time of 0 makes the chance 0, and no random value is below that. The other steps of
    // the update still run.
    Game_FrameTime = 0.0f;  // no chance of sparks
    Character_UpdateClimb(c.get());
    EXPECT_EQ(c->controlMode, 11);
    EXPECT_TRUE(particles.BurstsOf(sparks).empty());
    // Ten frames' worth in one frame makes sparks certain: one at each body locator the model has.
    Game_FrameTime = 10.0f / 60.0f;
    // The chance is 10/60 over 1/60 times 0.1, which is 1.
    Character_UpdateClimb(c.get());
    const auto at = particles.BurstsOf(sparks);
    EXPECT_TRUE(std::any_of(at.begin(), at.end(), [](const auto& p) { return p[0] == 0.5f && p[1] == 1.25f; }))
        << "a spark at the last body locator";
    EXPECT_TRUE(std::none_of(at.begin(), at.end(), [](const auto& p) { return p[0] == 9.0f; }))
        << "none beyond the body locators";
    c->typeBlock.flags3804 &= ~kCharLocatorsCached;
    Character_UpdateClimb(c.get());
    // The chance is still 1 in this frame, so an unchanged count can only come from the cleared
    // flag.
    EXPECT_EQ(particles.BurstsOf(sparks).size(), at.size()) << "no sparks while the locators are not placed";
    RySetParticleTimeStep(keptStep);

    // The body turns at rate 9 towards the stick's direction on the wall.
    Game_FrameTime = 1.0f / 60.0f;
    c->bodyYaw = 0;
    Character_UpdateClimb(c.get());
    // One frame must turn the body part of the way: above 0 shows that it moves, below 0x4000 that
    // it does not jump to the target.
    EXPECT_GT(c->bodyYaw, 0);
    EXPECT_LT(c->bodyYaw, 0x4000);
    // Five seconds of frames let the gradual turn settle; 64 units of tolerance is about a third
    // of a degree.
    for (int i = 0; i < 300; ++i)
        Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing());
    EXPECT_NEAR(c->bodyYaw, 0x4000, 64);

    // A computer character stays on the metal only while asked to.
    c->stateFlags &= ~kCharPlayerControlled;
    const uint16_t kept = c->bodyYaw;
    // The stick now asks for another direction, so a body that stays put shows that the turn was
    // skipped, not that it had already arrived.
    c->controlYaw = 0;
    Character_SetControlMode(c.get(), nullptr, 11, 0, 1.0f);
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing()) << "in mode 11";
    EXPECT_EQ(c->bodyYaw, kept) << "only a player's body turns";
    static int32_t source;
    // Mode 14 is not the metal-climb mode, so only the named source can keep the climb going. The
    // variable serves just as an address.
    Character_SetControlModeObject(c.get(), &source, 14, 0, 1.0f);
    Character_UpdateClimb(c.get());
    ASSERT_TRUE(Climbing()) << "a request naming its source";
    // Neither the mode nor a source asks for the metal any more, and the computer character lets
    // go on the next update.
    Character_SetControlMode(c.get(), nullptr, 0, 0, 0.0f);
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing());
}

// The game's own probe meets the level's collision: no wall ahead, no climb;
// a wall within the reach starts it (a type that climbs anything takes any
// surface the probe meets).
TEST_F(ClimbTest, TheGamesProbeFindsTheWallOfTheLevel)
{
    const WallServices savedWall = gWallServices;
    gClimbServices = ClimbServices{};
    CharacterParams params;
    CharListEntry type;
    type.params = &params;
    // With this flag the probed surface need not match the stored contact, so the outcome depends
    // only on whether the probe hits.
    params.flagWords[kFlagWordE] |= 1u << 3; // "climb_anything"
    c->entry = &type;
    // The reach becomes 0.25 plus 0.05, so the probe looks 0.30 ahead from half the height of 1.
    c->scaledRadius = 0.25f;
    c->bodyHeight = 1.0f;
    KineAgentTable_Fill();
    // This scene hides the fixture's member of the same name and starts empty, so the fixture's
    // wall is out of the probe's sight until the old world is put back.
    KineScene scene(64);
    KineScene* previous = Collision_GetWorld();
    Collision_SetWorld(&scene);
    Character_UpdateClimb(c.get());
    EXPECT_FALSE(Climbing()) << "nothing ahead";
    KineMatrix pose = KineIdentity();
    pose.row[3] = KineVec(0.0f, 1.0f, 0.35f);
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(1.0f, 2.0f, 0.1f, 0.0f), pose, 0.0f);
    scene.AddEntity(wall);
    Character_UpdateClimb(c.get());
    EXPECT_TRUE(Climbing());
    // Same order as in TearDown: out of the scene, then deleted, and the earlier world restored
    // before the local scene ends.
    scene.RemoveEntity(wall);
    delete wall;
    Collision_SetWorld(previous);
    // The entry is a local of this test, while the character lives on until the fixture is
    // destroyed.
    c->entry = nullptr;
    gWallServices = savedWall;
}

TEST(MovementAnims, NamesOfTheActionTableFillTheIdsAndMissingOnesReadNone)
{
    // A name's place in the table becomes its id, so climb_idle reads 1 and climb_up 2. The table
    // has no climb_down, which must read -1.
    static const char* const kNames[] = {"idle", "climb_idle", "climb_up", "swim", "hang_idle"};
    CharAnim_SetActionNameTables(kNames, 5, nullptr);
    // The lookup writes to the shared id globals, so all three sets are kept and put back for the
    // other tests.
    const ClimbAnimIds keptClimb = gClimbAnims;
    const HangAnimIds keptHang = gHangAnims;
    const JumpAnimIds keptJump = gJumpAnims;
    MovementAnims_FindByName();
    EXPECT_EQ(gClimbAnims.idle, 1);
    EXPECT_EQ(gClimbAnims.up, 2);
    EXPECT_EQ(gClimbAnims.down, -1);
    EXPECT_EQ(gHangAnims.hangIdle, 4);
    EXPECT_EQ(gJumpAnims.flip, -1);
    gClimbAnims = keptClimb;
    gHangAnims = keptHang;
    gJumpAnims = keptJump;
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
}

} // namespace
