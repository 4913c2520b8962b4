/*
 * Checks the vehicle requests against a hand-built manager holding one active vehicle, without
 * running any vehicle update. Each test sets fields on the instance or its character, makes the
 * request and reads the fields back; some attach a real box body and a bare controller to reach
 * the physics side. A second fixture runs on the pickup system to see what a player's hit drops.
 * The global manager is swapped in for each test and put back afterwards, because the requests
 * find their vehicle through it.
 */
#include "game/vehicles/VehicleRequests.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/basics/StrHashUpper.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/pickups/PickupTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The character c drives instance 0, while stranger is never given a vehicle and serves for the
// cases where the lookup finds none.
class VehicleRequests : public ::testing::Test {
protected:
    std::unique_ptr<VehicleManager> m = std::make_unique<VehicleManager>();
    CharacterInstance c;
    CharacterInstance stranger;
    VehicleManager* saved = nullptr;
    VehicleInstance* vi = nullptr;

    void SetUp() override
    {
        saved = gVehicleManager;
        gVehicleManager = m.get();
        m->flags = VEHICLE_MANAGER_LOADED;
        vi = &m->instances[0];
        vi->character = &c;
        // The lookup is for active vehicles, so filling the instance alone would not be enough.
        m->active[m->activeCount++] = vi;
    }
    void TearDown() override
    {
        gVehicleManager = saved;
        // The push force is a global that outlives the fixture, so a value set by one test must
        // not reach the next.
        gVehiclePathPushForce = 0.0f;
    }
};

TEST_F(VehicleRequests, ACharacterWithoutAVehicleChangesNothingButThePushForce)
{
    const VehicleInstance before = *vi;
    // The stranger gets the armour bit and the vehicle-body bit, so that it is the missing vehicle
    // that stops the hit and layer requests, not an earlier test of these bits.
    stranger.vehicleFlags = 1u << 2;
    stranger.flags4548 = 1u << 20;
    Vehicles_SetSpeedScale(&stranger, 3.0f);
    Vehicles_SetBoost(&stranger, 20.0f, 1.0f);
    Vehicles_SetMaxVelocity(&stranger, 9.0f);
    Vehicles_SetTurnRates(&stranger, 1.0f, 2.0f);
    Vehicles_SetSecondFlag7(&stranger, 1);
    Vehicles_SetHornAllowed(&stranger, 1);
    Vehicles_OnCharacterHit(m.get(), &stranger);
    Vehicles_SetEmitterActive(&stranger, "Smoke", 1);
    Vehicles_SetLayerBit(&stranger, 3, 1);
    Vehicle_OnCharacterRemoved(&stranger);
    Vehicles_SetPathSpline(&stranger, "DINGYSPLINE", 7.5f);
    EXPECT_FLOAT_EQ(gVehiclePathPushForce, 7.5f);
    EXPECT_EQ(stranger.vehicleFlags, 1u << 2);
    // Comparing the whole instance catches a write to any field, including ones no request is
    // meant to touch.
    EXPECT_EQ(std::memcmp(&before, vi, sizeof before), 0);
    EXPECT_EQ(Vehicles_IsWipedOut(&stranger), 0u);
    EXPECT_EQ(Vehicles_IsReversing(&stranger), 0u);
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&stranger), 0.0f);
    EXPECT_EQ(Vehicles_GetDamageSpheres(&stranger, nullptr, nullptr, nullptr, nullptr), 0u);
    // The water is far above the stranger, so only the missing vehicle can make the answer 0.
    stranger.waterContact = 1;
    stranger.waterHeight = 100.0f;
    EXPECT_EQ(Vehicles_IsSubmerged(&stranger), 0u);
    Vehicles_SetCollidable(&stranger, 0);
    gVehicleManager = nullptr;
    EXPECT_EQ(Vehicles_IsWipedOut(&c), 0u) << "no manager";
}

TEST_F(VehicleRequests, RequestsReachTheVehicle)
{
    Vehicles_SetSpeedScale(&c, 0.5f);
    Vehicles_SetBoost(&c, 20.0f, 1.5f);
    vi->baseTopSpeed = 12.0f;
    Vehicles_SetMaxVelocity(&c, 0.0f);
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 12.0f) << "0.0 keeps it";
    Vehicles_SetMaxVelocity(&c, 30.0f);
    vi->turnRates[0] = 4.0f;
    CharacterParams definition;
    CharListEntry entry;
    entry.params = &definition;
    c.entry = &entry;
    // The first rate is 0, so the 4.0 stored above must survive and still be written to the
    // definition along with the new 6.0.
    Vehicles_SetTurnRates(&c, 0.0f, 6.0f);
    EXPECT_FLOAT_EQ(definition.turnRate, 4.0f) << "the definition takes both rates above 0";
    EXPECT_FLOAT_EQ(definition.turnRate2, 6.0f);
    // The entry is a local of this test and the character is not, so the link is cut once it has
    // served.
    c.entry = nullptr;
    Vehicles_SetSecondFlag7(&c, 1);
    Vehicles_SetHornAllowed(&c, 1);
    EXPECT_FLOAT_EQ(vi->speedScale, 0.5f);
    EXPECT_FLOAT_EQ(vi->boostSpeed, 20.0f);
    EXPECT_FLOAT_EQ(vi->boostTimer, 1.5f);
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 30.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[0], 4.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[1], 6.0f);
    // 0xA0 is the two bits 0x80 and 0x20 together, one from each of the setters above.
    EXPECT_EQ(vi->secondFlags & 0xA0u, 0xA0u);
    Vehicles_SetHornAllowed(&c, 0);
    EXPECT_EQ(vi->secondFlags & 0x20u, 0u);

    c.vehicleFlags = 1u << 2;
    Vehicles_OnCharacterHit(m.get(), &c);
    EXPECT_NE(vi->flags & VEHICLE_ARMOUR_OFF, 0u);
    EXPECT_EQ(c.vehicleFlags & (1u << 2), 0u);

    vi->emitterCount = 2;
    vi->emitters[0].id = RyStrHashUpper("Dust");
    vi->emitters[1].id = RyStrHashUpper("Smoke");
    // The name is given in lower case on purpose: it must still match the emitter stored as
    // "Smoke" and leave "Dust" alone.
    Vehicles_SetEmitterActive(&c, "smoke", 1);
    EXPECT_EQ(vi->emitters[1].flags & 0x2u, 0x2u);
    EXPECT_EQ(vi->emitters[0].flags & 0x2u, 0u);

    vi->sphereCount = 2;
    vi->spheres[1].radius = 0.75f;
    vi->sphereFlags[1] = 9;
    const float* centres[4];
    float radii[4];
    uint32_t flags[4];
    ASSERT_EQ(Vehicles_GetDamageSpheres(&c, centres, nullptr, radii, flags), 2u);
    // The addresses are compared, not the coordinates: the request hands out pointers into the
    // instance.
    EXPECT_EQ(centres[1], vi->spheres[1].centre);
    EXPECT_FLOAT_EQ(radii[1], 0.75f);
    EXPECT_EQ(flags[1], 9u);
}

TEST_F(VehicleRequests, TheStuckPulseRisesWithTheStuckTimeAndPulses)
{
    // 2.5 s gives a strength of 0.5, and the sine swings it by 30 percent, hence the bounds 0.5 *
    // 0.7 = 0.35 and 0.5 * 1.3 = 0.65. Clocks 0.125 and 0.375 are the crest and the trough.
    vi->stuckTimer = 2.5f;
    for (float clock : {0.0f, 0.1f, 0.125f, 0.3f, 0.375f, 0.8f, 7.6f}) {
        m->clock = clock;
        const float p = Vehicles_GetStuckPulse(&c);
        EXPECT_GE(p, 0.35f) << clock;
        EXPECT_LE(p, 0.65f) << clock;
    }
    // At clock 0 the sine is 0 and the bare strength shows.
    m->clock = 0.0f;
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 0.5f);
    vi->stuckTimer = 0.5f;
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 0.0f);
    // Past 4 s the strength is 1, so the crest would be 1.3 without the final clamp.
    vi->stuckTimer = 9.0f;
    m->clock = 0.125f; // the sine's crest
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 1.0f) << "clamped";
}

TEST_F(VehicleRequests, ARemovedComputerDrivenCharacterPaysItsRespawnCost)
{
    vi->damageClass = 0;
    // The damage class table is global, so the cost is put back at the end for other tests.
    const uint8_t savedCost = gDamageClasses[0].respawnCost;
    gDamageClasses[0].respawnCost = 2;
    struct Case {
        uint8_t max;
        bool player;
        uint8_t after;
        bool keepsBit27;
    };
    // At a cost of 2: 3 leaves 1 and loses bit 27, 1 stops at 0 instead of wrapping, 5 leaves 3
    // and keeps the bit, and a player with 3 pays nothing.
    for (const Case& k : {Case{3, false, 1, false}, Case{1, false, 0, false}, Case{5, false, 3, true},
                          Case{3, true, 3, true}}) {
        // Cleared in every round, or the wrecked flag from the round before would satisfy the last
        // check.
        vi->flags = 0;
        c.maxHitPoints = k.max;
        c.stateFlags = k.player ? kCharPlayerControlled : 0u;
        c.typeBlock.flags3800 = 1u << 27;
        Vehicle_OnCharacterRemoved(&c);
        EXPECT_EQ(c.maxHitPoints, k.after) << int(k.max);
        EXPECT_EQ((c.typeBlock.flags3800 & (1u << 27)) != 0, k.keepsBit27) << int(k.max);
        EXPECT_NE(vi->flags & VEHICLE_WRECKED, 0u) << "released next update";
    }
    gDamageClasses[0].respawnCost = savedCost;
}

TEST_F(VehicleRequests, ALayerBitIsTakenModuloThirtyTwo)
{
    auto body = std::unique_ptr<RigidBody>(kinetest::MakeBoxBody(KineVec(1, 1, 1), KineIdentity(), 1.0f));
    poVehicle pv;
    pv.body = body.get();
    vi->controller = &pv;
    // Bit 35 is 3 modulo 32. This first call must do nothing, as the character does not yet have
    // its vehicle-body bit.
    Vehicles_SetLayerBit(&c, 35, 1);
    EXPECT_EQ(body->ignoreLayers, 0u) << "not a vehicle body";
    c.flags4548 = 1u << 20;
    Vehicles_SetLayerBit(&c, 35, 1);
    EXPECT_EQ(body->ignoreLayers, 1u << 3);
    // Clearing by the plain number 3 shows that both numbers mean the same layer.
    Vehicles_SetLayerBit(&c, 3, 0);
    EXPECT_EQ(body->ignoreLayers, 0u);
    pv.body = nullptr;
    // The fixture's instance outlives the local controller, so the pointer is dropped before the
    // controller goes out of scope.
    vi->controller = nullptr;
}

// A car of height 1.0 at scale 1 is under once the water is more than 0.75 above its base.
TEST_F(VehicleRequests, OnlyALandVehicleInWaterAboveThreeQuartersOfItsHeightIsSubmerged)
{
    c.waterContact = 1;
    c.capsuleBottom = -0.5f;
    c.capsuleTop = 0.5f;
    c.scale = 1.0f;
    // With the base at 2.0 the limit is 2.75, which 2.8 passes and 2.7 does not. The remaining
    // rows keep 2.8 and change one condition each: the type, the not-drivable flag or the water
    // contact.
    c.position[1] = 2.0f;
    struct Case {
        float water;
        uint32_t type;
        uint32_t flags;
        uint8_t contact;
        uint32_t expected;
    } cases[] = {
        {2.8f, VEHICLE_CAR, 0, 1, 1},     {2.7f, VEHICLE_CAR, 0, 1, 0},
        {2.8f, VEHICLE_BOAT, 0, 1, 0},    {2.8f, VEHICLE_AMPHIBIOUS, 0, 1, 0},
        {2.8f, VEHICLE_CAR, VEHICLE_NOT_DRIVABLE, 1, 0}, {2.8f, VEHICLE_CAR, 0, 0, 0},
    };
    for (const Case& k : cases) {
        c.waterHeight = k.water;
        vi->type = int32_t(k.type);
        vi->flags = k.flags;
        c.waterContact = k.contact;
        EXPECT_EQ(Vehicles_IsSubmerged(&c), k.expected) << k.water << " " << k.type << " " << k.flags;
    }
    // Wheels off the ground (the low-contact flag) count as afloat.
    poVehicle pv;
    pv.flags = POVEHICLE_LOW_CONTACT;
    vi->controller = &pv;
    vi->type = VEHICLE_CAR;
    // Without the ready flag the controller's flags would not be looked at, and this water level
    // would count as submerged, as in the first row.
    vi->flags = VEHICLE_READY;
    c.waterHeight = 2.8f;
    EXPECT_EQ(Vehicles_IsSubmerged(&c), 0u);
    vi->controller = nullptr;
}

TEST_F(VehicleRequests, APlainVehicleIsAnActiveBodyNeitherWaterNorFlying)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c.entry = &entry;
    EXPECT_EQ(Character_IsPlainVehicle(&c), 0u) << "not an active vehicle body";
    c.flags4548 = 1u << 20;
    const struct {
        // A plain vehicle needs both bit 12 and bit 14 clear, while the second query reports bit
        // 14 whatever bit 12 says.
        uint32_t flags, plain, bit14;
    } cases[] = {{0, 1, 0}, {1u << 12, 0, 0}, {1u << 14, 0, 1}, {(1u << 12) | (1u << 14), 0, 1}};
    for (const auto& k : cases) {
        params.flagWords[kFlagWordD] = k.flags;
        EXPECT_EQ(Character_IsPlainVehicle(&c), k.plain) << k.flags;
        EXPECT_EQ(Character_TestVehicleDefFlag14(&c), k.bit14) << k.flags;
    }
    c.entry = nullptr;
}

TEST_F(VehicleRequests, CollidableTakesTheBodyIntoAndOutOfQueries)
{
    auto body = std::unique_ptr<RigidBody>(kinetest::MakeBoxBody(KineVec(1, 1, 1), KineIdentity(), 1.0f));
    poVehicle pv;
    pv.body = body.get();
    vi->controller = &pv;
    // Taken out first and put back after, so each check sees a change made by the request and not
    // the state the body was built with.
    Vehicles_SetCollidable(&c, 0);
    EXPECT_EQ(body->geom->flags & GEOMF_QUERYABLE, 0);
    Vehicles_SetCollidable(&c, 1);
    EXPECT_NE(body->geom->flags & GEOMF_QUERYABLE, 0);
    pv.body = nullptr;
    vi->controller = nullptr;
}

TEST_F(VehicleRequests, ClearingProtectionFreesACarriedBodyOrEndsAVehiclesProtection)
{
    auto body = std::unique_ptr<RigidBody>(kinetest::MakeBoxBody(KineVec(1, 1, 1), KineIdentity(), 1.0f));
    // Cleared by hand, so that finding it set afterwards proves the request did it.
    body->flags &= uint8_t(~BODY_CONTINUOUS);
    CharacterInstance rider;
    rider.stateFlags = 0x80u;
    // The rider is a vehicle body and c is not, so one call runs both branches: the rider's timer
    // ends while c keeps its 2.0.
    rider.flags4548 = 1u << 20;
    rider.protectionTimer = 2.0f;
    c.body = body.get();
    c.stateFlags = 0x80u;
    c.protectionTimer = 2.0f;
    c.controlling = &rider;
    Vehicle_ClearProtection(&c);
    EXPECT_NE(body->flags & BODY_CONTINUOUS, 0) << "a carried body is simulated again";
    EXPECT_EQ(c.stateFlags & 0x80u, 0u);
    EXPECT_EQ(c.protectionTimer, 2.0f);
    EXPECT_EQ(rider.stateFlags & 0x80u, 0u);
    EXPECT_EQ(rider.protectionTimer, 0.0f) << "the rider is a vehicle body";
    // Now c is a vehicle body as well, and the same call ends its timer.
    c.flags4548 = 1u << 20;
    Vehicle_ClearProtection(&c);
    EXPECT_EQ(c.protectionTimer, 0.0f);
    c.body = nullptr;
    c.controlling = nullptr;
}

TEST_F(VehicleRequests, RemovingTheCharacterLetsItsVehicleGo)
{
    // Removal reaches the vehicle through this hook; afterwards the character must no longer hold
    // it.
    c.vehicleHook = Vehicle_OnCharacterRemoved;
    Character_Remove(nullptr, &c);
    EXPECT_TRUE(vi->flags & VEHICLE_WRECKED) << "released by the manager's next pass";
    EXPECT_EQ(c.vehicleHook, nullptr);
}

} // namespace

// The start-up's pickup spawner on the real pickups: a player's hit on a
// vehicle without hit points drops studs worth ten, counted for that player
// (a vehicle area counts them at once).
class VehicleHitPickups : public pickup_test::PickupFixture {};

TEST_F(VehicleHitPickups, APlayersHitOnAWreckDropsTenStudsForThatPlayer)
{
    area.flags = kAreaVehicle;
    CharacterInstance attacker;
    attacker.playerIndex = 0;
    const float at[3] = {0.0f, 0.0f, 0.0f}, raise[3] = {0.0f, 3.0f, 0.0f};
    // Only the difference counts, so studs the player already had don't matter.
    const uint64_t before = Studs(0);
    Vehicles_SpawnPickups(&attacker, at, raise, 1.0f, 0.5f, 1, Vehicles_SetPickupValueHook);
    EXPECT_EQ(Studs(0), before + 10u);
}

// Only a player's hit on a vehicle body left without hit points drops the
// pickup: one part, raised three units above the vehicle.
TEST_F(VehicleHitPickups, OnlyAPlayersHitOnAnEmptiedVehicleDropsOnePickupAboveIt)
{
    // No vehicle is registered with this manager: the request asks only that one exists and judges
    // the car by its own state.
    VehicleManager manager;
    VehicleManager* const keptManager = gVehicleManager;
    gVehicleManager = &manager;
    CharacterInstance attacker;
    attacker.playerIndex = 0;
    attacker.stateFlags = kCharPlayerControlled;
    CharacterInstance car;
    car.flags4548 = 1u << 20;
    car.position[0] = 100.0f, car.position[1] = 1.0f, car.position[2] = 100.0f;
    // The three calls change one condition at a time: first a hit point left, then an attacker who
    // is not a player, and last the one case that must drop something.
    car.hitPoints = 1;
    Vehicles_OnHitWithoutHitPoints(&attacker, &car);
    EXPECT_EQ(LiveParts(), 0) << "hit points left";
    car.hitPoints = 0;
    attacker.stateFlags = 0;
    Vehicles_OnHitWithoutHitPoints(&attacker, &car);
    EXPECT_EQ(LiveParts(), 0) << "not a player's hit";
    attacker.stateFlags = kCharPlayerControlled;
    Vehicles_OnHitWithoutHitPoints(&attacker, &car);
    ASSERT_EQ(LiveParts(), 1);
    // The live part may sit in any slot, so all are searched. The car is at y 1.0, and the raise
    // of 3.0 puts the part at 4.0.
    for (int32_t i = 0; i < effectParts.count; ++i)
        if (effectParts.parts[i].flags & PART_STATE_LIVE) {
            EXPECT_FLOAT_EQ(effectParts.parts[i].position[1], 4.0f) << "raised by three";
        }
    gVehicleManager = keptManager;
}
