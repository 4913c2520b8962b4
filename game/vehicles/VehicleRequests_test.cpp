#include "game/vehicles/VehicleRequests.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/support/StrHashUpper.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
        m->active[m->activeCount++] = vi;
    }
    void TearDown() override
    {
        gVehicleManager = saved;
        gVehiclePathPushForce = 0.0f;
    }
};

TEST_F(VehicleRequests, ACharacterWithoutAVehicleChangesNothingButThePushForce)
{
    const VehicleInstance before = *vi;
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
    EXPECT_EQ(std::memcmp(&before, vi, sizeof before), 0);
    EXPECT_EQ(Vehicles_IsWipedOut(&stranger), 0u);
    EXPECT_EQ(Vehicles_IsReversing(&stranger), 0u);
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&stranger), 0.0f);
    EXPECT_EQ(Vehicles_GetDamageSpheres(&stranger, nullptr, nullptr, nullptr, nullptr), 0u);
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
    Vehicles_SetTurnRates(&c, 0.0f, 6.0f);
    EXPECT_FLOAT_EQ(definition.turnRate, 4.0f) << "the definition takes both rates above 0";
    EXPECT_FLOAT_EQ(definition.turnRate2, 6.0f);
    c.entry = nullptr;
    Vehicles_SetSecondFlag7(&c, 1);
    Vehicles_SetHornAllowed(&c, 1);
    EXPECT_FLOAT_EQ(vi->speedScale, 0.5f);
    EXPECT_FLOAT_EQ(vi->boostSpeed, 20.0f);
    EXPECT_FLOAT_EQ(vi->boostTimer, 1.5f);
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 30.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[0], 4.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[1], 6.0f);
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
    EXPECT_EQ(centres[1], vi->spheres[1].centre);
    EXPECT_FLOAT_EQ(radii[1], 0.75f);
    EXPECT_EQ(flags[1], 9u);
}

TEST_F(VehicleRequests, TheStuckPulseRisesWithTheStuckTimeAndPulses)
{
    vi->stuckTimer = 2.5f;
    for (float clock : {0.0f, 0.1f, 0.125f, 0.3f, 0.375f, 0.8f, 7.6f}) {
        m->clock = clock;
        const float p = Vehicles_GetStuckPulse(&c);
        EXPECT_GE(p, 0.35f) << clock;
        EXPECT_LE(p, 0.65f) << clock;
    }
    m->clock = 0.0f;
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 0.5f);
    vi->stuckTimer = 0.5f;
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 0.0f);
    vi->stuckTimer = 9.0f;
    m->clock = 0.125f; // the sine's crest
    EXPECT_FLOAT_EQ(Vehicles_GetStuckPulse(&c), 1.0f) << "clamped";
}

TEST_F(VehicleRequests, ARemovedComputerDrivenCharacterPaysItsRespawnCost)
{
    vi->damageClass = 0;
    const uint8_t savedCost = gDamageClasses[0].respawnCost;
    gDamageClasses[0].respawnCost = 2;
    struct Case {
        uint8_t max;
        bool player;
        uint8_t after;
        bool keepsBit27;
    };
    for (const Case& k : {Case{3, false, 1, false}, Case{1, false, 0, false}, Case{5, false, 3, true},
                          Case{3, true, 3, true}}) {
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
    Vehicles_SetLayerBit(&c, 35, 1);
    EXPECT_EQ(body->ignoreLayers, 0u) << "not a vehicle body";
    c.flags4548 = 1u << 20;
    Vehicles_SetLayerBit(&c, 35, 1);
    EXPECT_EQ(body->ignoreLayers, 1u << 3);
    Vehicles_SetLayerBit(&c, 3, 0);
    EXPECT_EQ(body->ignoreLayers, 0u);
    pv.body = nullptr;
    vi->controller = nullptr;
}

TEST_F(VehicleRequests, RemovingTheCharacterLetsItsVehicleGo)
{
    c.vehicleHook = Vehicle_OnCharacterRemoved;
    Character_Remove(nullptr, &c);
    EXPECT_TRUE(vi->flags & VEHICLE_WRECKED) << "released by the manager's next pass";
    EXPECT_EQ(c.vehicleHook, nullptr);
}

} // namespace
