/*
 * Drives single vehicles on the real physics library through the per-vehicle update and compares
 * flags, body state and character fields after a known number of frames. The fixture ties one
 * character, one manager slot and one physics vehicle together, and the character and the vehicle
 * share the same rigid body. Most tests call Drive first, set bits or inputs on the character, its
 * pad or its definition, then run Vehicle_Update and read the outcome. The frame time, the fixed
 * action ids and the level's kill height are globals, so set-up saves them and tear-down puts them
 * back. A few tests call the clearance step or the manager's frame directly instead.
 */
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/controls/GamePads.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameMaths.h"
#include "game/hud/Hints.h"
#include "game/actions/FixedActionIds.h"
#include "game/chartypes/CharRecords.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/hud/WorldText.h"
#include "game/pickups/PickupPointers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vehicletest::At;

// One vehicle on the real physics library run by the per-vehicle update.
class VehicleFrame : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    CharacterParams params;
    CharListEntry entry{};
    VehicleInstance* vi = nullptr;
    FixedActionIds savedActions;
    int8_t keptKillHeight = 0;
    float savedDt = 0.0f;
    GamePadState pad; // the character's pad record, not valid until a test says

    // The base scene is set up first, then the globals are saved before they are overwritten. With
    // a frame time of 1/30 s, 30 updates make about one second, and the timer tests count on that.
    void SetUp() override
    {
        VehicleScene::SetUp();
        savedDt = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
        savedActions = gFixedActions;
        // A known id for the special-move test to give the character, so that it does not depend
        // on whatever the table held before.
        gFixedActions.specialMoveVictim = 40;
        entry.params = &params;
        keptKillHeight = gCharacterLevel.killHeight;
        gCharacterLevel.killHeight = -100; // the level's floor far below
        c->typeBlock.control = &pad;
        // The tests use the manager's first slot in place, so the instance lives exactly as long
        // as the manager, and its back pointer has to be set by hand.
        vi = &manager->instances[0];
        vi->manager = manager.get();
    }
    // The controller pointer is dropped before the base scene is torn down, because the manager is
    // a member and outlives that call. The globals go back here, so a failed expectation in a test
    // cannot leak them into the next one.
    void TearDown() override
    {
        vi->controller = nullptr;
        gFixedActions = savedActions;
        gCharacterLevel.killHeight = keptKillHeight;
        Game_FrameTime = savedDt;
        VehicleScene::TearDown();
    }
    // Builds the car at the given matrix and binds it to the slot and the character. It assigns
    // the flag words instead of adding to them, so bits a test wants on top must be set after this
    // call. Fields not listed here, such as timers, keep their values when a test calls it again.
    void Drive(const KineMatrix& at)
    {
        Make(vehicletest::kCarSetup, at);
        vi->controller = pv;
        vi->character = c.get();
        vi->flags = VEHICLE_READY;
        vi->baseTopSpeed = 20.0f;
        // Both sides point at one rigid body, so whatever the update does to the chassis is also
        // what the character's body shows.
        c->body = pv->body;
        c->stateFlags = kCharActive;
        c->entry = &entry;
        // Any count above zero keeps the vehicle alive; at 0 the update wrecks it, as the damage
        // pose test relies on.
        c->hitPoints = 6;
    }
};

TEST_F(VehicleFrame, AVehicleInASpecialMoveIsLeftAloneThatFrame)
{
    Drive(At(0, 1, 0));
    // The character now plays the action id that set-up stored as the victim's, and this match is
    // what makes the update return early.
    c->typeBlock.action.id = gFixedActions.specialMoveVictim;
    const float before = pv->body->matrix.row[3].y;
    Vehicle_Update(vi);
    EXPECT_EQ(vi->secondFlags & 0x80u, 0x80u);
    EXPECT_EQ(vi->flags & VEHICLE_WAS_READY, 0u) << "returns before the ready copy";
    EXPECT_EQ(pv->body->matrix.row[3].y, before);
}

TEST_F(VehicleFrame, AWreckedOrBodilessCharacterMarksTheVehicleForRelease)
{
    Drive(At(0, 1, 0));
    // Only the missing body is exercised here; the hit points stay at 6, so the wrecked flag can
    // come from nothing else.
    c->body = nullptr;
    Vehicle_Update(vi);
    EXPECT_NE(vi->flags & VEHICLE_WRECKED, 0u);
}

TEST_F(VehicleFrame, APlayerWithTheRightDefinitionDrivesAndTheFirstFrameShowsIt)
{
    Drive(At(0, 1, 0));
    c->stateFlags |= kCharPlayerControlled;
    // The player-controlled state and this definition bit are set together; the hint test needs
    // the same pair before its vehicle counts as a player's.
    params.flagWords[kFlagWordD] = 0x1000;
    Vehicle_Update(vi);
    EXPECT_NE(vi->flags & VEHICLE_PLAYER_DRIVEN, 0u);
    // The "was" flag trails the current one by a frame: clear after the first update, set after
    // the second. That lag is how a first driven frame can be told apart.
    EXPECT_EQ(vi->flags & VEHICLE_WAS_PLAYER_DRIVEN, 0u);
    EXPECT_NE(c->typeBlock.flags3800 & (1u << 27), 0u) << "forced on while driven";
    Vehicle_Update(vi);
    EXPECT_NE(vi->flags & VEHICLE_WAS_PLAYER_DRIVEN, 0u);
    // Stepping out gives back the saved bit (clear).
    params.flagWords[kFlagWordD] = 0;
    Vehicle_Update(vi);
    EXPECT_EQ(vi->flags & VEHICLE_PLAYER_DRIVEN, 0u);
    EXPECT_EQ(c->typeBlock.flags3800 & (1u << 27), 0u);

    // A driven car: the kind's vehicle bit counts only with both car bits,
    // and only in the kind flags, not among the definition's vehicle flags.
    struct Case {
        uint32_t definition, kind;
        bool driven;
    };
    // Bit 0x2000 is the vehicle bit and bits 20 and 21 are the car bits. All three in the
    // definition give false, the vehicle bit with bit 20 alone in the kind gives false, and only
    // all three in the kind give true. The character stays player-controlled throughout, so the
    // flag words alone decide.
    for (const Case& k : {Case{0x2000, 0, false}, Case{0x2000 | (3u << 20), 0, false},
                          Case{0, 0x2000 | (1u << 20), false}, Case{0, 0x2000 | (3u << 20), true}}) {
        params.flagWords[kFlagWordD] = k.definition;
        entry.kindFlags = k.kind;
        Vehicle_Update(vi);
        EXPECT_EQ((vi->flags & VEHICLE_PLAYER_DRIVEN) != 0, k.driven) << std::hex << k.definition << " " << k.kind;
    }
}

TEST_F(VehicleFrame, APlayerHoldingTheSecondaryButtonMarksTheVehicleHintSeen)
{
    Drive(At(0, 1, 0));
    HintRecord hint{};
    hint.id = 53;
    hint.state = kHintPending;
    // The whole hint system is copied and put back at the end, because its record pointer is aimed
    // at a local that dies with the test.
    const HintSystem saved = gHints;
    gHints.records = &hint;
    gHints.count = 1;
    gHints.doneBits = nullptr;
    pad.valid = 1;
    // The button is already held during the first update, so the hint staying pending there is due
    // to the missing player and not to the input.
    pad.words[1] = 0x20;
    Vehicle_Update(vi);
    EXPECT_EQ(hint.state, kHintPending) << "not a player's vehicle";
    c->stateFlags |= kCharPlayerControlled;
    params.flagWords[kFlagWordD] = 0x1000;
    pad.words[1] = 0;
    Vehicle_Update(vi);
    EXPECT_EQ(hint.state, kHintPending) << "the button is not held";
    pad.words[1] = 0x20;
    Vehicle_Update(vi);
    EXPECT_EQ(hint.state, kHintDone);
    gHints = saved;
}

TEST_F(VehicleFrame, AnUpsideDownCarStandingStillJumpsItselfAfterOneSecond)
{
    KineMatrix roof = At(0, 1, 0);
    // Negating both the side and the up axis is a half turn about the forward axis, so the matrix
    // stays a proper rotation and not a mirror image.
    roof.row[0] = KineVec(-1, 0, 0, 0);
    roof.row[1] = KineVec(0, -1, 0, 0);
    Drive(roof);
    // An eighth of a second is exact in binary. After eight frames the timer is exactly 1.0, which
    // does not pass a strict comparison; the ninth makes 1.125 and triggers the jump. With 1/30
    // the rounding of the sum could move the count by a frame.
    Game_FrameTime = 0.125f; // exact sums: 8 frames make 1.0 s
    int frame = 0;
    // The limit of 60 frames ends the loop if the jump bit never comes, and the frame count check
    // then fails.
    while (!(vi->controlBits & 0x1u) && frame < 60) {
        // Gravity and contacts would set the car moving between frames, so its speeds are cleared
        // before each update to keep it standing still.
        pv->body->state->velocity = KineVec(0, 0, 0, 0);
        pv->body->state->angularVelocity = KineVec(0, 0, 0, 0);
        pv->forwardSpeed = 0.0f;
        Vehicle_Update(vi);
        ++frame;
    }
    EXPECT_EQ(frame, 9) << "the first frame past 1.0 s";
    EXPECT_GT(vi->upsideDownTimer, 1.0f);
}

TEST_F(VehicleFrame, AnAIVehicleNoseUpAgainstAWallHasItsStickZeroedAfterThreeSeconds)
{
    KineMatrix noseUp = At(0, 1, 0);
    // Pitched up by 60 degrees: steep, yet not on its back.
    noseUp.row[1] = KineVec(0, 0.5f, -0.8660254f, 0);
    // The forward axis rises by sin 60 = 0.866 while the up axis keeps a positive height of cos 60
    // = 0.5, so the upside-down case is not the one being tested.
    noseUp.row[2] = KineVec(0, 0.8660254f, 0.5f, 0);
    Drive(noseUp);
    CharacterInstance rider;
    // A separate rider at the controls, with no player flag on the character, makes this a
    // computer-driven vehicle.
    c->controlling = &rider;
    pad.valid = 1;
    pad.stickX = 0.5f;
    pad.stickY = 1.0f;
    pad.aiSpeedLimit = 100.0f;
    // Three seconds are 90 frames at 1/30 s. Frame 89 is at 2.97 s and must still pass the stick
    // through; running on to 95 leaves room for rounding in the summed timer.
    for (int frame = 1; frame <= 95; ++frame) {
        pv->body->state->velocity = KineVec(0, 0, 0, 0);
        // The pose is written back each frame, since the physics would otherwise let the nose drop
        // and end the stuck condition.
        pv->body->matrix = noseUp;
        Vehicle_Update(vi);
        if (frame == 89) {
            EXPECT_FLOAT_EQ(vi->steerInput, 0.5f) << "2.97 s: still pushing";
        }
    }
    EXPECT_GT(vi->aiStuckTimer, 3.0f);
    EXPECT_FLOAT_EQ(vi->steerInput, 0.0f);
    EXPECT_FLOAT_EQ(vi->throttleInput, 0.0f);
    // The lower of the two limits wins: base 20 against the pad's 100 gives 20.
    EXPECT_FLOAT_EQ(vi->topSpeed, 20.0f) << "the AI limit is above the base";
}

// An AI rider's pad has no controller: the character's own control step steers it
// towards the AI target, and the vehicle reads that through the real pad read.
TEST_F(VehicleFrame, AnAIDrivenVehicleSteersTowardsItsTargetAndKeepsToItsSpeed)
{
    // Each row gives a heading and a target, then the expected stick and top speed. Headings are
    // 16-bit, 0x10000 to the full turn, so 0x4000 is a quarter turn and faces +x. The character
    // stands at the origin, so the target is also the offset to it.
    struct Case {
        uint16_t yaw;
        float targetX, targetZ;
        float steer, throttle, topSpeed;
    } cases[] = {
        {0, 0.0f, 5.0f, 0.0f, 1.0f, 8.0f},        // ahead: full throttle at the run speed
        {0, 5.0f, 0.0f, 1.0f, 0.0f, 8.0f},        // to the right: full steer
        {0x4000, 5.0f, 0.0f, 0.0f, 1.0f, 8.0f},   // facing +x, the same point is ahead
        {0, 0.0f, 0.05f, 0.0f, 1.0f, 4.0f},       // nearly there: half the run speed
        {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0001f},     // arrived: stands
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yaw);
        // Folds the target into one number for the failure message: 50, 5, 5, 0.5 and 0 for the
        // five rows. The yaw traced above separates the two rows that give 5.
        SCOPED_TRACE(k.targetX + 10.0f * k.targetZ);
        Drive(At(0, 1, 0));
        params.runSpeed = 8.0f;
        params.walkSpeed = 4.0f;
        params.tiptoeSpeed = 1.0f;
        entry.kindFlags |= 0x2000;
        // A fresh pad for each case hides the fixture's one, so no input is carried over from the
        // row before.
        GamePadState pad;
        CharacterInstance rider;
        c->typeBlock.control = &pad;
        c->controlling = &rider;
        c->yaw = k.yaw;
        c->position[0] = c->position[1] = c->position[2] = 0.0f;
        c->ai.aiTarget[0] = k.targetX;
        c->ai.aiTarget[1] = 0.0f;
        c->ai.aiTarget[2] = k.targetZ;
        // Must run before the vehicle update: it turns the AI target into the pad's stick and
        // speed limit, which the update then reads.
        Character_Locomote(c.get());
        Vehicle_Update(vi);
        EXPECT_NEAR(vi->steerInput, k.steer, 1e-4f);
        EXPECT_NEAR(vi->throttleInput, k.throttle, 1e-4f);
        // The base top speed from Drive is 20, so the values of 8 and 4 come from the AI limit. On
        // arrival the limit is a tiny positive number and not zero.
        EXPECT_FLOAT_EQ(vi->topSpeed, k.topSpeed);
        // The pad and the rider are locals of this pass through the loop, so the character must
        // let go of both before they are destroyed.
        c->typeBlock.control = nullptr;
        c->controlling = nullptr;
    }
}

TEST_F(VehicleFrame, ABoostAddsTheMissingSpeedAlongTheForwardAxis)
{
    Drive(At(0, 5, 0));
    vi->boostSpeed = 20.0f;
    vi->boostTimer = 1.0f;
    pv->forwardSpeed = 15.0f;
    pv->body->state->velocity = KineVec(0, 0, 15, 0);
    // The boost alone, before the handling step sees the body.
    Game_FrameTime = 1.0f / 30.0f;
    const float vz = pv->body->state->velocity.z;
    Vehicle_Update(vi);
    // The boost wants 20 and the car does 15, so one frame adds the missing 5. The tolerance of
    // 0.5 takes up what the rest of the step does to the speed.
    EXPECT_NEAR(pv->body->state->velocity.z - vz, 5.0f, 0.5f);
    EXPECT_NEAR(vi->boostTimer, 1.0f - 1.0f / 30.0f, 1e-5f);
}

TEST_F(VehicleFrame, HitPointsPickTheDamagePoseEntryAndItsPoses)
{
    Drive(At(0, 1, 0));
    Vehicle_AttachCharacter(vi);
    // Gives this character its own stage entry 8. The first case has to show exactly these two
    // masks, 0x3 on and 0x4 off, while the other cases use entries the test did not define.
    c->vehicleDamageStages[8] = {kDamageStageDefined, 0x3u, 0x4u};
    struct Case {
        int8_t hp;
        uint16_t pose;
        uint32_t on, off;
    };
    // Hit points 0 come last: the contact pass wrecks the vehicle after it.
    for (const Case& k : {Case{15, 8, 0x3, 0x4}, Case{5, 3, 0x1F, 0x202}, Case{0, 0, 0x1F, 0x21E}}) {
        c->hitPoints = k.hp;
        Vehicle_Update(vi);
        EXPECT_EQ(vi->damagePose, k.pose) << int(k.hp);
        EXPECT_EQ(c->addedLayers, k.on) << int(k.hp);
        EXPECT_EQ(c->removedLayers, k.off) << int(k.hp);
    }
    // Five hit points set the stage to 3, and the last case at 0 hit points leaves that value
    // standing.
    EXPECT_EQ(vi->damageStage, 3u) << "stage -1 leaves the stage";
    EXPECT_EQ(vi->damageStageShown, 8u);
}

TEST_F(VehicleFrame, ArmourComesOffAtAStageWithoutIt)
{
    Drive(At(0, 1, 0));
    Vehicle_AttachCharacter(vi);
    c->vehicleFlags |= 1u << 2;
    // The armour bit changes which entry the same count picks: 5 hit points give entry 4 here, but
    // entry 3 without armour in the pose test.
    c->hitPoints = 5; // armoured: entry 4, which keeps the armour
    Vehicle_Update(vi);
    EXPECT_EQ(vi->damagePose, 4);
    EXPECT_TRUE(c->vehicleFlags & (1u << 2));
    EXPECT_FALSE(vi->flags & VEHICLE_ARMOUR_OFF);
    c->hitPoints = 4; // entry 3 has no armour
    Vehicle_Update(vi);
    // Losing the armour shows on both sides: the vehicle gains its flag and the character loses
    // its armour bit.
    EXPECT_TRUE(vi->flags & VEHICLE_ARMOUR_OFF);
    EXPECT_FALSE(c->vehicleFlags & (1u << 2));
}

TEST_F(VehicleFrame, APlaceRequestPutsTheVehicleAtTheCharacterFacingItsHeading)
{
    Drive(At(0, 1, 0));
    c->position[0] = 10.0f, c->position[1] = 2.0f, c->position[2] = -4.0f;
    c->yaw = 0x4000; // a quarter turn
    // The request is a one-shot bit: the update clears it once it has placed the vehicle, so later
    // frames do not put it back again.
    c->vehicleFlags |= 0x1u;
    c->hitPoints = 5;
    Vehicle_Update(vi);
    EXPECT_FALSE(c->vehicleFlags & 0x1u);
    // The chassis started at x = 0, so 10 can only come from the character. The tolerance allows
    // for the motion of one physics frame.
    EXPECT_NEAR(pv->body->matrix.row[3].x, 10.0f, 0.1f);
    EXPECT_NEAR(pv->body->matrix.row[2].x, 1.0f, 1e-3f) << "the forward axis along the heading";
    EXPECT_EQ(vi->damageStage, 3u);
    EXPECT_GT(vi->settle, 0.0f);
}

TEST_F(VehicleFrame, AKinematicDriveHoldsTheChassisWhereItBegan)
{
    Drive(At(0, 5, 0));
    c->vehicleFlags |= 1u << 7;
    Vehicle_Update(vi);
    EXPECT_TRUE(vi->flags & VEHICLE_KINEMATIC_WAS);
    // The snapshot is taken on the first kinematic frame. The ten further updates must not retake
    // it, or the held place could creep along with the chassis.
    const float y = vi->kinematicSnapshot.row[3].y;
    EXPECT_NEAR(y, pv->body->matrix.row[3].y, 0.5f);
    for (int i = 0; i < 10; ++i)
        Vehicle_Update(vi);
    EXPECT_EQ(vi->kinematicSnapshot.row[3].y, y) << "one snapshot for the whole drive";
    EXPECT_NE(pv->body->flags & BODY_NO_RESPONSE, 0) << "keyframed while driven kinematically";
    c->vehicleFlags &= ~(1u << 7);
    Vehicle_Update(vi);
    EXPECT_FALSE(vi->flags & VEHICLE_KINEMATIC_WAS);
    EXPECT_EQ(pv->body->flags & BODY_NO_RESPONSE, 0) << "simulated again";
}

TEST_F(VehicleFrame, ClassesWithoutProjectileDamageMakeDriverAndPassengerImmune)
{
    Drive(At(0, 1, 0));
    CharacterInstance passenger;
    c->passenger = &passenger;
    // The character is its own driver here, so the driver's protection bit is looked for on the
    // character itself.
    c->controlling = c.get();
    // The damage class table is global and is not covered by the fixture, so the test keeps the
    // flags and restores them itself.
    const uint8_t savedFlags = gDamageClasses[0].flags;
    gDamageClasses[0].flags = uint8_t(savedFlags & ~DAMAGECLASS_PROJECTILES);
    Vehicle_Update(vi);
    EXPECT_TRUE(c->typeBlock.flags3800 & (1u << 26));
    EXPECT_TRUE(c->protectionBits & (1u << 18));
    EXPECT_TRUE(passenger.protectionBits & (1u << 18));
    gDamageClasses[0].flags = uint8_t(savedFlags | DAMAGECLASS_PROJECTILES);
    Vehicle_Update(vi);
    EXPECT_FALSE(passenger.protectionBits & (1u << 18)) << "unarmoured and hurt by projectiles";
    gDamageClasses[0].flags = savedFlags;
}

TEST_F(VehicleFrame, SeatPointsFollowTheChassisAndTheRidersAreCarried)
{
    Drive(At(0, 1, 0));
    vi->sphereCount = 1;
    vi->spheres[0] = VehicleDamageSphere{{0.5f, 1.0f, 0.0f}, 0.3f};
    CharacterInstance rider;
    Entity* riderBody = kinetest::MakeBoxBody(KineVec(0.3f, 0.3f, 0.3f), At(0, 3, 0), 1.0f);
    rider.body = riderBody;
    c->controlling = &rider;
    c->centre[0] = 4.0f, c->centre[1] = 2.0f, c->centre[2] = 0.0f;
    Vehicle_Update(vi);
    ASSERT_EQ(vi->seatCount, 1u);
    // The seat point is the character's centre plus the sphere's offset turned by the chassis
    // axes: 4 + 0.5 along the side axis + 1 along the up axis, about 4.5 for a level car. The
    // chassis itself is at x = 0, so the centre is clearly the base. The radius travels in w.
    EXPECT_NEAR(vi->seatWorld[0].x, 4.0f + 0.5f * pv->bodyMatrix.row[0].x + pv->bodyMatrix.row[1].x, 1e-3f);
    EXPECT_FLOAT_EQ(vi->seatWorld[0].w, 0.3f);
    EXPECT_TRUE(rider.stateFlags & 0x80u);
    EXPECT_TRUE(rider.flags4536 & (1u << 30));
    EXPECT_TRUE(rider.flags4536 & (1u << 8));
    // This bit marks the carried rider only; the vehicle's own character must not get it.
    EXPECT_FALSE(c->flags4536 & (1u << 8));
    EXPECT_EQ(riderBody->GetContactGroup(), 0xFFFFFFFFu) << "only the vehicle's character leaves its contact group";
    EXPECT_EQ(c->body->GetContactGroup(), 0u) << "the vehicle's character's body rides in contact group 0";
    delete riderBody;
}

TEST_F(VehicleFrame, AVehicleBelowTheFloorIsLiftedBackWithoutVerticalSpeed)
{
    Drive(At(0, -20, 0));
    gCharacterLevel.killHeight = -9; // the floor a unit below, at -10
    pv->body->state->velocity = KineVec(1, -30, 0, 0);
    Vehicle_Update(vi);
    // The kill height of -9 puts the floor at -10, and the chassis is set 2 below that, at -12.
    // The fall speed of -30 is removed so that it does not drop straight back.
    EXPECT_FLOAT_EQ(pv->body->matrix.row[3].y, -12.0f);
    EXPECT_FLOAT_EQ(pv->body->state->velocity.y, 0.0f);
}

// In play the floor is the level's: a unit below its kill height.
TEST_F(VehicleFrame, TheLevelsFloorLiesAUnitBelowItsKillHeight)
{
    gCharacterLevel.killHeight = -8;
    Drive(At(0, -20, 0));
    Vehicle_Update(vi);
    // The same sum with another level value: -8 gives a floor of -9 and a chassis at -11, so the
    // height follows the global and is not fixed.
    EXPECT_FLOAT_EQ(pv->body->matrix.row[3].y, -11.0f);
}

TEST_F(VehicleFrame, APlacedVehicleStaysClearWhileSomethingOverlapsIt)
{
    Drive(At(0, 5, 0));
    Vehicle_UpdateClearance(vi);
    EXPECT_TRUE(pv->body->ignoreLayers & (1u << 6)) << "computer-driven: always clear";
    EXPECT_FLOAT_EQ(vi->clearanceTimer, 0.1f);

    // Set by hand, since this test calls the clearance step alone and the full update that derives
    // the flag does not run.
    vi->flags |= VEHICLE_PLAYER_DRIVEN;
    RigidBody* other = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f), At(0, 5, 0), 1.0f);
    scene->AddEntity(other);
    // Ten frames are 0.33 s, over three times the timer's 0.1 s, so the timer would have run out
    // without being renewed.
    for (int i = 0; i < 10; ++i)
        Vehicle_UpdateClearance(vi);
    EXPECT_FLOAT_EQ(vi->clearanceTimer, 0.1f) << "the overlap keeps renewing it";
    EXPECT_TRUE(pv->body->ignoreLayers & (1u << 6));
    scene->RemoveEntity(other);
    delete other;
    int frames = 0;
    while ((pv->body->ignoreLayers & (1u << 6)) && frames < 10) {
        Vehicle_UpdateClearance(vi);
        ++frames;
    }
    EXPECT_FALSE(pv->body->ignoreLayers & (1u << 6));
    // 0.1 s at 1/30 s a frame is three frames; rounding in the subtraction may leave a sliver that
    // takes a fourth.
    EXPECT_GE(frames, 3) << "cleared once the timer ran out";
    EXPECT_LE(frames, 4);
}

// The manager's frame floats the pointer over the one marked computer-driven
// vehicle, at the chassis, or at the character for a vehicle that follows it;
// the vehicle's own marker is left to its draw.
TEST_F(VehicleFrame, TheMarkedVehicleGetsTheFloatingPointerWhereItIs)
{
    WorldTextEntry* savedPool = gWorldTextPool;
    // The text pool is built inside this local buffer, so the global pool pointer must be put back
    // before the test returns.
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
    uint8_t* cursor = pool.data();
    uint8_t* end = pool.data() + pool.size();
    ASSERT_TRUE(WorldText_AllocPool(&cursor, &end));
    // Counts only entries in use whose draw function is the pickup pointer's, so other world text
    // does not disturb the checks.
    const auto pointers = [] {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse && gWorldTextPool[i].draw == &Pickups_DrawPointer)
                out.push_back(&gWorldTextPool[i]);
        return out;
    };
    AddGround();
    Drive(At(3, 0.8f, 4));
    manager->flags = VEHICLE_MANAGER_LOADED;
    // The manager's frame works from its active list, so the slot has to be entered there as well
    // as filled in.
    manager->active[manager->activeCount++] = vi;

    Vehicles_UpdateManager(manager.get());
    EXPECT_TRUE(pointers().empty()) << "nothing is marked";
    EXPECT_EQ(manager->focus, nullptr);

    c->vehicleFlags |= 1u << 5;
    Vehicles_UpdateManager(manager.get());
    ASSERT_EQ(manager->focus, c.get());
    auto shown = pointers();
    ASSERT_EQ(shown.size(), 1u);
    KineMatrix chassis;
    // The matrix is read after the update, because that frame may have moved the chassis from
    // where Drive put it.
    ASSERT_TRUE(Vehicle_GetMatrix(vi, chassis));
    EXPECT_FLOAT_EQ(shown[0]->position[0], chassis.row[3].x);
    EXPECT_FLOAT_EQ(shown[0]->position[1], chassis.row[3].y);
    EXPECT_FLOAT_EQ(shown[0]->position[2], chassis.row[3].z);
    EXPECT_FLOAT_EQ(vi->markerFade, 0.0f) << "the marker fades with the draws only";
    // Empties the pool, so the single entry found after the next frame is that frame's own pointer
    // and not this one.
    WorldText_Clear();

    // With this flag the vehicle follows its character. The character is moved well away from the
    // chassis, so x = -7 and z = 9 show which of the two the pointer used.
    vi->flags |= VEHICLE_NOT_DRIVABLE;
    c->position[0] = -7.0f, c->position[1] = 2.0f, c->position[2] = 9.0f;
    Vehicles_UpdateManager(manager.get());
    shown = pointers();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0]->position[0], -7.0f);
    EXPECT_FLOAT_EQ(shown[0]->position[2], 9.0f);
    WorldText_Clear();

    // Unmarked, the pointer goes.
    c->vehicleFlags &= ~(1u << 5);
    Vehicles_UpdateManager(manager.get());
    EXPECT_EQ(manager->focus, nullptr);
    EXPECT_TRUE(pointers().empty());
    gWorldTextPool = savedPool;
}

} // namespace
