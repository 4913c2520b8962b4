/*
 * Checks tubes on a real gizmo system built by the shared fixture: entry and exit, containment,
 * lift, suction, loading, switching, progress and cloning. Most tests build a tube with Make,
 * describe a character with the plain TubeRider record from At, pass both to a tube function and
 * read the results back from the record. The last test uses a CharacterInstance instead and asks
 * the locomotion queries about it. Tube hooks, the tube switch and the builder mode are globals,
 * so whatever a test changes there has to be put back before the next one runs.
 */
#include "game/gizmos/GizmoTube.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/StuntTilt.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
using namespace gizmo_test;

// The row number is the type index: Tube_Register sits in row 1, so kTypeTube has to change if the
// rows are reordered.
constexpr GizmoTypeTableRow kTubeTypes[] = {{RegisterTestA, nullptr}, {Tube_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeTube = 1;
constexpr int32_t kTubeActionId = 30;

class TubeTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kTubeTypes; }
    // The hooks are saved first and replaced only after the base set-up, so nothing bound during
    // that set-up reaches the test. Of the actions just tubeAction gets a number; the others stay
    // at -1, unset.
    void SetUp() override
    {
        saved_ = gGizmoTube;
        GizmoFixture::SetUp();
        gGizmoTube = GizmoTubeHooks{};
        gGizmoTube.tubeAction = kTubeActionId;
        gTubeSwitch = 0;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoTube = saved_;
        gTubeSwitch = 0;
    }
    GizmoManager* Tubes() { return GizmoSys_GetManager(sys, kTypeTube); }
    // Size and flags are written before Reset, so Reset sees the tube's final values. The default
    // tube lifts, is 4 high and has a radius of 1.
    GizmoTube* Make(float x, uint32_t tubeFlags = kTubeLifts, float height = 4.0f, float radius = 1.0f)
    {
        auto* t = static_cast<GizmoTube*>(GizmoManager::CreateGizmo(Tubes(), &world, nullptr, 0, 0));
        t->position[0] = x;
        t->height = height;
        t->radius = radius;
        t->tubeFlags = tubeFlags;
        t->Reset(&world);
        return t;
    }
    // A rider one unit tall with its feet at y and its centre half a unit higher. Its body radius
    // of 0.25 adds to the tube's own, so a default tube reaches 1.25 from its axis.
    static TubeRider At(float x, float y)
    {
        TubeRider r;
        r.position[0] = r.centre[0] = x;
        r.position[1] = y;
        r.centre[1] = y + 0.5f;
        r.bboxMinY = y;
        r.bboxMaxY = y + 1.0f;
        r.bodyRadius = 0.25f;
        r.charFlags = 3;
        return r;
    }

private:
    GizmoTubeHooks saved_{};
};

TEST_F(TubeTest, CharactersRideEnterableTubesAndSuctionTubesTakeNobody)
{
    GizmoTube* suction = Make(0.0f, kTubeSuction);
    GizmoTube* lift = Make(10.0f);
    TubeRider r = At(0.2f, 0.0f);
    // Containment and entry are separate questions: the rider is inside the suction tube, yet the
    // update leaves its action at -1.
    EXPECT_TRUE(GizmoTube_Contains(&r, suction, nullptr, false));
    GizmoTube_UpdateCharacter(&r, &world);
    EXPECT_EQ(r.action, -1); // a suction tube is never entered
    r = At(10.5f, 0.0f);
    r.playerControlled = true;
    game::test::GameSounds sounds{6, 67};
    ASSERT_TRUE(sounds.ok());
    GizmoTube_UpdateCharacter(&r, &world);
    EXPECT_EQ(r.action, kTubeActionId);
    EXPECT_EQ(r.actionObject, lift);
    EXPECT_TRUE(Character_IsInTube(&r));
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{6}) << "a player entering is heard";
    EXPECT_FLOAT_EQ(lift->soundCooldown, 4.0f);
    // Leaving the column ends the ride.
    r.centre[0] = 12.0f;
    // The bit is set by hand so that the zero expected below proves that leaving clears it. The
    // centre at 12 is 2 away from the axis at 10, beyond the reach of 1.25.
    r.moveFlags = kRiderInTube;
    GizmoTube_UpdateCharacter(&r, &world);
    EXPECT_EQ(r.action, -1);
    EXPECT_EQ(r.moveFlags, 0u);
    // While the builder plays nobody is inside any tube.
    const int32_t keptMode = gBuilderMode;
    // The fixture does not restore this global, so the test does. The checks in between are
    // EXPECTs, which carry on after a failure, so the restore is still reached.
    gBuilderMode = 1;
    r = At(10.5f, 0.0f);
    EXPECT_FALSE(GizmoTube_Contains(&r, lift, nullptr, false));
    GizmoTube_UpdateCharacter(&r, &world);
    EXPECT_EQ(r.action, -1);
    gBuilderMode = keptMode;
}

TEST_F(TubeTest, ContainmentByHeightRadiusAndTheLyingTube)
{
    GizmoTube* t = Make(0.0f);
    TubeRider r = At(1.2f, 0.0f);
    float d = 0.0f;
    EXPECT_TRUE(GizmoTube_Contains(&r, t, &d, false)); // within radius + body radius
    // The distance handed back is squared: 1.2 * 1.2 = 1.44. At 1.3 the rider is past the reach of
    // 1.25 and is refused.
    EXPECT_FLOAT_EQ(d, 1.44f);
    r = At(1.3f, 0.0f);
    EXPECT_FALSE(GizmoTube_Contains(&r, t, nullptr, false));
    r = At(0.0f, 5.0f);
    EXPECT_FALSE(GizmoTube_Contains(&r, t, nullptr, false));
    // With ignoreHeight set just the distance from the axis counts, so feet at 5 over a tube 4
    // high still pass. A type that refuses tubes is turned away even then.
    EXPECT_TRUE(GizmoTube_Contains(&r, t, nullptr, true));
    r.noTubeType = true;
    EXPECT_FALSE(GizmoTube_Contains(&r, t, nullptr, true));
    GizmoTube* lying = Make(0.0f, kTubeHorizontal, 3.0f, 0.5f);
    // A quarter turn in 16-bit angles. Lying down, the tube starts at its position and its height
    // runs along the ground: a centre at x = 2 and 0.3 above the axis is inside, while x = -0.1 is
    // behind the start.
    lying->angleY = 0x4000; // along +x
    r = At(2.0f, -0.5f);
    r.centre[1] = 0.3f;
    EXPECT_TRUE(GizmoTube_Contains(&r, lying, nullptr, false));
    r.centre[0] = -0.1f;
    EXPECT_FALSE(GizmoTube_Contains(&r, lying, nullptr, false));
    lying->SetActive(0);
    // This point lies within the tube's length, so only the switched-off state can make the answer
    // false.
    r.centre[0] = 1.0f;
    EXPECT_FALSE(GizmoTube_Contains(&r, lying, nullptr, false));
}

TEST_F(TubeTest, AHoveringTubeSendsRidersUpBelowTheMiddleAndDownAbove)
{
    GizmoTube* t = Make(0.0f, kTubeLifts | kTubeHovering);
    // The turning height is 0.5 * 4 = 2. Feet at 1.9 are sent up at the tube's speed; feet at
    // exactly 2.0 are already sent down, so the boundary belongs to the upper half.
    t->hoverFraction = 0.5f;
    t->speed = 2.0f;
    TubeRider r = At(0.0f, 1.9f);
    r.actionObject = t;
    r.velocity[0] = 5.0f;
    GizmoTube_TubeActionUpdate(&r);
    EXPECT_EQ(r.moveVelocity[1], 2.0f);
    EXPECT_EQ(r.velocity[0], 0.0f);
    r.position[1] = 2.0f;
    GizmoTube_TubeActionUpdate(&r);
    EXPECT_EQ(r.moveVelocity[1], -2.0f);
    // A tube that does not lift leaves its rider alone.
    t->tubeFlags = 0;
    // 7 is a marker value: finding it unchanged shows that the update wrote nothing.
    r.moveVelocity[1] = 7.0f;
    GizmoTube_TubeActionUpdate(&r);
    EXPECT_EQ(r.moveVelocity[1], 7.0f);
}

TEST_F(TubeTest, SuctionDrawsCharactersInAndCatchesOnesWalkingAway)
{
    GizmoTube* t = Make(0.0f, kTubeSuction, 4.0f, 2.0f);
    // The hum and the catch use the same sample, so the checks below tell them apart by how many
    // are playing.
    game::test::GameSounds sounds{67};
    ASSERT_TRUE(sounds.ok());
    Tubes()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{67}) << "the tube's hum";
    TubeRider walker = At(0.3f, 0.0f);
    walker.suctionAbility = true;
    walker.onGround = true;
    walker.moveDirection[0] = 1.0f; // straight away from the axis
    // The axis is at x = 0 and the walker at 0.3, so the pull points along -x, directly against
    // its walk along +x.
    GizmoTube_Suck(t, &walker);
    EXPECT_NEAR(walker.suctionDirection[0], -1.0f, 1e-6f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{67, 67})) << "the hum and the catch";
    EXPECT_NE(t->caughtMask, 0u);
    // Caught once per update: the second pull in the same update is not heard.
    GizmoTube_Suck(t, &walker);
    EXPECT_EQ(sounds.Playing().size(), 2u);
    // The update clears the mask of caught riders, which allows the same rider to be caught again.
    Tubes()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(t->caughtMask, 0u);
    // Walking across the pull is no catch; a rider without the ability is left alone.
    walker.moveDirection[0] = 0.0f;
    walker.moveDirection[2] = 1.0f;
    const size_t heard = sounds.Playing().size();
    GizmoTube_Suck(t, &walker);
    EXPECT_EQ(sounds.Playing().size(), heard);
    TubeRider plain = At(0.3f, 0.0f);
    GizmoTube_Suck(t, &plain);
    EXPECT_EQ(plain.suctionDirection[0], 0.0f);
}

TEST_F(TubeTest, SectionsSwitchesProgressAndSpecials)
{
    // Version 1: no suction flag and no special name; versions 5 to 8 carry a float that is ignored.
    Giz v1;
    // The version 1 name is a fixed field of 16 bytes, and this text fills it with no terminator.
    // Position, height and radius follow; speed is not in the record and keeps its default of
    // 1.25.
    v1.raw("tube_one_16bytes", 16).vec(1, 2, 3).f32(4).f32(0.5f);
    Giz section1;
    section1.i32(1).i32(1).raw(v1.bytes.data(), v1.bytes.size());
    Giz file1;
    file1.i32(11).section("Tube", section1).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file1.bytes));
    auto* one = dynamic_cast<GizmoTube*>(Tubes()->gizmos.Last());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->tubeFlags, 0u);
    EXPECT_FLOAT_EQ(one->height, 4.0f);
    EXPECT_FLOAT_EQ(one->speed, 1.25f);

    // The tube's special is a level special at (5, 6, 7).
    LevelSpecials specials(world);
    KuboSpecial* const lift = specials.Add("lift");
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    lift->SetMatrix(at);
    Giz v7;
    // In version 7 the size, the special's name and the skipped float come before the tube's own
    // name and position.
    v7.f32(3).f32(1).i8(1).i8(4).raw("lift", 4).i8(0).i8(1).f32(9.0f).str("t7");
    v7.vec(7, 8, 9).u8(1).u8(0).i32(0).u8(0);
    Giz section7;
    section7.i32(7).i32(1).raw(v7.bytes.data(), v7.bytes.size());
    Giz file7;
    file7.i32(11).section("Tube", section7).i32(0).u8(0);
    // A fresh system makes sure that Last() below can only find the tube of the second file.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(file7.bytes));
    auto* seven = dynamic_cast<GizmoTube*>(Tubes()->gizmos.Last());
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->tubeFlags, kTubeSuction | kTubeHorizontal);
    EXPECT_EQ(seven->special, lift);
    EXPECT_STREQ(seven->name, "t7");
    EXPECT_FLOAT_EQ(seven->position[2], 9.0f);

    // A tube follows its special as it moves.
    Tubes()->PostUpdate(&world, 0.0f);
    EXPECT_FLOAT_EQ(seven->position[0], 5.0f);
    EXPECT_FLOAT_EQ(seven->position[1], 6.0f);
    EXPECT_FLOAT_EQ(seven->position[2], 7.0f);
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 6, 7, 1};
    lift->SetMatrix(moved);
    Tubes()->PostUpdate(&world, 0.0f);
    EXPECT_FLOAT_EQ(seven->position[0], 50.0f);

    // The disable switch and progress.
    EXPECT_EQ(seven->Switch(1, 1), 1u);
    seven->Switch(1, 0);
    EXPECT_TRUE(seven->tubeFlags & kTubeSwitchedOff);
    EXPECT_FALSE(seven->flags & kGizmoActive);
    EXPECT_EQ(seven->GetOutput(0, 0), 0u);
    EXPECT_EQ(seven->Switch(1, 1), 0u);
    GizmoProgress* progress = Tubes()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Tubes()->SaveProgress(&world, progress);
    Tubes()->LoadProgress(&world, progress);
    EXPECT_FALSE(seven->flags & kGizmoActive);
    EXPECT_TRUE(seven->flags & kGizmoVisible);
    delete progress;
    // The tube is called "t7", so this also shows that the search ignores case.
    EXPECT_EQ(GizmoTube_FindByName(Tubes(), "T7"), seven);
    auto* copy = static_cast<GizmoTube*>(Tubes()->CloneGizmo(&world, seven, nullptr, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tubeFlags, kTubeSuction | kTubeHorizontal);
    // The copy keeps the shape flags but not the special, so it will not be dragged along by the
    // source's.
    EXPECT_EQ(copy->special, nullptr);
}
} // namespace

namespace {

// A character riding a tube: the queries the rolling and the vehicle
// locomotion ask, on the real tube gizmo.
TEST_F(TubeTest, ARiderOfALiveTubeIsInItAndGoesUpOrAlongALyingOne)
{
    GizmoTube* standing = Make(0.0f);
    standing->speed = 1.5f;
    GizmoTube* lying = Make(5.0f, kTubeHorizontal | kTubeLifts);
    lying->angleY = 0x4000; // along +x
    lying->speed = 2.0f;
    auto c = std::make_unique<CharacterInstance>();
    // A ride needs both the tube action and a handle to the tube; the checks further down take
    // away one condition at a time.
    c->typeBlock.action.id = kTubeActionId;
    c->actionGizmo = Gizmo_Handle(lying);
    EXPECT_TRUE(TubeCharacter_InTube(c.get()));
    float dir[3] = {};
    float speed = 0.0f;
    int32_t directed = -1;
    ASSERT_TRUE(TubeCharacter_Motion(c.get(), dir, &speed, &directed));
    EXPECT_NEAR(dir[0], 1.0f, 1e-5f);
    EXPECT_NEAR(dir[2], 0.0f, 1e-5f);
    EXPECT_EQ(directed, 1);
    EXPECT_FLOAT_EQ(speed, 2.0f);
    c->actionGizmo = Gizmo_Handle(standing);
    ASSERT_TRUE(TubeCharacter_Motion(c.get(), dir, &speed, &directed));
    EXPECT_FLOAT_EQ(dir[1], 1.0f);
    EXPECT_EQ(directed, 0);
    EXPECT_FLOAT_EQ(speed, 1.5f);
    // A rolling character in the tube wants to rise.
    Character_RollLocomote(c.get());
    // The tube's speed is 1.5, so the wanted rise is not simply that speed.
    EXPECT_FLOAT_EQ(c->desiredVelocity[1], 1.25f);
    // An override-only tube, or another action, is no ride.
    standing->tubeFlags |= kTubeOverrideOnly;
    EXPECT_FALSE(TubeCharacter_InTube(c.get()));
    // The flag is taken off again so that the next check fails on the action alone.
    standing->tubeFlags &= ~kTubeOverrideOnly;
    c->typeBlock.action.id = -1;
    EXPECT_FALSE(TubeCharacter_InTube(c.get()));
    EXPECT_FALSE(TubeCharacter_Motion(c.get(), dir, &speed, &directed));
    Character_RollLocomote(c.get());
    EXPECT_FLOAT_EQ(c->desiredVelocity[1], 0.0f);
    EXPECT_FALSE(TubeCharacter_InTube(nullptr));
}

} // namespace
