/*
 * Turns vehicle bodies towards wanted orientations. The blend yields an angular velocity for the
 * physics state to carry, while the in-air alignment rewrites the body matrix directly by a small
 * step per call and damps the spin. The heading and shove helpers read the same body axes: row 0
 * sideways, row 2 forward.
 */
#include "game/vehicles/VehicleOrientation.h"

#include "game/basics/GameAngles.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>

using namespace kine;

float gVehicleSlideTimer = 0.0f;

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A negative angle wraps through the mask: minus a quarter turn becomes about 49152, three
// quarters of 65536.
uint32_t AngleOfRadians(float radians) { return uint32_t(int32_t(radians * kAngleUnitsPerRadian)) & 0xFFFFu; }

} // namespace

KineVec4 Vehicle_BlendOrientation(RigidBody* body, const KineMatrix& target, float rate, uint8_t apply,
                                  uint8_t yawOnly)
{
    KineVec4 omega = KineVec(0, 0, 0, 0);
    if (!body)
        return omega;
    float o[4], t[4], inv[4], q[4];
    if (body->state) {
        for (int i = 0; i < 4; ++i)
            o[i] = body->state->orientation[i];
    } else {
        RyMtxToQuat(body->matrix.Data(), o);
    }
    RyMtxToQuat(target.Data(), t);
    // A quaternion and its negative are the same orientation; flipping one when the dot product is
    // negative makes the turn take the shorter way round.
    if (RyQuatDot(o, t) < 0.0f)
        RyQuatNegate(t, t);
    RyQuatInverse(inv, o);
    RyQuatMul(q, inv, t);
    RyQuatNormalise(q, q);
    float angle = 0.0f;
    KineVec4 axis = KineVec(0, 0, 0, 0);
    // At either end the square root below would be zero or undefined, so the axis stays zero and
    // the resulting velocity is zero too.
    if (q[3] >= 1.0f) {
        angle = 0.0f;
    } else if (q[3] <= -1.0f) {
        angle = 3.14159265f;
    } else {
        angle = 2.0f * std::acos(q[3]);
        const float k = 1.0f / std::sqrt(1.0f - q[3] * q[3]);
        axis = KineVec(q[0] * k, q[1] * k, q[2] * k, 0);
    }
    omega = KineVec(axis.x * angle * rate, axis.y * angle * rate, axis.z * angle * rate, 0);
    if (apply && body->state) {
        if (yawOnly)
            body->state->angularVelocity.y = omega.y;
        else
            body->state->angularVelocity = omega;
    }
    return omega;
}

void poVehicle_AlignInAir(poVehicle* pv)
{
    if (!pv || !pv->body || !pv->bodyState || (pv->flags & POVEHICLE_WIPED_OUT) || pv->smoothedAirborne <= 0.5f ||
        std::fabs(pv->forwardSpeed) < 1.0f)
        return;
    KineVec4 v = Normalised(pv->bodyState->velocity);
    v.y = Clamp(v.y, -0.25f, 0.25f);
    v = Normalised(v);
    const float k = 3.0f * pv->timeStep;
    const float f = Clamp(std::fabs(pv->forwardSpeed) / 5.0f, 0.0f, 1.0f);
    const KineMatrix& m = pv->body->matrix;
    const KineVec4 down = KineVec(0, -1.0f, 0);
    // This is forward.y minus v.y, so the nose follows the path of flight. At a step of 1/60 s and
    // a speed of 5 or more, k * f is 0.05: a twentieth of the difference per call.
    const float p = k * f * (Dot(v, down) - Dot(m.row[2], down));
    const float r = k * f * Dot(m.row[0], down);
    if (std::fabs(p) < 0.001f && std::fabs(r) < 0.001f)
        return;
    // Rx(p) x Rz(r) on the rotation rows.
    const uint32_t ap = AngleOfRadians(p), ar = AngleOfRadians(r);
    const float cp = Angle_Cos16(ap), sp = Angle_Sin16(ap), cr = Angle_Cos16(ar), sr = Angle_Sin16(ar);
    KineMatrix rx = KineIdentity(), rz = KineIdentity();
    rx.row[1] = KineVec(0, cp, sp, 0);
    rx.row[2] = KineVec(0, -sp, cp, 0);
    rz.row[0] = KineVec(cr, sr, 0, 0);
    rz.row[1] = KineVec(-sr, cr, 0, 0);
    KineMatrix rot = Mul(rx, rz);
    KineMatrix body = m;
    body.row[3] = KineVec(0, 0, 0, 1.0f);
    KineMatrix turned = Mul(rot, body);
    // Only the rotation changes; the body stays where it was.
    turned.row[3] = m.row[3];
    pv->body->SetMatrix(turned);
    KineVec4& w = pv->bodyState->angularVelocity;
    w = KineVec(w.x * 0.9f, w.y * 0.9f, w.z * 0.9f, w.w);
}

uint32_t Vehicle_BodyHeading(const KineMatrix& m)
{
    const KineVec4& f = m.row[2];
    if (f.x == 0.0f)
        return f.z >= 0.0f ? 0u : 32768u;
    return AngleOfRadians(std::atan2(f.x, f.z));
}

void Vehicle_ShoveDirection(const KineMatrix& body, KineVec4& direction, float factor)
{
    // Factor 1 skips the flattening and the lift as well.
    if (factor == 1.0f)
        return;
    KineVec4 fwd = body.row[2], right = body.row[0];
    fwd.y = right.y = 0.0f;
    fwd = Normalised(fwd);
    right = Normalised(right);
    // With an unrotated body and factor 0.5, (0.6, 0, 0.8) becomes (0.3, 0, 0.8) before it is
    // normalised.
    KineVec4 d = Along(Along(KineVec(0, 0, 0), fwd, Dot(direction, fwd)), right, Dot(direction, right) * factor);
    d = Normalised(d);
    d.y = 0.1f;
    direction = Normalised(d);
}
