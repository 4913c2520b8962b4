/*
 * Turns speed, steering and ground or water contact into the lean and pitch of bikes, boats and
 * amphibious vehicles, and moves the physics body towards that attitude each frame. Each update
 * function checks the type and the body, eases lean and pitch towards their targets, builds a
 * target matrix from an up vector and the body's heading, and hands it to
 * Vehicle_BlendOrientation. Boats and amphibians first move waterFraction, which then decides
 * between land and water behaviour and weights the lean. On water the pitch goes into
 * displayMatrix alone, while a bike's pitch turns the body itself.
 */
#include "game/vehicles/VehicleMotion.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleBuoyancy.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleOrientation.h"
#include "game/vehicles/VehicleWater.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>

namespace {

// Bits of VehicleInstance::flags. The low byte of the same word holds the lean rate, so new flags
// must stay out of it.
constexpr uint32_t kWipedOut = 1u << 29, kOnWater = 1u << 21, kDoubleCap = 1u << 22, kForcedWheelie = 1u << 23;

// 1 - 2^(-dt / t).
float Factor(float halfLife) { return halfLife > 0.0f ? 1.0f - std::exp2(-Game_FrameTime / halfLife) : 1.0f; }

// Eases by half-life, so the result does not depend on the frame rate: with 0.1 s, one step of
// 0.05 s covers 29.3% of the distance and two steps cover 50%. A half-life of 0 or less jumps to
// the target.
void Towards(float& v, float target, float halfLife) { v += Factor(halfLife) * (target - v); }

// A direction row (w 0).
KineVec4 Dir(KineVec4 v)
{
    v.w = 0.0f;
    return v;
}

KineVec4 Norm(const KineVec4& v) { return Dir(kine::Normalised(v)); }
KineVec4 Cross(const KineVec4& a, const KineVec4& b) { return Dir(kine::Cross(a, b)); }

// An orthonormal frame whose up is exactly the given one and whose forward is the body's,
// flattened onto the plane across it. The side axis must come first, as forward is derived from
// it. The body's forward must not be parallel to up, since their cross product would then be zero.
// The position is the body's.
KineMatrix Frame(const KineVec4& up, const KineMatrix& body)
{
    const KineVec4 n = Norm(up), f = Norm(body.row[2]);
    KineMatrix m;
    m.row[0] = Norm(Cross(n, f));
    m.row[2] = Norm(Cross(m.row[0], n));
    m.row[1] = Cross(m.row[2], m.row[0]);
    m.row[3] = body.row[3];
    return m;
}

// Row-vector rotations about the frame's forward and side axes, in degrees.
KineMatrix Rz(float deg)
{
    const float a = deg * 0.0174532925f, c = std::cos(a), s = std::sin(a);
    KineMatrix m = KineIdentity();
    m.row[0] = KineVec(c, s, 0, 0);
    m.row[1] = KineVec(-s, c, 0, 0);
    return m;
}

KineMatrix Rx(float deg)
{
    // A positive angle dips the forward row (0, -s, c). Callers pass the negated pitch, so a
    // positive pitch raises the nose.
    const float a = deg * 0.0174532925f, c = std::cos(a), s = std::sin(a);
    KineMatrix m = KineIdentity();
    m.row[1] = KineVec(0, c, s, 0);
    m.row[2] = KineVec(0, -s, c, 0);
    return m;
}

// a x b, rotation only, keeping b's translation.
KineMatrix Mul3(const KineMatrix& a, const KineMatrix& b)
{
    // With row vectors a acts first, in b's own axes, so the order of the arguments matters.
    // Starting from a copy of b leaves its last row and the w column as they are.
    KineMatrix r = b;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r.row[i][k] = a.row[i][0] * b.row[0][k] + a.row[i][1] * b.row[1][k] + a.row[i][2] * b.row[2][k];
    return r;
}

} // namespace

float Vehicle_LeanTarget(const VehicleInstance* vi)
{
    // The magnitude is used, so reversing leans the vehicle to the same side as driving forward at
    // that speed. Without a controller the target is 0.
    const float fwd = vi->controller ? std::fabs(vi->controller->forwardSpeed) : 0.0f;
    const float share = vi->baseTopSpeed > 0.0f ? std::min(fwd / vi->baseTopSpeed, 1.0f) : 0.0f;
    const float a = share * vi->steeringAngle * vi->bikeLean[0] * -1.5f;
    // A negative base has no real power of 1.2, so the magnitude is raised and the sign put back:
    // a = -8 gives -12.13.
    const float t = std::copysign(RyPowCached(std::fabs(a), 1.2f), a);
    return std::min(std::max(t, -vi->bikeLean[2]), vi->bikeLean[1]);
}

float Vehicle_LeanHalfLife(uint32_t rateByte)
{
    // Callers pass the whole flags word, so the mask is needed: 0x107 counts as 7 and gets the
    // default.
    switch (rateByte & 0xFFu) {
    case 1: return 0.2f;
    case 2: return 0.1f;
    case 3: return 0.05f;
    default: return 0.3f;
    }
}

void Bike_StartWipeOut(VehicleInstance* vi)
{
    poVehicle* pv = vi->controller;
    // The timer and the flag at the end are set even without a controller; the physics part is
    // skipped then.
    vi->bikeWipeOutTimer = 3.0f;
    if (pv) {
        pv->liftOffTimer = 1.0f;
        // Clears the smoothed load too, or the wheels would go on reporting part of the old load
        // after the bike has left them.
        for (uint16_t i = 0; i < pv->wheelCount; ++i)
            if (pv->wheels[i])
                pv->wheels[i]->load = pv->wheels[i]->smoothedLoad = 0.0f;
        pv->flags |= POVEHICLE_WIPED_OUT;
        if (pv->body && pv->body->state) {
            KineVec4& w = pv->body->state->angularVelocity;
            // Zero counts as positive: (0, 2, -7) becomes (5, 5, -7), so the bike tumbles about
            // all three axes whatever its spin was.
            for (int k = 0; k < 3; ++k)
                w[k] = w[k] < 0.0f ? std::min(w[k], -5.0f) : std::max(w[k], 5.0f);
        }
    }
    if ((vi->flags & VEHICLE_PLAYER_DRIVEN) && !Vehicles_DefinitionNoEject(vi->character))
        Vehicles_EjectRiders(vi->character);
    vi->flags |= kWipedOut;
}

void Bike_UpdateMotion(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || vi->type != VEHICLE_BIKE || !pv->body)
        return;
    const float dt = Game_FrameTime;
    // The height of the body's up axis: below 0.1 the bike is tilted by more than about 84
    // degrees. While it lies there the timer is set back to 3.0 without a new start, so the spin
    // and the ejection happen once per wipe-out.
    if (pv->body->matrix.row[1].y < 0.1f) {
        if (vi->bikeWipeOutTimer <= 0.0f)
            Bike_StartWipeOut(vi);
        else
            vi->bikeWipeOutTimer = 3.0f;
    }
    // strongestContact is an index into contacts and is checked against the array size before use.
    if (vi->contactCount > 0 && vi->strongestContact < VEHICLE_CONTACTS) {
        const VehicleContact& k = vi->contacts[vi->strongestContact];
        // The hit must be faster than 10, and one whose normal points steeply downwards does not
        // count.
        if (k.impactSpeed > 10.0f && k.normal.y > -0.5f) {
            if (vi->bikeWipeOutTimer > 0.0f)
                vi->bikeWipeOutTimer = 3.0f;
            else
                Bike_StartWipeOut(vi);
        }
    }
    // Returns before the blend at the end, which would otherwise pull the tumbling bike upright. A
    // wipe-out started above already loses this frame's step.
    if (vi->bikeWipeOutTimer > 0.0f) {
        vi->bikeWipeOutTimer -= dt;
        Towards(vi->lean, 0.0f, 0.1f);
        Towards(vi->pitch, 0.0f, 0.1f);
        return;
    }
    KineVec4 n = KineVec(0, 1, 0, 0);
    if (pv->wheelCount >= 2 && pv->wheels[0] && pv->wheels[1]) {
        const KineVec4& a = pv->wheels[0]->smoothedNormal;
        const KineVec4& b = pv->wheels[1]->smoothedNormal;
        n = Norm(KineVec(a.x + b.x, a.y + b.y, a.z + b.z, 0));
        // Limits how far the ground can tip the bike: (1, 0, 0) becomes (1, 0.5, 0) and,
        // normalised, (0.894, 0.447, 0), about 63 degrees from upright.
        if (n.y < 0.5f) {
            n.y = 0.5f;
            n = Norm(n);
        }
    }
    // On the ground the lean follows the steering, except in a wheelie, where it straightens out;
    // in the air it returns to 0.
    if (pv->airborne <= 0.5f)
        Towards(vi->lean, vi->wheelieTimer > 0.0f ? 0.0f : Vehicle_LeanTarget(vi),
                vi->wheelieTimer > 0.0f ? 0.2f : Vehicle_LeanHalfLife(vi->flags));
    else
        Towards(vi->lean, 0.0f, 0.1f);
    bool forced = false;
    if (vi->wheelieTimer <= 0.0f) {
        VehiclePad pad;
        // pad is filled by Vehicles_ReadPad, so its held buttons may be tested only after that
        // call has succeeded.
        if ((vi->flags & VEHICLE_PLAYER_DRIVEN) && Vehicles_ReadPad(vi->character, &pad) &&
            !(pv->flags & POVEHICLE_LOW_CONTACT) && pv->forwardSpeed > 1.0f && (pad.held & 0x80u))
            vi->wheelieTimer = 0.1f;
        if ((vi->flags & kForcedWheelie) && pv->airborne <= 0.5f && pv->forwardSpeed > 1.0f) {
            vi->wheelieTimer = 0.1f;
            forced = true;
        }
    }
    if (vi->wheelieTimer > 0.0f) {
        // Runs at twice the frame time, so 0.1 lasts 0.05 s. The wheelie goes on because the block
        // above sets the timer again whenever it has run out and its conditions still hold.
        vi->wheelieTimer -= 2.0f * dt;
        // The blend scales the step and starts at 0, so the nose comes up gradually; at 0.5 per
        // second it takes 2 s to reach full strength.
        vi->pitch += vi->wheelieBlend * Factor(0.05f) * (vi->bikeLean[3] - vi->pitch);
        vi->wheelieBlend = std::min(vi->wheelieBlend + (forced ? 2.0f : 0.5f) * dt, 1.0f);
        vi->controlBits &= ~0x1u;
    } else {
        Towards(vi->pitch, 0.0f, 0.2f);
        vi->wheelieBlend = std::max(vi->wheelieBlend - 0.5f * dt, 0.0f);
    }
    const KineMatrix target = Mul3(Mul3(Rz(vi->lean), Rx(-vi->pitch)), Frame(n, pv->body->matrix));
    // Keeps a frame of zero length from dividing by zero.
    if (dt != 0.0f)
        Vehicle_BlendOrientation(pv->body, target, 1.0f / dt, 1, 0);
}

namespace {

void RiseOrFall(VehicleInstance* vi)
{
    const float dt = Game_FrameTime;
    // Moves by 1 per second, so a full change between land and water takes a second and a flag
    // that flickers at the shore does not switch the behaviour at once.
    vi->waterFraction = (vi->flags & kOnWater) ? std::min(vi->waterFraction + dt, 1.0f)
                                               : std::max(vi->waterFraction - dt, 0.0f);
}

void CapSpeed(VehicleInstance* vi, KineBodyState* state)
{
    if (vi->waterFraction <= 0.5f || !state)
        return;
    const float cap = vi->topSpeed * ((vi->flags & kDoubleCap) ? 2.0f : 1.0f);
    // Measures horizontal speed and scales x and z alone, leaving the vertical motion to buoyancy.
    // With a cap of 10, (3, 1, 14) has h = 14.32 and becomes about (2.10, 1, 9.78).
    const float h = std::sqrt(state->velocity.x * state->velocity.x + state->velocity.z * state->velocity.z);
    if (h > cap && h > 0.0f) {
        state->velocity.x *= cap / h;
        state->velocity.z *= cap / h;
    }
}

// Lean and pitch on the water, then the target orientation of the frame.
KineMatrix LeanAndPitch(VehicleInstance* vi, poVehicle* pv, KineBodyState* state)
{
    Towards(vi->lean, Vehicle_LeanTarget(vi), Vehicle_LeanHalfLife(vi->flags));
    float pitchTarget = 0.0f;
    if (vi->waterFraction > 0.5f && state && vi->baseTopSpeed > 0.0f) {
        const KineVec4& f = pv->body->matrix.row[2];
        // Signed speed along the body's forward axis; going backwards clamps to 0, so the bow
        // rises only in forward motion.
        const float along = state->velocity.x * f.x + state->velocity.y * f.y + state->velocity.z * f.z;
        pitchTarget = std::min(std::max(along / vi->baseTopSpeed, 0.0f), 1.0f) * vi->bikeLean[3];
    }
    Towards(vi->pitch, pitchTarget, 0.1f);
    KineVec4 up = vi->waterNormal;
    if (up.x == 0.0f && up.y == 0.0f && up.z == 0.0f)
        up = KineVec(0, 1, 0, 0);
    // Holds the lean without the pitch: the callers add the pitch to displayMatrix, so it never
    // turns the physics body.
    return Mul3(Rz(vi->lean * vi->waterFraction), Frame(up, pv->body->matrix));
}

} // namespace

void Amphibious_UpdateMotion(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || vi->type != VEHICLE_AMPHIBIOUS || !pv->body)
        return;
    // Goes first, as the drive kind, the speed cap and the blends below all read the fraction it
    // moves.
    RiseOrFall(vi);
    Vehicle_WaterPropulsion(vi);
    Boat_UpdateBuoyancy(vi);
    Vehicle_WaterDrag(vi);
    // Takes over the turn rates; an entry of 0 or less keeps the rate already in use. Entry 0, the
    // top speed, is assigned by the caller.
    auto take = [vi](const float* values) {
        if (values[1] > 0.0f)
            vi->turnRates[0] = values[1];
        if (values[2] > 0.0f)
            vi->turnRates[1] = values[2];
    };
    if (vi->waterFraction > 0.5f) {
        pv->driveKind = 2;
        vi->baseTopSpeed = vi->waterHandling[0];
        take(vi->waterHandling);
    } else {
        pv->driveKind = 0;
        // Between 0.01 and 0.5 the drive is already the land one, but top speed and turn rates
        // stay as last set and the hull is still held to the water's attitude.
        if (vi->waterFraction <= 0.01f) {
            vi->displayMatrix = pv->body->matrix;
            vi->baseTopSpeed = vi->landHandling[0];
            take(vi->landHandling);
            return;
        }
    }
    KineBodyState* state = pv->body->state;
    CapSpeed(vi, state);
    const KineMatrix target = LeanAndPitch(vi, pv, state);
    if (Game_FrameTime != 0.0f)
        Vehicle_BlendOrientation(pv->body, target, 1.0f / Game_FrameTime, 1, 0);
    vi->displayMatrix = Mul3(Rx(-vi->pitch * vi->waterFraction), pv->body->matrix);
}

void Boat_UpdateMotion(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || vi->type != VEHICLE_BOAT || !pv->body)
        return;
    const float dt = Game_FrameTime;
    RiseOrFall(vi);
    Vehicle_WaterPropulsion(vi);
    Boat_UpdateBuoyancy(vi);
    Vehicle_WaterDrag(vi);
    if (Vehicles_Paddles(vi->character)) {
        VehiclePad pad;
        const bool held = Vehicles_ReadPad(vi->character, &pad) &&
                          (pad.held & 0x40u);
        // Holding the button tires the paddler fully in about 2.3 s; letting go recovers twice as
        // fast.
        vi->paddleFatigue = held ? std::min(vi->paddleFatigue + 0.3f * dt, 0.7f)
                                 : std::max(vi->paddleFatigue - 0.6f * dt, 0.0f);
        // Squared, so the loss comes late: at half fatigue (0.35) the boat keeps 87.5% of its top
        // speed, at full fatigue 50%.
        const float g = std::min(std::max(vi->paddleFatigue, 0.0f) / 0.7f, 1.0f);
        vi->topSpeed = vi->baseTopSpeed * (1.0f - 0.5f * g * g);
    }
    Vehicle_FollowPathSpline(vi);
    pv->driveKind = vi->waterFraction > 0.5f ? 2u : 0u;
    if (vi->waterFraction <= 0.01f) {
        vi->displayMatrix = pv->body->matrix;
        return;
    }
    KineBodyState* state = pv->body->state;
    CapSpeed(vi, state);
    const KineMatrix target = LeanAndPitch(vi, pv, state);
    // The square weakens the hold on a boat half out of the water: at 0.05 s per frame the rate is
    // 20 fully afloat and 5 at a fraction of 0.5.
    const float rate = dt > 0.0f ? (1.0f / dt) * vi->waterFraction * vi->waterFraction : 0.0f;
    if (rate > 0.0f)
        Vehicle_BlendOrientation(pv->body, target, rate, 1, 0);
    vi->displayMatrix = Mul3(Rx(-vi->pitch * vi->waterFraction), pv->body->matrix);
    // An idle boat keeps to where it came to rest.
    const float speed2 = state ? state->velocity.x * state->velocity.x + state->velocity.y * state->velocity.y +
                                     state->velocity.z * state->velocity.z
                               : 0.0f;
    // 0.0025 is the square of a speed of 0.05; a body without a state counts as at rest.
    if (vi->accelerate <= 0.01f && speed2 < 0.0025f) {
        KineMatrix anchored = target;
        anchored.row[3] = vi->startPosition;
        anchored.row[3].w = 1.0f;
        pv->body->SetMatrix(anchored);
        // Skips the line below, which follows a moving boat. That keeps the anchor where the boat
        // came to rest instead of letting it creep along with small drifts.
        return;
    }
    vi->startPosition = pv->body->matrix.row[3];
}
