/*
 * Tests the emitter update and the ray to a body on a real car in a physics scene. The fixture
 * puts one vehicle into a manager and points one emitter record at a loaded trail type; each test
 * then changes flags, type or speed, calls Vehicle_UpdateEmitter and counts what came out.
 * Continuous particles are read from the trail's burst emitter, finite effects from the manager's
 * records and the live emitters, timed effects from timedFx. Frame time, the suspended word and
 * gVehicleManager are globals, so whatever changes them must put them back.
 */
#include "game/vehicles/VehicleEmitters.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using vehicletest::At;

class VehicleEmitterTest : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleManager> m = std::make_unique<VehicleManager>();
    CharacterInstance c;
    VehicleInstance* vi = nullptr;
    VehicleEmitterDef e{};
    ed::test::DataRoot root_;
    ParticleSystemScope particles_;
    int32_t trail_ = -1;
    float savedDt_ = 0.0f;

    // The particles the trail's burst emitter was given since the last look, which lets it go.
    int32_t Emitted() const
    {
        // Works on a copy of the index; releasing the emitter makes the next count start afresh
        // instead of adding to this one. No emitter counts as 0.
        int16_t burst = Particles_TypeAt(trail_)->burstEmitters[0];
        const ParticleEmitter* e = Particles_EmitterAt(burst);
        const int32_t n = e ? e->cursor : 0;
        if (burst >= 0)
            Particles_ReleaseEmitter(&burst);
        return n;
    }

    // The particle system's emitters of the trail in use.
    int32_t LiveTrails() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* p = Particles_EmitterAt(i); p && p->inUse && p->type == trail_)
                ++n;
        return n;
    }

    void SetUp() override
    {
        VehicleScene::SetUp();
        // Kept for TearDown, since the frame time is shared with other tests.
        savedDt_ = Game_FrameTime;
        // A second's emission: a rate is that many particles.
        Game_FrameTime = 1.001f;
        // The level's particle types hold the vehicle's trail, emitted at its rate.
        ASSERT_GE(ptltest::LoadPlainTypes(root_.root(), "stuff\\vehicle.ptl", {"J_L_TRAIL_01"}), 0);
        trail_ = Particles_FindType("J_L_TRAIL_01");
        ASSERT_GT(trail_, 0);
        partest::DefineFountain(); // timed effect 0
        vi = &m->instances[0];
        vi->manager = m.get();
        // Comes before pv is handed to the vehicle below.
        Make(vehicletest::kCarSetup, At(0, 1, 0));
        vi->controller = pv;
        vi->character = &c;
        vi->flags = VEHICLE_READY;
        m->flags = VEHICLE_MANAGER_LOADED;
        m->active[m->activeCount++] = vi;
        VehicleEmitterDef_Reset(&e);
        e.rateMin = 2;
        e.rateMax = 10;
        // The index fits in the low 16 bits and leaves 0x10000 clear, so this is a particle effect
        // and not a timed one.
        e.effect = uint32_t(trail_);
        // Active and velocity-linked, with neither kFinite nor kHasVelocity: the continuous path
        // with no velocity.
        e.flags = 0x2 | 0x1;
    }
    void TearDown() override
    {
        // Let go first, so the vehicle holds no pointer to the controller while the base scene is
        // taken down.
        vi->controller = nullptr;
        Game_FrameTime = savedDt_;
        TimedFx_Reset();
        VehicleScene::TearDown();
    }
};

TEST_F(VehicleEmitterTest, AVelocityLinkedEmitterFollowsTheSpeedFraction)
{
    // Halfway between 2 and 10: 2 + 8 * 0.5 = 6.
    vi->speedFraction = 0.5f;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(Emitted(), 6);
    // Above 1 the fraction is clamped, so the rate stops at 10.
    vi->speedFraction = 1.7f;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(Emitted(), 10);
    e.flags = 0x2;
    vi->speedFraction = 0.0f;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(Emitted(), 10) << "not linked: the maximum";
    e.flags = 0x1;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(Emitted(), 0) << "inactive";
    e.flags = 0x2;
    // Read as a signed 16-bit index this is -1, which ends the update before anything is emitted.
    e.effect = 0xFFFF;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(Emitted(), 0) << "no effect";
}

TEST_F(VehicleEmitterTest, AWaterOnlyEmitterStopsForABoatOutOfTheWaterButNotForACar)
{
    // Not velocity-linked, so each case that emits gives the full 10 whatever the speed.
    e.flags = 0x2 | 0x8;
    struct Case {
        int32_t type;
        float water;
        bool emits;
    };
    // The boat at 0.5 tests the limit itself, which counts as out of the water. The car emits when
    // quite dry because the water test applies only to boats and amphibious vehicles.
    for (const Case& k : {Case{VEHICLE_BOAT, 0.8f, true}, Case{VEHICLE_BOAT, 0.5f, false},
                          Case{VEHICLE_CAR, 0.0f, true}, Case{VEHICLE_AMPHIBIOUS, 0.2f, false}}) {
        vi->type = k.type;
        vi->waterFraction = k.water;
        vi->displayMatrix = At(0, 1, 0);
        Vehicle_UpdateEmitter(vi, &e);
        EXPECT_EQ(Emitted(), k.emits ? 10 : 0) << k.type << " " << k.water;
    }
}

TEST_F(VehicleEmitterTest, AFiniteLinkedEffectWaitsForTheWheelsToTurn)
{
    e.flags = 0x2 | 0x4 | 0x1;
    // The wheels stand still, so the motion measure is below 0.01 and the update returns before it
    // reaches the manager's records.
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(LiveTrails(), 0);
    EXPECT_EQ(m->emitterCount, 0);
    // The finite path looks at wheel spin and not at speedFraction, so this alone opens it.
    pv->wheels[0]->spin = 3.0f;
    Vehicle_UpdateEmitter(vi, &e);
    // A second update with the same record must refresh the effect already running, not add
    // another.
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(LiveTrails(), 1) << "one live effect per record";
    EXPECT_EQ(m->emitterCount, 1);
}

TEST_F(VehicleEmitterTest, AnOrientedTimedEffectWaitsWhileTheEffectsAreSuspended)
{
    // Without the velocity link the motion test is skipped, so a car at rest gets as far as the
    // suspended check.
    e.flags = 0x2 | 0x4;
    e.effect = 0x10000u | 0u; // a timed-effect definition
    EffectsSystemSuspendedWord = 1;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(timedFx.instanceCount, 0);
    EffectsSystemSuspendedWord = 0;
    Vehicle_UpdateEmitter(vi, &e);
    EXPECT_EQ(timedFx.instanceCount, 1);
    EXPECT_EQ(m->emitterCount, 0) << "a timed effect takes no pool record";
    // A continuous timed effect does not ask.
    e.flags = 0x2;
    // The continuous path starts timed effects before that check, so the count still rises from 1
    // to 2.
    EffectsSystemSuspendedWord = 1;
    Vehicle_UpdateEmitter(vi, &e);
    EffectsSystemSuspendedWord = 0;
    EXPECT_EQ(timedFx.instanceCount, 2);
}

TEST_F(VehicleEmitterTest, TheRayToABodyMeasuresToItsSurface)
{
    // Drives no vehicle, so no body is found and the full length comes back.
    CharacterInstance stranger;
    // Marker values that show whether a call wrote to out.
    float out[3] = {9, 9, 9};
    const float from[3] = {0, 1, 6};
    EXPECT_FLOAT_EQ(Vehicle_RayToBody(m.get(), &stranger, from, 20.0f, out), 20.0f);
    EXPECT_FLOAT_EQ(out[0], 9.0f) << "untouched";
    VehicleManager* savedManager = gVehicleManager;
    gVehicleManager = nullptr;
    EXPECT_FLOAT_EQ(Vehicles_RayToBody(&c, from, 20.0f), 20.0f);
    gVehicleManager = savedManager;
    const float z = pv->body->matrix.row[3].z;
    // The ray runs from z = 6 towards the body's origin and stops at the near face. With the body
    // at z = 0 that is 6 - 1.8 = 4.2, a fraction of 0.21 of the 20 units.
    const float d = Vehicle_RayToBody(m.get(), &c, from, 20.0f, out);
    EXPECT_NEAR(d, 6.0f - z - 1.8f, 0.05f) << "the body's half length is 1.8";
    EXPECT_NEAR(out[2], z + 1.8f, 0.05f);
}

} // namespace
