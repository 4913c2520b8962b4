/*
 * Keeps the motion state of a rigid body: mass properties, accumulated force and torque, velocity
 * changes from impulses, and the pose after a time step. Position is the centre of mass in world
 * space, so conversion to or from an object's matrix goes through centreOffset. Inertia is stored
 * inverted in body space and turned to world space anew for each impulse that acts at a point.
 * States made by the functions here are pool records and must go back through the matching delete
 * function.
 */
#include "physics/KineBodyState.h"

#include "physics/Geom.h"
#include "physics/KineEngine.h"

namespace {

// The six values are the diagonal (xx, yy, zz) followed by xy, xz and yz; the tensor is symmetric,
// so each of the last three fills two cells.
void InertiaMatrix(const float inv[6], KineMatrix& m)
{
    m = KineIdentity();
    m.row[0] = KineVec(inv[0], inv[3], inv[4], 0.0f);
    m.row[1] = KineVec(inv[3], inv[1], inv[5], 0.0f);
    m.row[2] = KineVec(inv[4], inv[5], inv[2], 0.0f);
}

// Zero maps to zero, so a body of mass 0 acts as immovable instead of causing a division by zero.
inline float Reciprocal(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

}  // namespace

KineMatrix KineIdentity()
{
    KineMatrix m;
    RyMtxSetIdentity(m.Data());
    return m;
}

KineBodyState* RyPhysStateInit(KineBodyState* s)
{
    const KineVec4 unit = KineVec(0, 0, 0, 1);
    s->position = unit;
    s->orientation = unit;
    s->velocity = unit;
    s->angularVelocity = unit;
    s->centreOffset = unit;
    s->force = KineVec(0, 0, 0, 0);
    s->torque = KineVec(0, 0, 0, 0);
    s->mass = 0.0f;
    s->inverseMass = 0.0f;
    s->inverseInertia[0] = s->inverseInertia[1] = s->inverseInertia[2] = 1.0f;
    s->inverseInertia[3] = s->inverseInertia[4] = s->inverseInertia[5] = 0.0f;
    // Only sets bits, so the flags must hold a defined value beforehand; the constructor zeroes
    // them for this reason.
    s->stateFlags |= 3u;
    // Overwritten without being freed, so the state must not own a matrix on entry.
    s->worldInverseInertia = nullptr;
    s->linearDamping = 0.15f;
    s->angularDamping = 0.15f;
    return s;
}

KineBodyState::KineBodyState() : stateFlags(0) { RyPhysStateInit(this); }

KineBodyState& KineWorldState()
{
    static KineBodyState world;
    return world;
}

KineBodyState* KineBodyStateNew() { return KineNewRecord<KineBodyState>(); }

void KineBodyStateDelete(KineBodyState* state)
{
    // The matrix is a pool record of its own and is returned before the state that holds its
    // pointer.
    if (state && state->worldInverseInertia) {
        KineMatrixDelete(state->worldInverseInertia);
        state->worldInverseInertia = nullptr;
    }
    KineDeleteRecord(state);
}

KineMatrix* KineMatrixNew() { return KineNewRecord<KineMatrix>(); }

void KineMatrixDelete(KineMatrix* m) { KineDeleteRecord(m); }

void KineBodyState::AddForce(const KineVec4& f) { RyVecAdd(force.Data(), force.Data(), f.Data()); }

void KineBodyState::AddForceAtPoint(const KineVec4& f, const KineVec4& p)
{
    RyVecAdd(force.Data(), force.Data(), f.Data());
    KineVec4 r, t;
    // The arm runs from the centre of mass: a force of 3 along y at a point 2 along x adds a
    // torque of 6 about z.
    RyVecSub(r.Data(), p.Data(), position.Data());
    RyVecCross(t.Data(), r.Data(), f.Data());
    RyVecAdd(torque.Data(), torque.Data(), t.Data());
}

void KineBodyState::ApplyImpulse(const KineVec4& j)
{
    RyVecMulAdd(velocity.Data(), velocity.Data(), j.Data(), inverseMass);
}

void KineBodyState::ApplyImpulseAtPoint(const KineVec4& j, const KineVec4& p)
{
    RyVecMulAdd(velocity.Data(), velocity.Data(), j.Data(), inverseMass);
    KineMatrix w;
    GetWorldInverseInertia(w);
    KineVec4 r, rj, dw;
    RyVecSub(r.Data(), p.Data(), position.Data());
    RyVecCross(rj.Data(), r.Data(), j.Data());
    RyVecMtxRotate(dw.Data(), rj.Data(), w.Data());
    RyVecAdd(angularVelocity.Data(), angularVelocity.Data(), dw.Data());
}

void KineBodyState::GetPointVelocity(const KineVec4& p, KineVec4& out) const
{
    KineVec4 r, c;
    RyVecSub(r.Data(), p.Data(), position.Data());
    RyVecCross(c.Data(), angularVelocity.Data(), r.Data());
    RyVecAdd(out.Data(), velocity.Data(), c.Data());
}

// Exchanges an impulse along n with another mass whose velocity is u; u is updated in place, and
// that other side gets no spin.
void KineBodyState::ResolveCollision(const KineVec4& p, const KineVec4& n, KineVec4& u,
                                     float otherMass, float e, float maxImpulse)
{
    if (mass == 0.0f)
        return;
    float k = Reciprocal(otherMass);
    KineVec4 rel;
    RyVecSub(rel.Data(), velocity.Data(), u.Data());
    float s = RyVecDot(rel.Data(), n.Data());
    // A positive s means the two are already separating along n.
    if (s > 0.0f)
        return;
    KineVec4 r, rn, wrn, term;
    RyVecSub(r.Data(), p.Data(), position.Data());
    KineMatrix w;
    GetWorldInverseInertia(w);
    RyVecCross(rn.Data(), r.Data(), n.Data());
    RyVecMtxRotate(wrn.Data(), rn.Data(), w.Data());
    RyVecCross(term.Data(), wrn.Data(), r.Data());
    // Example with r parallel to n: mass 2, otherMass 0, e 0.5 and s -4 give 1.5 * 4 / 0.5 = 12.
    // Velocity along n then changes by 0.5 * 12 = 6, while u stays as it was because k is 0.
    float j = (-1.0f - e) * s / (k + inverseMass + RyVecDot(n.Data(), term.Data()));
    if (j > maxImpulse)
        j = maxImpulse;
    RyVecMulAdd(u.Data(), u.Data(), n.Data(), -(k * j));
    RyVecMulAdd(velocity.Data(), velocity.Data(), n.Data(), inverseMass * j);
    KineVec4 jn, rjn, dw;
    RyVecScale(jn.Data(), n.Data(), j);
    RyVecCross(rjn.Data(), r.Data(), jn.Data());
    RyVecMtxRotate(dw.Data(), rjn.Data(), w.Data());
    RyVecAdd(angularVelocity.Data(), angularVelocity.Data(), dw.Data());
}

void KineBodyState::SetMassProperties(const MassProperties& props)
{
    mass = props.mass;
    inverseMass = Reciprocal(mass);
    KineMatrix inv;
    RyMtxInverse(inv.Data(), props.inertia.Data());
    inverseInertia[0] = inv.row[0].x;
    inverseInertia[1] = inv.row[1].y;
    inverseInertia[2] = inv.row[2].z;
    inverseInertia[3] = inv.row[0].y;
    inverseInertia[4] = inv.row[0].z;
    inverseInertia[5] = inv.row[1].z;
    if (worldInverseInertia) {
        KineMatrixDelete(worldInverseInertia);
        worldInverseInertia = nullptr;
    }
    centreOffset = props.centreOfMass;
}

void KineBodyState::SetBoxMass(float m, const KineVec4& h)
{
    mass = m;
    inverseMass = Reciprocal(m);
    float a2 = h.x * h.x, b2 = h.y * h.y, c2 = h.z * h.z;
    float third = m / 3.0f;
    // h holds half extents, hence m / 3 where full extents would take m / 12. For m = 3 and h =
    // (1, 2, 3) the x entry is 1 / (4 + 9).
    inverseInertia[0] = Reciprocal(third * (b2 + c2));
    inverseInertia[1] = Reciprocal(third * (a2 + c2));
    inverseInertia[2] = Reciprocal(third * (a2 + b2));
    inverseInertia[3] = inverseInertia[4] = inverseInertia[5] = 0.0f;
}

void KineBodyState::SetMass(float m)
{
    // Without an old mass there is no ratio to scale by. Setting 0 also clears the inverse
    // inertia, so a later nonzero mass has to come from SetMassProperties or SetBoxMass.
    if (mass == 0.0f)
        return;
    // Inertia grows with mass, so its inverse shrinks: going from 2 to 4 halves each entry.
    float scale = m != 0.0f ? mass / m : 0.0f;
    for (float& v : inverseInertia)
        v *= scale;
    mass = m;
    inverseMass = Reciprocal(m);
}

void KineBodyState::GetWorldInverseInertia(KineMatrix& out) const
{
    KineMatrix r, rt, inv, tmp;
    RyQuatToMtx(orientation.Data(), r.Data());
    RyMtxTranspose3x3(rt.Data(), r.Data());
    InertiaMatrix(inverseInertia, inv);
    // Vectors are rows here, so the transposed rotation comes first: world to body, apply the
    // tensor, then back to world.
    RyMtxMul3x3(tmp.Data(), rt.Data(), inv.Data());
    RyMtxMul3x3(out.Data(), tmp.Data(), r.Data());
}

void KineBodyState::SetFromMatrix(const KineMatrix& m)
{
    RyMtxToQuat(m.Data(), orientation.Data());
    RyVecMtxMul(position.Data(), centreOffset.Data(), m.Data());
    position.w = 1.0f;
}

void KineBodyState::GetMatrix(KineMatrix& out) const
{
    RyQuatToMtx(orientation.Data(), out.Data());
    KineVec4 offset;
    RyVecMtxRotate(offset.Data(), centreOffset.Data(), out.Data());
    // Undoes SetFromMatrix: with no rotation, offset (0, 1, 0) and translation (5, 0, 0) give
    // position (5, 1, 0), and subtracting the offset restores (5, 0, 0).
    RyVecSub(out.row[3].Data(), position.Data(), offset.Data());
    out.row[3].w = 1.0f;
}

// Moves the pose by the current velocities; force, torque and damping are not read here.
void KineBodyState::Integrate(float dt)
{
    RyVecMulAdd(position.Data(), position.Data(), velocity.Data(), dt);
    const KineVec4& w = angularVelocity;
    KineVec4 q = orientation, c, d;
    RyVecCross(c.Data(), w.Data(), q.Data());
    RyVecMulAdd(d.Data(), c.Data(), w.Data(), q.w);
    d.w = -RyVecDot(w.Data(), q.Data());
    // The quaternion's rate of change is half the product of angular velocity and q, so the half
    // is folded into the step.
    float h = dt / 2.0f;
    RyVec4MulAdd(q.Data(), q.Data(), d.Data(), h);
    // The linear step lengthens the quaternion slightly, so it is brought back to unit length.
    RyQuatNormalise(orientation.Data(), q.Data());
}

// Copies mass properties, damping and the two low flag bits. Pose, velocities, force and torque
// keep their initial values, and the world matrix pointer stays null so that two states never own
// the same record.
KineBodyState* KineBodyState::Clone(const KineBodyState* source)
{
    KineBodyState* s = KineBodyStateNew();
    if (!source)
        return s;
    s->mass = source->mass;
    s->inverseMass = source->mass != 0.0f ? source->inverseMass : 0.0f;
    s->centreOffset = source->centreOffset;
    for (int i = 0; i < 6; ++i)
        s->inverseInertia[i] = source->inverseInertia[i];
    s->linearDamping = source->linearDamping;
    s->angularDamping = source->angularDamping;
    s->stateFlags = (s->stateFlags & ~3u) | (source->stateFlags & 3u);
    return s;
}
