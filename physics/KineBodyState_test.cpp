/*
 * Checks motion states on their own, then rigid bodies that carry one. The expected numbers come
 * from short formulas: a solid box has inertia mass/3 times the sum of two squared half extents
 * per axis, and an impulse changes velocity by its size times the inverse mass. Matrices work on
 * row vectors, with the translation in row 3. Cloned states come from the pool and go back to it,
 * and a body placed in a scene is taken out before it is deleted.
 */
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineUtil.h"
#include "physics/testing/FakeGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinetest;

namespace {

TEST(KineBodyState, InitialValues)
{
    KineBodyState raw;
    // Filling with 0xFF turns the floats into NaN, which equals nothing, so a float the
    // initialiser skips fails its check instead of passing on leftover zeros.
    std::memset((void*)&raw, 0xFF, sizeof(raw));
    // Set after the fill, because the initialiser ORs into the flags: 0x10 | 3 = 0x13.
    raw.stateFlags = 0x10;
    KineBodyState* s = RyPhysStateInit(&raw);
    EXPECT_EQ(s, &raw);
    for (const KineVec4* v : {&s->position, &s->orientation, &s->velocity, &s->angularVelocity,
                              &s->centreOffset}) {
        EXPECT_EQ(v->x, 0.0f);
        EXPECT_EQ(v->y, 0.0f);
        EXPECT_EQ(v->z, 0.0f);
        EXPECT_EQ(v->w, 1.0f);
    }
    for (const KineVec4* v : {&s->force, &s->torque})
        EXPECT_TRUE(v->x == 0 && v->y == 0 && v->z == 0 && v->w == 0);
    EXPECT_EQ(s->mass, 0.0f);
    EXPECT_EQ(s->inverseMass, 0.0f);
    const float inertia[6] = {1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s->inverseInertia[i], inertia[i]);
    EXPECT_EQ(s->stateFlags, 0x13u) << "the low two bits set, the others kept";
    EXPECT_EQ(s->worldInverseInertia, nullptr);
    EXPECT_EQ(s->linearDamping, 0.15f);
    EXPECT_EQ(s->angularDamping, 0.15f);
    EXPECT_EQ(KineWorldState().mass, 0.0f);
}

TEST(KineBodyState, MassOperations)
{
    KineBodyState s;
    // Inertia per axis is 12/3 * (1 + 1) = 8, so the inverse is 0.125.
    s.SetBoxMass(12.0f, KineVec(1, 1, 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(s.inverseInertia[i], 0.125f);
    EXPECT_FLOAT_EQ(s.inverseMass, 1.0f / 12.0f);
    // A new mass rescales the existing inertia by the mass ratio: 0.125 * 12 / 24 = 0.0625.
    s.SetMass(24.0f);
    EXPECT_FLOAT_EQ(s.inverseInertia[0], 0.0625f);
    EXPECT_FLOAT_EQ(s.inverseMass, 1.0f / 24.0f);
    s.SetMass(0.0f);
    EXPECT_EQ(s.inverseInertia[0], 0.0f);
    EXPECT_EQ(s.inverseMass, 0.0f);
    KineBodyState zero;
    zero.SetMass(5.0f);  // a massless state keeps its values
    EXPECT_EQ(zero.mass, 0.0f);
    KineBodyState flat;
    // Zero extents give zero inertia, whose inverse is stored as 0 rather than infinity.
    flat.SetBoxMass(3.0f, KineVec(0, 0, 0));
    EXPECT_EQ(flat.inverseInertia[0], 0.0f);

    MassProperties props;
    props.mass = 4.0f;
    props.inertia = KineIdentity();
    props.inertia.row[0].x = 2.0f;
    props.inertia.row[1].y = 4.0f;
    props.inertia.row[2].z = 8.0f;
    props.centreOfMass = KineVec(0, 0.5f, 0);
    // The state was left at mass 0 above, so this also shows that the properties replace mass and
    // inertia outright instead of scaling the old values.
    s.SetMassProperties(props);
    EXPECT_EQ(s.inverseInertia[0], 0.5f);
    EXPECT_EQ(s.inverseInertia[1], 0.25f);
    EXPECT_EQ(s.inverseInertia[2], 0.125f);
    EXPECT_EQ(s.centreOffset.y, 0.5f);
    EXPECT_EQ(s.inverseMass, 0.25f);
}

TEST(KineBodyState, ResolveCollision)
{
    KineBodyState s;
    s.SetBoxMass(1.0f, KineVec(0.5f, 0.5f, 0.5f));
    s.velocity = KineVec(0, 1, 0);
    KineVec4 other = KineVec(0, 0, 0);
    // Separating along the normal: nothing changes.
    s.ResolveCollision(KineVec(0, 0, 0), KineVec(0, 1, 0), other, 1.0f, 0.0f, 1e9f);
    EXPECT_EQ(s.velocity.y, 1.0f);
    EXPECT_EQ(other.y, 0.0f);
    // Head-on with an equal point mass, no restitution, through the centre.
    s.velocity = KineVec(0, -1, 0);
    // The closing speed is 1 and the inverse masses sum to 2, so the impulse is 0.5: the body goes
    // from -1 to -0.5 and the other from 0 to -0.5. The contact lies at the centre, so there is no
    // lever arm and no spin.
    s.ResolveCollision(KineVec(0, 0, 0), KineVec(0, 1, 0), other, 1.0f, 0.0f, 1e9f);
    EXPECT_FLOAT_EQ(s.velocity.y, -0.5f);
    EXPECT_FLOAT_EQ(other.y, -0.5f);
    EXPECT_EQ(s.angularVelocity.x, 0.0f);
    // The impulse limit caps the exchange.
    s.velocity = KineVec(0, -1, 0);
    other = KineVec(0, 0, 0);
    // Without the cap the impulse would again be 0.5; limited to 0.1 it changes the velocity by
    // 0.1 / 1.
    s.ResolveCollision(KineVec(0, 0, 0), KineVec(0, 1, 0), other, 1.0f, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(s.velocity.y, -0.9f);
    KineBodyState massless;
    massless.velocity = KineVec(0, -1, 0);
    massless.ResolveCollision(KineVec(0, 0, 0), KineVec(0, 1, 0), other, 1.0f, 0.0f, 1e9f);
    EXPECT_EQ(massless.velocity.y, -1.0f);
}

TEST(KineBodyState, ImpulsesAndPointVelocity)
{
    KineBodyState s;
    s.SetBoxMass(2.0f, KineVec(1, 1, 1));
    s.ApplyImpulse(KineVec(2, 0, 0));
    EXPECT_EQ(s.velocity.x, 1.0f);
    // Besides the spin, the off-centre impulse adds 2 / 2 = 1 to the linear z velocity, which the
    // point velocity below includes.
    s.ApplyImpulseAtPoint(KineVec(0, 0, 2), KineVec(1, 0, 0));
    // (1,0,0) x (0,0,2) = (0,-2,0), times inverse inertia 1/(2/3*2) = 0.75.
    EXPECT_FLOAT_EQ(s.angularVelocity.y, -1.5f);
    KineVec4 v;
    s.GetPointVelocity(KineVec(1, 0, 0), v);
    EXPECT_FLOAT_EQ(v.z, 2.5f);  // v.z 1 plus (0,-1.5,0) x (1,0,0)
    // Torque is arm cross force: (1,0,0) x (0,1,0) = (0,0,1).
    s.AddForceAtPoint(KineVec(0, 1, 0), KineVec(1, 0, 0));
    EXPECT_EQ(s.force.y, 1.0f);
    EXPECT_EQ(s.torque.z, 1.0f);
}

TEST(KineBodyState, MatrixRoundTripWithCentreOffset)
{
    KineBodyState s;
    s.centreOffset = KineVec(0, 1, 0);
    KineMatrix m = KineIdentity();
    // A quarter turn about z: x -> y, y -> -x.
    m.row[0] = KineVec(0, 1, 0, 0);
    m.row[1] = KineVec(-1, 0, 0, 0);
    m.row[3] = KineVec(5, 0, 0, 1);
    // The state's position is the centre of mass, not the matrix origin: the offset (0,1,0) turns
    // into row 1, (-1,0,0), and added to (5,0,0) gives (4,0,0). GetMatrix has to take the same
    // turned offset off again to return 5.
    s.SetFromMatrix(m);
    EXPECT_FLOAT_EQ(s.position.x, 4.0f);
    EXPECT_NEAR(s.position.y, 0.0f, 1e-6);
    KineMatrix back;
    s.GetMatrix(back);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(back.row[r][c], m.row[r][c], 1e-6) << r << "," << c;
    KineMatrix w;
    // Three different extents give inertias 13, 10 and 5, so a missing swap of x and y cannot go
    // unnoticed.
    s.SetBoxMass(3.0f, KineVec(1, 2, 3));
    s.GetWorldInverseInertia(w);
    // Turned a quarter about z, the body's x and y inertias swap.
    EXPECT_NEAR(w.row[0].x, s.inverseInertia[1], 1e-6);
    EXPECT_NEAR(w.row[1].y, s.inverseInertia[0], 1e-6);
    EXPECT_NEAR(w.row[2].z, s.inverseInertia[2], 1e-6);
}

TEST(KineBodyState, IntegrateTurnsByTheAngularVelocity)
{
    KineBodyState s;
    s.angularVelocity = KineVec(0, 1.0f, 0);
    // A thousand steps of 0.001 make one second at 1 rad/s. The quaternion stores half the angle,
    // hence the sine and cosine of 0.5.
    for (int i = 0; i < 1000; ++i)
        s.Integrate(0.001f);
    // One radian about y.
    EXPECT_NEAR(s.orientation.y, std::sin(0.5f), 1e-3);
    EXPECT_NEAR(s.orientation.w, std::cos(0.5f), 1e-3);
    // A bare first-order step would raise the squared length by about 2.5e-7 each time, 2.5e-4 in
    // total and beyond this tolerance, so the integration has to keep the orientation at unit
    // length.
    float len = s.orientation.x * s.orientation.x + s.orientation.y * s.orientation.y +
                s.orientation.z * s.orientation.z + s.orientation.w * s.orientation.w;
    EXPECT_NEAR(len, 1.0f, 1e-5);
}

TEST(KineBodyState, CloneCopiesMassNotMotion)
{
    KineBodyState src;
    src.SetBoxMass(5.0f, KineVec(1, 1, 1));
    src.velocity = KineVec(1, 2, 3);
    src.centreOffset = KineVec(0, 0.25f, 0);
    src.linearDamping = 0.5f;
    // The value 2 differs from the initial low bits 3, so the check can tell a copied value from a
    // freshly initialised one.
    src.stateFlags = 2;
    KineBodyState* c = KineBodyState::Clone(&src);
    EXPECT_EQ(c->mass, 5.0f);
    EXPECT_EQ(c->inverseInertia[0], src.inverseInertia[0]);
    EXPECT_EQ(c->centreOffset.y, 0.25f);
    EXPECT_EQ(c->linearDamping, 0.5f);
    EXPECT_EQ(c->stateFlags & 3u, 2u);
    EXPECT_EQ(c->velocity.x, 0.0f);
    KineBodyStateDelete(c);
}

TEST(RigidBody, ConstructionAndMatrix)
{
    RigidBody fixed(MOTION_FIXED);
    EXPECT_EQ(fixed.state, nullptr);
    EXPECT_EQ(fixed.type, ENTITY_BODY);
    EXPECT_EQ(fixed.flags, BODY_GRAVITY);
    EXPECT_EQ(fixed.TypeWord() & 0xFF, 1u);
    EXPECT_EQ((fixed.TypeWord() >> 13) & 3, 1u);
    RigidBody body(MOTION_DYNAMIC);
    ASSERT_NE(body.state, nullptr);
    body.layer = 5;
    body.ignoreLayers = 0x8001;
    // The word packs the type in the low byte, the layer from bit 8, the motion kind from bit 13
    // and the ignored layers from bit 16: here 0x80014501.
    EXPECT_EQ(body.TypeWord(), 1u | (5u << 8) | (2u << 13) | (0x8001u << 16));

    // A skewed matrix becomes orthonormal with row 0's direction kept.
    KineMatrix m = KineIdentity();
    // The w values, 0.3 here and 7 in row 3, do not belong in a rigid matrix; SetMatrix has to
    // replace them with 0 and 1.
    m.row[0] = KineVec(2, 0.1f, 0, 0.3f);
    m.row[1] = KineVec(0.2f, 1, 0, 0);
    m.row[3] = KineVec(1, 2, 3, 7);
    body.SetMatrix(m);
    const KineMatrix& r = body.matrix;
    auto dot = [](const KineVec4& a, const KineVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dot(r.row[i], r.row[i]), 1.0f, 1e-6);
        EXPECT_EQ(r.row[i].w, 0.0f);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(dot(r.row[i], r.row[j]), 0.0f, 1e-6);
    }
    EXPECT_NEAR(r.row[0].y / r.row[0].x, 0.05f, 1e-6);
    EXPECT_EQ(r.row[3].w, 1.0f);
    EXPECT_EQ(body.state->position.z, 3.0f);

    const char* text = body.Describe();
    EXPECT_NE(std::strstr(text, "Type(BODY) Layer(5)"), nullptr);
    EXPECT_NE(std::strstr(text, "Mt( D ) Mass(0.00KG) GeomMat(-1-)"), nullptr);
}

TEST(RigidBody, CloneAndMassProperties)
{
    RigidBody* b = MakeBox(1, 2, 3, 0.5f);
    b->name = "crate";
    b->flags |= BODY_DEBRIS;
    // With half extents of 0.5 the inertia is 6/3 * (0.25 + 0.25) = 1.
    b->ComputeMassProperties(6.0f);
    EXPECT_EQ(b->state->mass, 6.0f);
    EXPECT_FLOAT_EQ(b->state->inverseInertia[0], 1.0f / (2.0f * 0.5f));
    RigidBody* c = b->Clone();
    EXPECT_EQ(c->name, b->name);
    EXPECT_EQ(c->flags, b->flags);
    ASSERT_NE(c->geom, nullptr);
    EXPECT_NE(c->geom, b->geom);
    // Hit collectors read the entity from the geometry's owner, so a copy still pointing at the
    // source would report hits for the wrong body.
    EXPECT_EQ(c->geom->owner, c);
    EXPECT_EQ(c->matrix.row[3].z, 3.0f);
    EXPECT_EQ(c->state->mass, 6.0f);
    delete b;
    delete c;
}

TEST(RigidBody, MoveTo)
{
    KineScene scene(8);
    RigidBody* b = MakeBox(0, 0, 0);
    scene.AddEntity(b);
    b->Sleep();
    // The second argument is a rate, the inverse of the time step: a move of 0.1 at 30 gives the
    // velocity 3 checked below.
    b->MoveTo(b->matrix, 30.0f);
    EXPECT_TRUE(b->IsSleeping()) << "moving to the current pose";
    KineMatrix target = b->matrix;
    target.row[3].x += 0.1f;
    b->MoveTo(target, 30.0f);
    EXPECT_NEAR(b->state->velocity.x, 3.0f, 1e-5);
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_TRUE(b->island->flags & ISLAND_AWAKE);
    // A quarter turn about y in one second.
    KineMatrix turn = b->matrix;
    turn.row[0] = KineVec(0, 0, -1, 0);
    turn.row[2] = KineVec(1, 0, 0, 0);
    b->MoveTo(turn, 1.0f);
    // A right angle in one second is pi/2 rad/s; fabs leaves the direction of the turn unchecked.
    EXPECT_NEAR(std::fabs(b->state->angularVelocity.y), 1.5707963f, 2e-3);
    EXPECT_NEAR(b->state->angularVelocity.x, 0.0f, 1e-5);
    scene.RemoveEntity(b);
    delete b;
}

}  // namespace
