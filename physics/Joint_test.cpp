/*
 * Exercises the joints and the row solver in two ways: by stepping whole scenes, and by letting
 * one joint write its rows straight into the solver and checking them. The tests share the
 * process-wide KineSolver and the global penetration correction, which the fixture resets before
 * each test. Code that uses the solver directly sets rowCount to 0 before AddRows or
 * StoreImpulses, because both work on from the current count, and clears it again afterwards.
 * Joints built on the stack never enter the scene, while heap objects made for a scene are listed
 * in the fixture for removal.
 */
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/KineUtil.h"

#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// Builds a matrix with three axes as rows 0 to 2 and the origin as row 3. The w parts are forced
// to 0 and 1, whatever the arguments carry. Nothing is normalised or made right-handed, which the
// left-handed rag-doll frames below depend on.
KineMatrix Frame(const KineVec4& r0, const KineVec4& r1, const KineVec4& r2, const KineVec4& p)
{
    KineMatrix m;
    m.row[0] = KineVec(r0.x, r0.y, r0.z, 0.0f);
    m.row[1] = KineVec(r1.x, r1.y, r1.z, 0.0f);
    m.row[2] = KineVec(r2.x, r2.y, r2.z, 0.0f);
    m.row[3] = KineVec(p.x, p.y, p.z, 1.0f);
    return m;
}

// Rotation about an axis of any length other than 0, through a quaternion with w last. Dividing by
// the length makes the axis unit: (1, 0, 1) with angle 0.3 has length 1.4142 and gives about
// (0.1057, 0, 0.1057, 0.9888).
KineMatrix Turned(float ax, float ay, float az, float angle, const KineVec4& p)
{
    float l = std::sqrt(ax * ax + ay * ay + az * az), s = std::sin(angle / 2) / l;
    KineVec4 q = KineVec(ax * s, ay * s, az * s, std::cos(angle / 2));
    KineMatrix m;
    RyQuatToMtx(q.Data(), m.Data());
    // Written after the conversion, so the origin is p whatever the conversion put in this row.
    m.row[3] = KineVec(p.x, p.y, p.z, 1.0f);
    return m;
}

// The fixture owns what is in bodies and joints. A test that deletes one of them itself must also
// take it out of its vector, or TearDown would delete it a second time.
class SolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KineAgentTable_Fill();
        // A new solver for each test: the process-wide one may have grown its rows for
        // the scenes of earlier tests.
        KineSolver::Destroy();
        // Create leaves an existing instance in place, so the Destroy has to come first for the
        // row capacity to start afresh.
        KineSolver::Create();
        scene = new KineScene(1280);
        // Contact updates change this global (one test below expects 0.1 after them), so each test
        // starts from the same value.
        g_KinePenetrationCorrection = 0.3f;
    }
    // Joints go first because they point at the bodies, and the scene goes last because both
    // removals are calls on it.
    void TearDown() override
    {
        for (Joint* j : joints) {
            scene->RemoveJoint(j);
            delete j;
        }
        for (Entity* e : bodies) {
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
    }
    RigidBody* Box(const KineVec4& half, const KineMatrix& pose, float mass)
    {
        RigidBody* b = kinetest::MakeBoxBody(half, pose, mass);
        bodies.push_back(b);
        scene->AddEntity(b);
        return b;
    }
    // Unrotated variant: a box centred at (x, y, z).
    RigidBody* Box(const KineVec4& half, float x, float y, float z, float mass)
    {
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(x, y, z);
        return Box(half, m, mass);
    }
    // Hands the joint to the scene and the fixture, and returns it under its own type so that
    // tests can reach the fields of the derived class.
    template <class J>
    J* Add(J* j)
    {
        joints.push_back(j);
        scene->AddJoint(j, 0);
        return j;
    }
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The list is reused for all steps, so it is emptied before each one.
            moved.count = 0;
            scene->Step(kDt, moved);
        }
    }
    // Sets both velocities outright instead of adding to them. The body must have a motion state,
    // so this is not for fixed bodies. Waking it matters for one that has had many steps to come
    // to rest, as in the glue test.
    static void Push(RigidBody* b, const KineVec4& v, const KineVec4& w)
    {
        b->Wake();
        b->state->velocity = v;
        b->state->angularVelocity = w;
    }
    KineScene* scene = nullptr;
    std::vector<Entity*> bodies;
    std::vector<Joint*> joints;
    KineLocalList<Entity, 2048> moved;
};

// ---- solver phases ------------------------------------------------------------

TEST_F(SolverTest, RowsWrapPastTheCapacityAndWorldRowsMoveNothing)
{
    KineSolver& s = *KineSolver::instance;
    KineSolver::Create();  // once only
    EXPECT_EQ(&s, KineSolver::instance);
    EXPECT_EQ(s.rowCapacity, 2867);
    // Two short of the capacity, so the next request for two rows fits exactly and the one for
    // three does not.
    s.rowCount = 2865;
    KineSolverRow* last = s.AllocRows(2);
    EXPECT_EQ(last, &s.rows[2865]);
    EXPECT_EQ(s.AllocRows(3), &s.rows[0]);  // past the end: the first rows again
    EXPECT_EQ(s.rowCount, 2867);

    // A joint on the world at both ends, with a zero Jacobian row beside it.
    s.rowCount = 0;
    // With no body at either end, both anchors are world points and both ends of the row use the
    // shared world state.
    DistanceJoint world(nullptr, nullptr, KineVec(0, 0, 0), KineVec(1, 0, 0));
    world.AddRows(s);
    KineSolverRow* zero = s.AllocRows(1);
    // Clearing comes before the bodies, bounds and target are filled in, since it wipes the whole
    // row. What stays 0 is the Jacobian and the owner.
    std::memset((void*)zero, 0, sizeof(*zero));
    KineRowBodies(*zero, nullptr, nullptr);
    zero->lowerBound = -1.0e9f;
    zero->upperBound = 1.0e9f;
    zero->target = 0.5f;
    // A copy taken by value, to compare with the shared world state after the iterations.
    KineBodyState before = KineWorldState();
    s.Prepare(60.0f);
    for (int i = 0; i < 4; ++i)
        s.Iterate();
    // A zero Jacobian gives no mass to invert, and 1 is expected in place of an infinite result.
    EXPECT_EQ(zero->effectiveMass, 1.0f);
    // Nothing moves, so each pass adds the same amount: 0.5 * 60 * 60 = 1800, or 7200 after four
    // passes, well inside the bounds.
    EXPECT_FLOAT_EQ(zero->force, 4 * 0.5f * 60.0f * 60.0f);  // grows by the rhs only
    EXPECT_EQ(std::memcmp(&before.velocity, &KineWorldState().velocity, sizeof(KineVec4)), 0);
    EXPECT_EQ(KineWorldState().force.x, 0.0f);
    EXPECT_EQ(KineWorldState().torque.y, 0.0f);
    s.rowCount = 0;
}


// A packed block of boxes on a tile-map ground is one island whose contacts
// need more rows than the solver's first block holds. Every contact is still
// solved: no box sinks into the ones below it or into the ground.
TEST_F(SolverTest, AnIslandLargerThanTheRowBlockHoldsItsStack)
{
    // The ground is built by hand because the Box helper only makes boxes, so it has to be listed
    // in bodies and added to the scene here.
    auto* tiles = new TileMapGeom();
    tiles->SetGrid(20.0f, 20.0f, 10, 10);
    auto* ground = new RigidBody(MOTION_FIXED);
    ground->SetGeom(tiles);
    ground->SetMatrix(KineIdentity());
    bodies.push_back(ground);
    scene->AddEntity(ground);
    const KineVec4 half = KineVec(0.5f, 0.5f, 0.5f);
    std::vector<RigidBody*> block;
    for (int layer = 0; layer < 6; ++layer)
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 6; ++z)
                block.push_back(Box(half, -3.0f + (float)x, 0.5f + (float)layer, -3.0f + (float)z, 1.0f));
    Step(90);
    KineSolver& s = *KineSolver::instance;
    EXPECT_GT(s.rowCapacity, KINE_SOLVER_ROW_CAPACITY);
    for (size_t i = 0; i < block.size(); ++i) {
        // Layers are the outermost loop with 36 boxes each, so the integer division gives the
        // layer: box 100 is in layer 2 and rests at 2.5. Casting before dividing would give a
        // fraction and wrong heights.
        float rest = 0.5f + (float)(i / 36);
        EXPECT_GT(block[i]->matrix.row[3].y, rest - 0.1f) << "box " << i;
    }
}
TEST_F(SolverTest, ContactJointTargetsAndRows)
{
    KineSolver& s = *KineSolver::instance;
    struct Case {
        float depth, correction, target;
        int rows;
    };
    // The touching targets fit correction * min(depth - 0.003, 0.25): 0.1 * 0.097 = 0.0097 for
    // depth 0.1, and 0.1 * 0.25 = 0.025 for depth 1. A gap, given as negative depth, is passed on
    // unscaled and gets no friction rows.
    const Case cases[] = {{0.1f, 0.1f, 0.0097f, 3}, {1.0f, 0.1f, 0.025f, 3},
                          {0.1f, 0.3f, 0.0291f, 3}, {1.0f, 0.3f, 0.075f, 3},
                          {-0.05f, 0.1f, -0.05f, 1}};
    for (const Case& c : cases) {
        g_KinePenetrationCorrection = c.correction;
        ContactJoint j(nullptr, nullptr, 0.5f, 0);
        j.point = KineVec(0, 0, 0, c.depth);
        s.rowCount = 0;
        j.AddRows(s);
        EXPECT_EQ(s.rowCount, c.rows);
        EXPECT_NEAR(s.rows[0].target, c.target, 1e-6f);
        EXPECT_EQ(s.rows[0].lowerBound, 0.0f);
        if (c.rows == 3) {
            // The owner link ties the friction limit to the normal row. Until the solver runs, the
            // bound holds the bare coefficient, here 0.5.
            EXPECT_EQ(s.rows[1].owner, &s.rows[0]);
            EXPECT_EQ(s.rows[1].upperBound, 0.5f);
        }
        // StoreImpulses walks the rows again from the start and must advance by as many as AddRows
        // made, or the joints after it would read the wrong rows.
        s.rowCount = 0;
        j.StoreImpulses(s);
        EXPECT_EQ(s.rowCount, c.rows);
    }
    // A friction row whose normal force is 0 gets bounds 0 and stays at 0.
    s.rowCount = 0;
    ContactJoint j(nullptr, nullptr, 0.8f, 0);
    j.point = KineVec(0, 0, 0, 0.0f);
    j.AddRows(s);
    // A nonzero target would make the row push if its bound were still the coefficient 0.8. The
    // bound becomes 0.8 times the normal force of 0.
    s.rows[1].target = 1.0f;
    s.Prepare(60.0f);
    s.Iterate();
    EXPECT_EQ(s.rows[1].upperBound, 0.0f);
    EXPECT_EQ(s.rows[1].force, 0.0f);
    // A surface record drives tangentially only.
    const float surface[11] = {0, 1, 0, 0, 0, 0, 1, 0, 7.0f, 9.0f, 3.0f};
    ContactJoint wheel(nullptr, nullptr, 0.5f, 0);
    wheel.SetContact(KineVec(0, 0, 0), surface, 0.02f);
    EXPECT_EQ(wheel.solve, 1);
    s.rowCount = 0;
    wheel.AddRows(s);
    // Lower and upper bound of the normal row are both 0 here, so it can carry no force. The last
    // three entries of the record supply the first friction bound, the second friction bound and
    // the second row's target speed.
    EXPECT_EQ(s.rows[0].upperBound, 0.0f);
    EXPECT_EQ(s.rows[0].target, 0.0f);
    EXPECT_EQ(s.rows[1].upperBound, 7.0f);
    // Without an owner the bound stays at the record's value instead of following a normal force.
    EXPECT_EQ(s.rows[1].owner, nullptr);
    EXPECT_EQ(s.rows[2].lowerBound, -9.0f);
    EXPECT_EQ(s.rows[2].target, 3.0f);
    s.rowCount = 0;
}

TEST_F(SolverTest, ContactJointsPersistByGeometryAndContactId)
{
    RigidBody* a = Box(KineVec(1, 1, 1), 0, 0, 0, 0.0f);
    RigidBody* b = Box(KineVec(1, 1, 1), 0, 2, 0, 1.0f);
    BodyPair pair(a, b);
    KineContact storage[3] = {};
    KineContactList list = {0, 3, storage};
    for (int i = 0; i < 2; ++i) {
        storage[i].geomA = a->geom;
        storage[i].geomB = b->geom;
        storage[i].contactId = (uint32_t)i + 1;
        storage[i].normal = KineVec(0, -1, 0);
        storage[i].depth = 0.01f * (float)(i + 1);
    }
    list.count = 2;
    BodyPair::UpdateContactJoints(&pair, list);
    ASSERT_NE(pair.contacts, nullptr);
    // The head of the list is the contact handled last, which is why id 2 is expected here.
    auto* second = static_cast<ContactJoint*>(pair.contacts);  // reverse order
    EXPECT_EQ(second->userWord, 2u);
    EXPECT_EQ(second->Depth(), 0.02f);
    // A marker value: it can only be found again later if the joint itself was kept, not rebuilt
    // from the contact.
    second->normalForce = 5.0f;
    // The second contact comes back, the first does not, a third is new.
    storage[0] = storage[1];
    storage[0].depth = 0.03f;
    // Slot 1 keeps the geometries of the old contact, so only the id makes it a new one. The list
    // now holds ids 2 and 9, and the joint for id 1 must go.
    storage[1].contactId = 9;
    BodyPair::UpdateContactJoints(&pair, list);
    int count = 0;
    bool kept = false;
    for (Joint* j = pair.contacts; j; j = j->next, ++count) {
        auto* c = static_cast<ContactJoint*>(j);
        if (c->userWord == 2u) {
            kept = c->normalForce == 5.0f && c->Depth() == 0.03f;
        }
        EXPECT_EQ(c->solve, 1);
    }
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(g_KinePenetrationCorrection, 0.1f);
    // An empty list must drop the remaining joints, which also leaves the pair without contacts
    // when it goes out of scope.
    list.count = 0;
    BodyPair::UpdateContactJoints(&pair, list);
    EXPECT_EQ(pair.contacts, nullptr);
}

// ---- resting stacks -------------------------------------------------------------

TEST_F(SolverTest, BoxStackSettlesAndStaysPut)
{
    const KineVec4 half = KineVec(0.5f, 0.5f, 0.5f);
    Box(KineVec(5, 0.5f, 5), 0, 0, 0, 0.0f);
    std::vector<RigidBody*> stack;
    // The boxes start just touching, with centres at heights 1 to 4 above a slab whose top is at
    // 0.5, and each is shifted 0.02 sideways from the one below.
    for (int i = 0; i < 4; ++i)
        stack.push_back(Box(half, 0.02f * (float)i, 1.0f + (float)i * 1.0f, 0, 1.0f));
    Step(200);
    std::vector<KineVec4> settled;
    for (RigidBody* b : stack)
        settled.push_back(b->matrix.row[3]);
    Step(600);
    // Measure: the largest movement of any box over the 600 steps stays below 1 mm.
    for (size_t i = 0; i < stack.size(); ++i) {
        float drift = RyVecDist(settled[i].Data(), stack[i]->matrix.row[3].Data(), nullptr);
        EXPECT_LT(drift, 0.001f) << "box " << i;
        EXPECT_NEAR(stack[i]->matrix.row[3].y, 1.0f + (float)i, 0.02f) << "box " << i;
        // This is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
        EXPECT_GT(stack[i]->matrix.row[1].y, 0.999f) << "box " << i;  // upright
    }
}

TEST_F(SolverTest, DroppedBodiesLandAndRest)
{
    Box(KineVec(5, 0.5f, 5), 0, 0, 0, 0.0f);
    RigidBody* box = Box(KineVec(0.5f, 0.5f, 0.5f), Turned(1, 0, 1, 0.3f, KineVec(0, 3, 0)), 1.0f);
    RigidBody* ball = new RigidBody(MOTION_DYNAMIC);
    ball->SetGeom(new SphereGeom(0.4f));
    ball->state->SetBoxMass(1.0f, KineVec(0.3f, 0.3f, 0.3f));
    ball->SetPosition(KineVec(2, 2, 0));
    bodies.push_back(ball);
    scene->AddEntity(ball);
    Step(20);
    EXPECT_LT(box->matrix.row[3].y, 2.9f);  // falling
    Step(400);
    // Rest heights are the slab's top at 0.5 plus the half size: 1.0 for the box and 0.9 for the
    // ball.
    EXPECT_NEAR(box->matrix.row[3].y, 1.0f, 0.02f);
    EXPECT_GT(std::fabs(box->matrix.row[1].y), 0.99f);  // settled on a face
    EXPECT_NEAR(ball->matrix.row[3].y, 0.9f, 0.02f);
}

TEST_F(SolverTest, StepsAreDeterministic)
{
    auto run = [&]() {
        std::vector<float> out;
        Box(KineVec(5, 0.5f, 5), 0, 0, 0, 0.0f);
        RigidBody* a = Box(KineVec(0.5f, 0.3f, 0.4f), Turned(1, 1, 0, 0.4f, KineVec(0, 2, 0)), 1.0f);
        RigidBody* b = Box(KineVec(0.3f, 0.3f, 0.3f), Turned(0, 1, 1, 0.9f, KineVec(0.2f, 3.5f, 0.1f)), 2.0f);
        Push(a, KineVec(0.5f, 0, 0), KineVec(0, 1, 0));
        Step(240);
        for (RigidBody* r : {a, b})
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c)
                    out.push_back(r->matrix.row[k][c]);
        for (Entity* e : bodies) {
            scene->RemoveEntity(e);
            delete e;
        }
        // The bodies were just deleted, so the vector must be emptied before the second run and
        // TearDown use it.
        bodies.clear();
        return out;
    };
    std::vector<float> first = run();
    delete scene;
    scene = new KineScene(1280);
    std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares bit for bit, without a tolerance: 2 bodies, 4 rows and 3 components make 24 floats
    // for each run.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// ---- joints over a scripted motion --------------------------------------------------

TEST_F(SolverTest, DistanceJointKeepsItsLength)
{
    RigidBody* bob = Box(KineVec(0.2f, 0.2f, 0.2f), 2, 5, 0, 1.0f);
    // The rest length is measured in the constructor, so the body must be in place first. The
    // first anchor is a world point, the second is local to the bob, giving the distance from (0,
    // 5, 0) to (2, 5, 0).
    auto* j = Add(new DistanceJoint(nullptr, bob, KineVec(0, 5, 0), KineVec(0, 0, 0)));
    EXPECT_FLOAT_EQ(j->restLength, 2.0f);
    // The push is square to the line between the anchors, so it does not itself stretch the joint.
    Push(bob, KineVec(0, 0, 3), KineVec(0, 0, 0));
    float worst = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Step(1);
        KineVec4 anchor = KineVec(0, 5, 0);
        float d = RyVecDist(bob->matrix.row[3].Data(), anchor.Data(), nullptr);
        worst = std::fmax(worst, std::fabs(d - 2.0f));
    }
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(bob->matrix.row[3].y, 5.0f);  // it swings below the anchor
}

TEST_F(SolverTest, BallJointHoldsTheAnchorsTogether)
{
    // A rod hanging from a fixed point at its top end.
    RigidBody* rod = Box(KineVec(0.1f, 1.0f, 0.1f), 0, 4, 0, 1.0f);
    auto* j = Add(new BallJoint(nullptr, rod));
    j->SetAnchors(KineVec(0, 5, 0), KineVec(0, 1, 0));
    Push(rod, KineVec(2, 0, 1), KineVec(0, 0, 0));
    float worst = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Step(1);
        KineVec4 top;
        RyVecMtxMul(top.Data(), KineVec(0, 1, 0).Data(), rod->matrix.Data());
        worst = std::fmax(worst, RyVecDist(top.Data(), KineVec(0, 5, 0).Data(), nullptr));
    }
    // Free play on all three axes at once comes to 0.015 * sqrt(3), about 0.026, which leaves
    // about 0.034 for the lag.
    EXPECT_LT(worst, 0.06f);  // free play 0.015 per axis plus the swing's lag

    // Anchors 0.01 apart on every axis are inside the free play.
    BallJoint loose(nullptr, nullptr);
    loose.SetAnchors(KineVec(0, 0, 0), KineVec(0.01f, 0.01f, 0.01f));
    KineSolver& s = *KineSolver::instance;
    s.rowCount = 0;
    loose.AddRows(s);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(s.rows[k].target, 0.0f);
    s.rowCount = 0;
}

TEST_F(SolverTest, GlueJointHoldsAPose)
{
    RigidBody* piece = Box(KineVec(0.3f, 0.3f, 0.3f), Turned(0, 0, 1, 0.3f, KineVec(1, 3, 0)), 1.0f);
    KineMatrix start = piece->matrix;
    auto* glue = Add(new GlueJoint(nullptr, piece));
    // The same frame for both sides makes the present pose the zero of all six rows. The anchor is
    // the piece's centre, so turning does not move that centre.
    glue->SetWorldFrames(start, start);
    KineSolver& s = *KineSolver::instance;
    s.rowCount = 0;
    glue->AddRows(s);
    EXPECT_EQ(s.rowCount, 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(s.rows[k].target, 0.0f, 1e-5f);
    s.rowCount = 0;
    Push(piece, KineVec(0, 0, 0), KineVec(0, 3, 0));
    Step(120);
    EXPECT_LT(RyVecDist(piece->matrix.row[3].Data(), start.row[3].Data(), nullptr), 0.02f);
    EXPECT_GT(RyVecDot(piece->matrix.row[0].Data(), start.row[0].Data()), 0.999f);
    // Without angular rows it turns freely about the glue point.
    glue->angularStrength = 0.0f;
    Push(piece, KineVec(0, 0, 0), KineVec(0, 3, 0));
    Step(10);
    // Turning at 3 rad/s for 10 steps is 0.5 rad. As row 0 is tilted 0.3 out of the plane of
    // turning, the dot product falls to about 0.89.
    EXPECT_LT(RyVecDot(piece->matrix.row[0].Data(), start.row[0].Data()), 0.99f);
    EXPECT_LT(RyVecDist(piece->matrix.row[3].Data(), start.row[3].Data(), nullptr), 0.05f);
}

TEST_F(SolverTest, LimitedHingeKeepsItsAxisAndLimits)
{
    RigidBody* door = Box(KineVec(0.5f, 1.0f, 0.05f), 0.5f, 2, 0, 1.0f);
    auto* hinge = Add(new LimitedHinge(nullptr, door));
    // Hinge axis (row 1) along world y at x = 0; row 0 along the door.
    KineMatrix fa = Frame(KineVec(1, 0, 0), KineVec(0, 1, 0), KineVec(0, 0, 1), KineVec(0, 2, 0));
    // In the door's own space: its centre at x = 0.5 puts this origin at (0, 2, 0), on the origin
    // of frame A.
    KineMatrix fb = Frame(KineVec(1, 0, 0), KineVec(0, 1, 0), KineVec(0, 0, 1), KineVec(-0.5f, 0, 0));
    hinge->SetFrames(fa, fb);
    KineSolver& s = *KineSolver::instance;
    s.rowCount = 0;
    hinge->AddRows(s);
    EXPECT_EQ(s.rowCount, 5);  // no limit row in mode 3
    s.rowCount = 0;
    hinge->StoreImpulses(s);
    EXPECT_EQ(s.rowCount, 5);
    s.rowCount = 0;

    // Mode 0 turns the limits on, which adds a sixth row once the angle is past one of them.
    hinge->limitMode = 0;
    hinge->limitLow = -kPi / 4;
    hinge->limitHigh = kPi / 4;
    scene->SetGravity(0.0f);
    Push(door, KineVec(0, 0, 0), KineVec(0, 2, 0));
    float worstAxis = 1.0f, worstAngle = 0.0f;
    for (int i = 0; i < 240; ++i) {
        Step(1);
        worstAxis = std::fmin(worstAxis, door->matrix.row[1].y);
        worstAngle = std::fmax(worstAngle, std::fabs(hinge->Angle()));
    }
    EXPECT_GT(worstAxis, 0.995f);
    EXPECT_LT(worstAngle, kPi / 4 + 0.1f);
    EXPECT_GT(worstAngle, kPi / 4 - 0.05f);  // it did reach the limit
    KineVec4 pivot;
    RyVecMtxMul(pivot.Data(), KineVec(-0.5f, 0, 0).Data(), door->matrix.Data());
    EXPECT_LT(RyVecDist(pivot.Data(), KineVec(0, 2, 0).Data(), nullptr), 0.03f);

    // Turned 100 degrees past limits of 90: a limit row that can only push back.
    LimitedHinge probe(nullptr, nullptr);
    // With no bodies the frames are already world frames, so the 100 degrees can be set without
    // moving anything.
    probe.SetFrames(fa, Turned(0, 1, 0, 100.0f * kPi / 180.0f, KineVec(0, 2, 0)));
    probe.limitMode = 0;
    probe.limitLow = -kPi / 2;
    probe.limitHigh = kPi / 2;
    s.rowCount = 0;
    probe.AddRows(s);
    ASSERT_EQ(s.rowCount, 6);
    EXPECT_EQ(s.rows[5].upperBound, 0.0f);
    // The overshoot of 10 degrees less a margin of half a degree is 0.1658 rad, and a tenth of
    // that gives about -0.0166.
    EXPECT_NEAR(s.rows[5].target, -0.1f * (10.0f * kPi / 180.0f - 0.008726646f), 1e-4f);
    s.rowCount = 0;
}

TEST_F(SolverTest, WheelJointSuspensionSteeringAndDrive)
{
    float sn, cs;
    KineSinCosDegrees(90.0f, sn, cs);
    EXPECT_NEAR(sn, 1.0f, 1e-5f);
    EXPECT_NEAR(cs, 0.0f, 1e-4f);
    KineSinCosDegrees(30.0f, sn, cs);
    EXPECT_NEAR(sn, 0.5f, 1e-4f);
    EXPECT_NEAR(cs, 0.8660254f, 1e-4f);

    // Chassis is the world; suspension axis up, wheel rest point at y = 1.
    KineMatrix fa = Frame(KineVec(0, 1, 0), KineVec(1, 0, 0), KineVec(0, 0, -1), KineVec(0, 1, 0));
    KineMatrix fb = Frame(KineVec(0, 1, 0), KineVec(1, 0, 0), KineVec(0, 0, -1), KineVec(0, 0, 0));
    RigidBody* wheel = Box(KineVec(0.2f, 0.4f, 0.4f), 0, 1.25f, 0, 1.0f);
    auto* j = Add(new WheelJoint(nullptr, wheel));
    j->SetFrames(fa, fb);
    KineSolver& s = *KineSolver::instance;
    s.rowCount = 0;
    j->AddRows(s);
    ASSERT_EQ(s.rowCount, 6);
    EXPECT_NEAR(s.rows[0].target, 0.0f, 1e-6f);  // at its rest offset
    EXPECT_EQ(s.rows[0].softness, 0.0006f);
    s.rowCount = 0;
    wheel->SetPosition(KineVec(0, 1.15f, 0));  // compressed by 0.1
    j->AddRows(s);
    // The wheel is 0.15 above the frame origin instead of 0.25, and the error of -0.1 times
    // springFactor 0.3 gives -0.03.
    EXPECT_NEAR(s.rows[0].target, -0.03f, 1e-5f);
    s.rowCount = 0;
    j->StoreImpulses(s);
    // The rows were written but never iterated, so the forces read back are still 0.
    EXPECT_EQ(j->forces[0], 0.0f);
    EXPECT_EQ(j->forces[5], 0.0f);
    s.rowCount = 0;
    wheel->SetPosition(KineVec(0, 1.25f, 0));

    // Under gravity the spring holds the wheel near its rest offset, on its line.
    j->driveSpeed = 10.0f;
    for (int i = 0; i < 300; ++i)
        Step(1);
    const KineVec4& p = wheel->matrix.row[3];
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_GT(p.y, 1.0f);
    EXPECT_LT(p.y, 1.3f);
    // Driven about its axle (the wheel's local x) towards the target speed.
    KineVec4 axle = wheel->matrix.row[0];
    float spin = RyVecDot(wheel->state->angularVelocity.Data(), axle.Data());
    EXPECT_GT(std::fabs(spin), 1.0f);
    EXPECT_GT(std::fabs(axle.x), 0.99f);  // the axle stays lateral

    // Steering 90 degrees swaps the lateral and forward axes.
    WheelJoint steered(nullptr, nullptr);
    steered.SetFrames(fa, fb);
    steered.steerAngle = 90.0f;
    s.rowCount = 0;
    steered.AddRows(s);
    // At 90 degrees the lateral axis becomes the old row 2 and the forward axis the negated row 1,
    // so both values are -1 here.
    EXPECT_NEAR(s.rows[1].linearA[2], fa.row[2].z, 1e-4f);
    EXPECT_NEAR(s.rows[2].linearA[0], -fa.row[1].x, 1e-4f);
    s.rowCount = 0;
}

TEST_F(SolverTest, RagDollJointConeAndTwist)
{
    // Parent frame: the world; limb axis (row 1) straight down, row 2 negated
    // as the scene-file factory stores it.
    KineMatrix fa = Frame(KineVec(1, 0, 0), KineVec(0, -1, 0), KineVec(0, 0, 1), KineVec(0, 5, 0));
    KineMatrix fb = Frame(KineVec(1, 0, 0), KineVec(0, -1, 0), KineVec(0, 0, 1), KineVec(0, 0.5f, 0));
    RigidBody* limb = Box(KineVec(0.1f, 0.5f, 0.1f), 0, 4.5f, 0, 1.0f);
    auto* j = Add(new RagDollJoint(nullptr, limb));
    // The frames are stored directly, because KineJointSetFrames would rebuild row 2 as row 0 x
    // row 1, here (0, 0, -1), and lose the negated axis. That also means solve has to be set by
    // hand.
    j->frameA = fa;
    j->frameB = fb;
    j->solve = 1;
    KineSolver& s = *KineSolver::instance;
    s.rowCount = 0;
    j->AddRows(s);
    EXPECT_EQ(s.rowCount, 3);  // both limits off: a point joint
    s.rowCount = 0;

    const float cone = 30.0f * kPi / 180.0f;
    j->swingLimitMode = 2;
    // The limits are stored as sines, so 30 degrees becomes 0.5.
    j->coneSinA = j->coneSinB = std::sin(cone);
    Push(limb, KineVec(3, 0, 2), KineVec(0, 0, 0));
    float worst = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Step(1);
        float c = limb->matrix.row[1].y;  // cosine of the swing from straight down
        // Rounding can push the cosine just past 1, where acos gives NaN. The outer fmax would
        // drop a NaN silently, so the value is clamped first.
        worst = std::fmax(worst, std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))));
    }
    EXPECT_LT(worst, cone + 0.1f);
    EXPECT_GT(worst, cone - 0.1f);
    KineVec4 anchor;
    RyVecMtxMul(anchor.Data(), KineVec(0, 0.5f, 0).Data(), limb->matrix.Data());
    EXPECT_LT(RyVecDist(anchor.Data(), KineVec(0, 5, 0).Data(), nullptr), 0.05f);

    // Twisted 50 degrees about the limb axis with limits of +-45.
    RagDollJoint probe(nullptr, nullptr);
    probe.frameA = fa;
    probe.frameB = fb;
    KineMatrix twisted = Turned(0, -1, 0, 50.0f * kPi / 180.0f, KineVec(0, 5, 0));
    // Copies the three axes only and keeps the origin of fb. The origins are then 4.5 apart, which
    // shows in the point rows but not in the twist row checked here.
    std::memcpy(probe.frameB.row, twisted.row, sizeof(KineVec4) * 3);
    // The turn about y leaves row 1 pointing up. Putting it back down lines it up with frame A, so
    // the twist is the only angle between the frames.
    probe.frameB.row[1] = KineVec(0, -1, 0, 0);
    probe.twistLimitMode = 2;
    // The limits are in degrees, while TwistAngle returns radians.
    probe.twistLow = -45.0f;
    probe.twistHigh = 45.0f;
    EXPECT_NEAR(std::fabs(probe.TwistAngle()), 50.0f * kPi / 180.0f, 1e-3f);
    s.rowCount = 0;
    probe.AddRows(s);
    ASSERT_EQ(s.rowCount, 4);
    // Five degrees past the limit less a margin of 0.3, times 0.1, is 0.47 degrees or about 0.0082
    // rad.
    EXPECT_NEAR(std::fabs(s.rows[3].target), 0.1f * (5.0f - 0.3f) * kPi / 180.0f, 1e-4f);
    s.rowCount = 0;
}

// A limb started outside its cone, without gravity to help it back, returns
// inside whichever way frame A is handed and whichever way the limb leans.
TEST_F(SolverTest, RagDollConeReturnsALimbPastItInBothHandednesses)
{
    scene->SetGravity(0.0f);
    const float cone = 30.0f * kPi / 180.0f;
    struct Case {
        const char* name;
        float zSign;     // frame A's third axis: -1 right-handed, +1 left-handed
        float ax, az;    // the lean's rotation axis
    };
    const Case cases[] = {
        {"left-handed, leaning about z", 1.0f, 0, 1},
        {"left-handed, leaning about x", 1.0f, 1, 0},
        {"right-handed, leaning about z", -1.0f, 0, 1},
        {"right-handed, leaning about x", -1.0f, 1, 0},
        {"right-handed, leaning about a diagonal", -1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KineMatrix fa = Frame(KineVec(1, 0, 0), KineVec(0, -1, 0), KineVec(0, 0, c.zSign),
                              KineVec(0, 5, 0));
        KineMatrix fb = Frame(KineVec(1, 0, 0), KineVec(0, -1, 0), KineVec(0, 0, c.zSign),
                              KineVec(0, 0.5f, 0));
        // 50 degrees out, its anchor on the parent's.
        KineMatrix pose = Turned(c.ax, 0, c.az, 50.0f * kPi / 180.0f, KineVec(0, 0, 0));
        KineVec4 up = pose.row[1];
        // Steps back from the anchor by half the limb's length along its own y axis, so that its
        // top stays at (0, 5, 0). At 50 degrees the centre's height is 5 - 0.5 * 0.643 = 4.679.
        pose.row[3] = KineVec(-0.5f * up.x, 5.0f - 0.5f * up.y, -0.5f * up.z);
        RigidBody* limb = Box(KineVec(0.1f, 0.5f, 0.1f), pose, 1.0f);
        auto* j = Add(new RagDollJoint(nullptr, limb));
        j->frameA = fa;
        j->frameB = fb;
        j->solve = 1;
        j->swingLimitMode = 2;
        j->coneSinA = j->coneSinB = std::sin(cone);
        auto swing = [&] {
            return std::acos(std::fmax(-1.0f, std::fmin(1.0f, limb->matrix.row[1].y)));
        };
        // Makes sure the limb really starts outside the cone. If this fails, the test returns at
        // once and TearDown still finds both objects in its vectors.
        ASSERT_NEAR(swing(), 50.0f * kPi / 180.0f, 1e-3f);
        // Zero velocities wake the limb without helping it along, so the cone row alone has to
        // bring it back.
        Push(limb, KineVec(0, 0, 0), KineVec(0, 0, 0));
        float worst = 0.0f;
        for (int i = 0; i < 240; ++i) {
            Step(1);
            worst = std::fmax(worst, swing());
        }
        EXPECT_LE(worst, 50.0f * kPi / 180.0f + 0.01f);  // never pushed further out
        EXPECT_LT(swing(), cone + 0.02f);
        // Each case clears up after itself, or the next limb would start inside this one. The
        // joint goes before the limb it points at, and pop_back takes the right entry because both
        // were added last.
        scene->RemoveJoint(j);
        joints.pop_back();
        delete j;
        scene->RemoveEntity(limb);
        bodies.pop_back();
        delete limb;
    }
}

}  // namespace
