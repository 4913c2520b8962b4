/*
 * Runs real moves of a capsule among box bodies in a live scene and checks where it ends, what it
 * stands on and what it pushes. The fixture owns what Box and Walker create and takes it out of
 * the scene before deleting it. A test that deletes such an entity itself must also take it off
 * the owned list. Each Move call is one step of kDt, and velocity persists between calls unless a
 * test sets it.
 */
#include "physics/Character.h"
#include "physics/ConvexGeom.h"
#include "physics/Agent.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 30.0f;

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

// Rows are the turned axes, so a positive angle raises the +x side of a floor.
KineMatrix TurnedZ(float angle, float x, float y, float z)
{
    KineMatrix m = At(x, y, z);
    float c = std::cos(angle), s = std::sin(angle);
    m.row[0] = KineVec(c, s, 0, 0);
    m.row[1] = KineVec(-s, c, 0, 0);
    return m;
}

struct HitRecorder : KineCallBacks {
    int hits = 0;
    void OnCharacterHit(Character*, Entity*, KineContact*) override { ++hits; }
};

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
    }
    void TearDown() override
    {
        // A recorder registered by a test lived on that test's stack and is already gone, so the
        // pointer is cleared before the entities are removed.
        KineSetCallBacks(nullptr);
        for (Entity* e : owned) {
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
    }
    RigidBody* Box(const KineVec4& half, const KineMatrix& pose, float mass)
    {
        RigidBody* b = kinetest::MakeBoxBody(half, pose, mass);
        owned.push_back(b);
        scene->AddEntity(b);
        return b;
    }
    RigidBody* Floor() { return Box(KineVec(20, 0.5f, 20, 0), At(0, -0.5f, 0), 0.0f); }
    // A capsule of radius 0.3 and half height 0.5 with its feet at foot.
    Character* Walker(float x, float footY, float z)
    {
        Character* c = new Character;
        Entity::SetCapsuleGeom(c, 0.3f, 0.5f);
        // footOffset is read after the capsule is set up; the origin then stands 0.8 above the
        // feet, the radius plus the half height.
        c->SetMatrix(At(x, footY - c->footOffset, z));
        owned.push_back(c);
        scene->AddEntity(c);
        return c;
    }
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
};

TEST_F(CharacterTest, StandingStillRestsAfterItsIdleMoves)
{
    RigidBody* floor = Floor();
    Character* c = Walker(0, 0.0005f, 0);
    ASSERT_NE(c->agents, nullptr);
    std::vector<bool> results;
    // restCounter climbs from 0 to 6 during moves two to seven, and the eighth finds it above 5.
    for (int i = 0; i < 10; ++i)
        results.push_back(c->Move(kDt, nullptr));
    // The first move finds the ground; six moves at rest follow, then it rests.
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, true, true, false, false,
                                          false}));
    EXPECT_EQ(c->ground, floor);
    EXPECT_NEAR(c->groundNormal.y, 1.0f, 1e-4f);
    EXPECT_EQ(c->velocity.x, 0.0f);
    KineVec4 foot;
    c->GetFootPosition(foot);
    EXPECT_NEAR(foot.y, 0.0f, 0.002f);
    // A new velocity wakes it at once.
    c->SetVelocity(KineVec(1, 0, 0));
    EXPECT_TRUE(c->Move(kDt, nullptr));
    EXPECT_EQ(c->restCounter, 0);
}

TEST_F(CharacterTest, WallKeepsTheSpeedAlongItWithAPushOff)
{
    Floor();
    // A wall whose face is the plane x = 0.7.
    RigidBody* wall = Box(KineVec(0.5f, 3, 10, 0), At(1.2f, 3, 0), 0.0f);
    // The capsule's side starts at x = 0.65, 0.05 short of the wall. A speed of 2 covers 0.067 in
    // one step, so the wall is hit three quarters of the way through.
    Character* c = Walker(0.35f, 0.0005f, 0);
    HitRecorder hits;
    KineSetCallBacks(&hits);
    KineContact storage[8];
    KineContactList contacts = {0, 8, storage};
    c->SetVelocity(KineVec(2, 0, 2));
    ASSERT_TRUE(c->Move(kDt, &contacts));
    // The wall takes out the speed of 2 plus the push-off of 0.05.
    EXPECT_NEAR(c->velocity.x, -0.05f, 1e-3f);
    EXPECT_NEAR(c->velocity.z, 2.0f, 1e-3f);
    EXPECT_LE(c->matrix.row[3].x, 0.4001f + 0.0f);
    EXPECT_GT(c->matrix.row[3].z, 0.05f);
    EXPECT_GE(hits.hits, 1);
    ASSERT_GE(contacts.count, 1);
    bool sawWall = false;
    // The list may also hold contacts with the floor, so the wall's is found by its geometry.
    for (int i = 0; i < contacts.count; ++i)
        if (storage[i].geomB == wall->geom) {
            sawWall = true;
            // Turned towards the character.
            EXPECT_LT(storage[i].normal.x, -0.9f);
        }
    EXPECT_TRUE(sawWall);
}

TEST_F(CharacterTest, GroundSearchOverLedgesAndSlopes)
{
    struct Case {
        const char* name;
        float slopeDegrees;
        bool snap;
        float footGap;
        bool grounded;
        bool steep;
    };
    // With the default limits 0.342 and 0.819, 50 degrees (cosine 0.643) is steep and 20 degrees
    // (0.940) is walkable. The steep case that lands starts with a slight overlap, because such a
    // slope counts only at fraction 0.
    const Case cases[] = {
        {"flat, touching", 0, false, 0.0005f, true, false},
        {"flat, above the short probe", 0, false, 0.05f, false, false},
        {"flat, within the long probe", 0, true, 0.02f, true, false},
        {"50 degrees, above", 50, false, 0.05f, false, false},
        {"50 degrees, touching", 50, false, -0.0005f, true, true},
        {"20 degrees, touching", 20, false, 0.0005f, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float a = k.slopeDegrees * 3.14159265f / 180.0f;
        // The slope's top face passes through the origin.
        KineMatrix pose = TurnedZ(a, 0.5f * std::sin(a), -0.5f * std::cos(a), 0);
        RigidBody* ground = Box(KineVec(20, 0.5f, 20, 0), pose, 0.0f);
        Character* c = new Character;
        Entity::SetCapsuleGeom(c, 0.3f, 0.5f);
        // The capsule's lowest point sits footGap above the slope (measured along the normal).
        float lift = 0.3f / std::cos(a) - 0.3f + k.footGap / std::cos(a);
        // On a slope the lower sphere's centre sits 0.3 / cos(a) above the surface, measured
        // vertically. At 50 degrees that is 0.467 instead of 0.3, hence a lift of 0.167 before the
        // gap.
        c->SetMatrix(At(0, 0.8f + lift, 0));
        if (k.snap)
            c->flags |= 0x4;
        scene->AddEntity(c);
        c->Move(kDt, nullptr);
        EXPECT_EQ(c->ground != nullptr, k.grounded);
        EXPECT_EQ((c->flags & 0x10) != 0, k.steep);
        scene->RemoveEntity(c);
        delete c;
        scene->RemoveEntity(ground);
        // Box put the slope on the list and the character was never added, so the last entry is
        // the slope. Left there, TearDown would delete it again.
        owned.pop_back();
        delete ground;
    }
}

TEST_F(CharacterTest, WalkingIntoACratePushesAndWakesIt)
{
    Floor();
    // A light crate touching the capsule's side.
    RigidBody* crate = Box(KineVec(0.25f, 0.25f, 0.25f, 0), At(0.57f, 0.8f, 0), 0.5f);
    // The crate hangs in the air beside the capsule, 0.02 from its side, so the push is tested
    // without a fall.
    crate->flags &= ~BODY_GRAVITY;
    crate->Sleep();
    Character* c = Walker(0, 0.0005f, 0);
    c->SetVelocity(KineVec(1.5f, 0, 0));
    c->Move(kDt, nullptr);
    EXPECT_GT(crate->state->velocity.x, 0.5f);
    EXPECT_FALSE(crate->IsSleeping());
    EXPECT_EQ(c->tuning2, 0.0f);
}

TEST_F(CharacterTest, PassThroughIgnoresOverlappingBodiesUntilClear)
{
    Floor();
    RigidBody* crate = Box(KineVec(0.25f, 0.25f, 0.25f, 0), At(0.3f, 0.8f, 0), 1.0f);
    crate->flags &= ~BODY_GRAVITY;
    Character* c = Walker(0, 0.0005f, 0);
    c->SetPassThrough(1);
    c->SetVelocity(KineVec(1, 0, 0));
    c->Move(kDt, nullptr);
    EXPECT_EQ(crate->state->velocity.x, 0.0f);
    EXPECT_EQ(c->passThrough, 1);
    // The crate's near face is at x = 0.05, inside the capsule, yet the walk goes on because its
    // agent is flagged.
    EXPECT_GT(c->matrix.row[3].x, 0.0f);
    // Once nothing overlaps, the mode clears itself.
    c->SetPosition(KineVec(-5, 0.8005f, 0));
    c->Move(kDt, nullptr);
    EXPECT_EQ(c->passThrough, 0);
}

TEST_F(CharacterTest, MovesAreDeterministic)
{
    auto run = [&](std::vector<float>& out) {
        RigidBody* floor = Floor();
        RigidBody* wall = Box(KineVec(0.5f, 3, 10, 0), TurnedZ(0.0f, 2, 3, 0), 0.0f);
        Character* c = Walker(0, 0.2f, 0);
        for (int i = 0; i < 40; ++i) {
            // Gravity is added by hand to the vertical speed left by the last move.
            c->SetVelocity(KineVec(2.0f, c->velocity.y - 9.8f * kDt, 1.0f));
            c->Move(kDt, nullptr);
            out.push_back(c->matrix.row[3].x);
            out.push_back(c->matrix.row[3].y);
            out.push_back(c->matrix.row[3].z);
        }
        for (Entity* e : {(Entity*)c, (Entity*)wall, (Entity*)floor}) {
            scene->RemoveEntity(e);
            delete e;
        }
        // The entities are already deleted; clearing the list keeps TearDown off them and lets the
        // second run start from an empty scene.
        owned.clear();
    };
    std::vector<float> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, so even the smallest rounding difference between the runs fails.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // It fell onto the floor and stopped at the wall.
    EXPECT_NEAR(a[a.size() - 2], 0.8f, 0.01f);
    // Positions are stored as x, y, z, so this is the last x. The wall's face at 1.5 less the
    // radius of 0.3 gives 1.2.
    EXPECT_LT(a[a.size() - 3], 1.21f);
}

}  // namespace
