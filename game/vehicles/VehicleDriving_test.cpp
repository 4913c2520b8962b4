/*
 * Checks how vehicles are driven, how they float, how a character is attached to and released from
 * one, and how the marker over a vehicle is drawn. The base fixture supplies a character and an
 * instance, and its Attach builds the car and links the three, so a test calls it before it
 * touches pv. Derived fixtures add AI controls, a body of water, or the text pool and special
 * objects that the marker needs. Much of the code under test works through globals such as the
 * frame time, world, vehicle manager, player slots and text pool, so tests point these at local
 * objects and put the old values back.
 */
#include "game/vehicles/VehicleAIDrive.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/vehicles/VehicleBuoyancy.h"
#include "game/vehicles/VehicleDriving.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/GameWorld.h"
#include "game/characters/Players.h"
#include "game/hud/GameTimers.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/rycore/rypad.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterServices.h"
#include "game/specials/FloatingBricks.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/WorldText.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "game/basics/GameMaths.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using vehicletest::At;
using vehicletest::kCarSetup;

// Negating both x and z is half a turn about y; negating just one of them would mirror the body
// instead.
KineMatrix Turned180(float x, float y, float z)
{
    KineMatrix m = At(x, y, z);
    m.row[0] = KineVec(-1.0f, 0, 0, 0);
    m.row[2] = KineVec(0, 0, -1.0f, 0);
    return m;
}

class VehicleDriving : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<CharacterInstance> character = std::make_unique<CharacterInstance>();
    VehicleInstance vi;
    float savedFrameTime = 0.0f;

    void SetUp() override
    {
        VehicleScene::SetUp();
        savedFrameTime = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        Game_FrameTime = savedFrameTime;
        VehicleScene::TearDown();
    }
    // Kept out of SetUp so that each test chooses the pose and mass of its car.
    void Attach(const KineMatrix& at, float mass = 400.0f)
    {
        pv = Make(kCarSetup, at, mass);
        vi.controller = pv;
        vi.character = character.get();
        // Without the player-driven flag the turn-back and the facing sync return at once.
        vi.flags = VEHICLE_READY | VEHICLE_PLAYER_DRIVEN;
        vi.topSpeed = vi.baseTopSpeed = 20.0f;
        pv->ownerCharacter = character.get();
    }
};

TEST_F(VehicleDriving, TheStickGivesNothingOnItsSideAQuarterAtHalfAndTwoInReverse)
{
    KineMatrix side = At(0, 50, 0);
    // The body's up axis now points along -x. Its y is 0, so the uprightness is 0 and both sticks
    // are scaled to nothing, which leaves steering, assist and throttle untouched.
    side.row[0] = KineVec(0, 1.0f, 0, 0);
    side.row[1] = KineVec(-1.0f, 0, 0, 0);
    Attach(side);
    vi.steerInput = 1.0f;
    vi.throttleInput = 1.0f;
    Vehicle_PlayerDriveInput(&vi);
    EXPECT_EQ(vi.accelerate, 0.0f);
    EXPECT_EQ(vi.controls.flags & VEHICLE_CONTROL_ACCELERATE, 0u);
    EXPECT_EQ(vi.steeringAngle, 0.0f);
    EXPECT_EQ(vi.yawAssist, 0.0f);
    EXPECT_EQ(Vehicle_Uprightness(0.25f), 0.25f);
}

TEST_F(VehicleDriving, HalfDeflectionTargetsAQuarterAndReverseIsCappedAtTwo)
{
    Attach(At(0, 50, 0));
    vi.throttleInput = 0.5f;
    pv->speedLimit = 0.0f;
    Vehicle_PlayerDriveInput(&vi);
    // Half a stick squared is 0.25, and a quarter of the top speed of 20 is the target of 5. One
    // call covers only the smoothing's share of the way there from 0.
    EXPECT_FLOAT_EQ(vi.accelerate, 0.25f);
    EXPECT_NEAR(pv->speedLimit, gVehicleSmoothing[VS_0_1] * 5.0f, 1e-4f);
    EXPECT_TRUE(vi.controls.flags & VEHICLE_CONTROL_ACCELERATE);

    // Back to 0, so the next check again measures a single smoothing step from a known start.
    pv->speedLimit = 0.0f;
    // Half of 40 is 20, so the limit of 2 must come from the fixed cap and not from the base
    // speed.
    vi.baseTopSpeed = 40.0f;
    vi.controlBits = 0x8;
    vi.throttleInput = 1.0f;
    Vehicle_PlayerDriveInput(&vi);
    EXPECT_NEAR(pv->speedLimit, gVehicleSmoothing[VS_0_1] * 2.0f, 1e-4f);
    EXPECT_EQ(vi.throttleInput, -1.0f) << "the stick is mirrored";
}

TEST(VehicleYawAssist, HasADeadZoneAndSaturatesAndFadesAtLowSpeed)
{
    // 3 degrees lies inside the 5-degree dead zone.
    EXPECT_EQ(Vehicle_YawAssist(3.0f, 5.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Vehicle_YawAssist(85.0f, 5.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Vehicle_YawAssist(-85.0f, 5.0f, 1.0f), -1.0f);
    // Saturated at 1, then scaled by 0.05 * 10 because the speed is below 0.1.
    EXPECT_FLOAT_EQ(Vehicle_YawAssist(85.0f, 0.05f, 1.0f), 0.5f);
    // 45 less the dead zone is 40, half of the 80 that saturate it.
    EXPECT_FLOAT_EQ(Vehicle_YawAssist(45.0f, 5.0f, 1.0f), 0.5f);
}

TEST_F(VehicleDriving, ATurnBackTakesTheLongWayRoundOnlyWhenAWallStandsBetween)
{
    // Half a turn points the body's x axis along side, so their dot product is positive. With a
    // positive difference, that is the combination in which a wall sends the turn the other way.
    Attach(Turned180(0, 1.0f, 0));
    character->yaw = 0;
    const KineVec4 side = KineVec(-1.0f, 0, 0); // the target heading 0x4000
    const KineVec4 a = KineVec(-3.0f, 0, 5.0f), b = KineVec(3.0f, 0, 5.0f);
    Vehicle_BeginTurnBack(&vi, side, a, b);
    EXPECT_TRUE(vi.flags & VEHICLE_TURNING_BACK);
    EXPECT_EQ(vi.turnTimer, 2.0f);
    // From 0 to 0x4000 is 16384 units, turned in 2 s.
    EXPECT_EQ(vi.turnRate, 8192.0f) << "no wall: the short way";

    // Stands at the middle of the line from a to b, so the wall test between them finds it.
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(0.2f, 2.0f, 2.0f), At(0, 1.0f, 5.0f), 0.0f);
    scene->AddEntity(wall);
    vi.flags &= ~VEHICLE_TURNING_BACK;
    Vehicle_BeginTurnBack(&vi, side, a, b);
    // The quarter turn of 16384 becomes 16384 - 65536 = -49152 units, at half of that per second.
    EXPECT_EQ(vi.turnRate, -24576.0f) << "-0xC000 over 2 s";
    // Taken out of the scene before it is deleted, or the scene would keep a dangling pointer.
    scene->RemoveEntity(wall);
    delete wall;
}

// Turning back sounds at the vehicle and rumbles its player's pad.
TEST_F(VehicleDriving, ATurnBackSoundsAtTheVehicleAndRumblesTheDriversPad)
{
    game::test::GameSounds sounds({195});
    ASSERT_TRUE(sounds.ok());
    // The pad's rumble is a device: what the game asks of it is recorded.
    static int32_t rumbleLevel = -1;
    // The level is static because a lambda without captures is needed for a plain function
    // pointer; a static keeps its value, so it is reset here.
    rumbleLevel = -1;
    const PadRumbleEntry keptRumble = gPadRumble;
    // Keeps the highest level asked for, so a weaker or zero request made in the same call does
    // not hide it.
    gPadRumble = [](RyPadRecord*, float, int32_t level, int32_t, float) { rumbleLevel = std::max(rumbleLevel, level); };
    RyPadRecord engineRecord{};
    GamePadState pad;
    pad.engineRecord = &engineRecord;
    Attach(Turned180(0, 1.0f, 0));
    // The rumble reaches the pad through the character, which needs both this link and the
    // player-controlled flag below.
    character->typeBlock.control = &pad;
    character->stateFlags |= kCharPlayerControlled;
    Vehicle_BeginTurnBack(&vi, KineVec(-1.0f, 0, 0), KineVec(-3.0f, 0, 5.0f), KineVec(3.0f, 0, 5.0f));
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{195});
    EXPECT_NE(vi.voices[15], 0u) << "the voice is kept";
    EXPECT_EQ(rumbleLevel, 63);
    // The pad is local to the test while the character belongs to the fixture, so the link is cut.
    character->typeBlock.control = nullptr;
    gPadRumble = keptRumble;
}

TEST_F(VehicleDriving, TheTurnRunsTwoSecondsAndWaitsUntilTheVehicleIsBackInside)
{
    Attach(At(0, 50, 0));
    // A boat (as its text's "water_vehicle" marks it) keeps inside the level's play-area path, slot 19: a
    // rectangle whose nearest edge runs from (3, 5) to (-3, 5).
    CharacterParams params;
    params.traits |= kTypeWaterVehicle;
    CharListEntry entry;
    entry.params = &params;
    entry.kindFlags |= 1u << 13;
    character->entry = &entry;
    // The first corner is repeated at the end to close the rectangle.
    std::vector<RyPoint3> points = {{3, 0, 5}, {-3, 0, 5}, {-3, 0, -5}, {3, 0, -5}, {3, 0, 5}};
    RySceneSpline square;
    square.points.data = points.data();
    square.points.count = uint32_t(points.size());
    // 21 records make slot 19 a valid index; the others have no path.
    std::vector<PathRecord> paths(21, PathRecord{nullptr, nullptr, nullptr, 0, 0});
    paths[19].path = &square;
    WorldInfo world;
    world.paths = paths.data();
    world.pathCount = int32_t(paths.size());
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    auto place = [&](float z) {
        character->centre[0] = 0.0f;
        character->centre[2] = z;
    };
    place(8.0f); // beyond the edge
    // The first call starts the turn and already takes its 0.5 s off, leaving 1.5. Three of the
    // six calls below bring the timer to 0, and the rest show that it stays there.
    Game_FrameTime = 0.5f;
    Vehicle_UpdateTurnBack(&vi);
    ASSERT_TRUE(vi.flags & VEHICLE_TURNING_BACK);
    for (int i = 0; i < 6; ++i)
        Vehicle_UpdateTurnBack(&vi);
    EXPECT_EQ(vi.turnTimer, 0.0f);
    EXPECT_TRUE(vi.flags & VEHICLE_TURNING_BACK) << "still outside";
    EXPECT_TRUE(vi.controlBits & 0x10u);
    EXPECT_TRUE(character->vehicleFlags & 0x40u);
    // Back inside, since the edge lies at z 5. The turn can now end, because its 2 s are already
    // over.
    place(2.0f);
    Game_FrameTime = 0.1f;
    // This call only sets the 0.2 s countdown; the next one is the first to take time off it.
    Vehicle_UpdateTurnBack(&vi);
    EXPECT_FLOAT_EQ(vi.turnRearm, 0.2f);
    Vehicle_UpdateTurnBack(&vi);
    EXPECT_TRUE(vi.flags & VEHICLE_TURNING_BACK) << "inside for only 0.1 s";
    // The loop is bounded, so a turn that never ends fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 3 && (vi.flags & VEHICLE_TURNING_BACK); ++i)
        Vehicle_UpdateTurnBack(&vi);
    EXPECT_FALSE(vi.flags & VEHICLE_TURNING_BACK);
    // The world, its path and the list entry are all locals, so neither the global nor the
    // character may keep pointing at them.
    gCurrentWorld = keptWorld;
    character->entry = nullptr;
}

class VehicleAI : public VehicleDriving {
protected:
    VehicleControls controls;
    // A target relative to the body.
    void Drive(const KineVec4& offset)
    {
        // The target is fixed when Drive is called and does not follow the body afterwards.
        const KineVec4& p = pv->body->matrix.row[3];
        const KineVec4 target = KineVec(p.x + offset.x, p.y + offset.y, p.z + offset.z);
        // A plain assignment, so an accelerate flag left by an earlier drive is gone before the
        // next check.
        controls.flags = VEHICLE_CONTROL_ACTIVE | VEHICLE_CONTROL_AI;
        controls.target = target;
        controls.lookAhead = target;
        // High enough not to cap the target speeds expected in these tests.
        controls.speedLimit = 100.0f;
        pv->controls = &controls;
        pv->flags |= POVEHICLE_DRIVEN;
        // Steps of 0.1 s let a handful of calls cover the AI's timers.
        pv->timeStep = 0.1f;
    }
};

TEST_F(VehicleAI, TheTargetSpeedFollowsTheDistanceToTheTarget)
{
    Attach(At(0, 50, 0));
    // At 2.5 units the wanted speed is still 0; one unit further it is 67.041664 * 0.04, about
    // 2.68.
    Drive(KineVec(0, 0, 2.5f));
    Vehicle_AIDrive(pv);
    EXPECT_EQ(pv->aiTargetSpeed, 0.0f);
    Drive(KineVec(0, 0, 3.5f));
    Vehicle_AIDrive(pv);
    EXPECT_NEAR(pv->aiTargetSpeed, 1.0f * 67.041664f * 0.04f, 1e-3f);
    EXPECT_TRUE(controls.flags & VEHICLE_CONTROL_ACCELERATE);
    EXPECT_GT(pv->throttle, 0.0f);

    // Nothing else is changed, so the lost throttle comes from the tyre force.
    pv->maxTyreForce = 0.5f;
    Vehicle_AIDrive(pv);
    EXPECT_EQ(pv->throttle, 0.0f) << "no throttle while the tyres are at their limit";
}

TEST_F(VehicleAI, ARecoveringVehicleReversesMirroredUntilTenUnitsAway)
{
    Attach(At(0, 50, 0));
    // The target lies off to one side, because a steering angle of 0 would look the same mirrored.
    Drive(KineVec(5.0f, 0, 20.0f));
    Vehicle_AIDrive(pv);
    const float steer = pv->steerAngle;
    ASSERT_NE(steer, 0.0f);
    pv->flags |= POVEHICLE_AI_RECOVERY;
    // The stuck point is the body's own position, so the distance is 0 and the recovery goes on.
    pv->stuckPoint = pv->body->matrix.row[3];
    Vehicle_AIDrive(pv);
    EXPECT_FLOAT_EQ(pv->steerAngle, -steer);
    EXPECT_FLOAT_EQ(pv->aiTargetSpeed, -4.4694443f);
    EXPECT_TRUE(pv->flags & POVEHICLE_AI_RECOVERY);

    pv->stuckPoint = pv->body->matrix.row[3];
    // Moving the point instead of the body gives a distance of 10.5, just over the limit that ends
    // a recovery.
    pv->stuckPoint.z += 10.5f;
    Vehicle_AIDrive(pv);
    EXPECT_FALSE(pv->flags & POVEHICLE_AI_RECOVERY);
    EXPECT_EQ(pv->aiStuckRearm, 5.0f);
    EXPECT_LT(pv->aiRecoveryFade, 5.0f) << "the fade started and is running";
}

TEST_F(VehicleAI, AStuckObstacleStartsARecoveryAfterASecond)
{
    Attach(At(0, 50, 0));
    Drive(KineVec(0, 0, 30.0f));
    // Twelve steps of 0.1 s reach 1.2 s, a little over the second needed; the loop stops as soon
    // as the recovery starts.
    for (int i = 0; i < 12 && !(pv->flags & POVEHICLE_AI_RECOVERY); ++i) {
        // The obstacle is written again before each call, so it counts as present throughout. The
        // 0 checked below can therefore only come from the call that started the recovery.
        pv->obstacleMeasure = 0.5f;
        pv->obstacleSide = 1.0f;
        Vehicle_AIDrive(pv);
    }
    EXPECT_TRUE(pv->flags & POVEHICLE_AI_RECOVERY);
    EXPECT_EQ(pv->obstacleMeasure, 0.0f);
}

class VehicleFloating : public VehicleDriving {
protected:
    RigidBody* water = nullptr;
    void SetUp() override
    {
        VehicleDriving::SetUp();
        // Centred at -5 with a half height of 5, the box has its surface at y 0, between the two
        // heights at which the boat is tested.
        water = kinetest::MakeBoxBody(KineVec(20.0f, 5.0f, 20.0f), At(0, -5.0f, 0), 0.0f);
        scene->AddEntity(water);
    }
    void TearDown() override
    {
        // Out of the scene before the delete, and both before the base fixture takes the scene
        // down.
        scene->RemoveEntity(water);
        delete water;
        VehicleDriving::TearDown();
    }
};

TEST_F(VehicleFloating, ABoatAboveTheWaterFloatsNotAndASubmergedOneGetsTheFullSpring)
{
    Attach(At(0, 0.3f, 0));
    pv->body->SetMatrix(At(0, 0.3f, 0));
    vi.type = VEHICLE_BOAT;
    // A tilted normal of unit length: off the water its y has to grow from 0.8 towards 1.
    vi.waterNormal = KineVec(0.6f, 0.8f, 0, 1.0f);
    // The force adds up over calls, so it starts at 0 to show the buoyancy's share alone.
    pv->bodyState->force = KineVec(0, 0, 0, 0);
    Boat_UpdateBuoyancy(&vi);
    EXPECT_FALSE(vi.flags & VEHICLE_ON_WATER);
    EXPECT_EQ(pv->bodyState->force.y, 0.0f);
    EXPECT_GT(vi.waterNormal.y, 0.8f) << "the normal relaxes towards straight up";
    EXPECT_EQ(pv->collisionLayer, 27);

    pv->body->SetMatrix(At(0, -1.0f, 0));
    // At rest and with the normal straight up, the spring is not altered by motion and acts along
    // y only.
    pv->bodyState->velocity = KineVec(0, 0, 0, 0);
    vi.waterNormal = KineVec(0, 1.0f, 0, 1.0f);
    vi.buoyancyDepth = 1.0f;
    Boat_UpdateBuoyancy(&vi);
    EXPECT_TRUE(vi.flags & VEHICLE_ON_WATER);
    // On the default mass of 400 this is 15 per unit of mass.
    EXPECT_NEAR(pv->bodyState->force.y, 6000.0f, 1.0f);
    EXPECT_NEAR(vi.waterlinePoint.y, 0.8f, 1e-3f);
}

} // namespace

namespace {

using VehicleAttachment = VehicleDriving;

TEST_F(VehicleAttachment, TheSpawnPointFollowsAFarBodyAndHitPointsPickTheDamagePose)
{
    Attach(At(0, 50, 0));
    const KineVec4 p = pv->body->matrix.row[3];
    // Points into the character itself, so what the attach writes can be read through it.
    float* spawn = character->typeBlock.respawnPoint;
    spawn[0] = p.x + 0.4f, spawn[1] = p.y, spawn[2] = p.z;
    character->hitPoints = 1;
    Vehicle_AttachCharacter(&vi);
    EXPECT_FLOAT_EQ(spawn[0], p.x + 0.4f) << "0.4 away is kept";
    EXPECT_EQ(vi.damagePose, 0);
    // With 0.4 kept and 0.6 moved, the limit lies between the two distances.
    spawn[0] = p.x + 0.6f;
    character->hitPoints = 20;
    Vehicle_AttachCharacter(&vi);
    EXPECT_FLOAT_EQ(spawn[0], p.x) << "0.6 away moves to the body";
    EXPECT_EQ(vi.damagePose, 8);
    EXPECT_EQ(vi.previousDamagePose, 8);
    // Asks for the pose index directly, without going through an attach.
    EXPECT_EQ(Vehicle_DamagePoseIndex(5, true), 4);
}

// A vehicle character respawned at its safe position takes its vehicle with
// it, turned to its yaw; an ordinary character's respawn moves no vehicle.
TEST_F(VehicleAttachment, ARespawnAtTheSafePositionPlacesTheCharactersVehicle)
{
    Attach(At(0, 50, 0));
    VehicleManager* savedManager = gVehicleManager;
    auto manager = std::make_unique<VehicleManager>();
    vi.manager = manager.get();
    // The respawn is handed only the character, so the vehicle has to be in the global manager's
    // active list to be found.
    manager->active[manager->activeCount++] = &vi;
    gVehicleManager = manager.get();
    CharListEntry entry;
    character->entry = &entry;
    character->safePosition[0] = 12.0f, character->safePosition[1] = 3.0f, character->safePosition[2] = -4.0f;
    character->yaw = 16384; // a quarter turn

    // The vehicle is already listed, so it stays put only because the character's type is not a
    // vehicle's.
    Character_RespawnAtSafePosition(character.get());
    EXPECT_FLOAT_EQ(pv->body->matrix.row[3].x, 0.0f) << "not a vehicle type";

    // This bit is what makes Character_IsVehicle answer 1, and so lets the same respawn move the
    // body.
    entry.definitionFlags = 1u << 14;
    ASSERT_EQ(Character_IsVehicle(character.get()), 1u);
    Character_RespawnAtSafePosition(character.get());
    const KineMatrix& m = pv->body->matrix;
    EXPECT_FLOAT_EQ(m.row[3].x, 12.0f);
    EXPECT_GT(m.row[3].y, 3.0f) << "set down on its wheels over the point";
    EXPECT_LT(m.row[3].y, 4.0f);
    EXPECT_FLOAT_EQ(m.row[3].z, -4.0f);
    // A heading of 16384 is 90 degrees, whose forward direction (sin, 0, cos) is (1, 0, 0).
    EXPECT_NEAR(m.row[2].x, 1.0f, 1e-5f) << "forward along x after a quarter turn";
    EXPECT_NEAR(m.row[2].z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(vi.settle, 0.5f);
    EXPECT_FLOAT_EQ(character->position[0], 12.0f);

    // The instance belongs to the fixture, so it is taken off the list before the local manager
    // goes away.
    manager->activeCount = 0;
    gVehicleManager = savedManager;
}

// The rider matrix the character's drawing and posing take stands a
// vehicle's character on its vehicle: the body's matrix turned half a turn,
// raised by the chassis offset; a character without a vehicle keeps its own.
TEST_F(VehicleAttachment, TheRiderMatrixFollowsTheCharactersVehicle)
{
    Attach(At(2, 50, 3));
    vi.chassisOffset = 0.25f;
    VehicleManager* savedManager = gVehicleManager;
    auto manager = std::make_unique<VehicleManager>();
    // The manager is marked loaded as well as listing the vehicle, so that the rider matrix has a
    // vehicle to find.
    manager->flags |= VEHICLE_MANAGER_LOADED;
    vi.manager = manager.get();
    manager->active[manager->activeCount++] = &vi;
    gVehicleManager = manager.get();

    {
        // An identity turn at (7, 7, 7), a place far from the car, so an untouched matrix is easy
        // to tell from a replaced one.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 7, 7, 1};
        Vehicle_ApplyRiderMatrix(character.get(), m);
        const KineMatrix& body = pv->body->matrix;
        EXPECT_FLOAT_EQ(m[0], -body.row[0].x) << "half a turn about y";
        EXPECT_FLOAT_EQ(m[10], -body.row[2].z);
        EXPECT_FLOAT_EQ(m[12], body.row[3].x);
        EXPECT_FLOAT_EQ(m[13], body.row[3].y + 0.25f);
        EXPECT_FLOAT_EQ(m[14], body.row[3].z);
        // The character itself is set 0.05 below the matrix: 50.2 for a body at 50.
        EXPECT_FLOAT_EQ(character->position[1], body.row[3].y + 0.25f - 0.05f);
    }
    // No listed vehicle has this character, so its matrix must come back unchanged.
    CharacterInstance walker;
    float own[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 7, 7, 1};
    Vehicle_ApplyRiderMatrix(&walker, own);
    EXPECT_FLOAT_EQ(own[12], 7.0f);
    EXPECT_FLOAT_EQ(own[0], 1.0f);

    manager->activeCount = 0;
    gVehicleManager = savedManager;
}

TEST_F(VehicleAttachment, TheCharacterTakesItsVehicleRoleAndTheReleaseGivesItBack)
{
    Attach(At(0, 50, 0));
    CharacterParams definition;
    definition.turnRate = 1.0f;
    definition.turnRate2 = 2.0f;
    CharListEntry entry;
    entry.params = &definition;
    character->entry = &entry;
    character->halfWidth = 0.8f;
    character->layerMask = 0xFFu;
    character->removedLayers = 0x100u;
    character->typeBlock.flags3800 |= 1u << 27;
    // These bits are set beforehand so that the checks can tell what the attach clears from what
    // it adds.
    character->flags4548 = 1u << 22;
    character->flags4536 = 1u << 8;
    character->protectionTimer = 2.0f;
    character->yaw = 0x1234;
    character->surface = 7;
    // Entry 2 comes from the character's data and keeps its values.
    character->vehicleDamageStages[2] = {kDamageStageDefined, 0x5u, 0x6u};
    CharacterInstance passenger;
    // Bit 18 is set on the passenger alone, to show that the driver's lock bits are merged in and
    // do not replace it.
    passenger.headingLock = 1u << 18;
    character->passenger = &passenger;
    character->headingLock = 0x3u;
    // Layer 1 is the bit 0x2: it joins the removed layers, 0x100 to 0x102, and leaves the mask,
    // 0xFF to 0xFD.
    vi.layers[0] = 1u << 1;
    // A rate of 0 means not given, so only the second and third rates take effect.
    vi.turnRates[0] = 0.0f;
    vi.turnRates[1] = 5.0f;
    vi.turnRates[2] = 0.7f;
    std::unique_ptr<RigidBody> ownBody(kinetest::MakeBoxBody(KineVec(0.3f, 0.9f, 0.3f), At(0, 1.0f, 0), 1.0f));
    ownBody->SetUserValue(4.25f);
    ownBody->SetContactGroup(0x5u);
    // The character only borrows the body, which the test owns.
    character->body = ownBody.get();
    Vehicle_AttachCharacter(&vi);
    EXPECT_EQ(vi.savedContactGroup, 0x5u) << "the body's contact-group word is kept";

    EXPECT_FLOAT_EQ(vi.savedSize, 0.8f);
    EXPECT_FLOAT_EQ(vi.savedPhysicsValue, 4.25f) << "the body's own float is kept";
    EXPECT_EQ(vi.savedLayerWord, 0xFFu);
    EXPECT_TRUE(vi.flags & VEHICLE_SAVED_FORCED);
    EXPECT_EQ(character->flags4548, (1u << 20) | (1u << 21));
    EXPECT_EQ(character->flags4536, (1u << 10) | (1u << 13));
    EXPECT_EQ(character->protectionTimer, 0.0f);
    EXPECT_EQ(character->previousYaw, 0x1234);
    EXPECT_TRUE(character->furtherState & (1u << 22));
    EXPECT_EQ(character->surface, 0);
    EXPECT_TRUE(definition.flags & (1u << 30));
    EXPECT_EQ(character->removedLayers, 0x102u) << "the wheels are drawn by the vehicle";
    EXPECT_EQ(character->layerMask, 0xFDu);
    EXPECT_TRUE(character->protectionBits & (1u << 4));
    EXPECT_EQ(definition.turnRate, 1.0f) << "TURNRATE1 0 leaves the definition's";
    EXPECT_EQ(definition.turnRate2, 5.0f);
    EXPECT_FLOAT_EQ(character->aiTurnScale, 0.7f);
    EXPECT_FLOAT_EQ(character->ai.avoidanceRadius, 1.3f);
    EXPECT_EQ(passenger.headingLock, 0x3u | (1u << 18)) << "the passenger keeps its own bit 18";
    // Each row holds the flags, the layers switched on and the layers switched off. Row 2 is the
    // entry set above, which the defaults must not overwrite.
    const uint32_t defaults[5][3] = {{1, 0x1F, 0x21E}, {1, 0x1F, 0x20E}, {1, 5, 6}, {1, 0x1F, 0x202}, {3, 0x21F, 0x1E}};
    for (int i = 0; i < 5; ++i) {
        const VehicleDamageStageRecord& e = character->vehicleDamageStages[i];
        EXPECT_EQ(e.flags, defaults[i][0]) << i;
        EXPECT_EQ(e.layersOn, defaults[i][1]) << i;
        EXPECT_EQ(e.layersOff, defaults[i][2]) << i;
    }
    EXPECT_EQ(character->vehicleActive, 1);

    // Size, body float and contact group are all moved away from their old values, so finding
    // those again proves that they were written back.
    character->halfWidth = 3.0f;
    ownBody->SetUserValue(-1.0f); // changed while it was a vehicle
    ownBody->SetContactGroup(0);     // as the ride leaves it
    vi.flags |= VEHICLE_CREATED;
    VehicleInstance_Release(&vi);
    EXPECT_FLOAT_EQ(ownBody->GetUserValue(), 4.25f) << "the release writes the saved float back";
    EXPECT_EQ(ownBody->GetContactGroup(), 0x5u) << "and the contact-group word";
    EXPECT_EQ(character->removedLayers, 0x100u);
    EXPECT_EQ(character->layerMask, 0xFFu);
    EXPECT_FLOAT_EQ(character->halfWidth, 0.8f);
    EXPECT_EQ(character->flags4548, 1u << 21) << "bits 20 and 22 cleared";
    EXPECT_FLOAT_EQ(character->ai.avoidanceRadius, 0.85f);
    EXPECT_EQ(character->vehicleActive, 0);
    // The body is freed at the end of the test, before the fixture's character.
    character->body = nullptr;
    pv = nullptr; // the release took the controller down
}

TEST_F(VehicleAttachment, ReleasingAPlaceholderLeavesItsCharacterAlone)
{
    VehicleInstance placeholder;
    placeholder.character = character.get();
    placeholder.flags = VEHICLE_PLACEHOLDER;
    character->layerMask = 0xFFu;
    character->halfWidth = 0.8f;
    character->ai.avoidanceRadius = 0.85f;
    // The placeholder never took anything from the character, so writing its saved values back
    // would overwrite the mask, size and radius with values that were never the character's.
    VehicleInstance_Release(&placeholder);
    EXPECT_EQ(character->layerMask, 0xFFu);
    EXPECT_FLOAT_EQ(character->halfWidth, 0.8f);
    EXPECT_FLOAT_EQ(character->ai.avoidanceRadius, 0.85f);
}

TEST_F(VehicleAttachment, AnAircraftKeepsItsLayersAndProtection)
{
    Attach(At(0, 50, 0));
    vi.type = VEHICLE_AIRCRAFT;
    // The same layer bit as in the car's test, where the mask drops to 0xFD; for an aircraft it
    // has to stay 0xFF.
    vi.layers[0] = 1u << 1;
    character->layerMask = 0xFFu;
    Vehicle_AttachCharacter(&vi);
    EXPECT_EQ(character->layerMask, 0xFFu);
    EXPECT_EQ(character->removedLayers, 0u);
    EXPECT_FALSE(character->protectionBits & (1u << 4));
}

class VehicleMarker : public VehicleAttachment {
protected:
    std::vector<uint8_t> pool = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    // The member initialisers run before SetUp, so this and the members below hold the globals as
    // they were before the fixture changed them.
    WorldTextEntry* savedPool = gWorldTextPool;
    uint16_t savedPedestal = gVehiclePedestalSpecial;
    const float savedClock = gGameTimers.hud.fraction;
    WorldInfo* const savedWorld = gCurrentWorld;
    CharacterInstance* const savedPlayers[2] = {PlayerSlots[0], PlayerSlots[1]};
    // The level's global specials: the pedestal (154) and one character icon (7) are loaded.
    std::vector<uint8_t> names = std::vector<uint8_t>(kSpecialNamePoolBytes + 64 * 1024);
    std::vector<SpecialHandle> handles;
    RyGScene markerScene;
    RySpecial markerObject{};
    WorldInfo level;

    void SetUp() override
    {
        VehicleAttachment::SetUp();
        uint8_t* cursor = pool.data();
        uint8_t* end = pool.data() + pool.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        gGameTimers.hud.fraction = 0.125f; // the HUD clock's wave at its top
        uint8_t* at = names.data();
        SpecialNames_Init(kBuiltInSpecialNames, &at, names.data() + names.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        // The count is known only after the names are set up, and entry 154 must exist before it
        // is filled.
        handles.resize(static_cast<size_t>(SpecialNames_Count()));
        ASSERT_GT(handles.size(), 154u);
        for (size_t i : {size_t(7), size_t(154)}) {
            // Both handles share one scene and object: they only need to resolve, and the checks
            // tell them apart by their id.
            handles[i].special = {&markerScene, &markerObject};
            handles[i].resolved = 1;
        }
        level.specialHandles = handles.data();
        gCurrentWorld = &level;
        // With no players, the fade cannot rise unless a test puts one near the vehicle.
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
    }
    void TearDown() override
    {
        PlayerSlots[0] = savedPlayers[0];
        PlayerSlots[1] = savedPlayers[1];
        gCurrentWorld = savedWorld;
        SpecialNames_Reset();
        gGameTimers.hud.fraction = savedClock;
        gWorldTextPool = savedPool;
        // The cursor indexes the pool just dropped, so it starts again at 0.
        gWorldTextCursor = 0;
        gVehiclePedestalSpecial = savedPedestal;
        VehicleAttachment::TearDown();
    }
    // Lists the entries in use in pool order, which the tests rely on to find the glyph first and
    // the object second.
    std::vector<const WorldTextEntry*> Entries() const
    {
        std::vector<const WorldTextEntry*> out;
        for (int i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                out.push_back(&gWorldTextPool[i]);
        return out;
    }
};

TEST_F(VehicleMarker, OnlyAMarkedComputerDrivenVehicleShowsItsMarker)
{
    Attach(At(0, 50, 0));
    CharacterInstance player;
    // The body is moved to (0, 50.6, 0) below, which makes the distance exactly 3 and tests the
    // limit itself.
    player.position[0] = 3.0f, player.position[1] = 50.6f; // exactly 3 units from the body
    PlayerSlots[0] = &player;
    character->vehicleFlags |= 1u << 5;
    EXPECT_FALSE(Vehicle_DrawMarker(&vi)) << "driven by a player";
    EXPECT_TRUE(Entries().empty());
    vi.flags &= ~VEHICLE_PLAYER_DRIVEN;
    pv->body->SetPosition(KineVec(0, 50.6f, 0));
    character->position[1] = 50.0f;
    character->centre[0] = 1.0f;
    character->centre[2] = 2.0f;
    character->capsuleTop = 1.0f;
    character->scale = 2.0f;
    EXPECT_TRUE(Vehicle_DrawMarker(&vi));
    EXPECT_FLOAT_EQ(vi.markerFade, Game_FrameTime) << "within 3 units the fade rises";
    const auto e = Entries();
    ASSERT_EQ(e.size(), 2u) << "the glyph and the pedestal; the entry names no object of its own";
    EXPECT_STREQ(e[0]->text, "\xA3");
    EXPECT_FLOAT_EQ(e[0]->position[0], 1.0f);
    // The character's 50, plus capsule top 1 times scale 2, plus 0.3.
    EXPECT_FLOAT_EQ(e[0]->position[1], 52.3f);
    EXPECT_FLOAT_EQ(e[0]->position[2], 2.0f);
    EXPECT_EQ(e[0]->alpha, 128) << "the pulse at its top";
    EXPECT_EQ(e[0]->owner, 3);
    EXPECT_EQ(e[1]->objectId, 154);
    // The object hangs 0.25 above the glyph.
    EXPECT_FLOAT_EQ(e[1]->position[1], 52.55f);
    // The fade is one frame old: 128 / 30 is 4.27, cut to 4.
    EXPECT_EQ(e[1]->alpha, uint8_t(int32_t(128.0f * Game_FrameTime)));

    character->vehicleFlags &= ~(1u << 5);
    EXPECT_FALSE(Vehicle_DrawMarker(&vi));
}

TEST_F(VehicleMarker, TheCharactersOwnObjectShowsAndAMissingPedestalIsSkipped)
{
    Attach(At(0, 50, 0));
    vi.flags &= ~VEHICLE_PLAYER_DRIVEN;
    character->vehicleFlags |= 1u << 5;
    CharListEntry entry;
    entry.icon = 7;
    character->entry = &entry;
    // 0xFFFF stands for no pedestal, so the second entry found below must be the character's own
    // icon.
    gVehiclePedestalSpecial = 0xFFFF;
    // Starts halfway, so that a fall can be seen and is not stopped at 0.
    vi.markerFade = 0.5f;
    EXPECT_TRUE(Vehicle_DrawMarker(&vi));
    EXPECT_FLOAT_EQ(vi.markerFade, 0.5f - Game_FrameTime) << "no player near: the fade falls";
    const auto e = Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1]->objectId, 7);
}

TEST_F(VehicleMarker, LocatorsNearTheBoundsPullTheMarkerHalfway)
{
    Attach(At(0, 50, 0));
    vi.flags &= ~VEHICLE_PLAYER_DRIVEN;
    character->vehicleFlags |= 1u << 5;
    character->typeBlock.flags3804 |= kCharLocatorsCached;
    character->boundsRadii[0] = 1.0f;
    character->boundsCentre[1] = 50.0f;
    static CharSysRenderServices render;
    // The current services are copied and one call replaced, so the others still work; only
    // locators 0 and 1 exist.
    render = CharSys_RenderServices();
    render.hasLocator = [](const ResourceRef*, int32_t locator) { return locator < 2; };
    const CharSysRenderServices* savedRender = CharSys_SetRenderServices(&render);
    CharDefinition definition;
    CharRecord record;
    record.definition = &definition;
    character->record = &record;
    // Locator 0 lies inside the box of half-size 2, locator 1 outside it.
    float* l0 = &character->typeBlock.locators[0][12];
    l0[0] = 2.0f, l0[1] = 51.0f, l0[2] = 2.0f;
    float* l1 = &character->typeBlock.locators[1][12];
    l1[0] = 9.0f, l1[1] = 50.0f, l1[2] = 0.0f;
    character->position[1] = 50.0f;
    EXPECT_TRUE(Vehicle_DrawMarker(&vi));
    CharSys_SetRenderServices(savedRender);
    const auto e = Entries();
    ASSERT_FALSE(e.empty());
    // Halfway from the character's centre at 0 to locator 0 at 2. Locator 1 at 9 would have pulled
    // it further.
    EXPECT_FLOAT_EQ(e[0]->position[0], 1.0f);
    EXPECT_FLOAT_EQ(e[0]->position[2], 1.0f);
    // The mean of the locator's height, 51 plus 0.05, and the usual marker height, 50 plus 0.3:
    // 50.675.
    EXPECT_FLOAT_EQ(e[0]->position[1], (51.05f + 50.3f) * 0.5f);
}

TEST_F(VehicleAttachment, AStretchedPartScalesToItsLengthAndThickness)
{
    Attach(At(0, 50, 0));
    KineMatrix m;
    const KineVec4 a = KineVec(1.0f, 2.0f, 3.0f);
    // The ends are 0.3 apart and row 1 comes out at 3.0, ten times that; the other two rows share
    // one length, so the part is equally thick both ways.
    Vehicle_StretchedPartMatrix(&vi, m, a, KineVec(1.3f, 2.0f, 3.0f), 0.02f);
    auto len = [](const KineVec4& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); };
    EXPECT_NEAR(len(m.row[1]), 3.0f, 1e-4f);
    EXPECT_NEAR(len(m.row[0]), 1.4f, 1e-4f);
    EXPECT_NEAR(len(m.row[2]), 1.4f, 1e-4f);
    EXPECT_EQ(m.row[3].x, 1.0f);
    // Two equal ends have no direction. The axes become zero, which draws nothing, while the
    // position row stays valid.
    Vehicle_StretchedPartMatrix(&vi, m, a, a, 0.02f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(len(m.row[r]), 0.0f) << r;
    EXPECT_EQ(m.row[3].z, 3.0f);
    EXPECT_EQ(m.row[3].w, 1.0f);
}

} // namespace
