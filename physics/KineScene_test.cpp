/*
 * Exercises a physics scene from the outside: tests add bodies, characters, joints and
 * controllers, step the scene, then check positions, pair counts, island membership and sleep
 * state. Fake geometry, agents and joints keep live and call counts, so freed objects and
 * collision work can be checked by number. The shared fixture makes one scene per test and
 * releases whatever was handed to its ownership list, bodies first and scene last. Many tests set
 * up an overlap or a joint, then read the scene's linked island and pair lists directly. The last
 * test stands outside the fixture because it measures pool memory over a scene's whole life.
 */
#include "physics/Character.h"
#include "physics/Controller.h"
#include "physics/EntityPair.h"
#include "physics/KineAlloc.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSceneBuild.h"
#include "physics/testing/BoxBody.h"
#include "physics/testing/FakeGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <vector>

using namespace kinetest;

namespace {

// Sums the pair lists of the scene's islands, so a pair is counted through the island that holds
// it. A character's contacts hang on the character instead and do not show up here.
int CountPairs(KineScene& s)
{
    int n = 0;
    for (KineIsland* i = s.islands; i; i = i->next)
        for (EntityPair* p = i->pairs; p; p = p->next)
            ++n;
    return n;
}

class KineSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first scene of the process sets up the agent table, so the fakes are installed after
        // it; in the opposite order that set-up could overwrite them.
        scene = new KineScene(1280);
        InstallFakeAgents();
        KineResetStats();
    }
    void TearDown() override
    {
        // A test's listener is a local variable and is already gone when this runs. It has to be
        // unregistered before the loop, because RemoveEntity reports each removal to it.
        KineSetCallBacks(nullptr);
        for (Entity* e : owned) {
            // Some entities reach this call after the test has removed them, and others were never
            // added, so RemoveEntity has to accept an entity that is not in the scene.
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
        // Checked after the scene is deleted, so agents held by the scene's pairs and by
        // characters must all have been released by then.
        EXPECT_EQ(FakeAgent::live, 0);
    }
    template <class T>
    T* Own(T* e)
    {
        // From here the fixture deletes the object. A test may still remove it from the scene, but
        // must not delete it unless it also takes it out of this list.
        owned.push_back(e);
        return e;
    }
    void StepN(int n, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i) {
            // The list is emptied before each step, so after StepN it holds what the last step
            // reported and not a total over n steps.
            moved.count = 0;
            scene->Step(dt, moved);
        }
    }
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
    KineLocalList<Entity, 2048> moved;
};

TEST_F(KineSceneTest, ConstructionDefaults)
{
    EXPECT_EQ(scene->GetGravity(), -9.8f);
    EXPECT_EQ(scene->solverIterations, 12);
    EXPECT_EQ(scene->disabledPairs.capacity, 128);
    for (uint32_t m : scene->layerMasks)
        EXPECT_EQ(m, 0xFFFFFFFFu);
    scene->DisableLayerPair(3, 3);
    // Disabling a layer against itself clears one bit: the mask becomes 0xFFFFFFF7.
    EXPECT_EQ(scene->GetLayerMask(3), ~(1u << 3));
    scene->DisableLayerPair(1, 34);  // b AND 31 = 2
    // The change is made on both sides: mask 1 loses bit 2 and becomes 0xFFFFFFFB, mask 2 loses
    // bit 1 and becomes 0xFFFFFFFD.
    EXPECT_EQ(scene->GetLayerMask(1), ~(1u << 2));
    EXPECT_EQ(scene->GetLayerMask(2), ~(1u << 1));
    EXPECT_STREQ(g_KineMaterials[13][0].name, "Rubber");
    // The table is indexed by two materials, and the friction of a mixed entry is the geometric
    // mean of theirs: sqrt(0.1 * 0.4) = 0.2.
    EXPECT_FLOAT_EQ(g_KineMaterials[2][7].friction, std::sqrt(0.1f * 0.4f));
    EXPECT_EQ(g_KineMaterials[10][0].density, 50.0f);
}

TEST_F(KineSceneTest, AddingTwiceFailsAndFixedBodiesHaveNoIsland)
{
    RigidBody* b = Own(MakeBox(0, 0, 0));
    EXPECT_TRUE(scene->AddEntity(b));
    // The second add is refused without side effects, so the count below stays at 1. A null entity
    // is refused in the same way.
    EXPECT_FALSE(scene->AddEntity(b));
    EXPECT_FALSE(scene->AddEntity(nullptr));
    EXPECT_EQ(scene->entityCount, 1);
    EXPECT_NE(b->island, nullptr);
    // A body built as not dynamic has no state block. It still gets a broad phase proxy, so others
    // can collide with it, but it starts no island, and the island count stays at 1.
    RigidBody* ground = Own(MakeBox(5, 0, 0, 0.5f, false));
    EXPECT_EQ(ground->state, nullptr);
    EXPECT_EQ(ground->motion, MOTION_FIXED);
    scene->AddEntity(ground);
    EXPECT_EQ(ground->island, nullptr);
    EXPECT_NE(ground->proxy, nullptr);
    EXPECT_EQ(scene->IslandCount(), 1);
}

TEST_F(KineSceneTest, FallingBodyFollowsTheIntegrationRuleExactly)
{
    RigidBody* b = Own(MakeBox(0, 10, 0));
    b->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f));
    b->state->velocity.x = 1.0f;
    scene->AddEntity(b);
    const float dt = 1.0f / 60.0f;
    float vx = 1.0f, vy = 0.0f, x = 0.0f, y = 10.0f;
    for (int n = 0; n < 120; ++n) {
        StepN(1, dt);
        // Gravity acts as a force, -9.8 * 2 = -19.6, and is scaled back by the inverse mass 0.5
        // below. The results are compared with ASSERT_EQ, so the grouping of these operations
        // matters: an algebraically equal form may round differently and fail.
        float force = scene->GetGravity() * 2.0f;
        // Damping takes 15% per second, so the first step gives 1 - 0.15 / 60 = 0.9975. The
        // expected vertical speed has no damping term.
        vx = vx - vx * 0.15f * dt;
        vy = vy + force * (dt * 0.5f);
        // Positions use the velocity already updated in this step. After step one vy is about
        // -0.1633 and y about 9.9973; using the old velocity would leave y at 10.
        x = x + vx * dt;
        y = y + vy * dt;
        ASSERT_EQ(b->state->velocity.y, vy) << n;
        ASSERT_EQ(b->state->velocity.x, vx) << n;
        ASSERT_EQ(b->matrix.row[3].y, y) << n;
        ASSERT_EQ(b->matrix.row[3].x, x) << n;
    }
    EXPECT_EQ(moved.count, 1);
    EXPECT_EQ(moved.array[0], b);
}

// A caller whose moved list has no room (or too little) still gets every
// integrated body's proxy refreshed: the falling box meets the floor.
TEST_F(KineSceneTest, AMovedListWithoutRoomStillRefreshesTheProxies)
{
    // Two bodies fall in every step, so neither list can take them all: with 0 the list has no
    // storage, with 1 it has a single slot.
    for (int room : {0, 1}) {
        SCOPED_TRACE(room);
        RigidBody* floor = Own(MakeBox(0, 0, 0, 0.5f, false));
        RigidBody* other = Own(MakeBox(20, 3, 0));
        RigidBody* box = Own(MakeBox(0, 3, 0));
        scene->AddEntity(floor);
        scene->AddEntity(other);
        scene->AddEntity(box);
        ASSERT_EQ(CountPairs(*scene), 0);
        KineLocalList<Entity, 1> one;
        KineList<Entity> none;
        KineList<Entity>& list = room ? static_cast<KineList<Entity>&>(one) : none;
        // Falling from 3 to 0.9 takes about 0.65 s, roughly 40 steps; the limit of 240 just stops
        // the loop if the box fails to fall.
        for (int n = 0; n < 240 && box->matrix.row[3].y > 0.9f; ++n) {
            list.count = 0;
            scene->Step(1.0f / 60.0f, list);
        }
        ASSERT_LE(box->matrix.row[3].y, 0.9f);
        // The pair cannot date from AddEntity, where the count was 0. It appears when stepping
        // moves the box's proxy onto the floor's.
        EXPECT_EQ(CountPairs(*scene), 1) << "the box's proxy reached the floor's";
        for (Entity* e : owned) {
            scene->RemoveEntity(e);
            delete e;
        }
        // The bodies are deleted above, so the list must be emptied: TearDown would otherwise
        // delete them again, and the second pass would start with dangling pointers.
        owned.clear();
    }
}

TEST_F(KineSceneTest, AKeyframedBodyMovesByTheVelocityItIsGivenAndIgnoresGravity)
{
    RigidBody* b = Own(MakeBox(0, 10, 0));
    b->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f));
    // This flag is what makes the body keyframed: it keeps its mass and state, but the step
    // applies neither gravity nor damping to it.
    b->flags |= BODY_NO_RESPONSE;
    scene->AddEntity(b);
    KineMatrix target = b->matrix;
    target.row[3].x = 1.5f;
    // The second argument is the inverse of the step length. Covering 1.5 units at 30 steps per
    // second needs a velocity of 1.5 * 30 = 45, and the step that follows must last 1/30 to land
    // on the target.
    b->MoveTo(target, 30.0f);
    ASSERT_FALSE(b->IsSleeping());
    StepN(1, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(b->matrix.row[3].x, 1.5f);
    EXPECT_FLOAT_EQ(b->matrix.row[3].y, 10.0f) << "no gravity";
    EXPECT_FLOAT_EQ(b->state->velocity.x, 45.0f) << "no damping";
}

TEST_F(KineSceneTest, StepsAreDeterministic)
{
    // Each run has its own scene and a generator with the same seed, so both runs start from equal
    // bodies. The order in which the arguments of one KineVec draw their numbers is up to the
    // compiler, but it is the same code for both runs.
    auto run = [](std::vector<float>& out) {
        KineScene s(64);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-2, 2);
        std::vector<RigidBody*> bodies;
        for (int i = 0; i < 20; ++i) {
            RigidBody* b = MakeBox(u(rng) * 5, u(rng) * 5, u(rng) * 5, 0.3f);
            b->state->velocity = KineVec(u(rng), u(rng), u(rng));
            b->state->angularVelocity = KineVec(u(rng), u(rng), u(rng));
            s.AddEntity(b);
            bodies.push_back(b);
        }
        KineLocalList<Entity, 2048> moved;
        for (int i = 0; i < 200; ++i) {
            moved.count = 0;
            s.Step(1.0f / 30.0f, moved);
        }
        for (RigidBody* b : bodies) {
            const float* m = b->matrix.Data();
            out.insert(out.end(), m, m + 16);
            s.RemoveEntity(b);
            delete b;
        }
    };
    std::vector<float> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    // Compares bit patterns, which is stricter than comparing floats: 0.0 and -0.0 count as
    // different here.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(KineSceneTest, SlowBodySleepsAndIsNoLongerStepped)
{
    // Without gravity the body's speed stays at zero, so it counts as slow from the first step.
    scene->SetGravity(0.0f);
    RigidBody* b = Own(MakeBox(0, 0, 0));
    scene->AddEntity(b);
    // dt 1/60: the counter must exceed int(0.025 * 60) + 1 = 2.
    StepN(2);
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_EQ(b->sleepCounter, 2);
    // The third step takes the counter to 3, past the limit of 2. The body sleeps, its counter
    // restarts at 0, and its island, left with no awake body, loses the awake flag and is skipped
    // by the next step.
    StepN(1);
    EXPECT_TRUE(b->IsSleeping());
    EXPECT_EQ(b->sleepCounter, 0);
    EXPECT_FALSE(b->island->flags & ISLAND_AWAKE);
    StepN(1);
    EXPECT_EQ(moved.count, 0);
    // Waking the body also flags its island; without that the next step would pass the island by.
    b->Wake();
    EXPECT_TRUE(b->island->flags & ISLAND_AWAKE);
    StepN(1);
    EXPECT_EQ(moved.count, 1);
}

TEST_F(KineSceneTest, SleepingBodyThatMovesWakesItself)
{
    RigidBody* b = Own(MakeBox(0, 0, 0));
    scene->AddEntity(b);
    b->Sleep();
    b->island->flags |= ISLAND_AWAKE;  // its island is awake for another body
    StepN(1);
    // Gravity gave it speed: it woke with its velocity kept.
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_LT(b->state->velocity.y, 0.0f);
}

TEST_F(KineSceneTest, HalfStepIslandsIntegrateTwice)
{
    RigidBody* a = Own(MakeBox(0, 0, 0));
    // Set before AddEntity, which gives the new island its half-step flag.
    a->halfStep = 1;
    scene->AddEntity(a);
    EXPECT_TRUE(a->island->flags & ISLAND_HALF_STEP);
    StepN(1, 0.1f);
    // The body is reported once per half step, so a reader of the moved list has to cope with
    // duplicates.
    EXPECT_EQ(moved.count, 2);
    float v = 0.0f;
    // The step of 0.1 is split into two of 0.05, each adding -0.49, for about -0.98 in total. The
    // additions are kept apart so that rounding matches the two integrations.
    v = v + (-9.8f) * (0.05f * 1.0f);
    v = v + (-9.8f) * (0.05f * 1.0f);
    EXPECT_EQ(a->state->velocity.y, v);
}

TEST_F(KineSceneTest, OverlapsMakePairsAndMergeIslands)
{
    scene->SetGravity(0.0f);
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(0.8f, 0, 0));
    RigidBody* c = Own(MakeBox(10, 0, 0));
    scene->AddEntity(a);
    scene->AddEntity(b);
    scene->AddEntity(c);
    // The boxes at 0 and 0.8 overlap and the one at 10 is clear of both, so three bodies end up in
    // two islands as soon as they are added, before any step.
    EXPECT_EQ(CountPairs(*scene), 1);
    EXPECT_EQ(a->island, b->island);
    EXPECT_NE(a->island, c->island);
    EXPECT_EQ(scene->IslandCount(), 2);
    StepN(1);
    EXPECT_EQ(FakeAgent::collides, 1);
    // Moving b away ends the pair; the next step splits the island.
    b->SetPosition(KineVec(5, 0, 0));
    EXPECT_EQ(CountPairs(*scene), 0);
    StepN(1);
    EXPECT_NE(a->island, b->island);
    EXPECT_EQ(scene->IslandCount(), 3);
}

// The lists of an island, checked link by link in both directions; the tail
// is the last element.
template <class T>
std::vector<T*> Walk(T* head, T* tail)
{
    // Uses EXPECT, so a bad link is reported and the walk carries on. For an empty list prev stays
    // null, which requires the tail to be null too.
    std::vector<T*> out;
    T* prev = nullptr;
    for (T* n = head; n; n = n->next) {
        EXPECT_EQ(n->prev, prev);
        out.push_back(n);
        prev = n;
    }
    EXPECT_EQ(tail, prev);
    return out;
}

std::vector<KineIsland*> IslandOrder(KineScene& s)
{
    std::vector<KineIsland*> out;
    for (KineIsland* i = s.islands; i; i = i->next)
        out.push_back(i);
    return out;
}

// A merge gives the lists of its first island followed by those of its
// second, in the first island's place in the scene, whichever island is the
// larger; later pushes and merges find the joined lists' ends.
TEST_F(KineSceneTest, MergedIslandsKeepTheFirstIslandsOrderAndPlace)
{
    scene->SetGravity(0.0f);
    // Row a: two overlapping boxes; row b: four in a line; far apart.
    std::vector<RigidBody*> a, b;
    // With a spacing of 0.8 direct neighbours overlap, while boxes two places apart, at 1.6, do
    // not. Two boxes therefore give 1 pair and four boxes give 3, which is asserted below.
    for (int i = 0; i < 2; ++i)
        a.push_back(Own(MakeBox(0.8f * (float)i, 0, 0)));
    for (int i = 0; i < 4; ++i)
        b.push_back(Own(MakeBox(0.8f * (float)i, 0, 20)));
    RigidBody* lone = Own(MakeBox(0, 0, 40));
    for (RigidBody* e : a)
        scene->AddEntity(e);
    for (RigidBody* e : b)
        scene->AddEntity(e);
    scene->AddEntity(lone);
    KineIsland* small = a[0]->island;
    KineIsland* large = b[0]->island;
    ASSERT_NE(small, large);
    ASSERT_EQ(small->entityCount, 2);
    ASSERT_EQ(large->entityCount, 4);
    // The expected order is recorded before the merge, because merging relinks these very lists.
    std::vector<Entity*> entities = Walk(small->entities, small->entityTail);
    std::vector<Entity*> bEntities = Walk(large->entities, large->entityTail);
    entities.insert(entities.end(), bEntities.begin(), bEntities.end());
    std::vector<EntityPair*> pairs = Walk(small->pairs, small->pairTail);
    std::vector<EntityPair*> bPairs = Walk(large->pairs, large->pairTail);
    ASSERT_EQ(pairs.size(), 1u);
    ASSERT_EQ(bPairs.size(), 3u);
    pairs.insert(pairs.end(), bPairs.begin(), bPairs.end());
    // Both ends already share an island, so adding this joint merges nothing and the pointer to
    // the large island stays valid.
    FakeJoint* j = new FakeJoint(b[0], b[3], 1);
    scene->AddJoint(j, 0);
    ASSERT_EQ(b[0]->island, large);
    std::vector<KineIsland*> order = IslandOrder(*scene);
    // The second island is taken out of the expected order; the first one's slot is later filled
    // with whatever the merge returns. The check thus holds whichever of the two objects is
    // reused.
    order.erase(std::find(order.begin(), order.end(), large));
    size_t place = std::find(order.begin(), order.end(), small) - order.begin();
    ASSERT_LT(place, order.size());

    small->flags &= ~ISLAND_AWAKE;
    large->flags |= ISLAND_HALF_STEP;
    // From here on use the returned pointer: either argument may be the island that was given up.
    KineIsland* merged = scene->MergeIslands(small, large);

    order[place] = merged;
    EXPECT_EQ(IslandOrder(*scene), order);
    EXPECT_EQ(Walk(merged->entities, merged->entityTail), entities);
    EXPECT_EQ(Walk(merged->pairs, merged->pairTail), pairs);
    EXPECT_EQ(Walk(merged->joints, merged->jointTail), std::vector<Joint*>{j});
    EXPECT_EQ(merged->entityCount, 6);
    for (Entity* e : entities)
        EXPECT_EQ(e->island, merged);
    EXPECT_TRUE(merged->flags & ISLAND_HALF_STEP);
    EXPECT_TRUE(merged->flags & ISLAND_AWAKE) << "its second island's bodies are awake";

    // The joined lists end where they should: merging the lone island after
    // them appends its body behind the last of b's.
    KineIsland* other = lone->island;
    KineIsland* again = scene->MergeIslands(merged, other);
    std::vector<Entity*> longer = entities;
    longer.push_back(lone);
    EXPECT_EQ(Walk(again->entities, again->entityTail), longer);
    EXPECT_EQ(again->entityCount, 7);
    // Removing the last entity and the joint moves the tails back.
    scene->RemoveEntity(lone);
    EXPECT_EQ(Walk(again->entities, again->entityTail), entities);
    scene->RemoveJoint(j);
    EXPECT_EQ(again->joints, nullptr);
    EXPECT_EQ(again->jointTail, nullptr);
    delete j;
    // Nothing is checked after this. Stepping visits the relinked lists once more, now without the
    // joint, so a broken link gets a further chance to show.
    StepN(2);
}

// A merge takes the awake flag from the second island's awake bodies, not
// from that island's own flag.
TEST_F(KineSceneTest, MergeWakesOnlyForAnAwakeBody)
{
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(10, 0, 0));
    RigidBody* c = Own(MakeBox(20, 0, 0));
    scene->AddEntity(a);
    scene->AddEntity(b);
    scene->AddEntity(c);
    a->Sleep();
    b->Sleep();
    c->Sleep();
    KineIsland* bc = scene->MergeIslands(b->island, c->island);
    // The first island's flag is cleared so that it cannot supply the awake flag itself; otherwise
    // the result would say nothing about the second island.
    a->island->flags &= ~ISLAND_AWAKE;
    bc->flags |= ISLAND_AWAKE;  // flagged awake, but every body sleeps
    KineIsland* merged = scene->MergeIslands(a->island, bc);
    EXPECT_FALSE(merged->flags & ISLAND_AWAKE);
    EXPECT_EQ(a->island, merged);
    EXPECT_EQ(c->island, merged);
    EXPECT_EQ(scene->IslandCount(), 1);
}

TEST_F(KineSceneTest, PairFilters)
{
    // One row of the table: how to set up two boxes, and how many pairs they should form. The
    // boxes sit 0.5 apart and overlap in every row, so a count of 0 comes from a filter and not
    // from distance.
    struct Case {
        const char* name;
        bool dynamicA, dynamicB;
        uint8_t noResponseA;
        int layerA, layerB;
        uint16_t ignoreA;
        bool disableLayers;
        int pairs;
    } cases[] = {
        {"two dynamic bodies", true, true, 0, 0, 0, 0, false, 1},
        {"two fixed bodies", false, false, 0, 0, 0, 0, false, 0},
        {"fixed and keyframed", false, true, 0, 0, 0, 0, false, 1},
        {"no dynamics on either side", true, false, BODY_NO_RESPONSE, 0, 0, 0, false, 0},
        {"layer mask", true, true, 0, 2, 3, 0, true, 0},
        {"ignored layer", true, true, 0, 2, 3, 1u << 3, false, 0},
    };
    for (const Case& c : cases) {
        KineScene s(16);
        RigidBody* a = MakeBox(0, 0, 0, 0.5f, c.dynamicA);
        RigidBody* b = MakeBox(0.5f, 0, 0, 0.5f, c.dynamicB);
        // Flags and layers are set before the bodies are added, because the filters are applied as
        // the overlap is found during AddEntity.
        a->flags |= c.noResponseA;
        a->layer = (uint8_t)c.layerA;
        b->layer = (uint8_t)c.layerB;
        // Set on one body alone: a single side ignoring the other's layer is enough to refuse the
        // pair.
        a->ignoreLayers = c.ignoreA;
        if (c.disableLayers)
            s.DisableLayerPair((int8_t)c.layerA, (int8_t)c.layerB);
        s.AddEntity(a);
        s.AddEntity(b);
        EXPECT_EQ(CountPairs(s), c.pairs) << c.name;
        s.RemoveEntity(a);
        s.RemoveEntity(b);
        delete a;
        delete b;
    }
}

// Counts the scene's notifications and answers its two permission questions from settable flags.
// For adding and removing it records whether the proxy existed at the time of the call, which
// shows that a body is announced after it enters the broad phase and reported as removed before it
// leaves.
class Listener : public KineCallBacks {
public:
    void OnEntityAdded(Entity* e) override { added.push_back(e->proxy != nullptr); }
    void OnEntityRemoved(Entity* e) override { removed.push_back(e->proxy != nullptr); }
    bool AllowPair(Entity*, Entity*) override { return allowPairs; }
    void OnPairEnd(Entity*, Entity*) override { pairEnds++; }
    bool AllowContact(Entity*, Entity*) override { return allowContacts; }
    void OnPairStepped(EntityPair*) override { stepped++; }
    std::vector<bool> added, removed;
    bool allowPairs = true;
    bool allowContacts = true;
    int pairEnds = 0;
    int stepped = 0;
};

TEST_F(KineSceneTest, ListenerSeesEntitiesAndPairs)
{
    Listener l;
    KineSetCallBacks(&l);
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(0.5f, 0, 0));
    scene->AddEntity(a);
    l.allowPairs = false;
    scene->AddEntity(b);
    EXPECT_EQ(CountPairs(*scene), 0);
    l.allowPairs = true;
    // Refreshing reports the overlap again, so AllowPair is asked a second time and the pair
    // refused earlier can now form.
    Entity::RefreshBroadPhase(b);
    EXPECT_EQ(CountPairs(*scene), 1);
    scene->SetGravity(0.0f);
    StepN(1);
    EXPECT_EQ(l.stepped, 1);
    l.allowContacts = false;
    int collides = FakeAgent::collides;
    StepN(1);
    EXPECT_EQ(FakeAgent::collides, collides) << "AllowContact false: no collision work";
    scene->RemoveEntity(b);
    EXPECT_EQ(l.added, (std::vector<bool>{true, true}));
    // One entry, for b: the other body leaves in TearDown, after the listener has been
    // unregistered.
    EXPECT_EQ(l.removed, (std::vector<bool>{true}));
    EXPECT_GE(l.pairEnds, 2);
}

TEST_F(KineSceneTest, CharactersGetAgentsNotPairs)
{
    Character* ch = Own(new Character);
    ch->SetGeom(new FakeBoxGeom(0.3f, 0.9f, 0.3f));
    RigidBody* box = Own(MakeBox(0.5f, 0, 0));
    scene->AddEntity(box);
    scene->AddEntity(ch);
    EXPECT_NE(ch->proxy, nullptr);
    EXPECT_EQ(ch->island, nullptr);
    EXPECT_EQ(CountPairs(*scene), 0);
    // The contact with the box is kept as an agent in the character's own list, with the
    // character's geometry first. No pair is made and the character joins no island.
    ASSERT_NE(ch->agents, nullptr);
    EXPECT_EQ(ch->agents->geomA, ch->geom);
    EXPECT_EQ(ch->agents->geomB, box->geom);
    EXPECT_EQ(FakeAgent::live, 1);
    // The character's vehicle gets no agent.
    Controller* dummy = reinterpret_cast<Controller*>(box);
    box->owner = dummy;
    ch->ignoredOwner = dummy;
    Entity::RefreshBroadPhase(ch);
    EXPECT_EQ(ch->agents, nullptr);
    box->owner = nullptr;
    ch->ignoredOwner = nullptr;
    Entity::RefreshBroadPhase(ch);
    EXPECT_EQ(FakeAgent::live, 1);
    scene->RemoveEntity(ch);
    EXPECT_EQ(ch->agents, nullptr);
    EXPECT_EQ(FakeAgent::live, 0);
}

TEST_F(KineSceneTest, JointsWithoutCollisionDisableTheirPair)
{
    scene->SetGravity(0.0f);
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(0.5f, 0, 0));
    // The last argument 0 asks for no collision between the joined bodies, so AddJoint disables
    // their pair although they overlap.
    FakeJoint* j = new FakeJoint(a, b, 0);
    scene->AddJoint(j, 0);
    // Neither body was added by hand: AddJoint brought both into the scene.
    EXPECT_EQ(scene->entityCount, 2);
    EXPECT_EQ(scene->jointCount, 1);
    EXPECT_EQ(j->active, 1);
    EXPECT_TRUE(scene->IsPairDisabled(b, a));
    EXPECT_EQ(CountPairs(*scene), 0);
    // With no pair between them, the joint alone keeps the two bodies in one island.
    EXPECT_EQ(a->island, b->island);
    scene->RemoveJoint(j);
    EXPECT_EQ(j->active, 0);
    EXPECT_EQ(scene->jointCount, 0);
    EXPECT_FALSE(scene->IsPairDisabled(a, b));
    EXPECT_EQ(CountPairs(*scene), 1) << "the overlap is reported again at once";
    // RemoveJoint detaches the joint but leaves it alive, so the caller deletes it.
    delete j;
}

TEST_F(KineSceneTest, JointMergesIslandsAndRemovalSplitsThem)
{
    scene->SetGravity(0.0f);
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(5, 0, 0));
    scene->AddEntity(a);
    scene->AddEntity(b);
    EXPECT_EQ(scene->IslandCount(), 2);
    FakeJoint* j = new FakeJoint(a, b, 1);
    scene->AddJoint(j, 0);
    EXPECT_EQ(scene->IslandCount(), 1);
    StepN(1);
    EXPECT_EQ(scene->IslandCount(), 1) << "a clean island is not split";
    KineLocalList<Joint, 8> joints;
    scene->GetJoints(joints);
    EXPECT_EQ(joints.count, 1);
    // Removing the joint makes the island due for splitting, and the next step carries the split
    // out.
    scene->RemoveJoint(j);
    StepN(1);
    EXPECT_EQ(scene->IslandCount(), 2);
    EXPECT_NE(a->island, b->island);
    delete j;
}

TEST_F(KineSceneTest, RemovingAnEntityDestroysItsJoints)
{
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(5, 0, 0));
    scene->AddJoint(new FakeJoint(a, b, 0), 0);
    EXPECT_EQ(FakeJoint::live, 1);
    // Removing a body destroys the joints attached to it, unlike RemoveJoint, so nobody may delete
    // the joint afterwards. Its ban on the pair goes with it.
    scene->RemoveEntity(a);
    EXPECT_EQ(FakeJoint::live, 0);
    EXPECT_EQ(scene->jointCount, 0);
    EXPECT_FALSE(scene->IsPairDisabled(a, b));
    EXPECT_EQ(a->scene, nullptr);
    EXPECT_EQ(a->island, nullptr);
}

TEST_F(KineSceneTest, SettleSleepsEverythingAndRemovalWakesNeighbours)
{
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(0.5f, 0, 0));
    RigidBody* c = Own(MakeBox(20, 0, 0));
    scene->AddEntity(a);
    scene->AddEntity(b);
    scene->AddEntity(c);
    scene->Settle(3, 4, 1.0f / 60.0f);
    // Settling must leave the scene's own iteration count unchanged.
    EXPECT_EQ(scene->solverIterations, 12);
    // Gravity is on and nothing holds these boxes up, so they sleep because of Settle and not
    // because they came to rest.
    for (RigidBody* r : {a, b, c})
        EXPECT_TRUE(r->IsSleeping());
    StepN(1);
    EXPECT_EQ(moved.count, 0);
    // Wakes b, which shared a pair with a; c is 20 units away and sleeps on, so the next step
    // moves one body.
    scene->RemoveEntity(a);
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_TRUE(c->IsSleeping());
    StepN(1);
    EXPECT_EQ(moved.count, 1);
}

TEST_F(KineSceneTest, DisabledPairsStaySortedAndRefuseTheExcess)
{
    // These bodies are never added to the scene: disabling a pair works on the addresses alone.
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 20; ++i)
        bodies.push_back(Own(new RigidBody(MOTION_FIXED)));
    std::vector<std::pair<Entity*, Entity*>> all;
    for (int i = 0; i < 20; ++i)
        for (int j = i + 1; j < 20; ++j)
            all.push_back({bodies[j], bodies[i]});
    // 20 bodies give 20 * 19 / 2 = 190 pairs, enough to fill the 128 slots and have some left
    // over. Shuffling makes the insertions land all over the sorted list.
    std::shuffle(all.begin(), all.end(), std::mt19937(3));
    for (int i = 0; i < 128; ++i)
        scene->DisablePairCollision(all[i].first, all[i].second);
    ASSERT_EQ(scene->disabledPairs.count, 128);
    // A repeated pair, here with its ends swapped, is recognised even when the list is full, so it
    // counts neither as a new entry nor as a refusal.
    scene->DisablePairCollision(all[0].second, all[0].first);  // already there
    EXPECT_EQ(KineGetStats().disabledPairRefusals, 0u);
    scene->DisablePairCollision(all[128].first, all[128].second);
    EXPECT_EQ(KineGetStats().disabledPairRefusals, 1u);
    EXPECT_EQ(scene->disabledPairs.count, 128);
    EXPECT_FALSE(scene->IsPairDisabled(all[128].first, all[128].second));
    // Entries are ordered by lower address, then by higher. The comparison is strict, so it rules
    // out duplicates too.
    for (int i = 1; i < 128; ++i) {
        const KineDisabledPair& p = scene->disabledPairs.entries[i - 1];
        const KineDisabledPair& q = scene->disabledPairs.entries[i];
        EXPECT_TRUE((uintptr_t)p.lower < (uintptr_t)q.lower ||
                    (p.lower == q.lower && (uintptr_t)p.higher < (uintptr_t)q.higher));
    }
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(scene->IsPairDisabled(all[i].second, all[i].first));
    // Removes every second pair in insertion order, which is scattered over the sorted list. The
    // 64 left must still be found, so removal has to keep the order intact.
    for (int i = 0; i < 128; i += 2)
        scene->EnablePairCollision(all[i].first, all[i].second);
    EXPECT_EQ(scene->disabledPairs.count, 64);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(scene->IsPairDisabled(all[i].first, all[i].second), i % 2 == 1);
}

TEST_F(KineSceneTest, DisabledPairsCompareFullAddresses)
{
    // Two entities whose addresses share their low 32 bits.
    const size_t span = (size_t(1) << 32) + 65536;
    void* region = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (region == MAP_FAILED)
        GTEST_SKIP() << "no address space for the test";
    char* low = (char*)region;
    char* high = low + (size_t(1) << 32);
    ASSERT_EQ(mprotect(low, 4096, PROT_READ | PROT_WRITE), 0);
    ASSERT_EQ(mprotect(high, 4096, PROT_READ | PROT_WRITE), 0);
    // Built in place inside the mapping, so these two must not go to Own: TearDown would call
    // delete on memory that did not come from new.
    RigidBody* a = ::new (low) RigidBody(MOTION_FIXED);
    RigidBody* b = ::new (high) RigidBody(MOTION_FIXED);
    RigidBody* other = Own(new RigidBody(MOTION_FIXED));
    ASSERT_EQ((uint32_t)(uintptr_t)a, (uint32_t)(uintptr_t)b);
    scene->DisablePairCollision(a, other);
    EXPECT_TRUE(scene->IsPairDisabled(other, a));
    EXPECT_FALSE(scene->IsPairDisabled(other, b));
    scene->DisablePairCollision(b, other);
    EXPECT_EQ(scene->disabledPairs.count, 2);
    // Both entries look alike in their low 32 bits, so this shows that removal also compares whole
    // addresses and leaves b's entry alone.
    scene->EnablePairCollision(a, other);
    EXPECT_FALSE(scene->IsPairDisabled(a, other));
    EXPECT_TRUE(scene->IsPairDisabled(b, other));
    scene->EnablePairCollision(b, other);
    // Destructors are called by hand, and before munmap takes the memory away.
    a->~RigidBody();
    b->~RigidBody();
    munmap(region, span);
}

// Counts the scene's calls to a controller. The type can be set per object, so one class can play
// both a controller that AddBuild adds and one that it leaves out.
class CountingController : public Controller {
public:
    const char* GetName() override { return "counting"; }
    int32_t GetType() override { return type; }
    void PreStep(KineScene*, float) override { preSteps++; }
    void AddToScene(KineScene*) override { added++; }
    void RemoveFromScene(KineScene*) override { removed++; }
    int32_t type = 1;
    int preSteps = 0, added = 0, removed = 0;
};

TEST_F(KineSceneTest, AddBuildAddsJointsEntitiesAndControllers)
{
    KineSceneBuild build;
    RigidBody* a = Own(MakeBox(0, 0, 0));
    RigidBody* b = Own(MakeBox(0.5f, 0, 0));
    RigidBody* c = Own(MakeBox(9, 0, 0));
    build.entities[0] = a;
    // An empty slot in the middle must be skipped without ending the loop, or c would be missing
    // from the count.
    build.entities[1] = nullptr;
    build.entities[2] = c;
    build.entityCount = 3;
    // Body b is not listed among the entities and enters through this joint, while a comes in both
    // ways and is counted once: a, b and c make 3. The joint is destroyed when TearDown removes
    // its bodies.
    build.joints[0] = new FakeJoint(a, b, 0);
    build.jointCount = 1;
    CountingController vehicle, ragDoll;
    ragDoll.type = 2;
    build.controllers[0] = &vehicle;
    build.controllers[1] = &ragDoll;
    build.controllerCount = 2;

    scene->AddBuild(&build);
    EXPECT_EQ(scene->entityCount, 0) << "no file: nothing added";
    // AddBuild does nothing while this pointer is null. Here any non-null value will do, so the
    // build's own address is used.
    build.file = reinterpret_cast<KineSceneFile*>(&build);
    scene->AddBuild(&build);
    EXPECT_EQ(scene->entityCount, 3);
    EXPECT_EQ(scene->jointCount, 1);
    EXPECT_EQ(CountPairs(*scene), 0);
    EXPECT_EQ(vehicle.added, 1);
    EXPECT_EQ(ragDoll.added, 0) << "rag dolls are added by the game";
    EXPECT_EQ(scene->controllers, &vehicle);
    StepN(2);
    EXPECT_EQ(vehicle.preSteps, 2);
    // The controller lives on the stack, so it has to leave the scene before the test returns.
    scene->RemoveController(&vehicle);
    EXPECT_EQ(scene->controllers, nullptr);
    EXPECT_EQ(vehicle.removed, 1);
}

TEST_F(KineSceneTest, QueriesFilterByTypeAndMotion)
{
    RigidBody* dyn = Own(MakeBox(0, 0, 0));
    RigidBody* fixed = Own(MakeBox(1, 0, 0, 0.5f, false));
    Character* ch = Own(new Character);
    ch->SetGeom(new FakeBoxGeom(0.3f, 0.3f, 0.3f));
    for (Entity* e : std::vector<Entity*>{dyn, fixed, ch})
        scene->AddEntity(e);
    KineLocalList<Entity, 16> bodies, dynamic, inBox, inBoxDyn;
    scene->GetBodies(bodies);
    EXPECT_EQ(bodies.count, 2);
    scene->GetEntitiesByMotion(dynamic, MOTION_DYNAMIC);
    EXPECT_EQ(dynamic.count, 2);  // the body and the character
    // The last argument is a mask of motion kinds: 3 lets both the dynamic and the fixed body
    // through, MOTION_DYNAMIC below just the first.
    scene->QueryBodiesInBox(KineVec(0.5f, 0, 0), KineVec(2, 2, 2), inBox, 3);
    EXPECT_EQ(inBox.count, 2);
    scene->QueryBodiesInBox(KineVec(0.5f, 0, 0), KineVec(2, 2, 2), inBoxDyn, MOTION_DYNAMIC);
    ASSERT_EQ(inBoxDyn.count, 1);
    EXPECT_EQ(inBoxDyn.array[0], dyn);
    // A full caller list refuses the rest.
    KineLocalList<Entity, 1> small;
    scene->GetBodies(small);
    EXPECT_EQ(small.count, 1);
    // Two bodies were offered to a list with one slot, so at least one refusal has been counted.
    EXPECT_GE(KineGetStats().listRefusals, 1u);
}

}  // namespace

namespace {

// Page bytes less what is still unused or has been freed. Pages that the pool keeps after a test
// therefore do not count as a leak. The page count is widened before the multiplication so that
// the product is computed in 64 bits.
int64_t PoolBytesInUse()
{
    const KineAllocInfo info = KineAllocGetInfo();
    return int64_t(info.pageCount) * KINE_PAGE_BYTES - info.pageLeft - info.freeBytes;
}

// A level unloaded by destroying its scene before its bodies: the scene's
// broad phase must not keep the bodies' handles.
TEST(KineSceneLifetime, DestroyedWithEntitiesInItGivesBackEveryBroadPhaseBlock)
{
    delete new KineScene(64); // the first scene sets up the agent table and materials for good
    // Covers a scene that was never filled, one emptied again by the removal below, and two still
    // holding bodies when they are destroyed.
    for (int bodies : {0, 1, 3, 40}) {
        SCOPED_TRACE(bodies);
        const int64_t before = PoolBytesInUse();
        KineScene* scene = new KineScene(64);
        std::vector<RigidBody*> made;
        for (int i = 0; i < bodies; ++i) {
            KineMatrix pose = KineIdentity();
            pose.row[3] = KineVec(5.0f * float(i), 0, 0);
            made.push_back(MakeBoxBody(KineVec(1, 1, 1, 0), pose, 1.0f));
            ASSERT_TRUE(scene->AddEntity(made.back()));
        }
        if (!made.empty())
            scene->RemoveEntity(made.front()); // one handle already given back
        // The scene goes first, on purpose. The bodies still in it are deleted afterwards, so
        // their destructors must not reach back into the scene.
        delete scene;
        for (RigidBody* b : made)
            delete b;
        EXPECT_EQ(PoolBytesInUse(), before);
    }
}

} // namespace
