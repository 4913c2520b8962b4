/*
 * Checks vehicle steering, throttle and vertical motion by calling the locomotion functions
 * directly on one hand-built character, with no scene or character update around it. The fixture
 * points the game-wide character list, frame time and locomotion settings at its own data and puts
 * the old values back afterwards. A test sets up the type's params, the pad and the character,
 * calls Vehicle_Locomote once per simulated frame, then reads the yaw, throttle or velocity left
 * on the character. That state carries over between calls, so the order of calls within a test
 * matters. The tube test stacks the gizmo fixture on top of this one.
 */
#include "game/vehicles/VehicleLocomote.h"
#include "game/characters/CharacterVerticalSpeed.h"
#include "game/characters/Water.h"

#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/Jumping.h"

#include "game/actions/SideViewTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTube.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The member initialisers copy the globals before the constructor body overwrites them, so the
// destructor can restore them even after a failed test. entry holds a pointer to params, and the
// character holds pointers to entry and pad, so these have to live together in the fixture.
struct VehicleLocomoteTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    VehicleLocomoteSettings savedSettings = gVehicleLocomoteSettings;
    CharListEntry* savedList = gCharList;
    int32_t savedCount = gCharListCount;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    VehicleLocomoteTest()
    {
        // A tenth of a second per call keeps the expected numbers easy: a rate of 3 a second moves
        // a value by 0.3 in one call.
        Game_FrameTime = 0.1f;
        gVehicleLocomoteSettings = VehicleLocomoteSettings{};
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        // The list has to point at entry before this parse, which addresses type 0. The speeds and
        // rates are assigned afterwards, so they hold whatever the parse leaves in params.
        Text("vehicle\n");
        params.runSpeed = 4.0f;
        params.walkSpeed = 2.0f;
        params.tiptoeSpeed = 1.0f;
        params.turnRate = 0.25f;
        params.turnRate2 = 0.25f;
        params.acceleration = 5.0f;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->groundHeight = 2000000.0f;
        c->stateFlags = kCharPlayerControlled;
    }
    ~VehicleLocomoteTest() override
    {
        Game_FrameTime = savedFrameTime;
        gVehicleLocomoteSettings = savedSettings;
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    // A fatal assertion returns only from the function it stands in, so a failed parse is reported
    // but the calling test carries on. Having it in a void helper also lets the constructor use
    // it, where ASSERT macros cannot stand directly.
    void Text(const std::string& text)
    {
        ASSERT_GE(CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
    }
    // The amount is a speed, not a 0..1 share: with a run speed of 4, an amount of 4 asks for full
    // throttle and 1 for a quarter. Angles are 16-bit with 65536 to the full turn, so 0x4000 is a
    // quarter turn.
    void Stick(float amount, uint16_t angle)
    {
        pad.stickMagnitude = amount;
        pad.stickAngle = angle;
    }
};

TEST_F(VehicleLocomoteTest, TheSpeedFractionOfTheTurnRate)
{
    // The fraction is (speed - tiptoe) / (run - tiptoe), held to 0..1. The first row gives (2.5 -
    // 1) / (4 - 1) = 0.5; a speed of 0.5 falls below 0 and 6 rises above 1, so both are clamped.
    struct Case {
        float tiptoe, run, speed, want;
    } cases[] = {
        {1.0f, 4.0f, 2.5f, 0.5f}, {1.0f, 4.0f, 0.5f, 0.0f}, {1.0f, 4.0f, 6.0f, 1.0f},
        {4.0f, 4.0f, 2.0f, 0.5f}, // equal speeds: the plain ratio to "run_speed"
        {1.0f, 0.0f, 2.0f, 1.0f}, // no run speed: the fastest turn rate
    };
    for (const Case& k : cases) {
        params.tiptoeSpeed = k.tiptoe;
        params.runSpeed = k.run;
        EXPECT_FLOAT_EQ(Vehicle_SpeedFraction(c.get(), k.speed), k.want) << k.tiptoe << " " << k.run << " " << k.speed;
    }
    params.turnRate = 0.5f;
    params.turnRate2 = 1.5f;
    // The fraction blends from turnRate to turnRate2: 0.5 + 0.25 x (1.5 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ(Vehicle_BaseTurnRate(c.get(), 0.25f), 0.75f);
}

TEST_F(VehicleLocomoteTest, ATurnmulVehicleKeepsTurningAsItsInputDiesAway)
{
    Text("use_turnmul\n");
    Stick(0.0f, 0);
    c->turnInput = 1.0f;
    const float perUnit = 0.25f * 65536.0f * 0.1f; // rate x 65536 x frame time
    uint16_t before = c->targetYaw;
    // With the stick released the input falls by 2 a second, 0.2 a call, and stops at 0; the
    // repeated last value checks that it does not go below.
    const float inputs[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    for (float input : inputs) {
        Vehicle_Locomote(c.get());
        EXPECT_NEAR(c->turnInput, input, 1e-5f);
        // The yaw step uses the input after its decay and drops the fraction: the first call turns
        // by 1638.4 x 0.8 = 1310.72, so 1310 units.
        EXPECT_NEAR(float(Angle_Diff16(before, c->targetYaw)), std::trunc(perUnit * input), 1.0f);
        before = c->targetYaw;
    }
}

TEST_F(VehicleLocomoteTest, AStickedTurnmulVehicleSteersByItsInput)
{
    Text("use_turnmul\n");
    Stick(4.0f, 0x4000);
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->turnInput, 0.3f, 1e-5f) << "towards 1 by 3 a second";
    EXPECT_GT(c->targetYaw, 0);
    // A small difference scales the rate down below 15 degrees.
    c->turnInput = 0.0f;
    c->facingYaw = c->targetYaw = 0;
    // 1365 units is about 7.5 degrees, half of the 15-degree limit, so the turn rate is halved.
    // The input still climbs by its full 0.3, and the expected step is 0.25 x 0.5 x 65536 x 0.3 x
    // 0.1 = 245.76, cut to 245.
    Stick(4.0f, 1365);
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->turnInput, 0.3f, 1e-5f);
    EXPECT_NEAR(float(c->targetYaw), std::trunc(0.25f * 0.5f * 65536.0f * 0.3f * 0.1f), 1.0f);
}

// No level keeps paths for vehicles: a path mode left from before is
// cleared, and the heading turns past the path's steering window.
TEST_F(VehicleLocomoteTest, WithoutALevelPathTheHeadingIsNotHeldInAWindow)
{
    // At 4 turns a second a call may turn by 0.4 of a circle, more than the quarter turn asked
    // for, so the turn rate cannot be what holds the heading back.
    params.turnRate = params.turnRate2 = 4.0f; // fast enough to reach any limit
    params.speedUpTime = 0.0f;
    c->pathMode = 1;
    c->pathYaw = 0;
    c->targetYaw = c->facingYaw = c->yaw = 0;
    c->throttle = 1.0f;
    params.idleSpeed = 0.0f;
    Stick(4.0f, 0x4000); // a quarter turn to the right
    for (int32_t i = 0; i < 20; ++i) {
        Vehicle_Locomote(c.get());
        // Full throttle is put back after each call because the steering window is narrowest
        // there, 30 degrees by default. A window still in force would show most clearly.
        c->throttle = 1.0f;
    }
    EXPECT_EQ(c->pathMode, 0);
    // 30 degrees is about 5461 units; the extra 1 allows for rounding at the window's edge.
    EXPECT_GT(float(std::abs(Angle_Diff16(0, c->targetYaw))), 30.0f * 65536.0f / 360.0f + 1.0f);
}

TEST_F(VehicleLocomoteTest, ASteepWallTurnsTheVehicleAlongItOnlyEveryTenthOfASecond)
{
    Text("auto_align_walls\n");
    Stick(0.0f, 0);
    // Half the usual step, so the 0.1 s hold spans two calls: the second call falls inside it and
    // the third comes as it runs out.
    Game_FrameTime = 0.05f;
    // Driving along +z into a wall whose normal points back along -z.
    c->groundNormal[0] = 0.0f, c->groundNormal[1] = 0.1f, c->groundNormal[2] = -1.0f;
    c->contactsFlag = 1;
    c->facingYaw = c->yaw = c->targetYaw = 0x0400; // a little to the right of +z
    Vehicle_Locomote(c.get());
    // The wall's yaw is that of its normal, half a turn from +z.
    EXPECT_EQ(c->lastWallYaw, 0x8000);
    EXPECT_FLOAT_EQ(c->turnHold, 0.1f);
    // The two headings along this wall are 0x8000 plus or minus 0x4000, that is 0xC000 and 0x4000.
    // From 0x0400 the nearer one is 0x4000, 0x3C00 away against 0x4400.
    EXPECT_EQ(c->targetYaw, 0x4000) << "along the wall, on the side it came from";
    // Facing into the wall again at once: held for 0.1 s.
    c->facingYaw = c->targetYaw = 0x0400;
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0x0400) << "held";
    c->facingYaw = c->targetYaw = 0x0400;
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0x4000) << "0.1 s after the first bounce";
    // A wall less steep than 15 degrees from vertical is no wall to turn along.
    c->turnHold = 0.0f;
    // The normal now leans about 16.7 degrees from level, against about 5.7 with 0.1. The hold was
    // cleared first, so only the slope can stop the turn.
    c->groundNormal[1] = 0.3f;
    c->facingYaw = c->targetYaw = 0x0400;
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0x0400);
}

TEST_F(VehicleLocomoteTest, TheThrottleRisesOverTheSpeedUpTimeAndDrivesAlongTheFacing)
{
    params.speedUpTime = 0.5f;
    params.slowDownTime = 1.0f;
    // A blend of 100 x 0.1 is more than a whole step and is capped at 1, so the velocity can be
    // checked against the throttle in the same call.
    params.acceleration = 100.0f; // the velocity takes the desired one at once
    Stick(4.0f, 0);
    Vehicle_Locomote(c.get());
    // The throttle gains 0.1 / 0.5 = 0.2 in a call, and the speed follows as 0.2 x the run speed
    // of 4 = 0.8.
    EXPECT_NEAR(c->throttle, 0.2f, 1e-5f);
    EXPECT_NEAR(c->velocity[2], 0.8f, 1e-5f);
    EXPECT_NEAR(c->velocity[0], 0.0f, 1e-5f);
    for (int32_t i = 0; i < 10; ++i)
        Vehicle_Locomote(c.get());
    EXPECT_FLOAT_EQ(c->throttle, 1.0f);
    // Released without braking: down at a quarter of the slow-down time.
    Stick(0.0f, 0);
    // With no idle speed the throttle has 0 to fall to. Coasting drops it by 0.1 / (0.25 x 1.0) =
    // 0.4 to 0.6, and braking then takes only 0.1 / 1.0 to reach 0.5.
    params.idleSpeed = 0.0f;
    c->stateFlags = 0;
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->throttle, 0.6f, 1e-5f);
    c->driveBits |= kDriveBrake;
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->throttle, 0.5f, 1e-5f) << "braking: the whole slow-down time";
}

TEST_F(VehicleLocomoteTest, BankingLeansIntoTheTurnAndNotDuringAWallHold)
{
    params.banking[0] = 0.5f;
    Stick(0.0f, 0);
    c->previousYaw = 0;
    c->yaw = c->facingYaw = c->targetYaw = 100;
    Vehicle_Locomote(c.get());
    EXPECT_GT(int16_t(c->bankRoll), 0);
    const int16_t leaned = int16_t(c->bankRoll);
    // The hold outlasts the 0.1 s step, so it is still in force during the next call. previousYaw
    // goes back to 0 to repeat the same 100-unit turn, which leaves the hold as the reason the
    // lean shrinks.
    c->turnHold = 0.5f;
    c->previousYaw = 0;
    Vehicle_Locomote(c.get());
    EXPECT_LT(int16_t(c->bankRoll), leaned) << "back towards 0 while held";
}

} // namespace

namespace {

TEST_F(VehicleLocomoteTest, OnAPathTheLeadingVehicleWaitsForTheTrailingOne)
{
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance other;
    other.stateFlags = kCharPlayerControlled;
    other.pathMode = 1;
    other.scaledRadius = c->scaledRadius = 0.5f; // R = 1
    // Both slots are needed, since the wait compares the two players' vehicles. The path heads
    // along +z and c stands at the origin, so a negative z puts the other vehicle behind.
    PlayerSlots[0] = c.get();
    PlayerSlots[1] = &other;
    c->pathMode = 1;
    c->pathYaw = 0;
    // With trailing distance d and R the sum of both radii, the factor is 1 - 0.75 x (d - 2R) /
    // (3R + 0.1), the share held to 0..1. At 3.55 behind, the share is 1.55 / 3.1 = 0.5 and the
    // factor 0.625.
    struct Case {
        float otherZ;
        float factor;
    } cases[] = {
        {-1.5f, 1.0f},                              // within 2R: no wait
        {-3.55f, 1.0f - 0.75f * (1.55f / 3.1f)},    // half way to 5R + 0.1
        {-10.0f, 0.25f},                            // far behind: the full wait
        {3.0f, 1.0f},                               // ahead: no wait
    };
    for (const Case& k : cases) {
        other.position[2] = k.otherZ;
        EXPECT_NEAR(Vehicle_PathWaitFactor(c.get()), k.factor, 1e-5f) << k.otherZ;
    }
    other.racing = 1;
    other.position[2] = -10.0f;
    EXPECT_NEAR(Vehicle_PathWaitFactor(c.get()), 0.0f, 1e-5f) << "the flagged trailer: a full stop";
    // Direction outranks distance: a vehicle heading the other way does not count as trailing,
    // even 10 units behind and with racing set.
    other.facingYaw = 0x8000; // facing the other way along the path
    EXPECT_EQ(Vehicle_PathWaitFactor(c.get()), 1.0f);
    // other is a local, so the slots must be restored before it goes out of scope. The checks
    // above are EXPECTs, which do not return early, so this is reached even when one fails.
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

} // namespace

namespace {

// A row's place in the table is its type index: tubes are row 1, the index Make asks the manager
// for. The null row ends the table, so new types go before it.
constexpr GizmoTypeTableRow kVehicleTubeTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {Tube_Register, nullptr}, {nullptr, nullptr}};

// A vehicle in a level with tube gizmos.
class VehicleTubeTest : public gizmo_test::GizmoFixtureOn<VehicleLocomoteTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kVehicleTubeTypes; }
    // savedTube_ is copied when the fixture is constructed, before SetUp runs. Restoring it after
    // the base teardown means the hooks end up as they were before the test.
    void TearDown() override
    {
        GizmoFixtureOn::TearDown();
        gGizmoTube = savedTube_;
    }
    // The fields are filled before Reset runs, so Reset sees the finished tube. The test later
    // changes the angle and flags without another Reset, and the next locomotion call takes them
    // up.
    GizmoTube* Make(float x, uint32_t tubeFlags, float speed)
    {
        auto* t = static_cast<GizmoTube*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
        t->position[0] = x;
        t->height = 4.0f;
        t->radius = 1.0f;
        t->tubeFlags = tubeFlags;
        t->speed = speed;
        t->Reset(&world);
        return t;
    }

private:
    GizmoTubeHooks savedTube_ = gGizmoTube;
};

TEST_F(VehicleTubeTest, ATubeCarriesItsRiderUpOrAlongALyingTube)
{
    // The fixture starts the character with action id -1, so an unset negative hook could match a
    // character that is in no tube at all.
    ASSERT_GE(gGizmoTube.tubeAction, 0) << "the game's actions name the tube action";
    GizmoTube* standing = Make(0.0f, kTubeLifts, 2.0f);
    GizmoTube* lying = Make(5.0f, kTubeLifts | kTubeHorizontal, 2.0f);
    lying->angleY = 0x4000; // along +x
    Game_FrameTime = 0.1f;
    c->typeBlock.action.id = gGizmoTube.tubeAction;
    // The handle selects the tube that carries the character; the tube's position plays no part in
    // the switch to the lying one below.
    c->actionGizmo = Gizmo_Handle(standing);
    Vehicle_Locomote(c.get());
    EXPECT_FLOAT_EQ(c->velocity[1], 2.0f) << "straight up at the tube's speed";
    c->actionGizmo = Gizmo_Handle(lying);
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->velocity[0], 2.0f, 1e-5f) << "along a lying tube";
    EXPECT_NEAR(c->velocity[1], 0.0f, 1e-5f);
    // An override-only tube carries nobody.
    c->velocity[0] = c->velocity[1] = 0.0f;
    // The velocity was cleared just before, so the 2.0 from the previous call cannot be mistaken
    // for a push by this tube.
    lying->tubeFlags |= kTubeOverrideOnly;
    Vehicle_Locomote(c.get());
    EXPECT_FLOAT_EQ(c->velocity[0], 0.0f);
}

TEST_F(VehicleLocomoteTest, TheVerticalPullOfFloatsAndLockedHovercraft)
{
    Game_FrameTime = 0.1f;
    c->typeBlock.action.id = 72; // Float
    c->boxMin[1] = 0.25f;
    c->bodyHeight = 2.0f;
    // The water line sits at the bottom of the box, plus the floating share of the body height,
    // plus a 0.0125 margin. Water 1.0 above it asks for a rise of 3.0, and a rate of 10 a second
    // over 0.1 s reaches that in one call.
    const float line = 0.25f + 2.0f * Character_GetFloatFraction(c.get()) + 0.0125f;
    c->waterHeight = line + 1.0f;
    Vehicle_Locomote(c.get());
    EXPECT_FLOAT_EQ(c->velocity[1], 3.0f) << "(water - line) x 3, at rate 10";
    c->waterHeight = line;
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->velocity[1], 0.0f, 1e-5f) << "at the water line it rests";

    c->typeBlock.action.id = -1;
    // The Float action is dropped first so that the hover pull alone sets the vertical speed. At y
    // 0.5 with a hover height of 1 the wanted speed is 2 x 0.5 / 0.25 = 4, of which one call takes
    // 0.3, giving 1.2.
    c->flags4536 |= kCharMovementLocked; // a locked character hovers
    c->hoverHeight = 1.0f;
    c->groundHeight = 0.0f;
    c->position[1] = 0.5f;
    c->velocity[1] = 0.0f;
    params.hoverDownSpeed = 0.0f;
    Vehicle_Locomote(c.get());
    // 2 (hover + ground - y) / (0.25 hover) = 4, blended at 3 a second.
    EXPECT_NEAR(c->velocity[1], 4.0f * 0.3f, 1e-5f);
    // Jump replaces the pull towards the hover height and does not add to it: the wanted speed is
    // 0.7 x 4 = 2.8, and one call gives 0.84.
    pad.words[1] = 0x40u; // jump held: rise at 0.7 x run speed
    c->velocity[1] = 0.0f;
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->velocity[1], 0.7f * 4.0f * 0.3f, 1e-5f);
}

} // namespace

namespace {

// The pad stores only a pointer to this point, so it lives at namespace scope and outlasts the
// calls that read it.
const float kLookAt[3] = {10.0f, 0.0f, 0.0f};

TEST_F(VehicleLocomoteTest, InASideViewZoneTheStickMovesTheVehicleInTheScreenPlaneOfTheZone)
{
    actiontest::SideViewZone zone;
    params.acceleration = 100.0f; // the velocity takes the desired one at once
    struct Case {
        uint16_t zone, stick;
        float x, y, z;
    } cases[] = {
        {0, 16384, 2.0f, 0.0f, 0.0f},     // right on the screen: along the zone's X
        {16384, 16384, 0.0f, 0.0f, -2.0f}, // the zone turned a quarter: along Z
        {0, 0, 0.0f, 2.0f, 0.0f},         // up on the screen
    };
    for (const Case& k : cases) {
        zone.Put(c.get(), true, k.zone); // the zone's path heads the zone's yaw
        Stick(2.0f, k.stick);
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        Vehicle_Locomote(c.get());
        EXPECT_NEAR(c->desiredVelocity[0], k.x, 1e-4f) << k.zone << " " << k.stick;
        EXPECT_NEAR(c->desiredVelocity[1], k.y, 1e-4f);
        // Only the size of the depth component is compared, so this test does not pin down its
        // sign.
        EXPECT_NEAR(std::fabs(c->desiredVelocity[2]), std::fabs(k.z), 1e-4f);
        EXPECT_NEAR(c->velocity[0], k.x, 1e-4f);
        EXPECT_EQ(c->velocity[1], 0.0f) << "a vehicle nobody rides keeps its own vertical speed";
    }
    CharacterInstance rider;
    c->typeBlock.controller = &rider;
    // The last case's stick, straight up at 2.0, is still in force, so the rider alone turns the
    // wanted vertical speed into a real one.
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->velocity[1], 2.0f, 1e-4f) << "a ridden one moves up and down too";
    // rider is a local and the character outlives it, so the pointer is cleared before the test
    // ends. From here the vehicle counts as unridden and its vertical speed of 2 is left alone.
    c->typeBlock.controller = nullptr;
    Stick(0.0f, 0);
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->desiredVelocity[0], 0.0f) << "released: it wants to stop";
    EXPECT_NEAR(c->velocity[1], 2.0f, 1e-4f);
}

// Off any path the game-wide path boost never sets the throttle, held jump or not.
TEST_F(VehicleLocomoteTest, WithoutALevelPathTheBoostDoesNothing)
{
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance other;
    PlayerSlots[0] = c.get();
    PlayerSlots[1] = &other;
    // With no speed-up or slow-down time the throttle takes its target in one call, so a boost
    // would show at once as 0.8 in place of 1 / 4 = 0.25.
    params.speedUpTime = 0.0f;
    params.slowDownTime = 0.0f;
    Stick(1.0f, 0);
    Vehicle_Locomote(c.get());
    EXPECT_NEAR(c->throttle, 0.25f, 1e-5f) << "the stick's throttle";
    gVehicleLocomoteSettings.pathBoost = 0.8f;
    for (uint32_t held : {0u, 0x40u}) {
        pad.words[1] = held; // jump held or not
        Vehicle_Locomote(c.get());
        EXPECT_NEAR(c->throttle, 0.25f, 1e-5f) << held;
    }
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

TEST_F(VehicleLocomoteTest, WithTheStickReleasedTheVehicleTurnsToThePadsLookAtPoint)
{
    Stick(0.0f, 0);
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0) << "no look-at point on the pad";
    pad.lookAtPoint = kLookAt;
    Vehicle_Locomote(c.get());
    // The target takes the point's yaw whole in one call. At the type's rate it could have moved
    // only 0.025 of a turn, about 1638 units, so the turn rate does not limit this path.
    EXPECT_EQ(c->targetYaw, Angle_YawOfXZ(10.0f, 0.0f));
    EXPECT_NE(c->targetYaw, 0);
    c->targetYaw = c->facingYaw = c->yaw = 0;
    c->driveBits |= kDriveFrozen;
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0) << "a frozen vehicle does not turn";
    c->driveBits &= ~kDriveFrozen;
    // The look-at point is still on the pad, so a target that stays at 0 shows the stick taking
    // precedence over it.
    Stick(4.0f, 0);
    Vehicle_Locomote(c.get());
    EXPECT_EQ(c->targetYaw, 0) << "the stick steers";
}

} // namespace

namespace {

TEST_F(VehicleLocomoteTest, AGlidingVehicleTakesTheGlidesVelocityAndBlendRates)
{
    chartypes::test::SetKeyword(entry, "vehicle");
    c->typeBlock.action.id = 75; // Glide
    c->typeBlock.action.timer = 1.0f;
    Stick(4.0f, 0);
    Vehicle_Locomote(c.get());
    // The glide wants its walk speed ahead and a slow sink; ahead it blends
    // at the glide's 2.0, the sink at the vehicle's own acceleration.
    EXPECT_FLOAT_EQ(c->desiredVelocity[2], 2.0f);
    EXPECT_FLOAT_EQ(c->desiredVelocity[1], -0.5f);
    // Two blend rates act in one call: ahead 2.0 x 0.1 = 0.2 of the wanted 2.0 gives 0.4, while
    // the sink uses 5 x 0.1 = 0.5 of -0.5 and gives -0.25.
    EXPECT_NEAR(c->velocity[2], 2.0f * 0.2f, 1e-5f);
    EXPECT_NEAR(c->velocity[1], -0.5f * 0.5f, 1e-5f);
}

} // namespace

namespace {

// A wading vehicle drives slower by the depth of its water, except in a floating-vehicle area.
TEST_F(VehicleLocomoteTest, AWadingVehicleSlowsWithTheDepthOutsideAFloatingVehicleArea)
{
    const int32_t savedArea = gCharacterLevel.floatingVehicleArea;
    auto forward = [&](int32_t floatingArea) {
        gCharacterLevel.floatingVehicleArea = floatingArea;
        // A fresh character for each run keeps throttle and velocity from carrying over, so the
        // two results differ only by the area setting. The stick's effect on the throttle is the
        // same in both and cancels in the ratio.
        c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->groundHeight = 2000000.0f;
        c->stateFlags = kCharPlayerControlled;
        c->throttle = 1.0f;
        c->bodyHeight = 2.0f;
        c->boxMin[1] = 0.0f;
        c->waterHeight = 0.5f; // a quarter of the body under water
        c->wading = 1;
        Stick(1.0f, 0);
        Vehicle_Locomote(c.get());
        return c->desiredVelocity[2];
    };
    const float dry = forward(1);
    const float wading = forward(0);
    // Restored before the ASSERT below, which would leave the test on failure and let the changed
    // area leak into later tests.
    gCharacterLevel.floatingVehicleArea = savedArea;
    ASSERT_GT(dry, 0.0f);
    // A quarter of the body is under water, so the speed kept is 1 - 2 x 0.3 x 0.25 = 0.85. At
    // half depth the same formula would reach the wading factor itself, 0.7.
    EXPECT_NEAR(wading / dry, 1.0f - 2.0f * (1.0f - 0.7f) * 0.25f, 1e-5f);
}

} // namespace
