/*
 * Checks the water and cloth pairs and the cloth solver's records, from single formulas up to
 * whole scenes. The small tests call Collide, SetParticles, InitContact or SetupConstraints
 * directly and compare with numbers that can be worked out by hand; the scene tests step a
 * KineScene and judge mainly where things come to rest. KineSolver::instance is shared state, so
 * the tests that read its records create it first and watch what is left in its lists. Entities
 * are taken out of a scene before they are deleted.
 */
#include "physics/Agent.h"
#include "physics/Cloth.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/EntityPair.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/KdTerrain.h"
#include "physics/Water.h"
#include "physics/testing/BoxBody.h"
#include "physics/testing/ClothSheet.h"
#include "physics/testing/KdTreeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// An unrotated matrix; the translation sits in row 3.
KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

int CountLinks(const Cloth& c, int kind)
{
    int n = 0;
    for (ClothLink* l = c.links; l; l = l->next)
        n += l->kind == kind;
    return n;
}

int CountParticles(const Cloth& c)
{
    int n = 0;
    for (ClothParticle* p = c.particles; p; p = p->next)
        ++n;
    return n;
}

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KineAgentTable_Fill();
        water = new Water;
        water->SetGeom(new BoxGeom(KineVec(10, 5, 10, 0)));
        water->SetMatrix(At(0, -5, 0));  // top at y = 0
        body = new RigidBody(MOTION_DYNAMIC);
        // These are half extents: the cube's volume is 1, and it displaces 0.5 when centred on the
        // surface.
        body->SetGeom(new BoxGeom(KineVec(0.5f, 0.5f, 0.5f, 0)));
        body->state->SetBoxMass(100.0f, KineVec(0.5f, 0.5f, 0.5f, 0));
    }
    void TearDown() override
    {
        delete body;
        delete water;
    }
    // Clears force and torque because Collide adds to them; otherwise each case would carry the
    // force of the one before.
    void Place(float y, float vy)
    {
        body->SetMatrix(At(0, y, 0));
        body->state->velocity = KineVec(0, vy, 0, 1);
        body->state->force = KineVec(0, 0, 0, 1);
        body->state->torque = KineVec(0, 0, 0, 1);
    }
    Water* water = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(WaterTest, BuoyancyAndDragAtTheSubmergedCentre)
{
    struct Case {
        const char* name;
        float y, vy;
        float expectedFy;
        bool touching;
    };
    // About 4891: gravity's fallback value for a body in no scene, times the half cube under
    // water, times the density.
    const float lift = 9.8f * 0.5f * 998.2f;
    // Drag scales with the wetted area the geometry reports.
    KineVec4 sum = KineVec(0, 0, 0);
    float volume = 0.0f, A = 0.0f;
    body->geom->AddSubmerged(At(0, 0, 0), 0.0f, sum, volume, A);
    ASSERT_NEAR(volume, 0.5f, 1e-5f);
    // The full drag, reached at speed 1. At 0.5 the factor is 0.5 squared, hence the quarter in
    // the table; at 2 it is still 1. Its sign is opposite to the direction of travel.
    const float drag = 0.5f * 998.2f * A;
    const Case cases[] = {
        {"half submerged at rest", 0.0f, 0.0f, lift, true},
        {"sinking at 0.5 m/s", 0.0f, -0.5f, lift + 0.25f * drag, true},
        {"sinking at 2 m/s", 0.0f, -2.0f, lift + drag, true},
        {"rising at 2 m/s", 0.0f, 2.0f, lift - drag, true},
        {"above the water", 3.0f, 0.0f, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WaterBodyPair pair(water, body);
        Place(k.y, k.vy);
        pair.Collide(nullptr);
        EXPECT_EQ(pair.touching, k.touching ? 1 : 0);
        EXPECT_NEAR(body->state->force.y, k.expectedFy, 0.5f);
        // Applied at the buoyancy centre straight below the centre: no torque.
        EXPECT_NEAR(body->state->torque.x, 0.0f, 1e-2f);
        EXPECT_NEAR(body->state->torque.z, 0.0f, 1e-2f);
    }
}

TEST_F(WaterTest, EnteringAndLeavingShowInTheTouchBytes)
{
    // One pair serves all the calls, because the touch bytes compare a step with the one before: 0
    // then 1 is a beginning, 1 then 1 is not, and 1 then 0 is the exit.
    WaterBodyPair pair(water, body);
    Place(3.0f, 0.0f);
    pair.Collide(nullptr);
    Place(0.0f, 0.0f);
    pair.Collide(nullptr);
    EXPECT_TRUE(EntityPair::BeganTouching(&pair));
    pair.Collide(nullptr);
    EXPECT_FALSE(EntityPair::BeganTouching(&pair));
    Place(3.0f, 0.0f);
    pair.Collide(nullptr);
    EXPECT_EQ(pair.touching, 0);
    EXPECT_EQ(pair.touchedLastStep, 1);
}

TEST_F(WaterTest, AFloatingBoxSettlesAtItsWaterline)
{
    KineSolver::Create();
    KineScene scene(1280);
    scene.AddEntity(water);
    // Density 500: floats half under.
    body->state->SetBoxMass(500.0f, KineVec(0.5f, 0.5f, 0.5f, 0));
    body->state->linearDamping = 0.9f;
    body->SetMatrix(At(0, 1.0f, 0));
    scene.AddEntity(body);
    KineLocalList<Entity, 2048> moved;
    // Ten seconds of steps. A cube of volume 1 and mass 500 needs 500 / 998.2 = 0.501 of itself
    // under water, so its centre should rest about 0.001 below the surface.
    for (int i = 0; i < 600; ++i) {
        moved.count = 0;
        scene.Step(1.0f / 60.0f, moved);
    }
    EXPECT_NEAR(body->matrix.row[3].y, 0.0f, 0.1f);
    // TearDown deletes both entities after the scene has been destroyed, so they are taken out
    // here.
    scene.RemoveEntity(body);
    scene.RemoveEntity(water);
}

TEST(Cloth, RopeFromASpline)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    KineSplineDesc desc;
    desc.points = points;
    desc.count = 5;
    Cloth rope;
    // Set before SetGeom, which builds the particles: the checks below expect them at this height
    // of 10.
    rope.matrix = At(0, 10, 0);
    rope.SetGeom(new SplineGeom(desc));
    EXPECT_EQ(CountParticles(rope), 5);
    // Five points in a row give four links between neighbours, of rest length 1, and three that
    // skip a point, of rest length 2.
    EXPECT_EQ(CountLinks(rope, CLOTH_LINK_STRETCH), 4);
    EXPECT_EQ(CountLinks(rope, CLOTH_LINK_BEND), 3);
    ClothParticle* p3 = rope.FindParticle(3);
    ASSERT_NE(p3, nullptr);
    EXPECT_FLOAT_EQ(p3->position.x, 3.0f);
    EXPECT_FLOAT_EQ(p3->position.y, 10.0f);
    for (ClothLink* l = rope.links; l; l = l->next)
        EXPECT_FLOAT_EQ(l->restLength, l->kind == CLOTH_LINK_STRETCH ? 1.0f : 2.0f);
    // The particles' box, grown by the contact reach, is the cloth's bounds.
    KineVec4 lo, hi;
    rope.GetBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, -kClothContactReach);
    EXPECT_FLOAT_EQ(hi.x, 4.0f + kClothContactReach);
    EXPECT_FLOAT_EQ(hi.y, 10.0f + kClothContactReach);
    // Positions are written back into the control points.
    rope.IntegrateVelocity(0.1f);
    rope.IntegratePosition(0.1f);
    KineSplinePoint* pt = static_cast<SplineGeom*>(rope.geom)->points;
    EXPECT_LT(pt->y, 10.0f);
}

// The square is two triangles sharing the edge 0-2. Its four sides and that diagonal make five
// stretch links, and both bend links join the opposite corners 1 and 3, in either order.
TEST(Cloth, SheetLinksAndPins)
{
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint16_t faces[] = {0, 1, 2, 0, 2, 3};
    KineDynamicMeshDesc desc;
    desc.vertexCount = 4;
    desc.positions = positions;
    desc.faceCount = 2;
    desc.faces = faces;
    int16_t pins[] = {0};
    Cloth sheet;
    sheet.pins = pins;
    sheet.pinCount = 1;
    sheet.SetGeom(new DynamicMesh(&desc));
    EXPECT_EQ(CountParticles(sheet), 4);
    EXPECT_EQ(CountLinks(sheet, CLOTH_LINK_STRETCH), 5);
    ASSERT_EQ(CountLinks(sheet, CLOTH_LINK_BEND), 2);
    for (ClothLink* l = sheet.links; l; l = l->next)
        if (l->kind == CLOTH_LINK_BEND) {
            int a = l->particleA->index, b = l->particleB->index;
            EXPECT_TRUE((a == 1 && b == 3) || (a == 3 && b == 1));
        }
    ClothParticle* pinned = sheet.FindParticle(0);
    EXPECT_EQ(pinned->inverseMass, 0.0f);
    // A pinned particle gets no gravity; a free one falls with the cloth's.
    sheet.FindParticle(2)->velocity = KineVec(1, 0, 0, 1);
    sheet.IntegrateVelocity(0.1f);
    EXPECT_EQ(pinned->velocity.y, 0.0f);
    // Gaining 1.96 in 0.1 s is 19.6 a second. The position step below uses the new velocity, so
    // the vertex drops 1.96 * 0.1 = 0.196. The sideways speed of 1 must come down to 0.9 or less.
    EXPECT_NEAR(sheet.FindParticle(2)->velocity.y, -1.96f, 1e-5f);
    EXPECT_LT(sheet.FindParticle(2)->velocity.x, 0.9f + 1e-6f);
    EXPECT_EQ(sheet.damping, 0.9f);
    sheet.IntegratePosition(0.1f);
    EXPECT_NEAR(static_cast<DynamicMesh*>(sheet.geom)->positions[2].y, -0.196f, 1e-5f);
    // SetMatrix reloads the particles from the geometry's vertices.
    static_cast<DynamicMesh*>(sheet.geom)->positions[2].y = 5.0f;
    sheet.SetMatrix(At(100, 0, 0));
    EXPECT_EQ(sheet.FindParticle(2)->position.y, 5.0f);
    EXPECT_EQ(sheet.FindParticle(2)->position.x, static_cast<DynamicMesh*>(sheet.geom)->positions[2].x);
    // The new matrix's 100 is not added: the vertices are taken as they stand.
    EXPECT_LT(sheet.FindParticle(2)->position.x, 2.0f);
}

TEST(Cloth, StretchLinksDampTheRelativeVelocity)
{
    Cloth c;
    // Gravity is off so that it cannot change the y velocities compared below.
    c.gravity = 0.0f;
    ClothParticle* a = c.AddParticle(KineVec(0, 0, 0), 0);
    ClothParticle* b = c.AddParticle(KineVec(1, 0, 0), 1);
    c.AddLink(a, b, CLOTH_LINK_STRETCH);
    a->velocity = KineVec(0, 1, 0, 1);
    b->velocity = KineVec(0, -1, 0, 1);
    c.IntegrateVelocity(0.5f);
    EXPECT_LT(a->velocity.y, 1.0f);
    EXPECT_GT(b->velocity.y, -1.0f);
    // No link between two pinned particles.
    a->inverseMass = b->inverseMass = 0.0f;
    EXPECT_EQ(c.AddLink(a, b, CLOTH_LINK_BEND), nullptr);
}

TEST(ClothConstraint, WeightsAndContactBias)
{
    Cloth c;
    ClothParticle* p[3] = {c.AddParticle(KineVec(0, 0, 0), 0), c.AddParticle(KineVec(2, 0, 0), 1),
                           nullptr};
    KineClothConstraint r;
    // The point is midway, so t = 2 / 4 and both weights are 0.5. The norm is then 1 / (0.25 +
    // 0.25) = 2, and the expected factor of 1 is 0.5 + 0.5 at inverse masses of 1.
    KineClothConstraint::SetParticles(&r, KineVec(1, 0, 0), p[0], p[1], nullptr);
    EXPECT_FLOAT_EQ(r.w0, 0.5f);
    EXPECT_FLOAT_EQ(r.w1, 0.5f);
    EXPECT_FLOAT_EQ(r.inverseWeightNorm, 2.0f);
    EXPECT_FLOAT_EQ(r.particleFactor, 1.0f);
    // Three particles as a basis.
    ClothParticle* q[3] = {c.AddParticle(KineVec(1, 0, 0), 2), c.AddParticle(KineVec(0, 1, 0), 3),
                           c.AddParticle(KineVec(0, 0, 1), 4)};
    KineClothConstraint::SetParticles(&r, KineVec(0.2f, 0.3f, 0.5f), q[0], q[1], q[2]);
    EXPECT_NEAR(r.w0, 0.2f, 1e-6f);
    EXPECT_NEAR(r.w1, 0.3f, 1e-6f);
    EXPECT_NEAR(r.w2, 0.5f, 1e-6f);

    // One depth for each branch of InitContact: 0.3 * 0.05 squared, the cap, the band below 0.01
    // that gives no push, and a gap passed through unchanged.
    const struct {
        float depth, bias;
    } biases[] = {{0.05f, 0.00075f}, {0.2f, 0.0030000003f}, {0.005f, 0.0f}, {-0.02f, -0.02f}};
    for (const auto& k : biases) {
        KineContact contact = {};
        contact.normal = KineVec(0, 1, 0);
        contact.pointA = KineVec(1, 0, 0);
        contact.depth = k.depth;
        KineClothConstraint::InitContact(&r, &c, p, contact, nullptr);
        EXPECT_NEAR(r.bias, k.bias, 1e-7f) << k.depth;
        EXPECT_EQ(r.kind, 0u);
        EXPECT_EQ(r.negDirection.y, -1.0f);
    }
}

// Follows one contact's records through their life: made by SetupConstraints, found again by its
// second call, marked stale by one preparation and removed by the next.
TEST(ClothConstraint, PairRecordsArePreparedAndSweptWhenStale)
{
    KineSolver::Create();
    KineSolver& solver = *KineSolver::instance;
    // The counts below only hold if the shared solver starts with no records.
    ASSERT_EQ(solver.clothConstraints, nullptr);
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
    const uint16_t faces[] = {0, 1, 2};
    KineDynamicMeshDesc desc;
    desc.vertexCount = 3;
    desc.positions = positions;
    desc.faceCount = 1;
    desc.faces = faces;
    Cloth* cloth = new Cloth;
    cloth->SetGeom(new DynamicMesh(&desc));
    RigidBody* body = new RigidBody(MOTION_DYNAMIC);
    body->SetGeom(new BoxGeom(KineVec(1, 1, 1, 0)));
    body->state->SetBoxMass(1.0f, KineVec(1, 1, 1, 0));
    body->SetMatrix(At(0.5f, -1.02f, 0.5f));
    ClothBodyPair* pair = new ClothBodyPair(cloth, body);
    // A contact as a mesh-aware agent would report it.
    KineContact& c = pair->contactStorage[0];
    c = KineContact{};
    c.normal = KineVec(0, -1, 0);
    c.pointA = KineVec(0.5f, 0, 0.25f);
    c.depth = 0.05f;
    c.meshVertices[0] = 0;
    c.meshVertices[1] = 1;
    c.meshVertices[2] = 2;
    pair->contactArray.count = 1;
    pair->SetupConstraints(solver);
    int n = 0, kinds = 0;
    for (KineClothConstraint* r = solver.clothConstraints; r; r = r->next, ++n)
        kinds |= 1 << r->kind;
    EXPECT_EQ(n, 3);
    // Bits 0, 2 and 3: the normal record and its two tangents.
    EXPECT_EQ(kinds, 0b1101);
    // The depth was zeroed for the tangents and stays so, while the normal is put back. It has to
    // be set again before the second call, because a contact without positive depth skips its
    // tangents.
    EXPECT_EQ(c.depth, 0.0f);
    EXPECT_EQ(c.normal.y, -1.0f);
    // Found again by key, not duplicated.
    c.depth = 0.05f;
    pair->SetupConstraints(solver);
    n = 0;
    for (KineClothConstraint* r = solver.clothConstraints; r; r = r->next)
        ++n;
    EXPECT_EQ(n, 3);
    solver.PrepareCloth(60.0f);
    for (KineClothConstraint* r = solver.clothConstraints; r; r = r->next) {
        EXPECT_EQ(r->stale, 1);
        EXPECT_GT(r->effectiveMass, 0.0f);
    }
    // Not filled again: swept at the next preparation.
    solver.PrepareCloth(60.0f);
    EXPECT_EQ(solver.clothConstraints, nullptr);
    // The pair points at the body and the cloth, so it goes first.
    delete pair;
    delete body;
    delete cloth;
}

// Ties one particle to a body 2 above it. Index 7 names no particle, so that Attach must fail. The
// expected bias of 0.6 is three tenths of the distance, and the direction runs from the particle
// up to the body.
TEST(ClothConstraint, AttachmentHangsFromItsBody)
{
    KineSolver::Create();
    KineSolver& solver = *KineSolver::instance;
    Cloth* cloth = new Cloth;
    ClothParticle* p = cloth->AddParticle(KineVec(0, 0, 0), 0);
    RigidBody* body = new RigidBody(MOTION_DYNAMIC);
    body->SetMatrix(At(0, 2, 0));
    ASSERT_TRUE(cloth->Attach(0, body));
    EXPECT_FALSE(cloth->Attach(7, body));
    // The shared solver may still list cloths from elsewhere; only this one should be prepared.
    solver.cloths.count = 0;
    solver.AddCloth(cloth);
    solver.PrepareCloth(60.0f);
    ASSERT_EQ(solver.clothConstraints, cloth->solverRecord);
    EXPECT_NEAR(cloth->solverRecord->bias, 0.6f, 1e-6f);
    EXPECT_NEAR(cloth->solverRecord->direction.y, 1.0f, 1e-6f);
    EXPECT_EQ(cloth->solverRecord->p0, p);
    // The record leaves the solver's list, and the cloth list is emptied, before the delete, so
    // that the solver keeps no pointer to freed memory.
    solver.DetachClothRecord(cloth->solverRecord);
    solver.cloths.count = 0;
    delete cloth;  // frees its record
    delete body;
    EXPECT_EQ(solver.clothConstraints, nullptr);
}

// A 16 x 16 sheet dropped on a box that stands on a terrain floor drapes over
// it: no particle ends inside the box or below the floor, the part over the top
// rests on it, the overhang hangs down, the stretch links keep their rest
// lengths, and the contacts name the particles' mesh vertices.
TEST(Cloth, DrapesOverABoxStandingOnTheTerrain)
{
    KineAgentTable_Fill();
    // A new solver, so that no earlier record can affect the checks on its list at the end.
    KineSolver::Destroy();
    KineSolver::Create();
    KineScene scene(1280);
    kinetest::KdTestMesh floorMesh =
        kinetest::KdTestHeightField(8, 8, 1.0f, [](float, float) { return 0.0f; });
    RigidBody* floor = new RigidBody(MOTION_FIXED);
    floor->SetGeom(new KdTerrain(floorMesh.Desc()));
    scene.AddEntity(floor);
    const float h = 0.3f;  // the box's half size; its top at 0.6
    RigidBody* box = kinetest::MakeBoxBody(KineVec(h, h, h, 0), At(0, h, 0), 0.0f);
    scene.AddEntity(box);
    kinetest::ClothSheet sheet(16, 0.1f, 0.9f);
    Cloth* cloth = sheet.cloth;
    scene.AddEntity(cloth);

    KineLocalList<Entity, 64> moved;
    bool touchedBox = false, touchedFloor = false;
    // Five seconds of steps. Contacts are read after each one, as a touch need not last to the
    // end; a flag once raised stays raised.
    for (int step = 0; step < 300; ++step) {
        moved.count = 0;
        scene.Step(1.0f / 60.0f, moved);
        for (KineIsland* island = scene.islands; island; island = island->next)
            for (EntityPair* p = island->pairs; p; p = p->next) {
                if (p->kind != PAIR_CLOTH_BODY)
                    continue;
                auto* pair = static_cast<ClothBodyPair*>(p);
                for (int32_t i = 0; i < pair->contactArray.count; ++i) {
                    const KineContact& c = pair->contactArray.records[i];
                    ClothParticle* named = cloth->FindParticle(c.meshVertices[0]);
                    ASSERT_NE(named, nullptr);
                    EXPECT_EQ(c.meshVertices[1], c.meshVertices[0]);
                    EXPECT_EQ(c.meshVertices[2], kNoMeshVertex);
                    // Found before the step moved the particle.
                    EXPECT_NEAR(c.pointA.x, named->position.x, kClothContactReach);
                }
                // The conditional picks which flag to set. The floor is the only body here besides
                // the box.
                if (pair->contactArray.count > 0)
                    (pair->body == box ? touchedBox : touchedFloor) = true;
            }
    }
    EXPECT_TRUE(touchedBox);
    EXPECT_TRUE(touchedFloor);

    int inside = 0, below = 0, onTop = 0, hanging = 0;
    for (ClothParticle* p = cloth->particles; p; p = p->next) {
        const KineVec4& x = p->position;
        // The box is centred at height h, so y is measured from there. The 0.005 of slack keeps a
        // particle resting on a face from counting as inside.
        const float in = h - 0.005f;
        inside += std::fabs(x.x) < in && std::fabs(x.y - h) < in && std::fabs(x.z) < in;
        below += x.y < -0.005f;
        // Particles within 0.25 of the axis in x and z must lie between 0.6 and 0.66. Beyond 0.35
        // in either, one counts as hanging when it is below 0.5. The band between, where the sheet
        // bends over the edge, is left out of both.
        if (std::fabs(x.x) < h - 0.05f && std::fabs(x.z) < h - 0.05f) {
            EXPECT_GT(x.y, 2 * h) << "particle " << p->index;
            EXPECT_LT(x.y, 2 * h + 0.06f) << "particle " << p->index;
            ++onTop;
        }
        if (std::fabs(x.x) > h + 0.05f || std::fabs(x.z) > h + 0.05f)
            hanging += x.y < 2 * h - 0.1f;
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(below, 0);
    EXPECT_GT(onTop, 10);
    EXPECT_GT(hanging, 100);
    // The largest relative change in length, stretched or squeezed. Bend links are skipped: they
    // only resist folding, so their length is free to differ from rest.
    float worst = 0.0f;
    for (ClothLink* l = cloth->links; l; l = l->next) {
        if (l->kind != CLOTH_LINK_STRETCH)
            continue;
        KineVec4 d = KineVec(l->particleB->position.x - l->particleA->position.x,
                             l->particleB->position.y - l->particleA->position.y,
                             l->particleB->position.z - l->particleA->position.z);
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        worst = std::max(worst, std::fabs(length - l->restLength) / l->restLength);
    }
    EXPECT_LT(worst, 0.1f);

    scene.RemoveEntity(cloth);
    scene.RemoveEntity(box);
    scene.RemoveEntity(floor);
    // The records outlast the removal from the scene. Without this check, an empty list after the
    // delete would not show that deleting the cloth emptied it.
    ASSERT_NE(KineSolver::instance->clothConstraints, nullptr);
    delete cloth;
    // Its contact records went with it: they pointed at its particles.
    EXPECT_EQ(KineSolver::instance->clothConstraints, nullptr);
    delete box;
    delete floor;
}

}  // namespace
