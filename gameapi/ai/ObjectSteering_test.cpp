/*
 * Checks obstacle steering at two levels: whole passes through ObjectSteering_Update over a
 * physics scene, and single steps fed by writing gObstacleStore by hand. The fixture owns two
 * creatures with their brains, the scene and its bodies, and swaps the global body-owner hook for
 * a map lookup. A brain's position and its body in the scene are set separately, so a test that
 * needs both gives the same coordinates twice. The last test runs Brain_Update instead, for the
 * speed level on turns.
 */
#include "gameapi/ai/ObjectSteering.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/Brain.h"
#include "physics/Character.h"
#include "physics/ConvexGeom.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Points at the running fixture's map, since the hook is a plain function and cannot carry the
// fixture itself.
std::map<Entity*, AICreature*>* gOwners = nullptr;

// Boxes have no entry and yield null, which makes the gathering step list them as plain obstacles.
AICreature* OwnerOf(Entity* body)
{
    auto it = gOwners->find(body);
    return it == gOwners->end() ? nullptr : it->second;
}

// Brains over a real physics scene; bodies belong to creatures through the
// body-owner hook.
class Steering : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = new KineScene(2048);
        gOwners = &owners;
        // Copied before the hook is replaced, so that TearDown can put the global table back for
        // other tests.
        saved = gAIBrainHooks;
        gAIBrainHooks.bodyOwner = OwnerOf;
        for (int i = 0; i < 2; ++i) {
            creatures[i].ai = &ais[i];
            brains[i] = Brain_Create(&creatures[i]);
            Brain_Register(brains[i], &manager);
            brains[i]->bodyRadius = 0.3f;
        }
    }
    void TearDown() override
    {
        for (Brain* b : brains)
            delete b;
        for (Entity* e : bodies) {
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
        gAIBrainHooks = saved;
        gOwners = nullptr;
        // The store is global and still holds pointers to the bodies deleted above, so it is
        // emptied before the next test.
        ObstacleStore_Clear();
    }
    // The half height doubles as the centre height, so the box stands on y = 0.
    Entity* Box(float x, float z, float hx = 0.5f, float hz = 0.5f, float hy = 1.0f)
    {
        RigidBody* b = new RigidBody(MOTION_FIXED);
        b->SetGeom(new BoxGeom(KineVec(hx, hy, hz)));
        b->SetPosition(KineVec(x, hy, z));
        scene->AddEntity(b);
        bodies.push_back(b);
        return b;
    }
    // Gives the body an owner, so another brain sees it as a character and the owner's brain skips
    // it. This does not move the brain; Place does that.
    Entity* Body(int who, float x, float z)
    {
        Character* c = new Character;
        c->SetGeom(new BoxGeom(KineVec(0.3f, 0.9f, 0.3f)));
        c->SetPosition(KineVec(x, 0.9f, z));
        scene->AddEntity(c);
        bodies.push_back(c);
        owners[c] = &creatures[who];
        return c;
    }
    // Creates the steering object on first use. Its constructor clears the shared store, so a test
    // that fills the store by hand must call this first.
    ObjectSteering* SteeringOf(int who)
    {
        Brain* b = brains[who];
        if (!b->steering) {
            b->steering = new ObjectSteering(b);
            b->steering->scene = scene;
        }
        return b->steering;
    }
    // The target must differ from the position in x or z, or the division by l gives NaN.
    void Place(int who, float x, float z, float tx, float tz)
    {
        const float p[3] = {x, 0, z};
        brains[who]->SetPosition(p);
        brains[who]->moveTarget[0] = tx, brains[who]->moveTarget[2] = tz;
        const float dx = tx - x, dz = tz - z, l = std::sqrt(dx * dx + dz * dz);
        brains[who]->desired[0] = dx / l, brains[who]->desired[2] = dz / l;
    }

    KineScene* scene = nullptr;
    AIManager manager;
    AICreatureAI ais[2]{};
    AICreature creatures[2]{};
    Brain* brains[2] = {};
    std::vector<Entity*> bodies;
    std::map<Entity*, AICreature*> owners;
    AIBrainHooks saved;
};

int32_t UsedClusters()
{
    int32_t n = 0;
    for (const ObstacleCluster& c : gObstacleStore.clusters)
        n += c.count > 0;
    return n;
}

} // namespace

TEST(HeadingAngles, AlongTheAxes)
{
    EXPECT_FLOAT_EQ(HeadingAngle(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(HeadingAngle(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(HeadingAngle(0, -1), 3.14159265f);
    EXPECT_FLOAT_EQ(HeadingAngle(1, 0), 1.5707964f);
}

TEST_F(Steering, NoObstaclesLeaveTheClustersEmpty)
{
    Place(0, 0, 0, 0, 5);
    ObjectSteering* s = SteeringOf(0);
    // Left over as if from an earlier obstacle, to show that the side is dropped at once and the
    // count only later.
    s->side = kSideStart;
    s->switchCount = 3;
    const float dt = 0.2f;
    ObjectSteering_Update(s, &dt);
    EXPECT_EQ(gObstacleStore.count, 0);
    EXPECT_EQ(UsedClusters(), 0);
    EXPECT_EQ(s->side, kSideNone);
    EXPECT_EQ(s->switchCount, 3) << "0.2 s free is not yet enough";
    // The free time is now 0.4 s, past the 0.25 s limit.
    ObjectSteering_Update(s, &dt);
    EXPECT_EQ(s->switchCount, 0);
    EXPECT_FLOAT_EQ(brains[0]->desired[2], 1.0f) << "nothing to steer round";
}

TEST_F(Steering, ABoxAheadIsPassedOnTheNearerSide)
{
    Place(0, 0, 0, 0, 6);
    // The box spans x from -0.3 to 0.7 with its near face at z = 2.5. After widening by the
    // radius, the start edge is about 0.24 rad from the heading and the end edge about 0.39.
    Box(0.2f, 3.0f); // a little to the right of the way
    ObjectSteering* s = SteeringOf(0);
    const float dt = 0.1f;
    ObjectSteering_Update(s, &dt);
    ASSERT_EQ(gObstacleStore.count, 1);
    EXPECT_EQ(gObstacleStore.list[0].kind, kObstaclePlain);
    ASSERT_EQ(UsedClusters(), 1);
    EXPECT_EQ(gObstacleStore.clusters[0].blocking, 1);
    EXPECT_EQ(s->side, kSideStart) << "the start edge lies nearer the heading";
    EXPECT_LT(brains[0]->desired[0], 0.0f) << "bent to the left (-x)";
    EXPECT_EQ(s->obstacleBody, bodies[0]);
    EXPECT_EQ(s->switchCount, 1);
}

TEST_F(Steering, AHeadingOnAClusterEdgeIsNotBlocked)
{
    Place(0, 0, 0, 0, 5);
    ObjectSteering* s = SteeringOf(0);
    ObstacleCluster& c = gObstacleStore.clusters[0];
    c.count = 1;
    c.entries[0].start = HeadingAngle(0.2f, 1.0f);
    c.entries[0].end = HeadingAngle(0.8f, 1.0f);
    c.startPoint[3] = c.endPoint[3] = 1.0f;
    // The headings come from the same calls as the edges and match them exactly, so this tests the
    // strict comparisons in Steer.
    for (float x : {0.2f, 0.8f}) {
        brains[0]->desired[0] = x, brains[0]->desired[2] = 1.0f;
        ObjectSteering_Steer(s, 0.1f);
        EXPECT_EQ(c.blocking, 0) << x;
        EXPECT_EQ(s->side, kSideNone);
    }
    // Heading 0.46 lies between the edges at 0.20 and 0.67.
    brains[0]->desired[0] = 0.5f;
    ObjectSteering_Steer(s, 0.1f);
    EXPECT_EQ(c.blocking, 1);
    EXPECT_NE(s->side, kSideNone);
}

TEST_F(Steering, SpecialObstaclesAreNeverClustered)
{
    Place(0, 0, 0, 0, 5);
    Entity* box = Box(0, 3);
    ObjectSteering* s = SteeringOf(0);
    gObstacleStore.count = 1;
    // Written straight into the list, so the kind does not depend on the special-owner hook.
    gObstacleStore.list[0] = {box, kObstacleSpecial};
    ObjectSteering_BuildClusters(s);
    EXPECT_EQ(UsedClusters(), 0);
    gObstacleStore.list[0].kind = kObstaclePlain;
    ObjectSteering_BuildClusters(s);
    EXPECT_EQ(UsedClusters(), 1);
}

TEST_F(Steering, CloseObstaclesJoinAndClustersMerge)
{
    Place(0, 0, 0, 0, 5);
    // Two boxes far apart, then one between them close to both.
    Entity* left = Box(-1.5f, 3, 0.3f, 0.3f);
    Entity* right = Box(1.5f, 3, 0.3f, 0.3f);
    // The middle segment passes about 0.5 from each neighbour's, under the limit of 0.6 for radius
    // 0.3, while the outer two are 2.4 apart. The order of the list matters: the outer boxes must
    // have clusters of their own before the middle one links them.
    Entity* middle = Box(0, 3, 1.1f, 0.3f);
    ObjectSteering* s = SteeringOf(0);
    gObstacleStore.count = 3;
    gObstacleStore.list[0] = {left, kObstaclePlain};
    gObstacleStore.list[1] = {right, kObstaclePlain};
    gObstacleStore.list[2] = {middle, kObstaclePlain};
    ObjectSteering_BuildClusters(s);
    ASSERT_EQ(UsedClusters(), 1) << "the middle box joins the left's cluster, the right's merges in";
    const ObstacleCluster& c = gObstacleStore.clusters[0];
    ASSERT_EQ(c.count, 3);
    for (int i = 1; i < c.count; ++i)
        EXPECT_LE(c.entries[i - 1].start, c.entries[i].start) << "sorted by start angle";
}

TEST_F(Steering, ArcsRoundTheWholeTurnEnclose)
{
    Place(0, 0, 0, 0, 5);
    ObjectSteering* s = SteeringOf(0);
    ObstacleCluster& c = gObstacleStore.clusters[0];
    // The last arc ends 0.32 past a full turn and so covers the first start at 0; the other
    // starts, 2.5 and 5.0, fall before the ends 3.0 and 5.5.
    const float arcs[3][2] = {{0.0f, 3.0f}, {2.5f, 5.5f}, {5.0f, 6.6f}};
    for (int i = 0; i < 3; ++i)
        c.entries[i].start = arcs[i][0], c.entries[i].end = arcs[i][1];
    c.count = 3;
    // Filled in by hand because these entries bypass Insert; it must index the greatest end.
    c.widest = 2;
    ObjectSteering_FinishClusters(s);
    EXPECT_EQ(c.encircles, 1);
    ObjectSteering_Steer(s, 0.1f);
    EXPECT_EQ(c.blocking, 0) << "an enclosing cluster is not steered round";

    // With a gap the wrapped cluster starts after it, its angles still rising.
    c.encircles = 0;
    c.entries[0].start = 0.0f, c.entries[0].end = 1.0f;
    c.entries[1].start = 2.0f, c.entries[1].end = 6.4f;
    c.count = 2;
    c.widest = 1;
    // 6.4 less a turn is 0.12, and the first arc carries the sweep to 1.0. The next start at 2.0
    // lies beyond, so the first arc moves to the end, a turn higher.
    ObjectSteering_FinishClusters(s);
    EXPECT_EQ(c.encircles, 0);
    EXPECT_FLOAT_EQ(c.entries[0].start, 2.0f);
    EXPECT_FLOAT_EQ(c.entries[1].end, 1.0f + 6.2831855f);
    EXPECT_NEAR(c.startPoint[0], std::sin(2.0f), 1e-5f);
    EXPECT_NEAR(c.endPoint[2], std::cos(1.0f), 1e-5f);
}

TEST_F(Steering, TwoCharactersAvoidingEachOtherAgreeOnASide)
{
    Place(0, 0, 0, 0.1f, 6);
    Place(1, 0.1f, 2.5f, 0, -4);
    Body(0, 0, 0);
    Body(1, 0.1f, 2.5f);
    const float dt = 0.1f;
    ObjectSteering_Update(SteeringOf(0), &dt);
    // The first brain has already chosen a side against body 1, so the second takes that side
    // over. Creating its steering clears the store, but side and obstacleBody are kept outside it.
    ObjectSteering_Update(SteeringOf(1), &dt);
    ASSERT_NE(SteeringOf(0)->side, kSideNone);
    EXPECT_EQ(SteeringOf(0)->obstacleBody, bodies[1]);
    EXPECT_EQ(SteeringOf(1)->obstacleBody, bodies[0]);
    EXPECT_EQ(SteeringOf(1)->side, SteeringOf(0)->side);
}

TEST_F(Steering, GatheringSkipsTheOwnBodyAndKeeps64)
{
    Place(0, 0, 0, 0, 0.1f);
    // A large radius widens the query box to 6 either way in x, enough to take in all 100 boxes.
    brains[0]->bodyRadius = 3.0f;
    Body(0, 0, 0);
    for (int i = 0; i < 100; ++i)
        Box(-2.0f + 0.04f * float(i), 1.0f, 0.01f, 0.01f);
    ObjectSteering* s = SteeringOf(0);
    ObjectSteering_BuildQueryBox(s);
    ObjectSteering_GatherObstacles(s);
    EXPECT_EQ(gObstacleStore.count, 64);
    for (int i = 0; i < gObstacleStore.count; ++i)
        EXPECT_NE(gObstacleStore.list[i].body, bodies[0]);
    // Not a number: the pass is skipped.
    gObstacleStore.count = 5;
    brains[0]->matrix[12] = std::nanf("");
    const float dt = 0.1f;
    ObjectSteering_Update(s, &dt);
    EXPECT_EQ(gObstacleStore.count, 5);
}

TEST_F(Steering, AWalkerSlowsForSharpTurns)
{
    Brain* b = brains[0];
    b->flags = kBrainActive | kBrainWalker;
    const uint32_t direct = 3;
    Brain_SetBehaviour(&manager, &b->behaviour, &direct);
    for (auto [degrees, expected] : {std::pair{20.0f, 4u}, {50.0f, 3u}, {70.0f, 2u}}) {
        const float a = degrees * 3.14159265f / 180.0f;
        // Places the target 10 units away at heading a, with sin for x and cos for z as in
        // HeadingAngle.
        b->moveTarget[0] = 10.0f * std::sin(a), b->moveTarget[2] = 10.0f * std::cos(a);
        // Set again for each angle, so the level reached in one case does not carry into the next.
        b->previousSpeedLevel = 4;
        const float dt = 0.1f;
        Brain_Update(b, &dt);
        EXPECT_EQ(b->speedLevel, expected) << degrees;
    }
}
