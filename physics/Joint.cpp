/*
 * Turns joints into rows for the constraint solver and reads the results back. In each step
 * AddRows places the joint's anchors or frames in world space, measures the error and fills rows
 * with axes, force bounds, a target and the force saved last time. After solving, StoreImpulses
 * asks for rows in the same order and counts and saves their forces for the next AddRows. Whatever
 * decides how many rows a joint takes must therefore stay unchanged between the two calls.
 */
#include "physics/Joint.h"

#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/KineUtil.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymathsconv.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands for an unlimited force in the row bounds.
constexpr float kBig = 1.0e9f;
constexpr float kEpsilon = 1.1920929e-7f;

const KineVec4 kAxes[3] = {KineVec(1, 0, 0), KineVec(0, 1, 0), KineVec(0, 0, 1)};

// c less a free play on both sides (0 inside it).
inline float FreePlay(float c, float play)
{
    if (c > play)
        return c - play;
    if (c < -play)
        return c + play;
    return 0.0f;
}

using kine::Cross;
using kine::Dot;
using kine::Sub;
inline KineVec4 Unit(const KineVec4& v) { return kine::Normalised(v); }

inline KineVec4 Neg(const KineVec4& v) { return KineVec(-v.x, -v.y, -v.z, 1.0f); }

// Offset of a world point from a body's centre of mass (zero without a state).
KineVec4 Offset(Entity* body, const KineVec4& p)
{
    KineBodyState* s = KineJointState(body);
    return s ? Sub(p, s->position) : KineVec(0, 0, 0);
}

// A stored frame placed by its body's matrix.
KineMatrix WorldFrame(const KineMatrix& frame, Entity* body)
{
    return body ? kine::Mul(frame, body->matrix) : frame;
}

// Three point rows along the world axes.
void PointRows(KineSolver& solver, Entity* a, Entity* b, const KineVec4& rA, const KineVec4& rB,
               const KineVec4& d, float play, float factor, const float* forces)
{
    // Each row corrects one world component of d, the gap from A's anchor to B's. With a play of
    // 0.01 and a factor of 0.4, a gap of 0.06 gives a target of 0.02, and one of 0.005 gives 0.
    KineSolverRow* rows = solver.AllocRows(3);
    for (int k = 0; k < 3; ++k) {
        KineRowLinear(rows[k], kAxes[k], rA, rB, -kBig, kBig, factor * FreePlay(d[k], play),
                      forces[k]);
        KineRowBodies(rows[k], a, b);
    }
}

void ReadForces(KineSolver& solver, int32_t n, float* forces)
{
    // Relies on the solver handing out the rows filled by AddRows again, so the calls here must
    // match the earlier ones in order and count.
    KineSolverRow* rows = solver.AllocRows(n);
    for (int32_t k = 0; k < n; ++k)
        forces[k] = rows[k].force;
}

// Half-angle clamp for the arc functions.
inline float Clamp1(float v) { return std::fmax(-1.0f, std::fmin(1.0f, v)); }

}  // namespace

// Returns null for a missing body and for an entity that is not a rigid body. The type test must
// come before the cast.
KineBodyState* KineJointState(Entity* body)
{
    if (!body || body->type != ENTITY_BODY)
        return nullptr;
    return static_cast<RigidBody*>(body)->state;
}

KineMatrix KineJointMatrix(Entity* body) { return body ? body->matrix : KineIdentity(); }

void KineRowBodies(KineSolverRow& row, Entity* a, Entity* b)
{
    KineBodyState* sa = KineJointState(a);
    KineBodyState* sb = KineJointState(b);
    // A side without a motion state is tied to the shared world state, so a row's two state
    // pointers are never null.
    row.stateA = sa ? sa : &KineWorldState();
    row.stateB = sb ? sb : &KineWorldState();
}

// Tells the scene only when the joint is active and the value really changes; the flag is stored
// in either case. The scene is taken from body A, or from body B if A is missing or has none.
void Joint::SetCollideConnected(uint8_t flag)
{
    if (active && flag != collideConnected) {
        KineScene* scene = bodyA && bodyA->scene ? bodyA->scene : (bodyB ? bodyB->scene : nullptr);
        if (scene) {
            if (!flag)
                scene->DisablePairCollision(bodyA, bodyB);
            else
                scene->EnablePairCollision(bodyA, bodyB);
        }
    }
    collideConnected = flag;
}

// ---- contact joint ----------------------------------------------------------

ContactJoint::ContactJoint(Entity* a, Entity* b, float f, uint32_t word)
    : Joint(a, b), friction(f), userWord(word)
{
    point = KineVec(0, 0, 0, 0);
}

// The depth travels in point.w: positive for overlap, negative for a gap. Without a record the
// previous normal stays in force.
void ContactJoint::SetContact(const KineVec4& p, const float* record, float depth)
{
    point = KineVec(p.x, p.y, p.z, depth);
    if (record)
        normal = KineVec(record[0], record[1], record[2], 1.0f);
    // Only the pointer is kept, and AddRows reads the record through it, so it must stay valid as
    // long as the contact uses it.
    surface = record;
    solve = 1;
}

// Adds one row along the normal and, unless the bodies are apart, two friction rows across it. A
// surface record turns the friction rows into a driven surface.
void ContactJoint::AddRows(KineSolver& solver)
{
    float depth = point.w;
    KineVec4 pA = KineVec(point.x, point.y, point.z);
    KineVec4 pB;
    // B's point lies depth along the normal from A's, so each lever arm is measured to its own
    // body's contact point.
    RyVecMulAdd(pB.Data(), pA.Data(), normal.Data(), depth);
    pB.w = 1.0f;
    KineVec4 rA = Offset(bodyA, pA);
    KineVec4 rB = Offset(bodyB, pB);
    float target = depth;
    // An overlap is corrected only beyond the allowed penetration and by at most 0.25 before
    // scaling: an excess of 0.4 counts as 0.25. A gap keeps its negative depth as the target.
    if (depth > 0.0f)
        target = std::fmin(0.25f, std::fmax(0.0f, depth - g_KineAllowedPenetration)) *
                 g_KinePenetrationCorrection;

    KineSolverRow* n = solver.AllocRows(1);
    // The lower bound of 0 lets the row push the bodies apart but not pull them together.
    KineRowLinear(*n, normal, rA, rB, 0.0f, kBig, target, normalForce);
    KineRowBodies(*n, bodyA, bodyB);
    // Bodies that are still apart get no friction rows. StoreImpulses repeats this test on point.w
    // to know whether the rows exist.
    if (depth < -kEpsilon)
        return;
    // A bounce raises the target to the stored approach speed times the restitution, 2 for an
    // approach of -4 and a restitution of 0.5. Taking the larger value keeps a stronger
    // penetration correction.
    if (approach < 0.0f)
        n->target = std::fmax(n->target, -approach * restitution);

    KineVec4 t1, t2;
    if (surface) {
        KineVec4 dir = KineVec(surface[4], surface[5], surface[6]);
        t1 = Unit(Cross(dir, normal));
        // This is the record's direction with its part along the normal removed, so the second row
        // acts along the surface's direction of travel and the first one across it.
        t2 = Unit(Cross(normal, t1));
    } else if (g_KineFrictionAxisSwitch && bodyA) {
        KineVec4 c = bodyA->matrix.row[1];
        // A body axis close to the normal would give a cross product near zero, so another axis is
        // taken.
        if (std::fabs(Dot(c, normal)) > 0.9f)
            c = bodyA->matrix.row[0];
        t2 = Cross(normal, c);
        t1 = Cross(t2, normal);
    } else {
        KinePlaneSpace(normal, t1, t2);
    }
    KineSolverRow* f = solver.AllocRows(2);
    const KineVec4* dirs[2] = {&t1, &t2};
    const float stored[2] = {frictionForce1, frictionForce2};
    for (int k = 0; k < 2; ++k) {
        KineRowLinear(f[k], *dirs[k], rA, rB, -friction, friction, 0.0f, stored[k]);
        KineRowBodies(f[k], bodyA, bodyB);
        f[k].friction = friction;
        // Links the friction row to the normal row it belongs to.
        f[k].owner = n;
    }
    if (surface) {
        // The normal row stays allocated, so the row order is unchanged, but equal bounds of 0
        // keep it from applying force. The friction rows take their bounds from the record and
        // lose their link to it.
        n->lowerBound = n->upperBound = 0.0f;
        n->target = 0.0f;
        f[0].lowerBound = -surface[8];
        f[0].upperBound = surface[8];
        f[0].owner = nullptr;
        f[1].lowerBound = -surface[9];
        f[1].upperBound = surface[9];
        f[1].target = surface[10];
        // The second row aims for the speed in the record, within the force allowed by surface[9].
        f[1].owner = nullptr;
    }
}

void ContactJoint::StoreImpulses(KineSolver& solver)
{
    KineSolverRow* n = solver.AllocRows(1);
    // With a surface record the normal row was held at zero, so no force is carried over.
    normalForce = surface ? 0.0f : n->force;
    float v = n->velocityTerm;
    // A negative approach is kept until the row reports a positive velocity, so the bounce is not
    // lost while the bodies are still closing.
    if (v > 0.0f || approach > 0.0f)
        approach = v;
    // With a cut-off of 1, a stored -3 survives and gives a bounce next time, while -0.5 is
    // dropped to 0.
    if (approach > -g_KineApproachCutOff)
        approach = 0.0f;
    // The exact opposite of the early return in AddRows, so friction rows are read only if they
    // were allocated.
    if (!(point.w < -kEpsilon)) {
        KineSolverRow* f = solver.AllocRows(2);
        frictionForce1 = f[0].force;
        frictionForce2 = f[1].force;
    }
}

// ---- distance, ball and glue -------------------------------------------------

DistanceJoint::DistanceJoint(Entity* a, Entity* b, const KineVec4& anchorA_,
                             const KineVec4& anchorB_)
    : Joint(a, b), anchorA(anchorA_), anchorB(anchorB_)
{
    KineVec4 wa, wb;
    KineMatrix ma = KineJointMatrix(a), mb = KineJointMatrix(b);
    RyVecMtxMul(wa.Data(), anchorA.Data(), ma.Data());
    RyVecMtxMul(wb.Data(), anchorB.Data(), mb.Data());
    // The distance between the anchors at construction becomes the length to hold. A null body has
    // the identity matrix, so its anchor is already a world point.
    restLength = RyVecDist(wb.Data(), wa.Data(), nullptr);
    solve = 1;
}

void DistanceJoint::AddRows(KineSolver& solver)
{
    KineVec4 pA, pB;
    KineMatrix ma = KineJointMatrix(bodyA), mb = KineJointMatrix(bodyB);
    RyVecMtxMul(pA.Data(), anchorA.Data(), ma.Data());
    RyVecMtxMul(pB.Data(), anchorB.Data(), mb.Data());
    pA.w = pB.w = 1.0f;
    KineVec4 d = Sub(pB, pA);
    float len = RyVecLength(d.Data());
    // If the anchors coincide there is no direction; the axis stays zero, which avoids a division
    // by zero, and the row is still allocated for StoreImpulses.
    KineVec4 n = KineVec(0, 0, 0);
    if (len != 0.0f)
        RyVecScale(n.Data(), d.Data(), 1.0f / len);
    // Half the length error is the target: a rest length of 2 stretched to 3 gives 0.5. The
    // joint's own bounds decide whether it may push, pull or do both.
    KineSolverRow* r = solver.AllocRows(1);
    KineRowLinear(*r, n, Offset(bodyA, pA), Offset(bodyB, pB), lowerBound, upperBound,
                  (len - restLength) * 0.5f, force);
    KineRowBodies(*r, bodyA, bodyB);
}

void DistanceJoint::StoreImpulses(KineSolver& solver) { force = solver.AllocRows(1)->force; }

void BallJoint::SetAnchors(const KineVec4& a, const KineVec4& b)
{
    worldA = a;
    worldB = b;
    Entity* bodies[2] = {bodyA, bodyB};
    const KineVec4* anchors[2] = {&a, &b};
    KineVec4* locals[2] = {&localA, &localB};
    KineVec4* worlds[2] = {&worldA, &worldB};
    for (int i = 0; i < 2; ++i) {
        // With a motion state the anchor is stored relative to the centre of mass, since AddRows
        // adds the rotated arm to the state's position. Without one it is moved to world space
        // once, here; with no body at all it is taken as a world point.
        KineBodyState* s = KineJointState(bodies[i]);
        if (s) {
            *locals[i] = Sub(*anchors[i], s->centreOffset);
        } else {
            *locals[i] = *anchors[i];
            if (bodies[i]) {
                RyVecMtxMul(worlds[i]->Data(), anchors[i]->Data(), bodies[i]->matrix.Data());
                worlds[i]->w = 1.0f;
            }
        }
    }
    solve = 1;
}

void BallJoint::AddRows(KineSolver& solver)
{
    KineVec4 r[2] = {KineVec(0, 0, 0), KineVec(0, 0, 0)};
    Entity* bodies[2] = {bodyA, bodyB};
    const KineVec4* locals[2] = {&localA, &localB};
    KineVec4* worlds[2] = {&worldA, &worldB};
    for (int i = 0; i < 2; ++i) {
        KineBodyState* s = KineJointState(bodies[i]);
        // A side without a state keeps the world anchor set by SetAnchors and a zero lever arm.
        if (!s)
            continue;
        RyVecMtxRotate(r[i].Data(), locals[i]->Data(), bodies[i]->matrix.Data());
        r[i].w = 1.0f;
        // The world anchor is rebuilt from the current position and rotation in each step, before
        // the gap between the two is measured.
        RyVecAdd(worlds[i]->Data(), s->position.Data(), r[i].Data());
        worlds[i]->w = 1.0f;
    }
    PointRows(solver, bodyA, bodyB, r[0], r[1], Sub(worldB, worldA), 0.015f, 0.05f, forces);
}

void BallJoint::StoreImpulses(KineSolver& solver) { ReadForces(solver, 3, forces); }

// Stores each given world frame relative to its body, as a rotation and an anchor, by multiplying
// with the inverse of the body's matrix. For a null body the inverse is identity and the frame
// stays in world space.
void GlueJoint::SetWorldFrames(const KineMatrix& fa, const KineMatrix& fb)
{
    Entity* bodies[2] = {bodyA, bodyB};
    const KineMatrix* frames[2] = {&fa, &fb};
    KineVec4* rotations[2] = {&rotationA, &rotationB};
    KineVec4* anchors[2] = {&anchorA, &anchorB};
    for (int i = 0; i < 2; ++i) {
        KineMatrix inv = KineIdentity(), local;
        if (bodies[i])
            RyMtxInvertRigid(inv.Data(), bodies[i]->matrix.Data());
        RyMtxMul(local.Data(), frames[i]->Data(), inv.Data());
        RyMtxToQuat(local.Data(), rotations[i]->Data());
        *anchors[i] = local.row[3];
        anchors[i]->w = 1.0f;
    }
    solve = 1;
}

void GlueJoint::AddRows(KineSolver& solver)
{
    // A strength of 0 switches off the whole group of three rows, here and in StoreImpulses alike.
    // The angular rows come first in both.
    if (angularStrength != 0.0f) {
        // The identity rotation stands in for a null body; a body without a state gives its
        // rotation through its matrix.
        KineVec4 oa = KineVec(0, 0, 0, 1), ob = KineVec(0, 0, 0, 1);
        if (KineBodyState* s = KineJointState(bodyA))
            oa = s->orientation;
        else if (bodyA)
            RyMtxToQuat(bodyA->matrix.Data(), oa.Data());
        if (KineBodyState* s = KineJointState(bodyB))
            ob = s->orientation;
        else if (bodyB)
            RyMtxToQuat(bodyB->matrix.Data(), ob.Data());
        KineVec4 qa, qb, ia, q;
        RyQuatMul(qa.Data(), rotationA.Data(), oa.Data());
        RyQuatMul(qb.Data(), rotationB.Data(), ob.Data());
        // A quaternion and its negative are the same rotation. Matching the signs makes q.w
        // non-negative, so the error takes the short way round: for a 60 degree difference, acos
        // gives 30 degrees and not 150.
        if (RyQuatDot(qa.Data(), qb.Data()) < 0.0f)
            RyQuatNegate(qb.Data(), qb.Data());
        RyQuatInverse(ia.Data(), qa.Data());
        RyQuatMul(q.Data(), ia.Data(), qb.Data());
        RyQuatNormalise(q.Data(), q.Data());
        // This is half the relative angle and is used as it stands, so the target corrects half of
        // the error.
        float half = std::acos(Clamp1(q.w));
        KineVec4 axis = KineVec(q.x, q.y, q.z);
        KineVec4 err = KineVec(0, 0, 0);
        // Without any rotation the axis has no length and cannot be normalised; the error then
        // stays zero.
        if (RyVecLengthSqr(axis.Data()) > 0.0f) {
            axis = Unit(axis);
            RyVecScale(err.Data(), axis.Data(), -half);
        }
        KineSolverRow* rows = solver.AllocRows(3);
        for (int k = 0; k < 3; ++k) {
            KineRowAngular(rows[k], kAxes[k], kAxes[k], -angularStrength, angularStrength, err[k],
                           angularForces[k]);
            KineRowBodies(rows[k], bodyA, bodyB);
        }
    }
    linearFactor = 0.5f;
    if (linearStrength != 0.0f) {
        KineVec4 pA, pB;
        KineMatrix ma = KineJointMatrix(bodyA), mb = KineJointMatrix(bodyB);
        RyVecMtxMul(pA.Data(), anchorA.Data(), ma.Data());
        RyVecMtxMul(pB.Data(), anchorB.Data(), mb.Data());
        pA.w = pB.w = 1.0f;
        KineBodyState* sa = KineJointState(bodyA);
        KineBodyState* sb = KineJointState(bodyB);
        // A side without a state uses its matrix position as the centre, which is the world origin
        // for a null body.
        KineVec4 rA = Sub(pA, sa ? sa->position : ma.row[3]);
        KineVec4 rB = Sub(pB, sb ? sb->position : mb.row[3]);
        KineVec4 d = Sub(pB, pA);
        KineSolverRow* rows = solver.AllocRows(3);
        // Half of each component of the gap is corrected, with a force limited to linearStrength
        // both ways.
        for (int k = 0; k < 3; ++k) {
            KineRowLinear(rows[k], kAxes[k], rA, rB, -linearStrength, linearStrength,
                          d[k] * linearFactor, linearForces[k]);
            KineRowBodies(rows[k], bodyA, bodyB);
        }
    }
}

void GlueJoint::StoreImpulses(KineSolver& solver)
{
    if (angularStrength != 0.0f)
        ReadForces(solver, 3, angularForces);
    if (linearStrength != 0.0f)
        ReadForces(solver, 3, linearForces);
}

// ---- hinge and wheel --------------------------------------------------------

void KineJointSetFrames(Joint& joint, KineMatrix& frameA, KineMatrix& frameB, const KineMatrix& a,
                        const KineMatrix& b)
{
    frameA = a;
    frameB = b;
    // The angle code takes dot products of the frame rows as cosines, which holds only for unit
    // rows at right angles.
    kine::Orthonormalise(frameA);
    kine::Orthonormalise(frameB);
    joint.solve = 1;
}

void LimitedHinge::SetFrames(const KineMatrix& a, const KineMatrix& b)
{
    KineJointSetFrames(*this, frameA, frameB, a, b);
}

// Signed angle in radians from A's reference axis, row 0, to B's, about the hinge axis, row 1. The
// arc cosine gives only the size from 0 to pi; the cross product along the hinge axis supplies the
// sign.
float LimitedHinge::Angle() const
{
    KineMatrix wa = WorldFrame(frameA, bodyA), wb = WorldFrame(frameB, bodyB);
    float magnitude = std::acos(Clamp1(Dot(wa.row[0], wb.row[0])));
    return Dot(Cross(wa.row[0], wb.row[0]), wa.row[1]) < 0.0f ? -magnitude : magnitude;
}

// Takes three rows for the anchor, two to keep the axes aligned and, unless limitMode is 3, one
// about the axis for friction or a limit.
void LimitedHinge::AddRows(KineSolver& solver)
{
    if (!solve)
        return;
    // Angular play in radians, about half a degree; smaller errors are left alone so that the
    // joint does not work against rounding noise.
    constexpr float kDead = 0.008726646f;
    KineMatrix wa = WorldFrame(frameA, bodyA), wb = WorldFrame(frameB, bodyB);
    KineVec4 ancA = KineVec(wa.row[3].x, wa.row[3].y, wa.row[3].z);
    KineVec4 ancB = KineVec(wb.row[3].x, wb.row[3].y, wb.row[3].z);
    KineVec4 rA = Offset(bodyA, ancA), rB = Offset(bodyB, ancB);
    PointRows(solver, bodyA, bodyB, rA, rB, Sub(ancB, ancA), 0.01f, 0.4f, forces);

    // Zero when the two hinge axes agree; otherwise its length is the sine of the angle between
    // them. Its parts along A's rows 0 and 2 are the two errors to remove.
    KineVec4 c = Cross(wa.row[1], wb.row[1]);
    KineSolverRow* rows = solver.AllocRows(2);
    for (int k = 0; k < 2; ++k) {
        const KineVec4& axis = wa.row[k == 0 ? 0 : 2];
        float e = FreePlay(Dot(axis, c), kDead);
        KineRowAngular(rows[k], axis, axis, -kBig, kBig, -0.1f * e, forces[3 + k]);
        KineRowBodies(rows[k], bodyA, bodyB);
    }
    if (limitMode == 3)
        return;
    KineSolverRow* r = solver.AllocRows(1);
    // Within the limits this row only resists turning: the target is 0 and the force is bounded by
    // axisFriction.
    KineRowAngular(*r, wa.row[1], wa.row[1], -axisFriction, axisFriction, 0.0f, limitForce);
    KineRowBodies(*r, bodyA, bodyB);
    float magnitude = std::acos(Clamp1(Dot(wa.row[0], wb.row[0])));
    float angle = Dot(Cross(wa.row[0], wb.row[0]), wa.row[1]) < 0.0f ? -magnitude : magnitude;
    // Beyond a limit the same row becomes one-sided, so it can push back into the range but not
    // hold the hinge at its edge.
    if (angle > limitHigh) {
        r->lowerBound = -kBig;
        r->upperBound = 0.0f;
        // With limitHigh at 1.0 and an angle of 1.1, the excess less the play is about 0.0913, so
        // the target is about -0.0091.
        r->target = -0.1f * FreePlay(angle - limitHigh, kDead);
    } else if (angle < limitLow) {
        r->lowerBound = 0.0f;
        r->upperBound = kBig;
        r->target = std::fmax(0.0f, 0.1f * (limitLow - angle - kDead));
    }
}

void LimitedHinge::StoreImpulses(KineSolver& solver)
{
    // Matches the early return in AddRows, which allocates nothing while solve is off.
    if (!solve)
        return;
    // The three anchor rows and the two alignment rows were allocated one after the other, so they
    // are read as one run of five.
    ReadForces(solver, 5, forces);
    if (limitMode != 3)
        limitForce = solver.AllocRows(1)->force;
}

// Computes both values from an angle held as 16 bits, where 65536 is a full turn. Negative angles
// and those past 360 degrees wrap round by themselves; the step is about 0.0055 degrees.
void KineSinCosDegrees(float degrees, float& s, float& c)
{
    auto sine = [](uint16_t turn) {
        // Fold into -pi/2 .. pi/2: sin(pi - x) = sin(x).
        int32_t a = (int16_t)turn;
        if (a > 16384)
            a = 32768 - a;
        else if (a < -16384)
            a = -32768 - a;
        // Converts the 16-bit angle to radians. After the fold it lies within a quarter turn, the
        // range in which the short polynomial stays accurate.
        float x = (float)a * 9.58738e-05f;
        float x2 = x * x;
        return x * (1.0f + x2 * (-0.16666657f +
                                 x2 * (0.0083330255f + x2 * (-0.00019807414f + x2 * 2.601887e-06f))));
    };
    // 90 degrees becomes 16384, and -90 becomes 49152, which the signed cast in sine reads as
    // -16384.
    uint16_t turn = static_cast<uint16_t>(RyTruncToInt64(degrees * 182.04445f) & 0xFFFF);
    s = sine(turn);
    // The cosine is the sine a quarter turn further on. For 90 degrees the sum is 32768, read as
    // -32768 and folded to 0.
    c = sine((uint16_t)(turn + 16384));
}

void WheelJoint::SetFrames(const KineMatrix& a, const KineMatrix& b)
{
    KineJointSetFrames(*this, frameA, frameB, a, b);
}

// Takes six rows: the suspension along A's row 0, two that hold the wheel sideways, two that align
// the axle and one that drives it. StoreImpulses depends on this order.
void WheelJoint::AddRows(KineSolver& solver)
{
    if (!solve)
        return;
    KineMatrix wa = WorldFrame(frameA, bodyA), wb = WorldFrame(frameB, bodyB);
    float s, c;
    KineSinCosDegrees(steerAngle, s, c);
    KineVec4 s0 = wa.row[0];
    s0.w = 1.0f;
    // Turns A's rows 1 and 2 about the suspension axis by the steering angle. At 0 they are
    // unchanged; at 90 degrees s1 is row 2 and s2 is the negative of row 1.
    KineVec4 s1 = KineVec(c * wa.row[1].x + s * wa.row[2].x, c * wa.row[1].y + s * wa.row[2].y,
                          c * wa.row[1].z + s * wa.row[2].z);
    KineVec4 s2 = KineVec(-s * wa.row[1].x + c * wa.row[2].x, -s * wa.row[1].y + c * wa.row[2].y,
                          -s * wa.row[1].z + c * wa.row[2].z);
    KineVec4 centre = KineVec(wb.row[3].x, wb.row[3].y, wb.row[3].z);
    KineVec4 d = Sub(centre, wa.row[3]);
    // Both lever arms run to the wheel's centre, so the rows act there even when the suspension is
    // extended.
    KineVec4 rA = Offset(bodyA, centre), rB = Offset(bodyB, centre);
    KineSolverRow* rows = solver.AllocRows(6);
    const KineVec4* axes[3] = {&s0, &s1, &s2};
    for (int k = 0; k < 3; ++k) {
        float offset = Dot(d, *axes[k]);
        // Along the suspension the error is measured from the rest offset and scaled by the spring
        // factor; the other two directions pull the centre back by 0.4 of its offset.
        float target = k == 0 ? (offset - restOffset) * springFactor : 0.4f * offset;
        KineRowLinear(rows[k], *axes[k], rA, rB, -kBig, kBig, target, forces[k]);
        KineRowBodies(rows[k], bodyA, bodyB);
    }
    // Only the suspension row is made soft; the other rows keep what KineRowLinear and
    // KineRowAngular gave them.
    rows[0].softness = softness;
    // The misalignment between the steered axle direction and the wheel's own axle. Row 3 corrects
    // it in full about the suspension axis, so that steering follows at once, and row 4 by a tenth
    // about s2.
    KineVec4 a = Cross(s1, wb.row[1]);
    KineRowAngular(rows[3], s0, s0, -kBig, kBig, -Dot(a, s0), forces[3]);
    KineRowAngular(rows[4], s2, s2, -kBig, kBig, -0.1f * Dot(a, s2), forces[4]);
    KineVec4 axle = wb.row[1];
    axle.w = 1.0f;
    // Acts as a motor: it turns the wheel about its axle towards driveSpeed with at most
    // driveTorque either way. A torque of 0 leaves the wheel free to roll.
    KineRowAngular(rows[5], axle, axle, -driveTorque, driveTorque, driveSpeed, forces[5]);
    for (int k = 3; k < 6; ++k)
        KineRowBodies(rows[k], bodyA, bodyB);
}

void WheelJoint::StoreImpulses(KineSolver& solver)
{
    if (!solve)
        return;
    ReadForces(solver, 6, forces);
    // The suspension and drive rows start from zero in the next step, while the other four carry
    // their force over.
    forces[0] = 0.0f;
    forces[5] = 0.0f;
}

// ---- rag doll ---------------------------------------------------------------

namespace {

// Rotation (column form R, out = R v) that turns unit f onto unit t.
void ShortestArc(const KineVec4& f, const KineVec4& t, float R[3][3])
{
    float e = Dot(f, t);
    // The direct formula divides by 1 + e, which vanishes for opposite vectors, so both ends of
    // the range go to the other method.
    if (std::fabs(e) <= 0.99999988f) {
        KineVec4 v = Cross(f, t);
        // For f along x and t along y, e is 0, v is the z axis and h is 1, which gives a quarter
        // turn about z.
        float h = 1.0f / (1.0f + e);
        R[0][0] = e + h * v.x * v.x;
        R[0][1] = h * v.x * v.y - v.z;
        R[0][2] = h * v.x * v.z + v.y;
        R[1][0] = h * v.x * v.y + v.z;
        R[1][1] = e + h * v.y * v.y;
        R[1][2] = h * v.y * v.z - v.x;
        R[2][0] = h * v.x * v.z - v.y;
        R[2][1] = h * v.y * v.z + v.x;
        R[2][2] = e + h * v.z * v.z;
        return;
    }
    // Nearly parallel: two reflections about the axis of smallest component.
    float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
    // The axis must differ from both vectors, or u or v would have no length and the divisions
    // below would fail. The smallest component marks the axis furthest from f.
    KineVec4 x = ax < ay ? (ax < az ? kAxes[0] : kAxes[2]) : (ay < az ? kAxes[1] : kAxes[2]);
    KineVec4 u = Sub(x, f), v = Sub(x, t);
    float uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v);
    // With f = (0, 1, 0) and t = (0, -1, 0) the axis is z, u is (0, -1, 1) and v is (0, 1, 1).
    // Then c1 and c2 are 1 and c3 is 0, which gives a half turn about x.
    float c1 = 2.0f / uu, c2 = 2.0f / vv, c3 = c1 * c2 * uv;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[i][j] = (i == j ? 1.0f : 0.0f) - c1 * u[i] * u[j] - c2 * v[i] * v[j] +
                      c3 * v[i] * u[j];
}

float TwistOf(const KineMatrix& wa, const KineMatrix& wb)
{
    KineVec4 fa = Unit(wa.row[1]), fb = Unit(wb.row[1]);
    float R[3][3];
    // Swings B's limb axis back onto A's and carries B's row 0 along, so the swing is taken out
    // and only the twist about the limb is left to measure.
    ShortestArc(fb, fa, R);
    const KineVec4& b0 = wb.row[0];
    KineVec4 v = KineVec(R[0][0] * b0.x + R[0][1] * b0.y + R[0][2] * b0.z,
                         R[1][0] * b0.x + R[1][1] * b0.y + R[1][2] * b0.z,
                         R[2][0] * b0.x + R[2][1] * b0.y + R[2][2] * b0.z);
    // The cross product along A's limb axis is the sine of the twist, so the result is signed and
    // lies between -pi/2 and pi/2.
    return std::asin(Clamp1(Dot(Cross(wa.row[0], v), wa.row[1])));
}

}  // namespace

float RagDollJoint::TwistAngle() const
{
    return TwistOf(WorldFrame(frameA, bodyA), WorldFrame(frameB, bodyB));
}

// Takes three rows for the anchor, then one for the twist and one for the swing, each only while
// its limit is exceeded. The two flags record which were taken.
void RagDollJoint::AddRows(KineSolver& solver)
{
    constexpr float kDead = 0.005235988f;
    constexpr float kToRad = 3.14159265f / 180.0f;
    rowCount = 3;
    KineMatrix wa = WorldFrame(frameA, bodyA), wb = WorldFrame(frameB, bodyB);
    KineVec4 ancA = KineVec(wa.row[3].x, wa.row[3].y, wa.row[3].z);
    KineVec4 ancB = KineVec(wb.row[3].x, wb.row[3].y, wb.row[3].z);
    KineVec4 rA = Offset(bodyA, ancA), rB = Offset(bodyB, ancB);
    PointRows(solver, bodyA, bodyB, rA, rB, Sub(ancB, ancA), 0.001f, 0.7f, forces);
    // Cleared in each step, as StoreImpulses goes by these flags to find the optional rows.
    twistRowUsed = coneRowUsed = 0;

    if (twistLimitMode == 2) {
        float angle = TwistOf(wa, wb);
        // The twist limits are kept in degrees, the measured angle is in radians.
        float high = twistHigh * kToRad, low = twistLow * kToRad;
        if (angle > high || angle < low) {
            KineSolverRow* r = solver.AllocRows(1);
            KineRowAngular(*r, wa.row[1], wb.row[1], -kBig, kBig, 0.0f, twistForce);
            KineRowBodies(*r, bodyA, bodyB);
            if (angle > high) {
                r->upperBound = 0.0f;
                // Past the high limit the row may only turn back. With a limit of 30 degrees,
                // about 0.5236, and a twist of 0.6236, the excess less the play is about 0.0948
                // and the target about -0.0095.
                r->target = -0.1f * std::fmax(0.0f, angle - high - kDead);
            } else {
                r->lowerBound = 0.0f;
                // Below the low limit the bracket is negative, so the target comes out positive
                // and turns the limb the other way.
                r->target = -0.1f * std::fmin(0.0f, angle - low + kDead);
            }
            twistRowUsed = 1;
            rowCount++;
        }
    }
    // The two sines are the half axes of an elliptical swing limit. Both must be non-zero because
    // they are divided by below.
    if (swingLimitMode == 2 && coneSinA != 0.0f && coneSinB != 0.0f) {
        const KineVec4& limb = wb.row[1];
        KineVec4 local = KineVec(Dot(limb, wa.row[0]), Dot(limb, wa.row[1]), Dot(limb, wa.row[2]));
        // Stretching x by coneSinB / coneSinA turns the ellipse into a circle of radius coneSinB,
        // so a single length test decides whether the limb is outside.
        float x = local.x * coneSinB / coneSinA, z = local.z;
        float r2 = x * x + z * z;
        if (r2 >= coneSinB * coneSinB && r2 > 0.0f) {
            // Pulls the point back to the circle and then undoes the stretch, which gives a
            // direction p on the cone's edge; py completes it to unit length.
            float k = coneSinB / std::sqrt(r2);
            float px = x * k * coneSinA / coneSinB, pz = z * k;
            float py = std::sqrt(std::fmax(0.0f, 1.0f - px * px - pz * pz));
            KineVec4 p = KineVec(px, py, pz);
            // The gradient of the ellipse at p, which points straight out of the cone's edge. Its
            // cross product with p is the axis along which the limb has to turn.
            KineVec4 normal = KineVec(px / (coneSinA * coneSinA), 0.0f, pz / (coneSinB * coneSinB));
            KineVec4 axisLocal = Unit(Cross(normal, p));
            // The sine of the overshoot about that axis. With both sines 0.5 and the limb at (0.8,
            // 0.6, 0), p is (0.5, 0.866, 0), the axis is z and the result about 0.393, the sine of
            // 53.1 less 30 degrees.
            float violation = Dot(axisLocal, Cross(local, p));
            if (violation > 0.0f) {
                KineVec4 axis;
                RyVecMtxRotate(axis.Data(), axisLocal.Data(), wa.Data());
                // The axis was found by cross products in frame A's axes, which
                // turn the other way in world space when the frame is
                // right-handed (the factory's frames are left-handed).
                if (Dot(Cross(wa.row[0], wa.row[1]), wa.row[2]) > 0.0f)
                    axis = KineVec(-axis.x, -axis.y, -axis.z);
                axis.w = 1.0f;
                KineSolverRow* r = solver.AllocRows(1);
                // The upper bound of 0 makes the row one-sided: it can turn the limb back towards
                // the cone but not hold it at the edge.
                KineRowAngular(*r, axis, axis, -kBig, 0.0f,
                               -0.1f * std::fmax(0.0f, violation - kDead), coneForce);
                KineRowBodies(*r, bodyA, bodyB);
                coneRowUsed = 1;
                rowCount++;
            }
        }
    }
}

void RagDollJoint::StoreImpulses(KineSolver& solver)
{
    ReadForces(solver, 3, forces);
    rowCount = 3;
    // The twist row was allocated before the cone row, so it is read first. A row that was not
    // used leaves its saved force as it was.
    if (twistRowUsed)
        twistForce = solver.AllocRows(1)->force;
    if (coneRowUsed)
        coneForce = solver.AllocRows(1)->force;
}
