/*
 * Exercises the array and the grouping controllers (vehicle, ragdoll, contraption) against a real
 * KineScene with gravity set to zero. The fixture builds a fresh scene per test; a test hands
 * bodies and joints to a controller, puts it in the scene, and checks entity and joint counts
 * along with member poses. Deleting a controller takes its members with it, so the controller
 * tests delete theirs while the scene still exists, and TearDown deletes the scene last.
 */
#include "physics/Agent.h"
#include "physics/Cloth.h"
#include "physics/Contraption.h"
#include "physics/ConvexGeom.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineRagDoll.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/Vehicle.h"
#include "physics/Water.h"

#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    // The position lives in row[3], which is why the tests read positions back from matrix.row[3].
    m.row[3] = KineVec(x, y, z);
    return m;
}

RigidBody* Box(float x, float y, float z)
{
    return kinetest::MakeBoxBody(KineVec(0.25f, 0.25f, 0.25f, 0), At(x, y, z), 1.0f);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        scene->SetGravity(0.0f);
    }
    void TearDown() override { delete scene; }
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            moved.count = 0;
            scene->Step(1.0f / 60.0f, moved);
        }
    }
    KineScene* scene = nullptr;
    KineLocalList<Entity, 2048> moved;
};

TEST(KineArray, GrowsInTheControllersSteps)
{
    KineArray<int> a;
    int x = 0;
    // Each growth doubles the capacity and adds four: 0 to 4, 4 to 12, 12 to 28. The thirteenth
    // append no longer fits in 12 and so expects 28.
    const uint16_t expected[] = {4, 4, 4, 4, 12, 12, 12, 12, 12, 12, 12, 12, 28};
    for (uint16_t want : expected) {
        a.Append(&x);
        EXPECT_EQ(a.capacity, want);
    }
    EXPECT_EQ(a.count, 13);
    EXPECT_EQ(a.At(13), nullptr);
    EXPECT_EQ(a.At(-1), nullptr);
    a.Release();
}

TEST_F(ControllerTest, VehicleGroupEntersLeavesAndMovesAsOne)
{
    Vehicle* v = new Vehicle;
    RigidBody* chassis = Box(0, 1, 0);
    chassis->name = "Cart";
    RigidBody* wheel = Box(0.4f, 1, 0);
    v->AddEntity(chassis);
    v->AddEntity(wheel);
    Water* water = new Water;
    v->AddEntity(water);  // ignored
    // The vehicle did not take the water body, so the test still owns it and must delete it.
    delete water;
    EXPECT_EQ(v->GetEntityCount(), 2);
    EXPECT_EQ(wheel->owner, v);
    EXPECT_STREQ(v->GetName(), "Cart");
    BallJoint* j = new BallJoint(chassis, wheel);
    // With this at zero, adding the vehicle to the scene also disables the chassis and wheel pair,
    // and removing the vehicle enables it again.
    j->collideConnected = 0;
    v->AddJoint(j);
    EXPECT_EQ(v->GetJointCount(), 1);
    v->AddToScene(scene);
    v->AddToScene(scene);  // already in
    EXPECT_EQ(scene->entityCount, 2);
    EXPECT_EQ(scene->jointCount, 1);
    EXPECT_TRUE(scene->IsPairDisabled(chassis, wheel));
    // The root's own matrix leaves every member where it is.
    v->SetMatrix(chassis->matrix);
    EXPECT_NEAR(wheel->matrix.row[3].x, 0.4f, 1e-6f);
    // A turned and moved root carries the wheel with it.
    KineMatrix m = At(5, 2, 0);
    // A quarter turn about y: the wheel's offset (0.4, 0, 0) maps through row[0] to (0, 0, -0.4),
    // and adding (5, 2, 0) puts the wheel at x 5, z -0.4.
    m.row[0] = KineVec(0, 0, -1, 0);
    m.row[2] = KineVec(1, 0, 0, 0);
    v->SetMatrix(m);
    EXPECT_NEAR(wheel->matrix.row[3].x, 5.0f, 1e-5f);
    EXPECT_NEAR(wheel->matrix.row[3].z, -0.4f, 1e-5f);
    KineMatrix got;
    v->GetMatrix(got);
    EXPECT_EQ(got.row[3].x, 5.0f);
    v->RemoveFromScene(scene);
    EXPECT_EQ(scene->entityCount, 0);
    EXPECT_EQ(scene->jointCount, 0);
    EXPECT_FALSE(scene->IsPairDisabled(chassis, wheel));
    delete v;  // deletes its members
}

TEST_F(ControllerTest, RagDollKeepsItsBodiesApartAndDropsExtraJoints)
{
    KineRagDoll* doll = new KineRagDoll;
    RigidBody* a = Box(0, 1, 0);
    RigidBody* b = Box(0, 1.5f, 0);
    // Any value other than 15 would do, so that the check below shows AddEntity overwriting it.
    // The expected group bits, 0x8000, are bit 15.
    a->layer = 3;
    float before = a->state->inverseInertia[0];
    doll->AddEntity(a);
    doll->AddEntity(b);
    EXPECT_EQ(a->layer, 15);
    EXPECT_FLOAT_EQ(a->state->inverseInertia[0], 0.5f * before);
    EXPECT_EQ(a->geom->groupBits, 0x8000);
    EXPECT_EQ(a->state->stateFlags, 2u);
    EXPECT_EQ(doll->GetEntity(1), b);
    Cloth* cape = new Cloth;
    doll->AddEntity(cape);
    EXPECT_EQ(cape->layer, 15);
    BallJoint* own = new BallJoint(a, b);
    doll->AddJoint(own);
    doll->AddJoint(nullptr);
    EXPECT_EQ(doll->joints.count, 1);
    doll->AddToScene(scene);
    doll->AddToScene(scene);
    EXPECT_EQ(scene->entityCount, 3);
    // This joint is in the scene and in extraJoints but did not come through AddJoint, so leaving
    // the scene drops it while own is kept.
    BallJoint* extra = new BallJoint(a, b);
    scene->AddJoint(extra, 0);
    doll->extraJoints.Append(extra);
    doll->RemoveFromScene(scene);
    EXPECT_EQ(doll->extraJoints.count, 0);
    EXPECT_EQ(scene->entityCount, 0);
    EXPECT_EQ(scene->jointCount, 0);
    // Its own joint survives for the next time.
    doll->AddToScene(scene);
    EXPECT_EQ(scene->jointCount, 1);
    delete doll;  // leaves the scene and deletes everything
    EXPECT_EQ(scene->entityCount, 0);
}

TEST_F(ControllerTest, WholeContraptionBreaksIntoItsParts)
{
    Contraption* c = new Contraption;
    c->startsWhole = 1;
    RigidBody* root = Box(0, 0, 0);
    c->AddEntity(root);
    RigidBody* parts[3] = {Box(1, 0, 0), Box(0, 1, 0), Box(0, 0, 1)};
    for (RigidBody* p : parts)
        c->AddEntity(p);
    // Stored relative to the root.
    EXPECT_NEAR(parts[0]->matrix.row[3].x, 1.0f, 1e-6f);
    // While whole, the root alone gets a proxy; the parts enter the scene at the break.
    c->AddToScene(scene);
    EXPECT_NE(root->proxy, nullptr);
    for (RigidBody* p : parts)
        EXPECT_EQ(p->proxy, nullptr);
    // Moving a whole contraption moves only the root; the parts follow at the break.
    c->SetMatrix(At(10, 0, 0));
    EXPECT_NEAR(parts[0]->matrix.row[3].x, 1.0f, 1e-6f);
    // Set before the break, because each part takes over the root's velocity at that moment.
    root->state->velocity = KineVec(0, 3, 0, 1);
    c->breakRequested = 1;
    c->PreStep(scene, 0.0f);
    EXPECT_EQ(c->broken, 1);
    EXPECT_EQ(c->breakRequested, 0);
    EXPECT_EQ(root->proxy, nullptr);
    // The root at x 10 plus the part's stored offset of 1 gives 11.
    EXPECT_NEAR(parts[0]->matrix.row[3].x, 11.0f, 1e-5f);
    EXPECT_NEAR(parts[1]->matrix.row[3].y, 1.0f, 1e-5f);
    for (RigidBody* p : parts) {
        EXPECT_NE(p->proxy, nullptr);
        EXPECT_EQ(p->state->velocity.y, 3.0f);
    }
    // The root has left and the three parts have entered.
    EXPECT_EQ(scene->entityCount, 3);
    delete c;
    EXPECT_EQ(scene->entityCount, 0);
}

TEST_F(ControllerTest, PlainContraptionIsAGroup)
{
    Contraption* c = new Contraption;
    RigidBody* a = Box(0, 0, 0);
    RigidBody* b = Box(2, 0, 0);
    c->AddEntity(a);
    c->AddEntity(b);
    EXPECT_EQ(b->matrix.row[3].x, 2.0f);
    c->AddJoint(new BallJoint(a, b));
    c->AddToScene(scene);
    EXPECT_EQ(scene->entityCount, 2);
    EXPECT_EQ(scene->jointCount, 1);
    EXPECT_EQ(c->GetEntity(5), nullptr);
    c->RemoveFromScene(scene);
    EXPECT_EQ(scene->entityCount, 0);
    delete c;
}

}  // namespace
