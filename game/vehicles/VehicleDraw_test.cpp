/*
 * Runs the vehicle drawing and effect code on a simulated car and checks the wheel snapshot, the
 * fuse-time text and the particles it starts. The fixture ties instance 0 of a manager to the
 * scene's physics vehicle and to a character, and gives each effect number its own particle type
 * so that starts can be counted by number. A test sets fields of the instance, vehicle or
 * character by hand, calls the update or draw, and reads the result back from the particle helper,
 * the text pool or the flags. The frame time is a global that decides how many particles a burst
 * emits, so it is fixed for each test and put back afterwards.
 */
#include "game/vehicles/VehicleDraw.h"
#include "game/hud/WorldText.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/vehicles/VehicleParticlesTestSupport_test.h"
#include "game/vehicles/VehicleTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using vehicletest::At;

// A car on the real physics library, its effects in the real particle system.
class VehicleDrawing : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    // Points into manager->instances, so it is valid only as long as the manager lives.
    VehicleInstance* vi = nullptr;
    float savedDt = 0.0f;
    int parts[3] = {1, 2, 3}; // wheel, axle, shock models
    vehicletest::VehicleParticles particles;

    void SetUp() override
    {
        VehicleScene::SetUp();
        AddGround();
        savedDt = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
        // Every effect name resolves to a particle type of its own.
        ASSERT_NO_FATAL_FAILURE(particles.Load(manager.get()));
        vi = &manager->instances[0];
        vi->manager = manager.get();
        // Has to come before the lines below, which read pv for the controller and the wheel
        // count.
        Make(vehicletest::kCarSetup, At(0, 1.2f, 0));
        vi->controller = pv;
        vi->character = c.get();
        vi->flags = VEHICLE_READY;
        vi->skidScale = 1.0f;
        c->vehicleActive = 1;
        c->stateFlags = kCharActive;
        for (int32_t i = 0; i < pv->wheelCount; ++i) {
            // The models are the addresses of plain ints: they only have to be non-null and must
            // not be used as real models.
            vi->wheelVisuals[i].special = &parts[0];
            vi->wheelVisuals[i].flags = 0x1u;
            vi->axleVisuals[i].special = &parts[1];
            vi->axleVisuals[i].flags = 0x1u;
        }
    }
    void TearDown() override
    {
        // The manager is destroyed after TearDown, so its instance must not still refer to the
        // scene's vehicle by then.
        vi->controller = nullptr;
        Game_FrameTime = savedDt;
        VehicleScene::TearDown();
    }
    int Count(int32_t effect) const { return particles.Started(effect); }
};

TEST_F(VehicleDrawing, TwoDrawsInOneStepShareTheSnapshotAndTheNextStepRebuildsIt)
{
    const VehicleWheelSnapshot* first = poVehicle_BuildWheelSnapshot(pv);
    ASSERT_NE(first, nullptr);
    // A copy, because the second build returns the same object: comparing through the pointers
    // would compare the snapshot with itself.
    const KineMatrix local = first->wheels[0].local;
    // Turned without a physics step, so row 1 would change if the snapshot were rebuilt here.
    pv->wheels[0]->rotation = 0.3f;
    const VehicleWheelSnapshot* second = poVehicle_BuildWheelSnapshot(pv);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->wheels[0].local.row[1].y, local.row[1].y) << "not rebuilt within the step";
    VehicleControls controls;
    poVehicle_Step(pv, 1.0f / 30.0f, &controls);
    // The step can change the wheel's rotation, so the same 0.3 is set again before the third
    // build.
    pv->wheels[0]->rotation = 0.3f;
    const VehicleWheelSnapshot* third = poVehicle_BuildWheelSnapshot(pv);
    EXPECT_NE(third->wheels[0].local.row[1].y, local.row[1].y) << "rebuilt after the step";
}

TEST_F(VehicleDrawing, AWheelSteeredBySixtyDegreesIsDrawnAtFortyFive)
{
    pv->steerAngle = 60.0f;
    pv->wheels[0]->steering = 1.0f;
    const VehicleWheelSnapshot* s = poVehicle_BuildWheelSnapshot(pv);
    ASSERT_NE(s, nullptr);
    const KineVec4& r = s->wheels[0].local.row[0];
    // A turn by an angle t about y makes row 0 (cos t, 0, -sin t), so atan2(-z, x) gives t back;
    // 57.29578 converts it to degrees.
    EXPECT_NEAR(std::atan2(-r.z, r.x) * 57.29578f, 45.0f, 0.05f);
    // The limit affects only the turn: the wheel still sits at its mount.
    EXPECT_FLOAT_EQ(s->wheels[0].local.row[3].x, pv->wheels[0]->mount.x);
}

// A marked driver's fuse time shows over it in red while the vehicle is drawn.
TEST_F(VehicleDrawing, AMarkedDriversFuseTimeShowsAsRedWorldText)
{
    WorldTextEntry* const savedPool = gWorldTextPool;
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = pool.data();
    uint8_t* end = pool.data() + pool.size();
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    const auto shown = [] {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                texts.push_back(gWorldTextPool[i].text);
        return texts;
    };
    // Drawn once without the mark, so the text found later can only come from marking the
    // character.
    Vehicle_Draw(vi);
    EXPECT_TRUE(shown().empty()) << "not marked";
    c->marked = 1;
    c->markTime = 3.25f;
    c->textPoint[1] = 2.0f;
    Vehicle_Draw(vi);
    // Exactly one entry is expected, and a float holds 3.25 exactly, so the text does not hinge on
    // rounding.
    ASSERT_EQ(shown(), std::vector<std::string>{"3.25"});
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse) {
            EXPECT_EQ(gWorldTextPool[i].red, 255);
            EXPECT_EQ(gWorldTextPool[i].green, 0);
        }
    // The buffer dies with this test, so the global must stop pointing into it.
    gWorldTextPool = savedPool;
}

TEST_F(VehicleDrawing, ALandingAfterLongEnoughInTheAirStartsTheSurfacesEffect)
{
    struct Case {
        float airTime;
        bool night;
        int32_t effect; // -1 none
    };
    // The same surface gives effect 16 by day and 30 by night; 0.4 s off the ground is too short
    // for either.
    for (const Case& k : {Case{0.6f, false, 16}, Case{0.6f, true, 30}, Case{0.4f, false, -1}}) {
        particles.Clear();
        manager->flags = k.night ? VEHICLE_MANAGER_NIGHT : 0u;
        // Low contact before and none now marks the step of the landing itself, while
        // lowContactTime still holds how long the car was up.
        vi->flags = (vi->flags | VEHICLE_LOW_CONTACT_WAS) & ~VEHICLE_LOW_CONTACT;
        pv->lowContactTime = k.airTime;
        vi->surfaceKind = 25; // sand
        c->groundHeight = 0.25f;
        Vehicle_UpdateEffects(vi);
        int landings = 0;
        // The update may start other effects too, so only numbers 16 to 36 count as landing
        // effects.
        for (const vehicletest::StartedEmitter& e : particles.Started())
            if (e.effect >= 16 && e.effect <= 36) {
                ++landings;
                EXPECT_EQ(e.effect, k.effect);
                EXPECT_EQ(e.lives, 1) << "a one-shot";
                EXPECT_FLOAT_EQ(e.y, 0.25f) << "at the ground height";
            }
        EXPECT_EQ(landings, k.effect < 0 ? 0 : 1) << k.airTime;
        // The pending landing is used up in all three cases, also when the air time was too short
        // for an effect.
        EXPECT_FALSE(vi->flags & VEHICLE_LANDING_DUE);
    }
}

TEST_F(VehicleDrawing, AHardImpactEmitsDebrisOnceAndASparkBurst)
{
    vi->contactCount = 1;
    vi->strongestContact = 0;
    vi->contacts[0].impactSpeed = 5.5f;
    vi->contacts[0].normal = KineVec(1.0f, 0, 0, 0);
    vi->contacts[0].relativeVelocity = KineVec(0, 0, 0, 0);
    // The update sounds the impact first; its cooldown does not hold the debris back.
    Vehicle_UpdateSounds(vi);
    EXPECT_FLOAT_EQ(vi->impactCooldown, 0.2f);
    Vehicle_UpdateEffects(vi);
    ASSERT_EQ(Count(4), 1);
    ASSERT_EQ(Count(5), 1);
    for (const vehicletest::StartedEmitter& e : particles.Started())
        if (e.effect == 4 || e.effect == 5) {
            EXPECT_FLOAT_EQ(e.scale, 1.0f);
            EXPECT_EQ(e.lives, 1) << "a one-shot";
        }
    // 240 sparks a second over the thirtieth of a second, of the type itself.
    EXPECT_EQ(particles.Emitted(6), 8);
    // Both counts are 8, so no spark was emitted at any other scale.
    EXPECT_EQ(particles.EmittedAtScale(6, 1.0f), 8);
    EXPECT_EQ(Count(6), 0) << "a burst, not an emitter";
    // Impacts every 0.1 s keep the cooldown running: no more debris, a burst each.
    particles.Clear();
    Game_FrameTime = 0.1f;
    for (int i = 0; i < 3; ++i)
        Vehicle_UpdateEffects(vi);
    EXPECT_EQ(Count(4), 0);
    // 240 a second over each tenth: 24, or one fewer as the steps fall.
    EXPECT_GE(particles.Emitted(6), 3 * 23);
    EXPECT_LE(particles.Emitted(6), 3 * 24);
}

TEST_F(VehicleDrawing, UnresolvedEffectsEmitNothingAndTheArmourBurstFiresOnce)
{
    // The real ids are kept so that the second half can run the same burst with effects that
    // resolve.
    uint32_t resolved[VEHICLE_EFFECT_NAMES];
    std::copy(std::begin(manager->effectIds), std::end(manager->effectIds), resolved);
    for (uint32_t& id : manager->effectIds)
        id = 0xFFFFu;
    vi->contactCount = 1;
    vi->contacts[0].impactSpeed = 5.5f;
    vi->flags |= VEHICLE_ARMOUR_OFF;
    Vehicle_UpdateEffects(vi);
    EXPECT_TRUE(particles.Started().empty());
    for (int32_t n = 0; n < VEHICLE_EFFECT_NAMES; ++n)
        EXPECT_EQ(particles.Emitted(n), 0) << n;
    // The request is cleared although nothing could be emitted, so the burst does not turn up late
    // once effects resolve.
    EXPECT_FALSE(vi->flags & VEHICLE_ARMOUR_OFF);

    std::copy(std::begin(resolved), std::end(resolved), manager->effectIds);
    // Without the contact, only the armour flag can start anything in this update.
    vi->contactCount = 0;
    vi->flags |= VEHICLE_ARMOUR_OFF;
    Vehicle_UpdateEffects(vi);
    EXPECT_EQ(Count(37), 3);
    EXPECT_EQ(Count(38), 1);
    EXPECT_NEAR(vi->effectPosition.y, pv->bodyMatrix.row[3].y + 0.35f, 1e-4f);
}

} // namespace

namespace {

// The below-the-surface bit follows the water under the character: set under
// a surface above it, clear above one, and clear with no water under it.
TEST_F(VehicleDrawing, TheBelowTheSurfaceBitNeedsWaterAboveTheCharacter)
{
    // The character stands at 1.2. The last height is the one used for no water: it is above the
    // character as well, so a bare height comparison would wrongly set the bit.
    const struct {
        float water;
        bool below;
    } cases[] = {{3.0f, true}, {0.5f, false}, {2000000.0f, false}};
    for (const auto& k : cases) {
        c->position[1] = 1.2f;
        c->waterHeight = k.water;
        // Cleared for each case, so a bit set by the first cannot carry over into the next.
        vi->secondFlags = 0;
        Vehicle_UpdateWheelEffects(vi);
        EXPECT_EQ((vi->secondFlags & 0x4u) != 0, k.below) << k.water;
    }
}

} // namespace
