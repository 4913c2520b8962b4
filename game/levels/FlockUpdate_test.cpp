/*
 * Takes a level's flocks through their life: data built in the level buffer, then restart,
 * triggering, movement, drawing, saved progress, the file section and the release of extras
 * scenes. The main fixture registers the gizmo type and lets its createLevelValue hook build the
 * flock data from the limits in a LevelRecord. Tests then fill records by hand, restart them and
 * step them with Flock_UpdateAll or draw them with Flock_DrawAll. Fields are set before
 * Flock_Restart, which derives runtime flags, the action point and the boids from them. The flock
 * code reads process-wide state such as player slots, characters and the physics world, so what is
 * replaced here is kept aside and put back.
 */
#include "game/levels/Flocks.h"

#include "game/app/SpecialDrawsTestSupport_test.h"
#include "ry2api/ry3d/ryanimlocator.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/PlayerDropIn.h"
#include "game/chartypes/CharList.h"
#include "gameapi/kine/CollisionQueries.h"

#include "game/aiscript/AIGameHandlers.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level with room for 20 placed flocks of 64 boids, 8 volumes, and two
// spawned flocks of 6 boids; no players, no physics world, and the level's
// characters those the test gives.
class FlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gFlockServices;
        savedFlocks_ = Flock_ExtraFlocks();
        savedBoids_ = Flock_ExtraBoids();
        // With both extras at 0 the capacities come out as exactly the numbers set in level_
        // below, which the first test compares.
        Flock_SetExtraFlocks(0);
        Flock_SetExtraBoids(0);
        savedCharacters_ = gCharacterInstances;
        savedCharacterCount_ = gCharacterCount;
        // The flock code finds characters through these two globals, so pointing them at the
        // fixture's own array hides whatever characters were there before.
        gCharacterInstances = characters_;
        gCharacterCount = 0;
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        savedPhysics_ = Collision_GetWorld();
        Collision_SetWorld(nullptr);
        // The limits have to be in place before createLevelValue runs, because the capacities in
        // the flock data are taken from them there.
        level_.maxFlocks = 20;
        level_.maxFlockCreatures = 64;
        level_.maxFlockAntinodes = 8;
        level_.maxDynamicFlocks = 2;
        level_.maxDynamicFlockCreatures = 6;
        buffer_.assign(1 << 20, 0);
        world_.level = &level_;
        // The world holds raw pointers into buffer_, so the vector must not be resized or
        // reassigned after this.
        world_.bufferStart = world_.bufferCursor = buffer_.data();
        world_.bufferEnd = buffer_.data() + buffer_.size();
        GizFlock_Register(0, &descriptor_);
        value_ = descriptor_.hooks.createLevelValue(&world_);
        // The level value is the address of the flock data as an integer; the hooks take it in
        // that form, the tests use the typed pointer.
        data_ = reinterpret_cast<FlockLevelData*>(value_);
    }
    void TearDown() override
    {
        gFlockServices = saved_;
        Collision_SetWorld(savedPhysics_);
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCharacterCount_;
        Flock_SetExtraFlocks(savedFlocks_);
        Flock_SetExtraBoids(savedBoids_);
    }

    // One more character of the level, in use.
    CharacterInstance& AddCharacter()
    {
        // The count is both the next free index and what the flock code sees, so the character is
        // live at once. The array holds four, so a test can add at most four.
        CharacterInstance& c = characters_[gCharacterCount++];
        c.stateFlags = kCharInUse;
        // An index of -1 marks a character that is not a player; a test sets 0 or above to make it
        // one.
        c.playerIndex = -1;
        return c;
    }

    // A placed flock of n boids at home (10, 0, 10), cruising at 2.
    FlockRecord* Placed(uint16_t n, uint32_t flags = 0)
    {
        // Starts from a blank record, so fields not set below hold their defaults. The runtime
        // flags and boids are not ready until the caller runs Flock_Restart.
        FlockRecord& f = data_->flocks[data_->flockCount];
        f = FlockRecord{};
        std::snprintf(f.name, sizeof f.name, "Flock%d", data_->flockCount);
        // Blocks of four boids keep flocks apart: flock 0 has boids 0 to 3, flock 1 has 4 to 7. A
        // flock of more than four runs into the next block, so it has to be the only one in its
        // test.
        f.boids = data_->boids + 4 * data_->flockCount;
        f.boidCount = n;
        f.flags = flags;
        f.home[0] = f.home[2] = 10.0f;
        // The first speed is the one a restart gives the boids.
        f.speed[0] = 2.0f;
        f.speed[1] = 1.5f;
        f.speed[2] = 3.0f;
        f.speed[3] = 1.0f;
        f.speed[4] = 0.5f;
        f.spawnRadius = 5.0f;
        // Counting the record makes Flock_UpdateAll and Flock_DrawAll visit it, along with those a
        // test placed earlier.
        ++data_->flockCount;
        return &f;
    }

    FlockServices saved_{};
    // The engine's shared generator the boids draw from, seeded for each test and put back after it.
    ry::test::EngineRandomKept random_{20240611u};
    CharacterInstance characters_[4];
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCharacterCount_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    KineScene* savedPhysics_ = nullptr;
    uint8_t savedFlocks_ = 0;
    uint16_t savedBoids_ = 0;
    LevelRecord level_;
    WorldInfo world_;
    std::vector<uint8_t> buffer_;
    GizmoTypeDescriptor descriptor_{};
    uintptr_t value_ = 0;
    FlockLevelData* data_ = nullptr;
};

TEST_F(FlockTest, TheTypeIsADataOnlyGizFlockWithTwoOutputs)
{
    EXPECT_STREQ(descriptor_.name, "GizFlock");
    EXPECT_EQ(descriptor_.hooks.createManager, nullptr);
    // Counts the placed flocks' capacity alone; the two spawned ones are not in it.
    EXPECT_EQ(descriptor_.hooks.countEntries(&world_), 20);
    ASSERT_NE(data_, nullptr);
    // The hook also stores the data in the world, not just in its return value.
    EXPECT_EQ(world_.flocks, data_);
    EXPECT_EQ(data_->flockCapacity, 20);
    EXPECT_EQ(data_->boidCapacity, 64);
    EXPECT_EQ(data_->volumeCapacity, 8);
    EXPECT_EQ(data_->spawnedCapacity, 2);
    EXPECT_EQ(data_->spawnedBoidCapacity, 6);
    EXPECT_EQ(descriptor_.hooks.getNumOutputs(nullptr), 2);
    EXPECT_STREQ(descriptor_.hooks.getOutputName(nullptr, 0), "Triggered");
    EXPECT_STREQ(descriptor_.hooks.getOutputName(nullptr, 1), "Finished");

    // A level buffer too small for the data leaves the world without flocks.
    WorldInfo small;
    small.level = &level_;
    uint8_t bytes[64];
    small.bufferCursor = bytes;
    small.bufferEnd = bytes + sizeof bytes;
    EXPECT_EQ(descriptor_.hooks.createLevelValue(&small), 0u);
    EXPECT_EQ(small.flocks, nullptr);
}

TEST_F(FlockTest, RestartSetsTheRuntimeFlagsFromTheFlagsAndTheAction)
{
    struct Case {
        uint32_t flags;
        uint8_t action;
        uint32_t runtime;
    };
    // With action 0 there is nothing to wait for, so the flock is triggered at once. Actions 2 and
    // 5 wait on a volume, and action 1 sets neither flag. Starting hidden takes away only the
    // shown flag.
    const Case cases[] = {
        {0, 0, kFlockShown | kFlockActive | kFlockTriggered},
        {kFlockStartHidden, 0, kFlockActive | kFlockTriggered},
        {0, 2, kFlockShown | kFlockActive | kFlockVolumeAction},
        {0, 5, kFlockShown | kFlockActive | kFlockVolumeAction},
        {0, 1, kFlockShown | kFlockActive},
    };
    for (const Case& c : cases) {
        FlockRecord* f = Placed(2, c.flags);
        f->actionKind = c.action;
        // The action point is the home plus this offset: the home's height is 0, so 0 + 3 gives
        // the 3 expected below.
        f->actionOffset[1] = 3.0f;
        // Stale bits are put in first, so the exact comparison shows that a restart replaces the
        // flags instead of adding to them.
        f->runtimeFlags = 0xFF;
        Flock_Restart(f);
        EXPECT_EQ(f->runtimeFlags, c.runtime) << c.flags << " " << int(c.action);
        EXPECT_FLOAT_EQ(f->actionPoint[1], 3.0f);
        EXPECT_FLOAT_EQ(f->boids[0].speed, 2.0f);
    }
}

TEST_F(FlockTest, BoidsStartAtHomeOrSpreadApartInsideTheSpawnExtent)
{
    FlockRecord* home = Placed(3, kFlockAtHome);
    Flock_Restart(home);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(home->boids[i].position[0], 10.0f);
        EXPECT_FLOAT_EQ(home->boids[i].position[2], 10.0f);
    }
    // Spread boids lie inside the spawn extent around the home, where the seeded generator puts them.
    FlockRecord* wide = Placed(4, kFlockSpawnSphere);
    Flock_Restart(wide);
    float first[4][3];
    for (uint16_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(wide->boids[i].position[0], 10.0f, 5.0f + 1.0f) << i; // a push apart may add a little
        EXPECT_NEAR(wide->boids[i].position[2], 10.0f, 5.0f + 1.0f) << i;
        std::memcpy(first[i], wide->boids[i].position, sizeof first[i]);
    }
    // Seeding with the number random_ began with makes the second restart draw the same values as
    // the first. This relies on the at-home flock above having drawn none, since a single draw
    // would shift the sequence.
    RyRandSeed(20240611u);
    Flock_Restart(wide);
    for (uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(first[i], wide->boids[i].position, sizeof first[i]), 0) << "the same seed, the same spread";
    // Two boids spawned in so small an extent that they start closer than the body radius are pushed apart to it.
    FlockRecord* spread = Placed(2, kFlockSpawnSphere);
    // Within a radius of 0.05 two boids lie at most 0.1 apart, well under the 0.5 checked below,
    // so only the push can bring them to that distance.
    spread->spawnRadius = 0.05f;
    Flock_Restart(spread);
    const float dx = spread->boids[0].position[0] - spread->boids[1].position[0];
    const float dz = spread->boids[0].position[2] - spread->boids[1].position[2];
    EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.5f);
    EXPECT_NEAR(spread->boids[0].position[0], 10.0f, 5.0f);
    // A flat flock keeps its height; on-ground boids take the ground's.
    EXPECT_FLOAT_EQ(spread->boids[0].position[1], 0.0f);
    FlockRecord* ground = Placed(2, kFlockOnGround | kFlockAtHome);
    Flock_Restart(ground);
    EXPECT_FLOAT_EQ(ground->boids[1].position[1], 0.0f) << "no physics world: no ground";
    // A floor whose top lies half a unit below the home.
    KineAgentTable_Fill();
    KineSolver::Create();
    auto floorScene = std::make_unique<KineScene>(64);
    KineMatrix at = KineIdentity();
    // The box reaches 1 above its centre, so a centre at -1.5 puts its top at -0.5, against a home
    // at height 0.
    at.row[3] = KineVec(0, -1.5f, 0);
    std::unique_ptr<RigidBody> floor(kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), at, 0.0f));
    floorScene->AddEntity(floor.get());
    Collision_SetWorld(floorScene.get());
    Flock_Restart(ground);
    EXPECT_NEAR(ground->boids[1].position[1], -0.5f, 1e-3f);
    // The global must let go of the scene, and the scene of the body, before this scope ends.
    // Locals are destroyed in reverse order, so the floor goes first and the scene would otherwise
    // still hold it.
    Collision_SetWorld(nullptr);
    floorScene->RemoveEntity(floor.get());
}

TEST_F(FlockTest, AnUntriggeredFlockWaitsForACharacterThatPassesItsOptions)
{
    FlockRecord* f = Placed(2, kFlockAtHome);
    // Unlike action 0, this kind leaves the flock untriggered after a restart, which is what makes
    // it wait.
    f->actionKind = 2;
    f->actionRadius = 3.0f;
    f->actionOption = 1; // players only
    f->spawnInterval = 10.0f;
    Flock_Restart(f);
    // Hidden by hand, so that the later check can tell that triggering also shows the flock.
    f->runtimeFlags &= ~kFlockShown;

    CharacterInstance& c = AddCharacter();
    // The character stands 1 unit from the home, inside the action radius of 3, so position never
    // decides the outcome here. What keeps it from triggering at first is its player index of -1
    // against the players-only option.
    c.centre[0] = 11.0f;
    c.centre[2] = 10.0f;
    c.stateFlags = kCharInUse | 2;
    Flock_UpdateAll(data_, 0.1f);
    EXPECT_EQ(f->runtimeFlags & kFlockTriggered, 0u);
    EXPECT_EQ(f->released, 0u); // nothing happens for an untriggered flock

    c.playerIndex = 0;
    c.stateFlags = kCharInUse | 2 | 0x01000000; // a dying character does not count
    Flock_UpdateAll(data_, 0.1f);
    EXPECT_EQ(f->runtimeFlags & kFlockTriggered, 0u);

    c.stateFlags = kCharInUse | 2;
    // Triggering and the first release fall in the same update: the first boid does not wait out
    // the spawn interval.
    Flock_UpdateAll(data_, 0.1f);
    EXPECT_EQ(f->runtimeFlags & (kFlockShown | kFlockTriggered), kFlockShown | kFlockTriggered);
    // Released one per spawn interval.
    EXPECT_EQ(f->released, 1u);
    Flock_UpdateAll(data_, 0.1f);
    EXPECT_EQ(f->released, 1u);
    // A step as long as the interval of 10 brings the second boid out, where the step of 0.1
    // before it was too short.
    Flock_UpdateAll(data_, 10.0f);
    EXPECT_EQ(f->released, 2u);
}

TEST_F(FlockTest, BoidsStayInsideTheirContainmentAndSettleAtCruiseSpeed)
{
    FlockRecord* f = Placed(4, kFlockSpawnSphere);
    Flock_Restart(f);
    // One boid starts at three times the cruise speed of 2. The upper bound checked below is this
    // starting 6, so the check is that no boid ends up faster than that.
    f->boids[0].speed = 6.0f;
    // 600 steps of 1/30 make 20 seconds of flight, long enough for boids at cruise speed to cross
    // the 5 unit radius several times.
    for (int frame = 0; frame < 600; ++frame)
        Flock_UpdateAll(data_, 1.0f / 30.0f);
    for (uint16_t i = 0; i < 4; ++i) {
        const FlockBoid& b = f->boids[i];
        const float dx = b.position[0] - 10.0f, dz = b.position[2] - 10.0f;
        // Distance is measured in the ground plane, with a small allowance for rounding; the limit
        // of 5 is the record's spawn radius.
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), 5.0f + 1.0e-3f) << i;
        EXPECT_FLOAT_EQ(b.position[1], 0.0f);
        // Headings are kept wrapped to one turn, from 0 up to but not including two pi.
        EXPECT_GE(b.heading, 0.0f);
        EXPECT_LT(b.heading, 6.2832f);
        EXPECT_LE(b.speed, 6.0f);
        EXPECT_GE(b.speed, 0.0f);
    }
    // An inactive flock does not move.
    const float x = f->boids[0].position[0];
    f->runtimeFlags &= ~kFlockActive;
    Flock_UpdateAll(data_, 0.5f);
    EXPECT_FLOAT_EQ(f->boids[0].position[0], x);
}

TEST_F(FlockTest, BoidsReachingTheEndOfAnOpenPathFinishTheFlock)
{
    RySceneSpline spline;
    // The path runs 4 units along z from the home, so at a spline speed of 1 the walk takes about
    // 4 seconds, or 120 steps. The cap of 400 steps below ends the test if the flock never
    // finishes.
    RyPoint3 points[2] = {{10.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 14.0f}};
    spline.points.data = points;
    spline.pointCount = 2;
    FlockRecord* f = Placed(2, kFlockAlongSpline | kFlockAtHome | kFlockNoContainment);
    f->spline = &spline;
    f->splineSpeed = 1.0f;
    f->splineTolerance = 0.5f;
    Flock_Restart(f);
    for (int frame = 0; frame < 400 && !(f->runtimeFlags & kFlockFinished); ++frame)
        Flock_UpdateAll(data_, 1.0f / 30.0f);
    EXPECT_EQ(f->finished, 2u);
    // Finishing hides the flock but leaves it triggered, so both outputs can be told apart
    // afterwards.
    EXPECT_EQ(f->runtimeFlags & (kFlockShown | kFlockTriggered | kFlockFinished), kFlockTriggered | kFlockFinished);

    // A path of zero-length segments ends the walk instead of looping.
    RyPoint3 same[3] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    spline.points.data = same;
    spline.pointCount = 3;
    FlockRecord* g = Placed(1, kFlockAlongSpline | kFlockSplineClosed | kFlockAtHome);
    g->spline = &spline;
    g->splineSpeed = 1.0f;
    Flock_Restart(g);
    // Returning from this call is the whole check. On a closed path with no length, a walk that
    // goes on until it has covered some distance would circle for ever.
    Flock_UpdateAll(data_, 0.1f);
    SUCCEED();
}

// The extras boids are drawn as the engine's special, each at its boid's
// place with its group's animation time set on the special's locator.
TEST_F(FlockTest, DrawingShowsReleasedBoidsInFiveAnimationGroups)
{
    game::test::SpecialDraws<1> drawn;
    RyAnimLocator locator{};
    drawn.Special(0)->linkPtr = &locator;
    // The time in force at each draw, noted as the engine lights it.
    struct TimeAtDraw : RyLightSetParams {
        const RyAnimLocator* locator = nullptr;
        RyLightSetParams* next = nullptr;
        std::vector<float> times;
        void Hook(const float* at, RyObjectLighting* lighting) override
        {
            times.push_back(locator->time);
            // Passes the call on, so lighting goes on as before and the hook merely listens.
            next->Hook(at, lighting);
        }
    } timeAt;
    timeAt.locator = &locator;
    // The earlier hook is kept before the slot is overwritten, both to forward to and to put back.
    // The slot points at a local object, so it has to be restored before the test returns.
    timeAt.next = ryLightSets.override;
    ryLightSets.override = &timeAt;

    FlockRecord* f = Placed(10, kFlockAtHome | kFlockModelExtra | kFlockNoContainment);
    f->boids = data_->boids;
    // Two frames a second over the 0.5 second draw step give the frame 1.0 that the times below
    // start from.
    f->modelAnimSpeed = 2.0f;
    f->model = drawn.Handle(0);
    Flock_Restart(f);
    // No update runs in this test, so the boids are marked released by hand; drawing depends on
    // that state.
    for (uint16_t i = 0; i < 10; ++i)
        f->boids[i].state = kBoidReleased;
    // A finished boid is skipped even though it is still marked released, which leaves nine draws
    // out of ten boids.
    f->boids[9].state |= kBoidFinished;
    Flock_DrawAll(data_, 0.5f);
    const std::vector<game::test::SpecialDraw> draws = drawn.Draws();
    ASSERT_EQ(draws.size(), 9u);
    EXPECT_EQ(f->drawnCount, 9);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].special, 0) << i;
        EXPECT_FLOAT_EQ(draws[i].At()[0], f->boids[i].position[0]) << "at its boid, " << i;
        EXPECT_FLOAT_EQ(draws[i].At()[2], f->boids[i].position[2]) << i;
    }
    EXPECT_FLOAT_EQ(draws[0].At()[0], 10.0f);
    // Frame 1.0; two boids a group, each group 4/3 of a frame on.
    ASSERT_EQ(timeAt.times.size(), 9u);
    EXPECT_FLOAT_EQ(timeAt.times[0], 1.0f);
    EXPECT_FLOAT_EQ(timeAt.times[1], 1.0f);
    EXPECT_NEAR(timeAt.times[2], 1.0f + 4.0f / 3.0f, 1e-5f);
    // The ninth boid is in the fifth group: 1 + 4 * 4/3 is about 6.33, still under the wrap at 8.
    EXPECT_NEAR(timeAt.times[8], std::fmod(1.0f + 16.0f / 3.0f, 8.0f), 1e-5f);

    // A hidden flock draws nothing; the frame wraps at 8.
    drawn.Clear();
    f->runtimeFlags &= ~kFlockShown;
    Flock_DrawAll(data_, 0.5f);
    EXPECT_TRUE(drawn.Draws().empty());
    f->runtimeFlags |= kFlockShown;
    // From frame 1, 2 * 4 more frames reach 9, which wraps to 1. The hidden draw just before must
    // not have advanced the frame, or the result would be 2.
    Flock_DrawAll(data_, 4.0f);
    EXPECT_FLOAT_EQ(f->animFrame, 1.0f);
    EXPECT_EQ(drawn.Draws().size(), 9u);
    ryLightSets.override = timeAt.next;
    drawn.Special(0)->linkPtr = nullptr;
}

TEST_F(FlockTest, OutputsAnswerForActiveFlocksAndActivationRestarts)
{
    FlockRecord* f = Placed(2);
    Flock_Restart(f);
    GizmoDataEntry entry;
    // The hooks receive a flock as an entry whose id is the record's address.
    entry.id = reinterpret_cast<uintptr_t>(f);
    const GizmoTypeHooks& h = descriptor_.hooks;
    EXPECT_STREQ(h.getName(&entry), "Flock0");
    EXPECT_FLOAT_EQ(h.getPosition(&entry)[0], 10.0f);
    EXPECT_EQ(h.getOutput(&entry, 0, 0), 1u);
    EXPECT_EQ(h.getOutput(&entry, 1, 0), 0u);
    h.setActive(&entry, 0, 0);
    EXPECT_EQ(f->runtimeFlags & kFlockActive, 0u);
    // An inactive flock answers 0 for its outputs unless the last argument asks for the stored
    // value, which deactivation leaves as it was.
    EXPECT_EQ(h.getOutput(&entry, 0, 0), 0u);
    EXPECT_EQ(h.getOutput(&entry, 0, 1), 1u); // the stored value
    // A value no restart would leave serves as a marker: it drops to 0 when activation restarts
    // the flock and survives when it does not.
    f->released = 2;
    h.setActive(&entry, 1, 0);
    EXPECT_NE(f->runtimeFlags & kFlockActive, 0u);
    EXPECT_EQ(f->released, 0u);
    // Activating an active flock does not restart it.
    f->released = 1;
    h.setActive(&entry, 1, 0);
    EXPECT_EQ(f->released, 1u);
}

TEST_F(FlockTest, ProgressKeepsTheFirstSixteenFlocksOnly)
{
    // One flock more than the progress record keeps, so that both sides of the limit can be
    // checked.
    for (int i = 0; i < 17; ++i)
        Flock_Restart(Placed(1));
    const GizmoTypeHooks& h = descriptor_.hooks;
    GizmoProgress* progress = h.createProgress(&world_, value_);
    ASSERT_NE(progress, nullptr);
    h.resetProgress(&world_, progress);
    EXPECT_EQ(uint32_t(progress->items[0]->GetInt(0)), 0xFFFFFFFFu);
    // Hides one flock inside the limit, index 3, and the first one outside it, index 16.
    data_->flocks[3].runtimeFlags &= ~kFlockShown;
    data_->flocks[16].runtimeFlags &= ~kFlockShown;
    h.saveProgress(&world_, value_, progress);
    // Clears the shown flag on every flock between saving and loading, so a flock that is shown
    // afterwards owes it to the load and not to leftover state.
    for (uint16_t i = 0; i < 17; ++i)
        data_->flocks[i].runtimeFlags = kFlockActive;
    h.loadProgress(&world_, value_, progress);
    EXPECT_EQ(data_->flocks[3].runtimeFlags & kFlockShown, 0u);
    EXPECT_NE(data_->flocks[2].runtimeFlags & kFlockShown, 0u);
    // The seventeenth starts again as its flags say.
    EXPECT_NE(data_->flocks[16].runtimeFlags & kFlockShown, 0u);
    // No record: every flock restarts with the defaults.
    h.loadProgress(&world_, value_, nullptr);
    EXPECT_NE(data_->flocks[3].runtimeFlags & kFlockShown, 0u);
    // The record made by createProgress belongs to the caller.
    delete progress;
}

TEST_F(FlockTest, SpawnedFlocksShareTheirPoolUntilItIsUsedUp)
{
    FlockRecord* a = Flock_Spawn(data_, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->boidCount, 4);
    // The pool has 6 boids and 4 are taken, so this request for 4 is cut to the remaining 2
    // instead of failing. Callers have to read boidCount rather than trust the number they asked
    // for.
    FlockRecord* b = Flock_Spawn(data_, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->boidCount, 2);
    // Spawned flocks take their boids one after another from the same run, with no gap between
    // them.
    EXPECT_EQ(b->boids, a->boids + 4);
    // By now both limits are reached: two flocks out of two and six boids out of six. A spawn with
    // nothing left gives null.
    EXPECT_EQ(Flock_Spawn(data_, 1), nullptr);
}

TEST_F(FlockTest, TheSectionWrittenReadsBackWithItsVolumesAndNames)
{
    FlockRecord* f = Placed(3, kFlockSpawnBox);
    f->spawnBox[0] = 2.0f;
    f->flightTimes[1] = 6.0f;
    f->spawnInterval = 0.25f;
    f->actionKind = 4;
    // This value is checked through actionRadius once the section has been read back.
    f->actionBox[1] = 7.0f;
    // A flock does not own its volumes; it points at a run of them in the level's shared array,
    // which keeps its own count as well.
    f->volumes = data_->volumes;
    f->volumeCount = 1;
    data_->volumes[0].kind = 1;
    data_->volumes[0].halfExtents[2] = 3.0f;
    std::strcpy(data_->volumes[0].name, "Gate");
    data_->volumeCount = 1;

    std::vector<uint8_t> file(1 << 14);
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(file.data(), static_cast<uint32_t>(file.size()));
    // Saving takes two passes over the same hook. With the sizing flag set it only adds up bytes,
    // with no file open, so the total must start from 0; the second pass writes the data.
    gGizmoFileSizing = true;
    gGizmoFileSize = 0;
    descriptor_.hooks.saveSection(&world_, value_);
    gGizmoFileSizing = false;
    const int32_t size = gGizmoFileSize;
    ASSERT_EQ(BufferedDataFile_Open("flocks", 1), 1);
    descriptor_.hooks.saveSection(&world_, value_);
    BufferedDataFile_Close();

    // Forgets the placed flock, so the count of 1 checked below comes from the section that is
    // read.
    data_->flockCount = 0;
    // Points the memory file at its start again, now limited to the size measured in the first
    // pass.
    BufferedDataFile_SetMemoryPointer(file.data(), static_cast<uint32_t>(size));
    ASSERT_EQ(BufferedDataFile_Open("flocks", 0), 1);
    const GizmoFileWindow outer = GizmoFile_BeginWindow(size);
    // An EXPECT goes on after a failure, so the window is still ended and the file closed if
    // loading fails.
    EXPECT_TRUE(descriptor_.hooks.loadSection(&world_, value_));
    GizmoFile_EndWindow(outer);
    BufferedDataFile_Close();
    ASSERT_EQ(data_->flockCount, 1);
    const FlockRecord& r = data_->flocks[0];
    EXPECT_STREQ(r.name, "Flock0");
    EXPECT_EQ(r.boidCount, 3);
    EXPECT_FLOAT_EQ(r.spawnBox[0], 2.0f);
    EXPECT_FLOAT_EQ(r.flightTimes[1], 6.0f);
    EXPECT_FLOAT_EQ(r.spawnInterval, 0.25f);
    EXPECT_FLOAT_EQ(r.actionRadius, 7.0f);
    ASSERT_EQ(r.volumeCount, 1);
    EXPECT_STREQ(r.volumes[0].name, "Gate");
    EXPECT_FLOAT_EQ(r.volumes[0].halfExtents[2], 3.0f);
    EXPECT_EQ(Flock_FindVolume(data_, "Gate"), &r.volumes[0]);
    // Volume names are matched with regard to case.
    EXPECT_EQ(Flock_FindVolume(data_, "gate"), nullptr);
    // Read flocks start at once, placed in their box.
    EXPECT_NE(r.runtimeFlags & kFlockActive, 0u);
}

// The script's antinode switch reaches the current level's volumes by name;
// a volume of the second list, another level's or an unknown name is left.
TEST_F(FlockTest, TheScriptSwitchesANamedAntinodeOfTheCurrentLevel)
{
    // The first and last slots are used as two different volumes below, which takes a capacity of
    // at least two.
    ASSERT_GE(data_->volumeCapacity, 2);
    FlockVolume& gate = data_->volumes[0];
    std::snprintf(gate.name, sizeof gate.name, "Gate");
    data_->volumeCount = 1;
    // The second list is filled from the far end of the same array, so with a capacity of 8 this
    // is slot 7. Lookup by name covers the first list only.
    FlockVolume& moving = data_->volumes[data_->volumeCapacity - 1];
    std::snprintf(moving.name, sizeof moving.name, "Mover");
    moving.flags = 1;
    data_->secondVolumeCount = 1;
    world_.flocks = data_;
    WorldInfo* const saved = gCurrentWorld;
    // The action wants writable C strings. The words are taken by value, so the pointers gathered
    // from them stay valid until the call returns.
    auto run = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        // The argument count is the number of words, so an empty list also tries the action with
        // no name at all.
        return AIAct_SetFlockAntinodeActive(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), 0);
    };

    gCurrentWorld = nullptr;
    EXPECT_EQ(FlockAntinode_FindByName("Gate"), nullptr) << "no current level";
    run({"name=Gate"});
    EXPECT_EQ(gate.flags, 0);

    gCurrentWorld = &world_;
    EXPECT_EQ(FlockAntinode_FindByName("Gate"), &gate);
    EXPECT_EQ(FlockAntinode_FindByName("Mover"), nullptr);
    EXPECT_EQ(run({"name=Gate"}), 1);
    EXPECT_EQ(gate.flags, 4) << "on: the boids keep away from it";
    run({"name=Gate", "FALSE"});
    EXPECT_EQ(gate.flags, 0);
    gate.flags = 4;
    run({"name=Gate", "FALSEHOOD"});
    EXPECT_EQ(gate.flags, 4) << "only the whole word switches off";
    // None of these three calls finds a volume to switch: a name in the second list, an unknown
    // name and no words. The flag of 1 set on the moving volume must come through untouched.
    run({"name=Mover"});
    run({"name=Nothing"});
    run({});
    EXPECT_EQ(moving.flags, 1);
    // A null volume is accepted and does nothing, so a failed lookup can be passed straight on.
    FlockAntinode_SetActive(nullptr, 1);
    gCurrentWorld = saved;
}

} // namespace

namespace {

// Kept at namespace scope because the release hook is a plain function pointer, and a lambda that
// converts to one cannot capture a local vector.
std::vector<RyGScene*> gReleased;

TEST(FlockExtras, TheUnloadReleasesEveryExtrasSceneOnce)
{
    auto* const saved = gFlockReleaseScene;
    gReleased.clear();
    gFlockReleaseScene = [](RyGScene* scene) { gReleased.push_back(scene); };
    FlockLevelData data;
    // Only the addresses of these integers matter. The replaced hook records the pointers and
    // never looks behind them.
    int fake[2];
    data.extras[0].scene = reinterpret_cast<RyGScene*>(&fake[0]);
    data.extras[1].scene = reinterpret_cast<RyGScene*>(&fake[1]);
    data.extras[1].animSpeed = 24.0f;
    data.extraCount = 2;
    Flock_ReleaseExtras(&data);
    EXPECT_EQ(gReleased.size(), 2u);
    EXPECT_EQ(data.extraCount, 0);
    EXPECT_EQ(data.extras[1].scene, nullptr);
    // The first call cleared the scenes and the count, so repeating it releases nothing more, and
    // null data is accepted too; the total stays at 2.
    Flock_ReleaseExtras(&data);
    Flock_ReleaseExtras(nullptr);
    EXPECT_EQ(gReleased.size(), 2u);
    gFlockReleaseScene = saved;
}

} // namespace

namespace {

// What a level's flocks read of the level: the players' centres and
// the level's ground, over real character records and a real physics floor.
class FlockDefaultServices : public chartest::CharacterLevelTest {
protected:
    // The base fixture sets up first, and only then are the slots emptied, so each test starts
    // without players.
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        keptWorld_ = Collision_GetWorld();
    }
    // Undoes SetUp in reverse. A test may leave slots pointing at its own local characters, which
    // are gone by now, so the kept slots go back before the base fixture tears down.
    void TearDown() override
    {
        Collision_SetWorld(keptWorld_);
        std::copy(std::begin(keptSlots_), std::end(keptSlots_), PlayerSlots);
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    KineScene* keptWorld_ = nullptr;
};

TEST_F(FlockDefaultServices, PlayersInPlayGiveTheirCentresAndBoidsFindTheLevelsFloor)
{
    CharacterInstance hero, bystander;
    // Both flags are needed for a slot to give a centre: the bystander lacks the second, and the
    // hero loses the first further down.
    hero.stateFlags = kCharActive | kCharPlayerControlled;
    const float centre[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(hero.centre, centre, sizeof centre);
    bystander.stateFlags = kCharActive; // no player controls it
    PlayerSlots[0] = &hero;
    PlayerSlots[1] = &bystander;
    float out[3] = {};
    ASSERT_TRUE(Flock_PlayerCentre(0, out));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_FALSE(Flock_PlayerCentre(1, out));
    hero.stateFlags = kCharPlayerControlled; // not in play
    EXPECT_FALSE(Flock_PlayerCentre(0, out));
    EXPECT_FALSE(Flock_PlayerCentre(2, out)) << "an empty slot";

    const float boid[3] = {4.0f, 0.5f, -2.0f};
    // An unlikely starting height shows that a failed query leaves the output as it was.
    float height = 99.0f;
    Collision_SetWorld(nullptr);
    EXPECT_FALSE(Flock_GroundHeight(boid, &height)) << "no physics world";
    EXPECT_EQ(height, 99.0f);
    MakeScene();
    Collision_SetWorld(scene);
    ASSERT_TRUE(Flock_GroundHeight(boid, &height));
    EXPECT_NEAR(height, 0.0f, 1e-3f) << "the floor's top";
}

} // namespace

namespace {

// The level's characters as the default service reports them to the flock
// triggers: those in use, with their type's flag 13.
TEST_F(FlockDefaultServices, TheLevelsCharactersCarryTheirTypesFlag13)
{
    CharacterInstance* plain = Take();
    CharacterInstance* flagged = Take();
    ASSERT_TRUE(plain && flagged);
    // The type entry is reached through a pointer and may be shared, so the flag is set on a copy
    // and only this character is pointed at it.
    CharListEntry entry = *flagged->entry;
    entry.kindFlags |= kTypeNoJoinSettle;
    flagged->entry = &entry;
    // The x positions tell the two characters apart in the result, so the check does not depend on
    // the order in which they are reported.
    plain->centre[0] = 1.0f;
    flagged->centre[0] = 2.0f;
    FlockCharacter out[kFlockCharacterMax];
    ASSERT_EQ(Flock_LevelCharacters(out, kFlockCharacterMax), 2);
    for (const FlockCharacter& f : {out[0], out[1]})
        EXPECT_EQ(f.typeFlag13, f.centre[0] == 2.0f) << f.centre[0];
    // The copied entry is a local that ends with the test, so the character must not go on
    // pointing at it.
    flagged->entry = plain->entry;
}

} // namespace
