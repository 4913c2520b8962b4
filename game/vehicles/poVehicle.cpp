/*
 * Simulates a wheeled vehicle as one rigid body whose wheels are downward sphere sweeps, giving
 * spring loads, tyre forces and contact joints. poVehicle_Setup builds the wheels from a setup
 * block, places the body and creates the joints; poVehicle_Teardown undoes this and also deletes
 * the body. poVehicle_Step turns speed, wheel contact and controls into throttle and steering,
 * then ends in poVehicle_ApplyForces, where the wheels sweep and push. PreStep repeats that force
 * pass while POVEHICLE_STEPPED is set. Vehicle_BuildFrameFactors must have filled the shared
 * smoothing table first, or values eased with it stay where they are.
 */
#include "game/vehicles/poVehicle.h"

#include "game/basics/GameAngles.h"
#include "game/vehicles/VehicleAIDrive.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>
#include <new>

using namespace kine;

// Fraction of the remaining distance an eased value covers in one frame, indexed by the VS_
// constants. All zero, meaning no movement, until Vehicle_BuildFrameFactors runs.
float gVehicleSmoothing[VS_COUNT] = {};
// Spring strength at compressions 0.0, 0.1 and so on to 1.0. VehicleCurves_Build rewrites entries
// 0 to 9 and leaves entry 10 at 2.0, so the last tenth climbs steeply, from about 0.77 to 2.0.
// Entry 11 exists because VehicleCurve_Sample reads one entry past its index.
float gVehicleSpringCurve[12] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 2.0f, 0.0f};
float gVehicleDamperCurve[12] = {2.0f, 1.5f, 1.3f, 1.2f, 1.1f, 1.0f, 0.9f, 0.75f, 0.5f, 0.3f, 0.25f, 0.0f};

namespace {

// In seconds, and in the order of the VS_ constants. Entry 0 is not a usable divisor, so the loop
// that builds the factors starts at 1.
constexpr float kHalfLives[VS_COUNT] = {0.0f,   0.03f, 0.05f, 0.075f, 0.1f, 0.1125f, 0.125f, 0.2f, 0.25f,
                                        0.3f,   0.4f,  0.5f,  0.75f,  1.0f, 1.5f,    2.0f,   3.0f, 4.0f};
// Negative because gravity is: a gravity of -9.8 times this gives about 0.998, so loads are scaled
// by roughly 1 at normal gravity and shrink or grow with it.
constexpr float kGravityToLoad = -0.101833f;
// The two spin caps apply when the vehicle has no speed limit of its own; a speed limit caps both
// directions alike.
constexpr float kMaxSpin = 89.388885f;
constexpr float kMaxReverseSpin = 13.408334f;

// The exponents the curves were last built with (0 before the first build).
float sSpringExponent = 0.0f;
float sDamperExponent = 0.0f;

// A NaN fails both comparisons and comes back unchanged, which is why poVehicle_UpdateSteering
// tests the forced steer for NaN before clamping it.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Length(const KineVec4& v) { return std::sqrt(Dot(v, v)); }
KineVec4 Scale(const KineVec4& v, float k) { return KineVec(v.x * k, v.y * k, v.z * k); }
KineVec4 Add(const KineVec4& a, const KineVec4& b) { return KineVec(a.x + b.x, a.y + b.y, a.z + b.z); }
// v without its part along the unit n.
KineVec4 Flatten(const KineVec4& v, const KineVec4& n) { return Along(v, n, -Dot(v, n)); }
// A factor of 0 leaves v alone and 1 lands on the target; in between, v covers that share of the
// gap.
void SmoothTowards(KineVec4& v, const KineVec4& target, float factor)
{
    v = Along(v, Sub(target, v), factor);
}
KineVec4 Zero() { return KineVec(0, 0, 0, 1.0f); }

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// A Y rotation of degrees (16-bit angle, the shared sine) composed with m,
// its centre at the local point.
KineMatrix SteerMatrix(float degrees, const KineVec4& localCentre, const KineMatrix& m)
{
    // A full turn is 65536 units, so one degree is 182.04445. Going through a signed integer lets
    // negative angles wrap: -90 becomes -16384, which masks to 49152, the same as 270 degrees.
    const uint32_t a = uint32_t(int32_t(degrees * 182.04445f)) & 0xFFFFu;
    const float c = Angle_Cos16(a), s = Angle_Sin16(a);
    KineMatrix local;
    local.row[0] = KineVec(c, 0, -s, 0);
    local.row[1] = KineVec(0, 1, 0, 0);
    local.row[2] = KineVec(s, 0, c, 0);
    local.row[3] = KineVec(localCentre.x, localCentre.y, localCentre.z, 1.0f);
    // Rows 0 to 2 are the axes and row 3 the position, so the steer has to stand on the left to be
    // applied before the body's pose.
    return Mul(local, m);
}

const KineMatrix& BodyMatrix(const poVehicle* pv) { return pv->body->matrix; }

KineVec4 PointVelocity(const poVehicle* pv, const KineVec4& p)
{
    KineVec4 v = Zero();
    // Without a body state the point counts as standing still.
    if (pv->bodyState)
        pv->bodyState->GetPointVelocity(p, v);
    return v;
}

bool Parked(const poVehicle* pv) { return (pv->flags & POVEHICLE_PARKED) != 0; }

// The joint data a wheel hands its contact joint: normal, rolling direction,
// the two friction limits, the spin step and the suspension height.
float* JointData(VehicleWheel* w, int32_t index)
{
    // Twelve floats per wheel, in wheel order. Null when the scratch block could not be allocated,
    // and Wheel_UpdateContactJoint then leaves its joint as it was.
    poVehicle* pv = w->owner;
    return pv && pv->wheelScratch ? pv->wheelScratch + index * 12 : nullptr;
}
int32_t WheelIndex(const VehicleWheel* w)
{
    const poVehicle* pv = w->owner;
    for (int32_t i = 0; pv && i < pv->wheelCount; ++i)
        if (pv->wheels[i] == w)
            return i;
    return 0;
}

} // namespace

// ---- frame factors and curves ---------------------------------------------

void Vehicle_BuildFrameFactors(float dt)
{
    // Each factor is 1 - 2^(-dt / half-life), so easing takes the same time at any frame rate.
    // With dt 1/60 and a half-life of 0.1 s the factor is about 0.109; with dt equal to the
    // half-life it is 0.5. The table holds for one dt and must be rebuilt when the frame time
    // changes.
    gVehicleSmoothing[0] = 0.0f;
    for (int32_t k = 1; k < VS_COUNT; ++k)
        gVehicleSmoothing[k] = 1.0f - 1.0f / RyPowCached(2.0f, dt / kHalfLives[k]);
}

float VehicleCurve_Sample(const float* curve, float t)
{
    // The clamp keeps the index within 0 to 10. At t = 1 the index is 10 and curve[11] is still
    // read, with weight 0, so a curve needs twelve entries.
    t = Clamp01(t);
    const float x = t * 10.0f;
    const int32_t i = int32_t(std::floor(x));
    const float u = x - float(i);
    return curve[i] + (curve[i + 1] - curve[i]) * u;
}

// The stored exponents make a second call do nothing. Before the first call the curves hold their
// initial values.
void VehicleCurves_Build()
{
    // The spring starts soft and stiffens while the damper starts strong and weakens: at half
    // compression the spring entry is 0.5^2.5 = 0.177 and the damper entry (1 - 0.177) * 2 = 1.65.
    const float eA = 2.5f, sA = 1.0f, eB = 2.5f, sB = 2.0f;
    if (sSpringExponent != eA) {
        sSpringExponent = eA;
        for (int32_t i = 0; i < 10; ++i)
            gVehicleSpringCurve[i] = RyPowCached(float(i) / 10.0f, eA) * sA;
    }
    if (sDamperExponent != eB) {
        sDamperExponent = eB;
        for (int32_t i = 0; i < 10; ++i)
            gVehicleDamperCurve[i] = (1.0f - RyPowCached(float(i) / 10.0f, eB)) * sB;
    }
}

float Vehicle_ShapeSteer(float s)
{
    // Cubing softens small inputs, and the sign is put back because the power is taken of the
    // magnitude. An input of 0.5 gives 0.131; the factor 1.05 lets full lock arrive at about 0.984
    // rather than exactly 1.
    return Clamp(Sign(s) * RyPowCached(std::fabs(s), 3.0f) * 1.05f, -1.0f, 1.0f);
}

float Vehicle_SteerDeadZone(float s)
{
    // Inputs within 0.1 of the centre give 0, and the rest is stretched so that 1 still gives 1:
    // 0.55 becomes 0.5 and -0.55 becomes -0.5.
    return s >= 0.0f ? Clamp01((s - 0.1f) / 0.9f) : -Clamp01((-s - 0.1f) / 0.9f);
}

// ---- the controller ---------------------------------------------------------

poVehicle::poVehicle()
{
    poVehicle_SetDefaults(this);
}

// poVehicle_Teardown is what releases the wheels, joints, scratch block and body, so it has to run
// before the object is deleted.
poVehicle::~poVehicle() = default;

void* poVehicle::operator new(size_t size) noexcept
{
    // Non-throwing: a new-expression gives null when the heap is full.
    return RyMemAlloc(0, uint32_t(size), 16, "poVehicle");
}

void poVehicle::operator delete(void* block)
{
    RyMemFree(0, block);
}

void poVehicle::AddToScene(KineScene* s)
{
    // A body that is already in a scene stays there, so repeated calls do not add it or its joints
    // twice.
    if (!body || body->scene || !s)
        return;
    s->AddEntity(body);
    for (int32_t i = 0; i < wheelCount; ++i)
        if (wheels[i] && wheels[i]->joint)
            s->AddJoint(wheels[i]->joint, 0);
}

// Works on the scene the body is really in, whatever scene is passed. Joints go before the body so
// that the scene holds no joint to a body that has left, and inactive joints are skipped.
void poVehicle::RemoveFromScene(KineScene* s)
{
    (void)s;
    if (!body || !body->scene)
        return;
    KineScene* in = body->scene;
    for (int32_t i = 0; i < wheelCount; ++i)
        if (wheels[i] && wheels[i]->joint && wheels[i]->joint->active)
            in->RemoveJoint(wheels[i]->joint);
    in->RemoveEntity(body);
}

void poVehicle::GetMatrix(KineMatrix& out)
{
    // Without a body the caller's matrix is left untouched.
    if (body)
        out = body->matrix;
}

void poVehicle::PreStep(KineScene* s, float dt)
{
    (void)s;
    // POVEHICLE_STEPPED is cleared at the start of poVehicle_Step and set again once that step has
    // found a body in a scene that responds and has wheels, so other vehicles get no forces here.
    if (!body || !body->scene || !(flags & POVEHICLE_STEPPED))
        return;
    timeStep = dt;
    poVehicle_ApplyForces(this);
}

void poVehicle::SetUserFlag(bool flag)
{
    flags = flag ? (flags | POVEHICLE_IN_USE) : (flags & ~POVEHICLE_IN_USE);
}

// Resets tuning values and matrices but not the flags, wheels or body pointers. poVehicle_Setup
// calls it first and then overwrites most of these values from the setup block.
void poVehicle_SetDefaults(poVehicle* pv)
{
    pv->bodyMatrix = KineIdentity();
    pv->defaultPlacement = KineIdentity();
    pv->defaultPlacement.row[3] = KineVec(0, 10.0f, 0, 1.0f);
    pv->firstExtent = KineVec(2.0f, 1.0f, 4.0f, 1.0f);
    pv->secondExtent = KineVec(0, 0, 0, 1.0f);
    pv->restExtent = pv->secondExtent;
    pv->scales = KineVec(1.0f, 1.0f, 1.0f, 1.0f);
    pv->timeStep = 1.0f / 30.0f;
    pv->mass = 100.0f;
    // Kept as the reciprocal of mass; whoever changes one must change the other, because the drive
    // and tyre code divide by mass through this field.
    pv->inverseMass = 0.01f;
    pv->wheelbase = 4.0f;
    pv->track = 2.0f;
    pv->enginePower = 1000.0f;
    pv->brakePower = 500.0f;
    pv->frontalArea = 1.5f;
    pv->dragCoefficient = 0.5f;
    pv->downforce = 0.25f;
    pv->steerSmoothing = 45.0f;
    pv->steerRate = 1.0f;
    pv->rollingResistance = 10.0f;
    pv->flightControl = 1.0f;
    // A layer chosen beforehand survives the reset; zero counts as not chosen.
    pv->collisionLayer = pv->collisionLayer ? pv->collisionLayer : 11;
}

void poVehicle_ComputeHalfExtents(poVehicle* pv)
{
    pv->halfExtents = KineVec(0, 0, 0, 1.0f);
    if (!pv->body || !pv->body->geom)
        return;
    // Bounds in the unrotated pose: the body's own at identity rotation.
    const KineMatrix saved = pv->body->matrix;
    // The rotation is swapped out on the live body, so the bounds come out along the body's own
    // axes, and it is put back straight after the query. Bounds from -1 to 3 on an axis give a
    // half extent of 2.
    KineMatrix m = KineIdentity();
    m.row[3] = saved.row[3];
    pv->body->matrix = m;
    KineVec4 lo, hi;
    pv->body->GetBounds(lo, hi);
    pv->body->matrix = saved;
    pv->halfExtents = KineVec(std::fabs(hi.x - lo.x) * 0.5f, std::fabs(hi.y - lo.y) * 0.5f,
                              std::fabs(hi.z - lo.z) * 0.5f, 1.0f);
}

// Puts a wheel in its off-the-ground pose: centred one travel below its mount, with no load, spin
// or slip. It reads the body's matrix, so the body must be placed first.
void Wheel_ResetHanging(VehicleWheel* w)
{
    poVehicle* pv = w->owner;
    const KineMatrix& m = pv && pv->body ? BodyMatrix(pv) : pv->bodyMatrix;
    KineVec4 centre = w->mount;
    centre.y -= w->travel;
    w->matrix = SteerMatrix(w->steerAngle, centre, m);
    w->worldMount = ToWorldPoint(w->mount, m);
    w->load = w->smoothedLoad = 0.0f;
    w->previousCompression = w->compression;
    w->compression = 0.0f;
    w->spin = 0.0f;
    w->tyreForce = Zero();
    w->slip = Zero();
    w->slipAmount = 0.0f;
    // The length eases towards full extension instead of jumping, so a placed vehicle's suspension
    // drops over several frames.
    const float f = gVehicleSmoothing[VS_0_2];
    w->suspensionLength += f * (w->travel + w->radius - w->suspensionLength);
}

namespace {

// The body out of every query while the controller probes around it.
struct BodyHidden {
    // Must stay declared before saved, whose initialiser reads it; members are initialised in
    // declaration order.
    Geom* geom;
    uint8_t saved;
    explicit BodyHidden(RigidBody* body) : geom(body ? body->geom : nullptr), saved(geom ? geom->flags : 0)
    {
        if (geom)
            geom->flags &= uint8_t(~GEOMF_QUERYABLE);
    }
    ~BodyHidden()
    {
        // The whole flag byte goes back, so any other geometry flag changed while the body was
        // hidden is lost.
        if (geom)
            geom->flags = saved;
    }
};

// The sweep against the candidate bodies gathered for this step: the first
// hit of any of them, as the scene's own sphere cast would report it.
bool SweepCandidates(const KineList<Entity>& candidates, const KineVec4& from, const KineVec4& move, float radius,
                     FirstPointCollector& hit)
{
    SphereRay ray;
    ray.origin = from;
    ray.displacement = move;
    ray.radius = radius;
    hit.Reset();
    bool found = false;
    for (int32_t i = 0; i < candidates.count; ++i) {
        Entity* e = candidates.array[i];
        if (!e || !(ray.entityTypeMask & e->type) || !KineCastAccepts(ray, e->geom, e))
            continue;
        // Each body is tested into a fresh collector, so a far hit cannot overwrite a nearer one
        // already kept.
        FirstPointCollector one;
        one.Reset();
        // The ray is moved into the body's space on a copy, because the world-space ray is needed
        // again for the next candidate.
        SphereRay local = ray;
        KineCastToLocal(local, e->matrix);
        one.matrix = e->matrix;
        // Keeps the smallest fraction; on a tie the earlier candidate stays.
        if (e->geom->CastSphere(local, one) && one.fraction >= 0.0f && one.fraction < hit.fraction) {
            const float f = one.fraction;
            hit.OnHit(f, one.geometry ? one.geometry : e->geom, one.point, one.normal);
            hit.entity = one.entity ? one.entity : e;
            hit.material = one.material;
            hit.surfaceTag = one.surfaceTag;
            hit.groupBits = one.groupBits;
            found = true;
        }
    }
    // A hit at the very end of the sweep counts as a miss, the same rule as SweepSphere, so both
    // paths give the suspension a fraction from 0 up to but not including 1.
    return found && hit.fraction < 1.0f;
}

bool SweepSphere(KineScene* scene, const KineVec4& from, const KineVec4& move, float radius,
                 FirstPointCollector& hit)
{
    SphereRay ray;
    ray.origin = from;
    ray.displacement = move;
    ray.radius = radius;
    hit.Reset();
    return scene->CastSphere(ray, hit) && hit.fraction >= 0.0f && hit.fraction < 1.0f;
}

} // namespace

// Finds the ground under up to four wheels and builds a pose standing on it. If there is no scene,
// no wheel, or one probe finds nothing, the caller gets the input pose back unchanged.
void Vehicle_SnapToGround(poVehicle* pv, KineMatrix& out, const KineMatrix& in)
{
    out = in;
    if (!pv || !pv->scene)
        return;
    const int32_t n = pv->wheelCount < 4 ? pv->wheelCount : 4;
    if (n == 0)
        return;
    // Hidden for every probe below, which would otherwise hit the vehicle's own body.
    BodyHidden hidden(pv->body);
    FirstPointCollector up;
    KineVec4 start = in.row[3];
    float f = 1.0f;
    if (SweepSphere(pv->scene, start, KineVec(0, 1.0f, 0), 0.1f, up)) {
        start = up.point;
        f = up.fraction;
    } else {
        start.y += 1.0f;
    }
    KineVec4 p[4];
    for (int32_t i = 0; i < n; ++i) {
        const VehicleWheel* w = pv->wheels[i];
        const KineVec4 mount = ToWorldPoint(KineVec(w->mount.x, 0, w->mount.z), in);
        FirstPointCollector down;
        // The probe starts level with the body's origin, not at the wheel's mount height, and
        // reaches 5 units plus the free height found above, at most 6.
        if (!SweepSphere(pv->scene, mount, KineVec(0, -(f + 5.0f), 0), w->radius, down))
            return;
        p[i] = down.point;
    }
    KineVec4 x, y = KineVec(0, 1.0f, 0), z;
    // Relies on the wheel order: 0 to 1 runs along the body's right axis and 2 lies behind 0.
    if (n == 4) {
        x = Sub(p[1], p[0]);
        z = Sub(p[0], p[2]);
    } else if (n == 3) {
        // Tells which end has the single wheel. If wheels 0 and 1 lie on opposite ends, wheel 0 is
        // alone and 1 and 2 form the pair; otherwise 0 and 1 are the pair and 2 is alone.
        const bool split = (pv->wheels[0]->mount.z >= 0.0f) != (pv->wheels[1]->mount.z >= 0.0f);
        if (split) {
            x = Sub(p[2], p[1]);
            z = Sub(p[0], Scale(Add(p[1], p[2]), 0.5f));
        } else {
            x = Sub(p[1], p[0]);
            z = Sub(Scale(Add(p[0], p[1]), 0.5f), p[2]);
        }
    } else if (n == 2) {
        // Two points give no sideways slope, so the right axis is taken square to world up.
        z = Sub(p[0], p[1]);
        x = Cross(y, z);
    } else {
        x = KineVec(1.0f, 0, 0);
        z = KineVec(0, 0, 1.0f);
    }
    (void)z;
    // The cross products make the three rows unit length and at right angles, which raw
    // differences of ground points are not.
    x = Normalised(x);
    z = Normalised(Cross(x, y));
    y = Cross(z, x);
    float height = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        height += p[i].y;
    out.row[0] = KineVec(x.x, x.y, x.z, 0);
    out.row[1] = KineVec(y.x, y.y, y.z, 0);
    out.row[2] = KineVec(z.x, z.y, z.z, 0);
    // Keeps the horizontal position asked for and takes the mean ground height: points at 1, 1, 3
    // and 3 give 2.
    out.row[3] = KineVec(in.row[3].x, height / float(n), in.row[3].z, 1.0f);
}

// Sets the vehicle down as if new: controls, AI state, steering and motion are cleared and it
// starts parked. The wheels must already exist, since both the ground probe and the height above
// it use them.
void poVehicle_Place(poVehicle* pv, const KineMatrix& m)
{
    pv->controls = nullptr;
    pv->aiStuckTime = pv->aiStuckRearm = pv->aiRecoveryFade = 0.0f;
    pv->aiReverseDirection = pv->aiStuckSteer = 0;
    pv->aiTargetSpeed = 0.0f;
    pv->throttle = 0.0f;
    pv->aiSteerAngle = pv->steerAngle = 0.0f;
    pv->flags = (pv->flags & ~POVEHICLE_AI_RECOVERY) | POVEHICLE_PARKED;
    pv->drivePowerScale = 1.0f;
    pv->restExtent = pv->secondExtent;
    float largest = 0.0f;
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        VehicleWheel* w = pv->wheels[i];
        w->steerAngle = w->spin = w->rotation = w->load = 0.0f;
        w->tyreForce = Zero();
        largest = std::fmax(largest, w->radius);
    }
    KineMatrix placed;
    Vehicle_SnapToGround(pv, placed, m);
    // Lifts the body along its own up axis so the wheels do not start in the ground. With no spawn
    // offset and a largest wheel radius of 0.4, the lift is 0.6.
    const float raise = pv->spawnOffset != 0.0f ? pv->spawnOffset : largest + 0.2f;
    placed.row[3] = Along(placed.row[3], placed.row[1], raise);
    if (pv->body) {
        pv->body->SetMatrix(placed);
        if (pv->bodyState) {
            // Clears old momentum, which would otherwise carry over to the new place.
            pv->bodyState->velocity = KineVec(0, 0, 0, 0);
            pv->bodyState->angularVelocity = KineVec(0, 0, 0, 0);
        }
        pv->body->Wake();
        pv->bodyMatrix = pv->body->matrix;
    } else {
        pv->bodyMatrix = placed;
    }
    // Has to follow the body's move, because each wheel's pose is computed from the body matrix.
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        Wheel_ResetHanging(pv->wheels[i]);
    // While this timer runs, Wheel_ApplyTyreForce lets grip build up more slowly, which softens
    // the first contact.
    pv->liftOffTimer = 0.5f;
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        pv->wheels[i]->load = 0.0f;
}

// Takes over the body: poVehicle_Teardown deletes it. A vehicle that is already set up is left
// alone until it has been torn down.
void poVehicle_Setup(poVehicle* pv, KineScene* scene, RigidBody* body, const VehicleSetup* setup,
                     const KineMatrix* placement)
{
    if (!pv || !setup || (pv->flags & POVEHICLE_SET_UP))
        return;
    // Saved around the reset so that a layer of zero stays zero instead of turning into the
    // default.
    const uint16_t layer = pv->collisionLayer;
    poVehicle_SetDefaults(pv);
    pv->collisionLayer = layer;
    pv->timeStep = 1.0f / 30.0f;
    pv->flags |= POVEHICLE_SET_UP | POVEHICLE_SETUP_MARK;
    pv->scene = scene;
    const VehicleHandlingBlock& h = setup->handling;
    pv->firstExtent = KineVec(h.firstExtent[0], h.firstExtent[1], h.firstExtent[2], h.firstExtent[3]);
    pv->secondExtent = KineVec(h.secondExtent[0], h.secondExtent[1], h.secondExtent[2], h.secondExtent[3]);
    pv->restExtent = pv->secondExtent;
    pv->scales = KineVec(h.scales[0], h.scales[1], h.scales[2], h.scales[3]);
    pv->wheelbase = h.wheelbase;
    pv->track = h.track;
    pv->comOffset = h.comOffset;
    pv->spawnOffset = h.spawnOffset;
    pv->spare0 = h.spare0;
    pv->enginePower = h.enginePower;
    pv->brakePower = h.brakePower;
    pv->driveScales[0] = h.driveScales[0];
    pv->driveScales[1] = h.driveScales[1];
    pv->frontalArea = h.frontalArea;
    pv->dragCoefficient = h.dragCoefficient;
    pv->downforce = h.downforce;
    pv->flightControl = h.flightControl;
    pv->speedLimit = h.maxVelocity;
    pv->rollingResistance = h.rollingCoefficient;
    pv->driveKind = h.driveKind;
    pv->body = body;
    pv->bodyState = body ? body->state : nullptr;
    // A body with a positive mass overrides the mass in the setup block, so forces scaled by mass
    // match what the physics moves.
    pv->mass = pv->bodyState && pv->bodyState->GetMass() > 0.0f ? pv->bodyState->GetMass() : h.mass;
    // A mass of zero gives an inverse of zero rather than a division by zero.
    pv->inverseMass = pv->mass > 0.0f ? 1.0f / pv->mass : 0.0f;
    if (body)
        body->layer = uint8_t(pv->collisionLayer & 15u); // the entity keeps four bits of it
    // A setup of more than eight wheels gives the vehicle its first eight.
    const uint32_t count = h.wheelCount < uint32_t(VEHICLE_MAX_WHEELS) ? h.wheelCount : VEHICLE_MAX_WHEELS;
    pv->wheelCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        void* block = RyMemAlloc(0, sizeof(VehicleWheel), 16, "VehicleWheel");
        // When memory runs out the vehicle keeps the wheels made so far; wheelCount grows with
        // each success, so the array has no gaps.
        if (!block)
            break;
        // Built in a block from RyMemAlloc, so poVehicle_Teardown destroys it by hand and frees it
        // with RyMemFree rather than delete.
        VehicleWheel* w = new (block) VehicleWheel;
        const VehicleWheelDef& d = setup->wheels[i];
        w->mount = KineVec(d.mount[0], d.mount[1], d.mount[2], 1.0f);
        w->radius = d.radius;
        w->steering = d.steering;
        w->sideFriction = d.sideFriction;
        w->forwardFriction = d.forwardFriction;
        w->travel = d.travel;
        w->springRate = d.springRate;
        w->reboundDamping = d.reboundDamping;
        w->compressionDamping = d.compressionDamping;
        w->flags = d.flags & 0x7u;
        w->contactNormal = w->smoothedNormal = KineVec(0, 1.0f, 0);
        w->suspensionLength = w->travel + w->radius;
        w->owner = pv;
        pv->wheels[pv->wheelCount++] = w;
    }
    KineMatrix m;
    std::memcpy(m.Data(), h.baseMatrix, sizeof h.baseMatrix);
    // Comes after the wheels are built, which it measures and resets, and before the body joins
    // the scene below.
    poVehicle_Place(pv, placement ? *placement : m);
    if (pv->wheelCount) {
        // Four wheels take 4 * 12 * 4 = 192 bytes.
        pv->wheelScratch = static_cast<float*>(RyMemAlloc(0, uint32_t(pv->wheelCount) * 12 * sizeof(float), 16,
                                                          "VehicleWheelScratch"));
        poVehicle_CreateWheelJoints(pv);
    }
    if (body)
        body->owner = pv;
    if (body && scene && !body->scene) {
        scene->AddEntity(body);
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            if (pv->wheels[i]->joint)
                scene->AddJoint(pv->wheels[i]->joint, 0);
    }
    poVehicle_ComputeHalfExtents(pv);
}

void poVehicle_CreateWheelJoints(poVehicle* pv)
{
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        VehicleWheel* w = pv->wheels[i];
        // Wheels that already have a joint are skipped, so calling this again adds nothing.
        if (w->joint || !pv->body)
            continue;
        w->joint = new ContactJoint(pv->body, nullptr, 0.5f, 0);
        // The joint stays switched off until Wheel_UpdateContactJoint sees enough load on the
        // wheel.
        w->joint->solve = 0;
    }
}

void poVehicle_Teardown(poVehicle* pv)
{
    if (!pv || !(pv->flags & POVEHICLE_SET_UP))
        return;
    // Cleared first, so a second teardown does nothing and poVehicle_Step ignores the vehicle from
    // here on.
    pv->flags &= ~POVEHICLE_SET_UP;
    if (pv->body && pv->body->scene) {
        KineScene* scene = pv->body->scene;
        // Joints leave the scene before the body, and both leave before any memory is freed, so
        // the scene keeps no pointer to a dead object.
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            if (pv->wheels[i]->joint && pv->wheels[i]->joint->active)
                scene->RemoveJoint(pv->wheels[i]->joint);
        scene->RemoveEntity(pv->body);
    }
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        VehicleWheel* w = pv->wheels[i];
        delete w->joint;
        w->joint = nullptr;
        w->~VehicleWheel();
        RyMemFree(0, w);
        pv->wheels[i] = nullptr;
    }
    pv->wheelCount = 0;
    if (pv->wheelScratch)
        RyMemFree(0, pv->wheelScratch);
    pv->wheelScratch = nullptr;
    // Ends the ownership taken in poVehicle_Setup; the caller's pointer to this body is dead
    // afterwards.
    delete pv->body;
    pv->body = nullptr;
    pv->bodyState = nullptr;
}

// ---- the handling step ------------------------------------------------------

void poVehicle_UpdateSteering(poVehicle* pv)
{
    VehicleControls* c = pv->controls;
    if (!(pv->flags & POVEHICLE_DRIVEN) || !c || (c->flags & VEHICLE_CONTROL_HOLD))
        return;
    const float dt = pv->timeStep;
    // A one-shot angle in degrees that bypasses the easing and the speed limit on steering. Zero
    // means none is pending, and it is cleared once used. A NaN becomes 60.
    if (pv->forcedSteer != 0.0f) {
        const float f = pv->forcedSteer;
        pv->steerAngle = std::isnan(f) ? 60.0f : Clamp(f, -60.0f, 60.0f);
        pv->forcedSteer = 0.0f;
    } else {
        pv->smoothedSteer += Clamp01(15.0f * dt) * (pv->steerAngle - pv->smoothedSteer);
        const float k = pv->speedFraction > 0.05f ? Clamp01(pv->speedFraction) : 0.05f;
        // Written back into the caller's controls, already cubed by poVehicle_Step. If nothing
        // changes the value in between, raw inputs below about 0.457 fall into the dead zone and
        // do not steer.
        c->steer = Vehicle_SteerDeadZone(c->steer);
        pv->steerInput += Clamp01(10.0f * pv->steerRate * dt) * (c->steer - pv->steerInput);
        pv->steerInput = Clamp(pv->steerInput, -1.0f, 1.0f);
        const float low = pv->steerSmoothing * pv->scales.x;
        // Blends the largest angle from the standstill lock down to 6 degrees at full speed. With
        // a lock of 45 and scales of 1, a speed fraction of 0.5 allows 25.5 degrees and 1.0 allows
        // 6.
        const float limit = low + k * (6.0f * pv->scales.y - low);
        pv->steerAngle = limit * pv->steerInput;
    }
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        pv->wheels[i]->steerAngle = pv->steerAngle * pv->wheels[i]->steering;
}

void poVehicle_UpdateWheelSlip(poVehicle* pv)
{
    const float f = gVehicleSmoothing[VS_0_1];
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        VehicleWheel* w = pv->wheels[i];
        // A wheel off the ground loses its slip at once instead of easing it out.
        if (w->flags & WHEEL_UNLOADED) {
            w->slip = Zero();
            w->slipAmount = 0.0f;
            continue;
        }
        KineVec4 v = Zero();
        if ((w->flags & WHEEL_POWERED) && !Parked(pv)) {
            // The normal crossed with the wheel's right axis points backwards, so adding spin
            // along it subtracts the rolling speed. A wheel rolling exactly at ground speed gives
            // zero.
            const KineVec4 roll = Normalised(Cross(w->contactNormal, w->matrix.row[0]));
            v = Along(PointVelocity(pv, w->worldMount), roll, w->spin);
        }
        v = Flatten(v, w->contactNormal);
        if (Length(v) >= 1.0f)
            v = Normalised(v);
        SmoothTowards(w->slip, v, f);
        w->slipAmount = std::fmin(Length(w->slip), 1.0f);
    }
}

// Limits the wanted velocity change, slip, to what the tyre can pass on. Returns 0 when all of it
// is held and 1 when the tyre slides, with the allowed part in out.
uint32_t Wheel_TyreGripLimit(VehicleWheel* w, const KineVec4& d, const KineVec4& slip, float loadOverMass,
                             KineVec4& out)
{
    const poVehicle* pv = w->owner;
    const float g = pv && pv->scene ? pv->scene->GetGravity() : -9.8f;
    float L = loadOverMass / (g * kGravityToLoad);
    const KineVec4 right = pv && pv->body ? BodyMatrix(pv).row[0] : KineVec(1.0f, 0, 0);
    const float a = std::fabs(Dot(w->contactNormal, right));
    const float threshold = pv && pv->driveKind == 1 ? 0.75f : 0.3f;
    // Grip fades when the contact normal leans towards the body's side. With the 0.3 threshold, a
    // lean of 0.4 leaves 60 percent and 0.55 leaves nothing.
    if (a > threshold)
        L *= 1.0f - std::fmin((a - threshold) * 4.0f, 1.0f);
    const float s = std::fmax((pv ? pv->speedFraction : 0.0f) - 0.1f, 0.0f);
    // Grip rises with the square of speed, to at most 1.75 times: at full speed s is 0.9, and 0.81
    // is capped to 0.75.
    L *= 1.0f + std::fmin(s * s, 0.75f);
    const float limitStatic = L * w->sideFriction;
    const float m = Length(slip);
    uint32_t result = 0;
    if (m <= limitStatic) {
        out = slip;
    } else {
        // Past the holding limit, grip slides from the side friction value to the forward one over
        // the next 100 units of excess slip.
        const float u = std::fmin((m - limitStatic) * 0.01f, 1.0f);
        const float limit = limitStatic + (L * w->forwardFriction - limitStatic) * u;
        out = Scale(Normalised(slip), limit);
        result = 1;
    }
    const KineVec4 diff = Sub(out, slip);
    const KineVec4 along = Scale(d, Dot(diff, d));
    // Records the slip that grip could not cancel, with the part across the rolling direction
    // reversed. It is zero while the tyre holds, so poVehicle_Step can use it as a measure of
    // sliding.
    w->tyreForce = Sub(along, Sub(diff, along));
    return result;
}

void Wheel_ApplyTyreForce(VehicleWheel* w)
{
    poVehicle* pv = w->owner;
    const float dt = pv->timeStep, t = pv->liftOffTimer;
    if (t <= 0.0f) {
        w->smoothedLoad += Clamp01(9.0f * dt) * (w->load - w->smoothedLoad);
    } else if (w->smoothedLoad > w->load) {
        // Soon after a lift-off or placement, a falling load is followed at once, so no grip
        // lingers on a wheel that has lost its weight.
        w->smoothedLoad = w->load;
    } else {
        // The catch-up rate grows as the timer runs out: 1 per second at t = 1, about 7.6 at 0.5
        // and 9 at 0.
        const float k = 9.0f - 8.0f * RyPowCached(std::fmin(t, 1.0f), 2.5f);
        w->smoothedLoad += Clamp01(k * dt) * (w->load - w->smoothedLoad);
    }
    if (w->smoothedLoad < 0.0001f)
        return;
    const KineVec4 d = Normalised(Flatten(w->matrix.row[2], w->contactNormal));
    const float top = pv->speedLimit;
    if (top > 0.0f)
        w->spin = Clamp(w->spin, -top, top);
    KineVec4 slip = Zero();
    // The velocity the tyre would have to add at the contact to match the wheel's spin. A parked
    // wheel asks for none here and is held by its contact joint instead.
    if (!Parked(pv))
        slip = Sub(Scale(d, w->spin), PointVelocity(pv, w->worldMount));
    slip = Flatten(slip, w->contactNormal);
    KineVec4 out;
    Wheel_TyreGripLimit(w, d, slip, w->smoothedLoad * pv->inverseMass, out);
    KineVec4 force = Scale(out, pv->mass);
    // With a joint present the sideways part is dropped, because the joint's own friction limit
    // already resists sliding that way.
    if (w->joint)
        force = Flatten(force, Normalised(w->matrix.row[0]));
    if (pv->bodyState)
        pv->bodyState->AddForceAtPoint(force, w->contactPoint);
    // The wheel gives up the speed it passed to the ground. With spin 10 over ground moving at 8
    // and full grip, out is 2 and the spin settles at 8.
    w->spin -= Dot(out, d);
    if (top > 0.0f)
        w->spin = Clamp(w->spin, -top, top);
}

void Wheel_UpdateContactJoint(VehicleWheel* w)
{
    ContactJoint* j = w->joint;
    poVehicle* pv = w->owner;
    if (!j || !pv->body)
        return;
    const float f1 = 0.25f * w->smoothedLoad * w->sideFriction;
    float f2 = 0.0f;
    // A parked wheel gets the same limit along its rolling direction as across it, so the vehicle
    // does not roll away.
    if (Parked(pv)) {
        w->spin = 0.0f;
        f2 = f1;
    }
    float* data = JointData(w, WheelIndex(w));
    if (!data)
        return;
    const KineVec4 d = Normalised(Flatten(w->matrix.row[2], w->contactNormal));
    const KineVec4 up = BodyMatrix(pv).row[1];
    const float record[12] = {w->contactNormal.x, w->contactNormal.y, w->contactNormal.z, 0.0f,
                              d.x, d.y, d.z, 0.0f,
                              f1, f2, w->spin * pv->timeStep, Dot(Sub(w->contactPoint, w->worldMount), up)};
    std::memcpy(data, record, sizeof record);
    const KineVec4 anchor = Along(w->contactPoint, Normalised(w->matrix.row[0]), -pv->comOffset);
    j->SetContact(anchor, data, 0.0f);
    // A wheel carrying little or nothing must not hold the body, so its joint is solved from a
    // smoothed load of 10 upwards.
    j->solve = w->smoothedLoad >= 10.0f ? 1 : 0;
}

void Wheel_UpdateSuspension(VehicleWheel* w, const KineList<Entity>* candidates)
{
    poVehicle* pv = w->owner;
    const KineMatrix& m = BodyMatrix(pv);
    w->minimumLength = w->travel;
    const float L = w->travel + w->radius;
    // Kept slightly longer than the radius, so the sweep below has a small positive length even
    // when the travel is shorter than the wheel's radius.
    const float cast = std::fmax(w->travel, w->radius + 0.001f);
    const KineVec4 down = Normalised(Scale(m.row[1], -1.0f));
    w->worldMount = ToWorldPoint(w->mount, m);
    KineVec4 centre = w->mount;
    centre.y -= cast;
    // Set before the sweep because a wheel that finds no ground keeps this extended pose; a
    // touching wheel has its position corrected below.
    w->matrix = SteerMatrix(w->steerAngle, centre, m);
    FirstPointCollector hit;
    bool touching = false;
    {
        BodyHidden hidden(pv->body);
        const KineVec4 from = Along(w->worldMount, down, w->radius);
        const KineVec4 move = Scale(down, cast - w->radius);
        if (candidates)
            touching = SweepCandidates(*candidates, from, move, w->radius, hit);
        else
            touching = pv->scene && SweepSphere(pv->scene, from, move, w->radius, hit);
    }
    if (!touching) {
        // With no ground, the contact is assumed at full extension along the body's down axis, so
        // code reading the point or normal still gets usable values.
        w->contactPoint = Along(w->worldMount, down, L);
        w->contactNormal = KineVec(m.row[1].x, m.row[1].y, m.row[1].z, 1.0f);
        SmoothTowards(w->smoothedNormal, w->contactNormal, gVehicleSmoothing[VS_0_2]);
        w->smoothedNormal = Normalised(w->smoothedNormal);
        w->load = 0.0f;
        w->previousCompression = w->compression;
        w->compression = 0.0f;
        w->suspensionLength += gVehicleSmoothing[VS_0_2] * (L - w->suspensionLength);
        w->surface = 0;
        w->tyreForce = Zero();
    } else {
        // A hit with a near-zero normal falls back to world up, since normalising it would have no
        // meaning.
        w->contactNormal = Dot(hit.normal, hit.normal) < 0.0001f ? KineVec(0, 1.0f, 0) : Normalised(hit.normal);
        w->surface = hit.surfaceTag;
        if (w->surface == 1 && hit.entity && hit.entity->owner && hit.entity->owner->GetType() == 6)
            w->surface = 0;
        SmoothTowards(w->smoothedNormal, w->contactNormal, gVehicleSmoothing[VS_0_1]);
        w->smoothedNormal = Normalised(w->smoothedNormal);
        w->contactPoint = hit.point;
        const float f = hit.fraction;
        w->suspensionLength += gVehicleSmoothing[VS_0_1] * (f * L - w->suspensionLength);
        // Keeps the strut from becoming shorter than the wheel's travel, however early the sweep
        // hits.
        w->suspensionLength = std::fmax(w->suspensionLength, w->minimumLength);
        w->centre = w->mount;
        w->centre.y -= w->suspensionLength - w->radius;
        w->matrix.row[3] = Along(hit.point, w->contactNormal, w->radius);
        // A hit at the start of the sweep is full compression, 1, and one near its end is almost
        // none.
        const float c = Clamp01(1.0f - f);
        // With built curves, half compression and a spring rate of 1 give 0.177 * 3000, about 530.
        const float spring = VehicleCurve_Sample(gVehicleSpringCurve, c) * 3000.0f * w->springRate;
        const float damper = VehicleCurve_Sample(gVehicleDamperCurve, c) * 1400.0f;
        const float g = pv->scene->GetGravity();
        float load = spring * g * kGravityToLoad;
        const float vn = Dot(PointVelocity(pv, w->worldMount), w->contactNormal) * g * kGravityToLoad;
        // vn is negative while the mount moves towards the ground, so the damper then adds load,
        // and on the way back up it takes load off. The two directions have separate damping
        // rates.
        load -= damper * vn * (vn < 0.0f ? w->compressionDamping : w->reboundDamping);
        // Floored at zero because the ground can push a wheel but not pull it down.
        w->load = std::fmax(load, 0.0f);
        w->previousCompression = w->compression;
        w->compression = c;
        const KineVec4 at = Along(w->worldMount, w->matrix.row[1], -pv->comOffset);
        if (pv->bodyState)
            pv->bodyState->AddForceAtPoint(Scale(w->smoothedNormal, w->load), at);
    }
    // Runs before Wheel_ApplyTyreForce in the same pass, so the joint works with the smoothed load
    // of the previous pass.
    Wheel_UpdateContactJoint(w);
}

namespace {

bool Handbrake(const poVehicle* pv, const VehicleWheel* w)
{
    const VehicleControls* c = pv->controls;
    // Acts on wheels mounted behind the body's origin, and only while the controls are active.
    return c && (c->flags & VEHICLE_CONTROL_ACTIVE) && (c->flags & VEHICLE_CONTROL_HANDBRAKE) && w->mount.z < 0.0f;
}

} // namespace

// One wheel's pass, in a fixed order: throttle changes the spin, the suspension finds the ground
// and load, and the tyre force then uses both.
void Wheel_UpdateDrive(VehicleWheel* w, const KineList<Entity>* candidates)
{
    if (!(w->flags & WHEEL_PRESENT))
        return;
    poVehicle* pv = w->owner;
    const float t = pv->throttle, dt = pv->timeStep;
    float s = w->spin;
    // Throttle against the current spin works through the brakes, on powered and unpowered wheels
    // alike; the engine drives powered wheels only.
    if ((t > 0.0f && s < 0.0f) || (t <= 0.0f && s > 0.0f)) {
        s += t * pv->brakePower * pv->inverseMass;
    } else if (w->flags & WHEEL_POWERED) {
        const float power = pv->controls ? pv->controls->powerScale : 1.0f;
        s += pv->enginePower * power * pv->drivePowerScale * t * pv->inverseMass;
    }
    const float top = pv->speedLimit;
    if (top > 0.0f && std::fabs(s) > top)
        s = top * Sign(s);
    if ((pv->flags & POVEHICLE_NO_REVERSE) && s < 0.0f)
        s = 0.0f;
    // Locked before the tyre pass so that the tyre drags, and again after it, because the tyre
    // reaction would set the wheel turning.
    if (Handbrake(pv, w))
        s = 0.0f;
    w->spin = s;
    Wheel_UpdateSuspension(w, candidates);
    Wheel_ApplyTyreForce(w);
    if (Handbrake(pv, w))
        w->spin = 0.0f;
    w->rotation += w->spin * dt;
    w->spin = top > 0.0f ? Clamp(w->spin, -top, top) : Clamp(w->spin, -kMaxReverseSpin, kMaxSpin);
    if (std::fabs(pv->throttle) < 0.1f) {
        // Coasting slows the wheel towards zero without crossing it. At the default 10 and a 1/30
        // s step it loses 0.33, and a spin of 0.2 simply becomes 0.
        const float step = pv->rollingResistance * dt;
        w->spin = w->spin > 0.0f ? std::fmax(w->spin - step, 0.0f) : std::fmin(w->spin + step, 0.0f);
    }
    // The unloaded flag goes up at once but comes down only after 0.05 s of load, so a wheel
    // skipping over bumps does not flicker between states.
    if (w->load <= 1.0f) {
        w->unloadedTimer = 0.05f;
        w->flags |= WHEEL_UNLOADED;
    } else if (w->unloadedTimer > 0.0f) {
        w->unloadedTimer -= dt;
        if (w->unloadedTimer < 0.0f)
            w->flags &= ~WHEEL_UNLOADED;
    }
}

void poVehicle_ApplyForces(poVehicle* pv)
{
    if (!pv->body)
        return;
    const KineMatrix& m = BodyMatrix(pv);
    poVehicle_ApplyAirSteering(pv);
    if (pv->driveKind != 2 && pv->bodyState) {
        const float v = Clamp(pv->forwardSpeed, -50.0f, 50.0f);
        float k = -pv->dragCoefficient * pv->frontalArea * v * v;
        // Squaring loses the sign, so it is restored to keep drag opposing the motion. With the
        // default values, 20 forward gives -300 and 20 backward gives +300.
        if (v < 0.0f)
            k = -k;
        pv->bodyState->AddForce(Scale(m.row[2], k));
        // Downforce needs controls, most wheels on the ground and a body tilted less than about 45
        // degrees, so it does not push a flying or overturned vehicle around.
        if (pv->controls && pv->smoothedAirborne <= 0.4f && m.row[1].y >= 0.707f) {
            const float k2 = (pv->speed >= 100.0f ? 10000.0f : pv->speed * pv->speed) * pv->downforce;
            pv->bodyState->AddForceAtPoint(Scale(m.row[1], -k2), m.row[3]);
        }
    }
    // One broad-phase query serves every wheel's sweep: the body's bounds
    // reaching one unit further down.
    KineVec4 lo, hi;
    pv->body->GetBounds(lo, hi);
    const KineVec4 down = Scale(m.row[1], -1.0f);
    for (int k = 0; k < 3; ++k) {
        // Extends the box only on the sides the down axis points to: a level vehicle gains one
        // unit below and nothing elsewhere.
        lo[k] += std::fmin(down[k], 0.0f);
        hi[k] += std::fmax(down[k], 0.0f);
    }
    KineLocalList<Entity, 64> candidates;
    if (pv->scene)
        pv->scene->QueryBodiesInBox(Scale(Add(lo, hi), 0.5f), Scale(Sub(hi, lo), 0.5f), candidates, 3);
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        Wheel_UpdateDrive(pv->wheels[i], pv->scene ? &candidates : nullptr);
    // Left to the end because the shapes follow the wheel matrices and contact points that the
    // loop has just updated.
    poVehicle_UpdateWheelShapes(pv);
}

namespace {

// Height of the wheel's centre above its contact point along the body's up axis.
float CentreHeight(const VehicleWheel* w)
{
    const KineVec4& up = w->owner && w->owner->body ? w->owner->body->matrix.row[1] : KineVec(0, 1.0f, 0);
    return Dot(Sub(w->matrix.row[3], w->contactPoint), up);
}

// The radius of the first wheel this routine saw: the capsules keep their
// clearance from it for the rest of the run.
float gFirstWheelShapeRadius = -1.0f;

KineMatrix Translation(const KineVec4& at)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(at.x, at.y, at.z, 1.0f);
    return m;
}

} // namespace

void Wheel_GetLocalCentre(const VehicleWheel* w, KineVec4& out)
{
    out = w->mount;
    out.y += CentreHeight(w);
}

void poVehicle_UpdateWheelShapes(poVehicle* pv)
{
    Geom* g = pv && pv->body ? pv->body->geom : nullptr;
    if (!g || g->kind != GEOM_COMPOUND || pv->wheelCount <= 0)
        return;
    auto* compound = static_cast<CompoundGeom*>(g);
    // Compounds with too few children for the wheel shapes are left alone: five are needed for
    // drive kind 1 and three otherwise.
    if (compound->count < (pv->driveKind == 1 ? 5 : 3))
        return;
    int32_t wheel = 0;
    // Child 0 is not a wheel shape. Transform children are matched to wheels in order, so the
    // order in the compound must follow the wheel array; other children use up no wheel.
    for (int32_t i = 1; i < compound->count && wheel < pv->wheelCount; ++i) {
        Geom* child = compound->GetChild(i);
        if (!child || child->kind != GEOM_TRANSFORM)
            continue;
        auto* t = static_cast<TransformGeom*>(child);
        const VehicleWheel* w = pv->wheels[wheel++];
        if (!w || !t->child)
            continue;
        if (gFirstWheelShapeRadius < 0.0f)
            gFirstWheelShapeRadius = w->radius;
        const float r0 = gFirstWheelShapeRadius;
        const float h = CentreHeight(w);
        switch (t->child->kind) {
        case GEOM_SPHERE: {
            KineVec4 centre;
            Wheel_GetLocalCentre(w, centre);
            t->SetLocalMatrix(Translation(centre));
            static_cast<SphereGeom*>(t->child)->SetRadius(0.5f * w->radius);
            break;
        }
        case GEOM_CAPSULE: {
            auto* capsule = static_cast<CapsuleGeom*>(t->child);
            t->SetLocalMatrix(Translation(KineVec(w->mount.x, w->mount.y + (h - r0 + 0.15f) * 0.5f, w->mount.z)));
            capsule->radius = w->radius * 1.2f;
            // The floor keeps the capsule from shrinking to nothing or turning negative when the
            // wheel sits close to the body.
            capsule->halfHeight = std::fmax(std::fabs(h) - r0 - 0.15f, 0.001f) * 0.5f;
            break;
        }
        case GEOM_BOX: {
            t->SetLocalMatrix(
                Translation(KineVec(w->mount.x, w->mount.y + (h + 0.15f - w->radius) * 0.5f, w->mount.z)));
            const float half = std::fmax(std::fabs(h) - (0.15f - w->radius), 0.0f) * 0.5f;
            static_cast<BoxGeom*>(t->child)->SetHalfExtents(KineVec(1.1f * w->radius, half, 1.1f * w->radius, 1.0f));
            break;
        }
        default:
            break;
        }
    }
}

void poVehicle_ApplyAirSteering(poVehicle* pv)
{
    const VehicleControls* c = pv->controls;
    if (!c || !(pv->flags & POVEHICLE_DRIVEN) || pv->smoothedAirborne < 0.5f || std::fabs(c->steer) < 0.1f ||
        !pv->body || !pv->bodyState)
        return;
    const KineMatrix& m = BodyMatrix(pv);
    // A body lying on its side or roof gets no push.
    if (m.row[1].y < 0.3f)
        return;
    const KineVec4 force = Scale(m.row[0], -300.0f * c->steer * pv->flightControl);
    // The push acts 2 units behind the centre and opposite to the steer, so the tail swings out
    // and the nose turns the way the driver steers.
    pv->bodyState->AddForceAtPoint(force, Along(m.row[3], m.row[2], -2.0f));
}

void poVehicle_ShareAxleSpin(poVehicle* pv, float dt)
{
    if (pv->driveKind != 0 || pv->wheelCount == 1)
        return;
    for (int32_t i = 0; i + 1 < pv->wheelCount; i += 2) {
        VehicleWheel* a = pv->wheels[i];
        VehicleWheel* b = pv->wheels[i + 1];
        // Acts like a soft differential on wheels 0 and 1, 2 and 3 and so on, keeping each pair's
        // total spin. At 1/30 s, spins of 10 and 5 become 9 and 6. An odd last wheel is left out.
        const float d = dt * 6.0f * (a->spin - b->spin);
        a->spin -= d;
        b->spin += d;
    }
}

void poVehicle_Step(poVehicle* pv, float dt, VehicleControls* controls)
{
    if (!pv || !(pv->flags & POVEHICLE_SET_UP))
        return;
    pv->liftOffTimer = std::fmax(pv->liftOffTimer - dt, 0.0f);
    pv->stepMarker = 0;
    // Cleared before the early returns, so a step that stops short also keeps PreStep from
    // applying forces.
    pv->flags &= ~POVEHICLE_STEPPED;
    // Outside a scene there is no physics to run; the wheels just ease towards the idle suspension
    // length, where zero means leave them alone.
    if (!pv->body || !pv->body->scene) {
        for (int32_t i = 0; i < pv->wheelCount; ++i) {
            VehicleWheel* w = pv->wheels[i];
            if (pv->idleSuspension == 0.0f)
                continue;
            w->compression += 0.1f * (pv->idleSuspension - w->compression);
            w->suspensionLength += 0.1f * (pv->idleSuspension - w->suspensionLength);
            w->centre = w->mount;
            w->centre.y -= w->suspensionLength - w->radius;
        }
        return;
    }
    pv->timeStep = dt;
    pv->controls = controls;
    if (controls && (controls->flags & VEHICLE_CONTROL_ACTIVE)) {
        pv->flags |= POVEHICLE_DRIVEN;
        // Overwrites the caller's value, so the controls need a fresh steer input before each step
        // or the curve is applied twice.
        controls->steer = Vehicle_ShapeSteer(controls->steer);
    } else {
        pv->flags &= ~POVEHICLE_DRIVEN;
    }
    if (!(pv->flags & POVEHICLE_DRIVEN)) {
        pv->throttle = 0.0f;
        pv->aiSteerAngle *= 0.8f;
        pv->steerAngle *= 0.8f;
    }
    if (pv->body->flags & BODY_NO_RESPONSE)
        return;
    pv->body->Wake();
    const KineMatrix& m = BodyMatrix(pv);
    KineVec4 v = pv->bodyState ? pv->bodyState->velocity : Zero();
    v.w = 1.0f;
    // Limits the vehicle's own copy of the velocity to 50; the body's real velocity is not
    // changed.
    if (Dot(v, v) >= 2500.0f)
        v = Scale(Normalised(v), 50.0f);
    pv->velocity = v;
    pv->forwardSpeed = Dot(v, m.row[2]);
    pv->absForwardSpeed = std::fabs(pv->forwardSpeed);
    pv->speed = Length(v);
    pv->speedFraction = Clamp01(pv->speed * 0.019976916f);
    if (pv->wheelCount == 0) {
        pv->bodyMatrix = m;
        return;
    }
    pv->flags |= POVEHICLE_STEPPED;
    int32_t loaded = 0;
    bool carrying = false;
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        // Two thresholds: above 0.01 a wheel counts as touching for the airborne share, while a
        // load above 1 is needed to leave the low-contact state. Three of four wheels touching
        // gives an airborne value of 0.25.
        loaded += pv->wheels[i]->load > 0.01f ? 1 : 0;
        carrying = carrying || pv->wheels[i]->load > 1.0f;
    }
    pv->airborne = 1.0f - float(loaded) / float(pv->wheelCount);
    pv->smoothedAirborne += Clamp01(dt * 6.0f) * (pv->airborne - pv->smoothedAirborne);
    // Held at 1 for as long as all wheels hang, so the slow build-up of grip starts from the
    // landing.
    if (loaded == 0)
        pv->liftOffTimer = 1.0f;
    const bool was = (pv->flags & POVEHICLE_LOW_CONTACT) != 0;
    pv->flags = was ? (pv->flags | POVEHICLE_LOW_CONTACT_WAS) : (pv->flags & ~POVEHICLE_LOW_CONTACT_WAS);
    // Low contact begins at once but ends only after 0.05 s of carrying, and its duration restarts
    // on each new entry and stops counting at 5 s.
    if (!carrying) {
        pv->lowContactTimer = 0.05f;
        pv->flags |= POVEHICLE_LOW_CONTACT;
    } else if (pv->lowContactTimer > 0.0f) {
        pv->lowContactTimer -= dt;
        if (pv->lowContactTimer < 0.0f)
            pv->flags &= ~POVEHICLE_LOW_CONTACT;
    }
    if (pv->flags & POVEHICLE_LOW_CONTACT) {
        if (!was)
            pv->lowContactTime = 0.0f;
        pv->lowContactTime = std::fmin(pv->lowContactTime + dt, 5.0f);
    }
    poVehicle_UpdateWheelSlip(pv);
    float sum = 0.0f;
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        sum += Dot(pv->wheels[i]->tyreForce, pv->wheels[i]->tyreForce);
    pv->meanTyreForce = sum < 0.01f ? 0.0f : Clamp01(std::sqrt(sum) / float(pv->wheelCount) * 0.06666667f);
    Vehicle_AIDrive(pv);
    poVehicle_UpdateSteering(pv);
    // Controls with the AI flag keep the throttle they came with; the ramps below are for the
    // other vehicles.
    if (!controls || !(controls->flags & VEHICLE_CONTROL_AI)) {
        if (!(pv->flags & POVEHICLE_DRIVEN)) {
            pv->throttle *= 1.0f - 1.2f * dt;
        } else {
            // Drops the accelerate request in mid-air once the throttle is above 0.2, so it decays
            // instead of building up before the landing.
            if (pv->smoothedAirborne > 0.5f && pv->throttle > 0.2f)
                controls->flags &= ~VEHICLE_CONTROL_ACCELERATE;
            // Brake wins over accelerate. The clamp removes any forward throttle at once, 0.8
            // becoming 0 in one step, and then reverse builds up over a second; accelerating
            // mirrors this.
            if (controls->flags & VEHICLE_CONTROL_BRAKE)
                pv->throttle = Clamp(pv->throttle - dt, -1.0f, 0.0f);
            else if (controls->flags & VEHICLE_CONTROL_ACCELERATE)
                pv->throttle = Clamp(pv->throttle + dt, 0.0f, 1.0f);
            else
                pv->throttle *= 1.0f - 15.0f * dt;
        }
    }
    const bool idle = controls && !(controls->flags & (VEHICLE_CONTROL_ACCELERATE | VEHICLE_CONTROL_BRAKE)) &&
                      controls->steer < 0.01f && Dot(v, v) < 0.0025f;
    pv->flags = idle ? (pv->flags | POVEHICLE_PARKED) : (pv->flags & ~POVEHICLE_PARKED);
    poVehicle_ShareAxleSpin(pv, dt);
    if (pv->smoothedAirborne >= 0.01f) {
        // Reset as soon as the smoothed airborne value reaches 0.01, so the peak is gathered
        // afresh once the wheels are firmly down.
        pv->maxTyreForce = 0.0f;
    } else {
        float top = 0.0f;
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            top = std::fmax(top, Length(pv->wheels[i]->tyreForce));
        top = std::fmin(top, 5.0f);
        pv->maxTyreForce += Clamp01(dt * 30.0f) * (top - pv->maxTyreForce);
    }
    poVehicle_AlignInAir(pv);
    if (poVehicle* trailer = pv->trailer; trailer && trailer->body) {
        const KineVec4 dir = Normalised(Sub(m.row[3], trailer->body->matrix.row[3]));
        // Rounding can push the product of two unit vectors just past 1, where asin gives NaN,
        // hence the clamp. A value of 0.5 means the towing vehicle lies 30 degrees to the
        // trailer's side.
        const float d = Clamp(Dot(trailer->body->matrix.row[0], dir), -1.0f, 1.0f);
        const int32_t a16 = int32_t(std::asin(d) * kAngleUnitsPerRadian);
        const float degrees = float(int16_t(a16 & 0xFFFF)) / 182.04445f;
        for (int32_t i = 0; i < trailer->wheelCount; ++i) {
            VehicleWheel* w = trailer->wheels[i];
            // Front trailer wheels turn towards the towing vehicle and those behind the origin
            // stay straight, so the trailer follows.
            w->steerAngle = w->mount.z >= 0.0f ? degrees * w->steering : 0.0f;
        }
    }
    poVehicle_ApplyForces(pv);
    pv->bodyMatrix = pv->body->matrix;
}
