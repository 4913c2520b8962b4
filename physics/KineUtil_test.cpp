/*
 * Checks the utility functions with hand-computed values, and the scene's pair handling with fake
 * agents and geometry in place of real collision code. The pair tests install the fake agents,
 * build a scene, call Collide directly and read counters such as FakeAgent::collides to tell
 * whether an agent ran. Those counters, the agent table, the callbacks and the statistics are
 * shared by the whole process, so a test that changes them sets them back or resets them before it
 * reads them.
 */
#include "physics/Cloth.h"
#include "physics/EntityPair.h"
#include "physics/KineRagDoll.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/KineUtil.h"
#include "physics/Water.h"
#include "physics/testing/FakeGeom.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kinetest;

namespace {

// In the crossing case a = e = 4, b = 0, c = -2 and f = 2, so s = 8 / 16 and t = 2 / 4. In the
// fourth case f / e = 10 / 4 is clamped to 1, and in the last -c / a = -2 / 4 is clamped to 0.
TEST(KineUtil, SegmentClosestParams)
{
    struct Case {
        KineVec4 p1, d1, p2, d2;
        float s, t;
    } cases[] = {
        // Crossing segments.
        {KineVec(0, 0, 0), KineVec(2, 0, 0), KineVec(1, -1, 1), KineVec(0, 2, 0), 0.5f, 0.5f},
        // Parallel, overlapping: s = 0 and t the projection of p1.
        {KineVec(1, 0, 0), KineVec(2, 0, 0), KineVec(0, 1, 0), KineVec(4, 0, 0), 0.0f, 0.25f},
        // Both points.
        {KineVec(1, 1, 1), KineVec(0, 0, 0), KineVec(3, 3, 3), KineVec(0, 0, 0), 0.0f, 0.0f},
        // One point: the clamped projection on the other.
        {KineVec(5, 1, 0), KineVec(0, 0, 0), KineVec(0, 0, 0), KineVec(2, 0, 0), 0.0f, 1.0f},
        {KineVec(0, 0, 0), KineVec(2, 0, 0), KineVec(-1, 1, 0), KineVec(0.001f, 0, 0), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Starts outside the valid range, so an output that is never written fails the comparison.
        float s = -1, t = -1;
        KineSegmentClosestParams(c.p1, c.d1, c.p2, c.d2, s, t);
        EXPECT_NEAR(s, c.s, 1e-6);
        EXPECT_NEAR(t, c.t, 1e-6);
    }
}

// One point for each return of the function, on a right triangle with legs of length 2. For the
// edge bc, p = (2, 2, 0) gives va = -16 and the parameter 4 / (4 + 4) = 0.5, the middle of that
// edge.
TEST(KineUtil, ClosestPointOnTriangleRegions)
{
    KineVec4 a = KineVec(0, 0, 0), b = KineVec(2, 0, 0), c = KineVec(0, 2, 0);
    struct Case {
        KineVec4 p, expected;
    } cases[] = {
        {KineVec(-1, -1, 0), KineVec(0, 0, 0)},  // vertex a
        {KineVec(3, -1, 0), KineVec(2, 0, 0)},   // vertex b
        {KineVec(-1, 3, 0), KineVec(0, 2, 0)},   // vertex c
        {KineVec(1, -1, 0), KineVec(1, 0, 0)},   // edge ab
        {KineVec(-1, 1, 0), KineVec(0, 1, 0)},   // edge ac
        {KineVec(2, 2, 0), KineVec(1, 1, 0)},    // edge bc
        {KineVec(0.5f, 0.5f, 3), KineVec(0.5f, 0.5f, 0)},  // face
    };
    for (const Case& k : cases) {
        KineVec4 out;
        KineClosestPointOnTriangle(k.p, a, b, c, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k.expected[i], 1e-6);
    }
}

TEST(KineUtil, MatrixListPushesAtTheFront)
{
    KineMatrixNode* list = nullptr;
    KineMatrix m = KineIdentity();
    m.row[3].x = 1;
    int u1 = 0, u2 = 0;
    KineMatrixListPush(&list, m, &u1);
    // The same local matrix is changed and pushed again, which works because a node holds a copy.
    m.row[3].x = 2;
    KineMatrixListPush(&list, m, &u2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->user, &u2);
    EXPECT_EQ(list->matrix.row[3].x, 2.0f);
    EXPECT_EQ(list->next->user, &u1);
    // The back link of the older node must follow the new head, not only the forward link.
    EXPECT_EQ(list->next->prev, list);
    KineMatrixListFree(&list);
    EXPECT_EQ(list, nullptr);
}

// Scenes made by earlier tests in this process create the process-wide solver, so the
// values are read in a freshly started copy of the program.
TEST(KineUtil, StartUpValues)
{
    ry::test::ExpectInFreshProcess([] {
        EXPECT_EQ(g_KineCollisionDistance, 0.04f);
        EXPECT_EQ(g_KineCollisionDistance2, 0.02f);
        EXPECT_EQ(g_KineAllowedPenetration, 0.003f);
        EXPECT_EQ(g_KineApproachCutOff, 1.0f / 30.0f);
        EXPECT_EQ(g_KineSpareVector.y, 10.0f);
        EXPECT_FALSE(g_KineFrictionAxisSwitch);
        // The pointer stays null until KineSolver::Create runs; start-up alone must not create the
        // solver.
        EXPECT_EQ(KineSolver::instance, nullptr);
    });
}

TEST(KineUtil, RagDollSimulatingNeedsOnlyTheFirstStatus)
{
    KineRagDoll doll;
    EXPECT_FALSE(doll.IsSimulating());
    doll.status[0] = 1;
    EXPECT_TRUE(doll.IsSimulating());
    // A set status[2] turns the answer to false even though status[0] is still set.
    doll.status[2] = 1;
    EXPECT_FALSE(doll.IsSimulating());
}

// Stiffness and inverse mass are not set here, so the expected numbers rest on a default stiffness
// of 0.2 for the cloth and a default inverse mass of 1 for the particles.
TEST(KineUtil, PrepareClothLinks)
{
    Cloth cloth;
    ClothParticle* a = KineNewRecord<ClothParticle>();
    ClothParticle* b = KineNewRecord<ClothParticle>();
    ClothParticle* c = KineNewRecord<ClothParticle>();
    a->position = KineVec(0, 0, 0);
    b->position = KineVec(2, 0, 0);
    c->position = KineVec(2, 0, 0);  // coincident with b
    // Moves b away from a, so n.(vA - vB) is -1 and adds to the stretch link's right-hand side.
    // The bend link has a zero direction and ignores it.
    b->velocity = KineVec(1, 0, 0);
    for (ClothParticle* p : {a, b, c})
        KineListPush(cloth.particles, p);
    ClothLink* stretch = KineNewRecord<ClothLink>();
    stretch->particleA = a;
    stretch->particleB = b;
    stretch->restLength = 1.0f;
    stretch->force = 0.5f;
    ClothLink* bend = KineNewRecord<ClothLink>();
    bend->particleA = b;
    bend->particleB = c;
    bend->restLength = 1.0f;
    bend->kind = CLOTH_LINK_BEND;
    KineListPush(cloth.links, stretch);
    KineListPush(cloth.links, bend);

    // A zeroed local solver is enough, since PrepareClothLinks reads none of the solver's members.
    KineSolver solver = {};
    solver.PrepareClothLinks(&cloth, 60.0f);
    EXPECT_EQ(stretch->direction.x, 1.0f);
    // error = (2 - 1) * 0.2; rhs = (0.2 * 60 - n.(vA - vB)) * 60.
    EXPECT_FLOAT_EQ(stretch->rhs, (0.2f * 60.0f + 1.0f) * 60.0f);
    // The stored force 0.5 is applied to both ends with opposite signs. The bend link, having no
    // force and no direction, adds nothing to b.
    EXPECT_FLOAT_EQ(a->correction.x, 0.5f);
    EXPECT_FLOAT_EQ(b->correction.x, -0.5f);
    // Coincident particles: zero direction, the bend rest length times 0.4.
    EXPECT_EQ(bend->direction.x, 0.0f);
    // Distance 0 against a rest length of 0.4 gives an error of -0.4 * 0.2 = -0.08, and times 60
    // twice that is -288.
    EXPECT_FLOAT_EQ(bend->rhs, (-0.4f * 0.2f * 60.0f) * 60.0f);
}

// Lets a test veto contacts through allow, and sums the reported contacts over successive calls,
// so contacts is a running total and not the last count.
class CountingCallBacks : public KineCallBacks {
public:
    bool AllowContact(Entity*, Entity*) override { return allow; }
    void OnContacts(EntityPair*, KineContactList* list) override { contacts += list->count; }
    bool allow = true;
    int contacts = 0;
};

// The collide count has to stay at 1 through the veto, the layer mask and the sleeping bodies,
// which shows that each of these filters stops the pair before its agent runs.
TEST(BodyPair, CollideFiltersAndSharedList)
{
    InstallFakeAgents();
    KineScene scene(16);
    scene.SetGravity(0);
    RigidBody* a = MakeBox(0, 0, 0);
    RigidBody* b = MakeBox(0.5f, 0, 0);
    scene.AddEntity(a);
    scene.AddEntity(b);
    // Adding the two bodies has already put them in one island with a pair between them; the test
    // never creates the pair itself.
    ASSERT_NE(a->island->pairs, nullptr);
    auto* pair = static_cast<BodyPair*>(a->island->pairs);
    EXPECT_EQ(pair->kind, PAIR_BODY);
    CountingCallBacks listener;
    KineSetCallBacks(&listener);
    FakeAgent::contactsPerCollide = 3;

    pair->Collide(&scene);
    EXPECT_EQ(FakeAgent::collides, 1);
    EXPECT_EQ(listener.contacts, 3);
    EXPECT_EQ(KinePairContacts().count, 3);
    ASSERT_NE(pair->agent, nullptr);

    listener.allow = false;  // bodies pass through each other
    pair->Collide(&scene);
    EXPECT_EQ(FakeAgent::collides, 1);
    // A vetoed pair also empties the shared contact list, so the 3 contacts of the call before do
    // not linger.
    EXPECT_EQ(KinePairContacts().count, 0);
    listener.allow = true;

    b->layer = 4;  // the scene's mask now rejects b: no contacts, the pair stays
    scene.DisableLayerPair(0, 4);
    pair->Collide(&scene);
    EXPECT_EQ(FakeAgent::collides, 1);
    EXPECT_EQ(a->island->pairs, pair);
    // Layer 0 again, so the disabled combination of 0 and 4 no longer concerns this pair.
    b->layer = 0;

    a->Sleep();
    b->Sleep();
    pair->Collide(&scene);  // two sleeping bodies: nothing
    EXPECT_EQ(FakeAgent::collides, 1);
    // Only one body is woken, and that is enough for the next Collide to reach the agent.
    a->Wake();

    // Contacts past the list's 512 are refused and counted.
    KineResetStats();
    FakeAgent::contactsPerCollide = 600;
    pair->Collide(&scene);
    // 600 offered less 512 kept is 88. The exact count depends on the reset above, since the
    // counters add up over the process.
    EXPECT_EQ(KineGetStats().contactRefusals, 88u);
    // The 512 kept contacts share one normal bucket and are reduced to at most 8.
    EXPECT_LE(KinePairContacts().count, 8);
    FakeAgent::contactsPerCollide = 0;

    // Putting the pair to sleep gives up its agent, which the count of live agents confirms.
    pair->Sleep();
    EXPECT_EQ(pair->agent, nullptr);
    EXPECT_EQ(FakeAgent::live, 0);
    EXPECT_FALSE(EntityPair::BeganTouching(pair));
    // Set by hand, so the check needs no further collision.
    pair->touching = 1;
    EXPECT_TRUE(EntityPair::BeganTouching(pair));

    // The listener is a local object, so it is unregistered before it goes out of scope.
    KineSetCallBacks(nullptr);
    scene.RemoveEntity(a);
    scene.RemoveEntity(b);
    delete a;
    delete b;
}

// Without a box-box agent the pair has to fall back on a's alternative geometry, and the agent
// must then hold that geometry and not the body's own box.
TEST(BodyPair, AlternativeGeometryWhenTheTableHasNoAgent)
{
    InstallFakeAgents();
    // The table is flat with 15 entries per first kind, so the index is the first kind times 15
    // plus the second.
    KineAgentTable[GEOM_BOX * 15 + GEOM_BOX] = nullptr;
    KineScene scene(16);
    RigidBody* a = MakeBox(0, 0, 0);
    RigidBody* b = MakeBox(0.5f, 0, 0);
    FakeBoxGeom alt(0.5f, 0.5f, 0.5f);
    alt.kind = GEOM_SPHERE;
    a->altGeom = &alt;
    scene.AddEntity(a);
    scene.AddEntity(b);
    auto* pair = static_cast<BodyPair*>(a->island->pairs);
    pair->Collide(&scene);
    ASSERT_NE(pair->agent, nullptr);
    EXPECT_EQ(pair->agent->geomA, &alt);
    // The alternative geometry lives on the stack, so the body lets go of it before it is deleted.
    a->altGeom = nullptr;
    scene.RemoveEntity(a);
    scene.RemoveEntity(b);
    delete a;
    delete b;
    // Fills the cleared table entry again for the tests that follow.
    InstallFakeAgents();
}

TEST(ScenePairs, WaterAndClothPairs)
{
    InstallFakeAgents();
    KineScene scene(16);
    Water* water = new Water;
    water->SetGeom(new FakeBoxGeom(5, 1, 5));
    water->motion = MOTION_DYNAMIC;
    RigidBody* body = MakeBox(0, 0, 0);
    RigidBody* fixed = MakeBox(1, 0, 0, 0.5f, false);
    scene.AddEntity(water);
    scene.AddEntity(fixed);
    // A fixed body gets no island, even with a water volume already in the scene.
    EXPECT_EQ(fixed->island, nullptr);
    scene.AddEntity(body);
    ASSERT_NE(body->island, nullptr);
    int water_pairs = 0;
    for (EntityPair* p = body->island->pairs; p; p = p->next)
        if (p->kind == PAIR_WATER_BODY) {
            ++water_pairs;
            EXPECT_EQ(p->entityA, water);
            EXPECT_EQ(p->entityB, body);
        }
    EXPECT_EQ(water_pairs, 1) << "a water volume and a fixed body make nothing";

    Cloth* cloth = new Cloth;
    cloth->SetGeom(new FakeBoxGeom(1, 1, 1));
    scene.AddEntity(cloth);
    int clothPairs = 0;
    // The cloth's pairs are counted over the islands of the whole scene, not just in the body's
    // island.
    for (KineIsland* i = scene.islands; i; i = i->next)
        for (EntityPair* p = i->pairs; p; p = p->next)
            if (p->kind == PAIR_CLOTH_BODY) {
                ++clothPairs;
                auto* cp = static_cast<ClothBodyPair*>(p);
                EXPECT_EQ(cp->cloth, cloth);
                EXPECT_EQ(cp->contactArray.capacity, 256);
            }
    EXPECT_EQ(clothPairs, 3);  // with the water, the body and the fixed body
    // Entities leave in the reverse of the order they were added, and each is removed from the
    // scene before it is deleted.
    for (Entity* e : std::vector<Entity*>{cloth, body, fixed, water}) {
        scene.RemoveEntity(e);
        delete e;
    }
}

}  // namespace
