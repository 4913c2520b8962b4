// Metal sparks over a small level of moving objects beside a metal wall: the
// table's limits, an empty level, and the players near its points.
#include "game/levels/Sparks.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/Hanging.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"

#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Movers 0..n-1 of kind 3 run along x at z = 10 * index for length 3 (21 samples); a metal wall of the level stands
// beside every path, its face 0.5 along +z (the probe's sphere towards +z meets it 0.3 out); mover kind 4 never
// counts.
int32_t gMovers = 0;

// The players near the metal are real characters whose models have a body
// locator; their sparks are real particles of a type of their own.
class SparksTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        saved = gSparkServices;
        SparkServices& sv = gSparkServices;
        sv = SparkServices{};
        sv.sparkKind = 3;
        sv.climbAction = 66;
        sv.moverCount = [](WorldInfo*) { return gMovers; };
        sv.mover = [](WorldInfo*, int32_t i, SparkMover* out) {
            out->kind = i == 1 ? 4 : 3;
            out->pathPoints = 2;
            out->pathLength = 3.0f;
            out->moving = true;
            return true;
        };
        sv.pathPoint = [](WorldInfo*, int32_t i, float d, float out[3]) {
            if (d > 3.0f)
                return false;
            out[0] = d, out[1] = 0.0f, out[2] = 10.0f * i;
            return true;
        };
        Game_FrameTime = 1.0f / 60.0f;
        // The hang rules on their own: the type's magnet-climb word alone lets a character use metal.
        savedHang = gHangServices;
        gHangServices = HangServices{};
        // The metal's and the body's spark particle types.
        root_.emplace();
        particles_.emplace();
        ASSERT_GE(ptltest::LoadPlainTypes(root_->root(), "stuff\\sparks.ptl", {"MetalSparks", "BodySparks"}), 0);
        metal_.type = Particles_FindType("MetalSparks");
        body_.type = Particles_FindType("BodySparks");
        ASSERT_GT(metal_.type, 0);
        ASSERT_GT(body_.type, 0);
        sv.sparkSlot = metal_.type;
        sv.bodySparkSlot = body_.type;
        // The level's collision: a metal wall beside each of twelve paths.
        KineAgentTable_Fill();
        KineSolver::Create();
        level_ = new KineScene(64);
        for (int32_t i = 0; i < 12; ++i)
            Wall(1.5f, 10.0f * float(i) + 0.6f, 2.0f, kSparkSurface);
        keptCollision_ = Collision_GetWorld();
        Collision_SetWorld(level_);
    }
    void TearDown() override
    {
        gSparkServices = saved;
        gHangServices = savedHang;
        Collision_SetWorld(keptCollision_);
        for (RigidBody* b : walls_) {
            level_->RemoveEntity(b);
            delete b;
        }
        delete level_;
        particles_.reset();
        root_.reset();
        CharacterLevelTest::TearDown();
    }
    // A player at the first path's point beside the metal, whose type may use metal (a magnet climber) or not;
    // its model's body locator is placed.
    CharacterInstance* Player(bool climber)
    {
        CharacterInstance* c = Take();
        c->stateFlags = kCharPlayerControlled;
        c->position[2] = 0.3f;
        c->typeBlock.action.id = -1;
        params[0].flagWords[kFlagWordE] = climber ? 0x20 : 0; // "can_always_magnet_climb"
        c->record = GiveLocators(1);
        c->typeBlock.flags3804 |= kCharLocatorsCached;
        pad.Give(c);
        PlayerSlots[0] = c;
        return c;
    }
    // The bursts of a particle type so far: each look that finds its burst emitters grown counts one.
    struct Bursts {
        int32_t type = -1, particles = 0, bursts = 0;
        int32_t Count()
        {
            int32_t now = 0;
            for (int16_t index : Particles_TypeAt(type)->burstEmitters)
                if (const ParticleEmitter* e = index >= 0 ? Particles_EmitterAt(index) : nullptr)
                    now += int32_t(e->capacity);
            bursts += now > particles ? 1 : 0;
            particles = now;
            return bursts;
        }
    };
    // Frames of the update; the frames in which the players' bodies sparked.
    int32_t BodySparkFrames(int32_t frames)
    {
        int32_t sparked = 0;
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t before = BodySparks();
            Sparks_Update(&world);
            sparked += BodySparks() > before;
        }
        return sparked;
    }
    // A fixed wall 0.2 thick centred at (x, z) on the paths' height, half as long as given, of the surface type.
    RigidBody* Wall(float x, float z, float halfLength, int32_t surface)
    {
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(x, 0.0f, z);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(halfLength, 1.0f, 0.1f, 0), m, 0.0f);
        b->geom->material = int8_t(surface);
        b->layer = 5; // a level-geometry layer the probes keep
        level_->AddEntity(b);
        walls_.push_back(b);
        return b;
    }
    // Sparks off the metal, and off the players' locators.
    int32_t MetalSparks() { return metal_.Count(); }
    int32_t BodySparks() { return body_.Count(); }
    void Build()
    {
        uint8_t* cursor = buffer;
        Sparks_Build(&world, &cursor, buffer + sizeof buffer);
        used = cursor - buffer;
    }

    alignas(16) uint8_t buffer[8192] = {};
    ptrdiff_t used = 0;
    WorldInfo world;
    SparkServices saved;
    HangServices savedHang;
    PlayerPadFor pad;          // the player's
    PadRumbleRecorder rumble; // what its motor is asked
    KineScene* level_ = nullptr;
    KineScene* keptCollision_ = nullptr;
    std::vector<RigidBody*> walls_;
    std::optional<ed::test::DataRoot> root_;
    std::optional<ParticleSystemScope> particles_;
    Bursts metal_, body_;
    ry::test::EngineRandomKept random_{7}; // the sparks' draws
};

TEST_F(SparksTest, TheTableStopsAt128PointsAndEightRecords)
{
    gMovers = 12;
    Build();
    ASSERT_NE(world.sparkTable, nullptr);
    const SparkTable& t = *world.sparkTable;
    EXPECT_EQ(t.points, 128);
    int32_t sum = 0;
    for (int32_t r = 0; r < t.count; ++r)
        sum += t.records[r].count;
    EXPECT_EQ(sum, 128);
    EXPECT_EQ(t.count, 7); // six full paths and two points of the seventh
    EXPECT_NEAR(t.records[0].points[2], 0.3f, 1e-3f); // on the wall beside the first path
    EXPECT_NEAR(t.records[1].points[2], 20.3f, 1e-3f); // kind 4 skipped
    // A second build keeps the table.
    SparkTable* first = world.sparkTable;
    Build();
    EXPECT_EQ(world.sparkTable, first);
    EXPECT_EQ(used, 0);

    // Short paths: eight records and no more.
    world.sparkTable = nullptr;
    gSparkServices.pathPoint = [](WorldInfo*, int32_t i, float d, float out[3]) {
        if (d > 0.2f)
            return false;
        out[0] = d, out[1] = 0.0f, out[2] = 10.0f * i;
        return true;
    };
    Build();
    EXPECT_EQ(world.sparkTable->count, 8);
    EXPECT_EQ(world.sparkTable->points, 16);
}

TEST_F(SparksTest, ALevelWithoutSparkObjectsEmitsNothing)
{
    gMovers = 0;
    Build();
    ASSERT_NE(world.sparkTable, nullptr);
    EXPECT_EQ(world.sparkTable->count, 0);
    Game_FrameTime = 0.1f; // long enough a frame for a whole particle of a burst
    for (int32_t i = 0; i < 60; ++i)
        Sparks_Update(&world);
    EXPECT_EQ(MetalSparks(), 0);
}

TEST_F(SparksTest, APlayerOnAPointSparksAndRumblesButNotWhileClimbing)
{
    gMovers = 1;
    Build();
    // A walker that may not use metal neither sparks nor feels it.
    CharacterInstance& c = *Player(false);
    ASSERT_NE(world.sparkTable, nullptr);
    ASSERT_GT(world.sparkTable->count, 0);
    std::memcpy(c.position, world.sparkTable->records[0].points, sizeof c.position); // on the first spark point
    EXPECT_EQ(BodySparkFrames(120), 0);
    EXPECT_TRUE(rumble.calls.empty());

    // A magnet climber on the point: sparks in about one frame in five, rumbles every frame.
    params[0].flagWords[kFlagWordE] = 0x20;
    const int32_t near = BodySparkFrames(100);
    EXPECT_GE(near, 8);
    EXPECT_LE(near, 35);
    ASSERT_EQ(rumble.calls.size(), 100u);
    EXPECT_EQ(rumble.calls[0].pad, &pad.record) << "the player's pad";
    EXPECT_FLOAT_EQ(rumble.calls[0].strength, (1.0f - 0.0001f) * 0.4f);

    c.typeBlock.action.id = 66;
    rumble.calls.clear();
    EXPECT_EQ(BodySparkFrames(120), 0) << "climbing";
    EXPECT_TRUE(rumble.calls.empty());

    // Farther away: 0.05 / d, one frame in thirty at 1.5, and no rumble from 1.0 on.
    c.typeBlock.action.id = -1;
    c.position[0] = -1.5f;
    const int32_t far = BodySparkFrames(240);
    EXPECT_GE(far, 1);
    EXPECT_LE(far, 20);
    EXPECT_LT(far * 100, near * 240) << "rarer than on the point";
    EXPECT_TRUE(rumble.calls.empty());

    // Until its model's locators are placed, a player near the metal shows no sparks.
    c.typeBlock.flags3804 &= ~kCharLocatorsCached;
    c.position[0] = world.sparkTable->records[0].points[0];
    EXPECT_EQ(BodySparkFrames(120), 0);
}

// The game's own neighbours: a cutscene holds every spark back.
TEST_F(SparksTest, NothingSparksWhileACutscenePlays)
{
    gMovers = 1;
    Build();
    Player(true);
    Game_FrameTime = 0.1f; // long enough a frame for a whole particle of each burst
    const uint8_t cutscene = gCutscenePlaying;
    gCutscenePlaying = 1;
    for (int32_t i = 0; i < 60; ++i)
        Sparks_Update(&world);
    EXPECT_EQ(MetalSparks() + BodySparks(), 0);
    EXPECT_TRUE(rumble.calls.empty());
    gCutscenePlaying = 0;
    // At six sixtieths a frame the metal sparks in most frames and the player on its point in every one.
    for (int32_t i = 0; i < 60 && MetalSparks() == 0; ++i)
        Sparks_Update(&world);
    EXPECT_GT(MetalSparks(), 0) << "sparks off the metal beside the path";
    EXPECT_GT(BodySparks(), 0) << "and off the player beside it";
    gCutscenePlaying = cutscene;
}

// The metal's sparks come from the engine's generator: the same seed gives the
// same frames of sparks, another seed others.
TEST_F(SparksTest, TheSameSeedGivesTheSameSparks)
{
    gMovers = 1;
    Build();
    ASSERT_EQ(world.sparkTable->count, 1);
    Game_FrameTime = 0.1f; // long enough a frame for a whole particle of each burst
    const auto frames = [&](uint32_t seed) {
        RyRandSeed(seed);
        std::vector<int32_t> sparked;
        for (int32_t i = 0; i < 60; ++i) {
            const int32_t before = MetalSparks();
            Sparks_Update(&world);
            if (MetalSparks() > before)
                sparked.push_back(i);
        }
        return sparked;
    };
    const std::vector<int32_t> first = frames(3);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(frames(3), first);
    EXPECT_NE(frames(4), first);
}

// Only metal sparks: a wall of another surface beside a path, or a level
// without collision, leaves the path without spark points.
TEST_F(SparksTest, OnlyMetalBesideAPathMakesSparkPoints)
{
    gMovers = 1;
    walls_.front()->geom->material = 0; // plain stone beside the first path
    Build();
    ASSERT_NE(world.sparkTable, nullptr);
    EXPECT_EQ(world.sparkTable->count, 0);
    walls_.front()->geom->material = int8_t(kSparkSurface);
    world.sparkTable = nullptr;
    Collision_SetWorld(nullptr);
    Build();
    ASSERT_NE(world.sparkTable, nullptr);
    EXPECT_EQ(world.sparkTable->count, 0) << "no collision world: nothing is hit";
    Collision_SetWorld(level_);
    world.sparkTable = nullptr;
    Build();
    EXPECT_EQ(world.sparkTable->count, 1);
}

// The game's own neighbours: the body sparks leave each body locator its model
// has.
class SparksInTheGameTest : public chartest::CharacterLevelTest {};

TEST_F(SparksInTheGameTest, TheBodySparksLeaveTheBodyLocators)
{
    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);

    using namespace ptltest;
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    std::vector<TypeFields> types(1);
    types[0].name = "BodySparks";
    types[0].off = 0.0f;
    types[0].rateDivisor = 1.0f;
    const PtlBytes file = ptltest::File(51, types);
    std::filesystem::create_directories(root.root() / "stuff");
    FILE* f = std::fopen((root.root() / "stuff" / "sparks.ptl").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.b.data(), 1, file.b.size(), f);
    std::fclose(f);
    ASSERT_GE(Particles_LoadTypeFile("stuff\\sparks.ptl", 2, nullptr), 0);
    const int32_t type = Particles_FindType("BodySparks");
    ASSERT_GT(type, 0);
    const auto emitted = [type] {
        const ParticleEmitter* e = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
        return e ? int32_t(e->capacity) : 0;
    };
    c->record = GiveLocators(2); // body locators 0 and 1
    Game_FrameTime = 0.1f;
    Sparks_BodySparks(c, type, 10);
    EXPECT_EQ(emitted(), 0) << "no locators placed yet: no sparks";
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    Sparks_BodySparks(c, type, 10);
    EXPECT_GE(emitted(), 2) << "one burst at each of the two locators";
}

} // namespace
