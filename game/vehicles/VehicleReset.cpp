/*
 * Starts a reset or a jump from one control bit, plays the reset out over later calls, and keeps
 * an aircraft's chassis matched to its character. Vehicle_ResetOrJump fills resetTimer,
 * resetTarget and, for a hop, resetStart, and picks gVehicleResetMode; Vehicle_UpdateResetHop then
 * poses the body until that timer runs out. Both do nothing without a controller and a body.
 * Aircraft_Update stands apart from this pair and touches none of the reset fields.
 */
#include "game/vehicles/VehicleReset.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSounds.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>

uint8_t gVehicleResetMode = 0;

namespace {

constexpr float kResetTime = 0.75f;
constexpr uint32_t kEventSound = 0x10;
constexpr uint32_t kWipedOut = 1u << 29;

void StopBody(poVehicle* pv)
{
    if (pv && pv->body && pv->body->state) {
        pv->body->state->velocity = KineVec(0, 0, 0, 0);
        pv->body->state->angularVelocity = KineVec(0, 0, 0, 0);
    }
}

// A full turn is 65536 heading units and heading 0 faces +z: 0x4000 gives a = pi/2, so row 2, the
// forward axis, becomes (1, 0, 0). The yaw written back by the hop relies on the same convention.
KineMatrix HeadingMatrix(uint16_t heading, const KineVec4& at)
{
    const float a = float(heading) * (6.28318531f / 65536.0f);
    const float cs = std::cos(a), sn = std::sin(a);
    KineMatrix m = KineIdentity();
    m.row[0] = KineVec(cs, 0, -sn, 0);
    m.row[2] = KineVec(sn, 0, cs, 0);
    m.row[3] = KineVec(at.x, at.y, at.z, 1.0f);
    return m;
}

// True when something lies within 0.6 above the body.
bool HeadroomBlocked(poVehicle* pv)
{
    if (!pv->scene || !pv->body)
        return false;
    Geom* g = pv->body->geom;
    const uint8_t saved = g ? g->flags : 0;
    // The sweep starts at the body's own origin, so its geom is hidden from queries meanwhile;
    // otherwise the vehicle could be taken for its own ceiling.
    if (g)
        g->flags &= uint8_t(~GEOMF_QUERYABLE);
    SphereRay ray;
    KineCastSetDefaultFilters(ray);
    ray.origin = pv->body->matrix.row[3];
    ray.displacement = KineVec(0, 0.6f, 0, 0);
    ray.radius = 0.1f;
    FirstPointCollector hit;
    hit.Reset();
    const bool blocked = pv->scene->CastSphere(ray, hit) && hit.fraction < 1.0f;
    if (g)
        g->flags = saved;
    return blocked;
}

// Only bikes have a wipe-out to end. Wheel loads and the lift-off timer are cleared along with the
// flags, so no values from the fall remain in them.
void EndWipeOut(VehicleInstance* vi)
{
    poVehicle* pv = vi->controller;
    if (vi->type != VEHICLE_BIKE || !pv)
        return;
    pv->liftOffTimer = 0.0f;
    for (uint16_t i = 0; i < pv->wheelCount; ++i)
        if (pv->wheels[i])
            pv->wheels[i]->load = pv->wheels[i]->smoothedLoad = 0.0f;
    pv->flags &= ~POVEHICLE_WIPED_OUT;
    vi->bikeWipeOutTimer = 0.0f;
    vi->flags &= ~kWipedOut;
}

bool Afloat(const VehicleInstance* vi)
{
    return vi->type == VEHICLE_AMPHIBIOUS && vi->waterFraction > 0.5f && (vi->flags & VEHICLE_ON_WATER);
}

} // namespace

void Vehicle_ResetOrJump(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body)
        return;
    KineBodyState* state = pv->body->state;
    // A running cooldown blocks resets as well as jumps, since the return comes before the button
    // is read.
    if (vi->jumpCooldown > 0.0f) {
        // Counts down only on the way down.
        if (state && state->velocity.y < 0.0f)
            vi->jumpCooldown -= Game_FrameTime;
        return;
    }
    if (!(vi->controlBits & 0x1u))
        return;
    // Row 1 is the body's up axis; y below 0.1 means a tilt of more than about 84 degrees.
    const bool overturned = pv->body->matrix.row[1].y < 0.1f;
    if ((pv->speed < 0.3f || vi->upsideDownTimer > 1.5f) && vi->resetTimer <= 0.0f && overturned) {
        vi->stuckTimer = 0.0f;
        vi->bumpCooldown = 0.0f;
        vi->resetTimer = kResetTime;
        // The hop rises 0.6 above its straight path, the same length as the headroom sweep. A
        // blocked sweep therefore selects direct placement at the character's safe position, or on
        // the spot without a character.
        if (HeadroomBlocked(pv)) {
            vi->settle = 0.5f;
            gVehicleResetMode = 1;
            const float* safe = vi->character ? vi->character->safePosition : nullptr;
            vi->resetTarget = safe ? KineVec(safe[0], safe[1], safe[2], 1.0f) : pv->body->matrix.row[3];
        } else {
            vi->resetStart = pv->body->matrix;
            vi->resetTarget = pv->body->matrix.row[3];
            vi->resetTarget.w = 1.0f;
            gVehicleResetMode = 0;
        }
        StopBody(pv);
        vi->secondFlags |= kEventSound;
    }
    const bool land = vi->type == VEHICLE_CAR || vi->type == VEHICLE_BIKE ||
                      (vi->type == VEHICLE_AMPHIBIOUS && !Afloat(vi));
    // Land vehicles may not jump with the low-contact flag set. A floating amphibian skips that
    // test; boats and aircraft fail Afloat and leave.
    if (land) {
        if (pv->flags & POVEHICLE_LOW_CONTACT)
            return;
    } else if (!Afloat(vi)) {
        return;
    }
    if (vi->jumpPower > 0.0f && state) {
        state->velocity.y += vi->jumpPower;
        vi->secondFlags |= kEventSound;
        vi->jumpCooldown = 0.5f;
    }
}

void Vehicle_UpdateResetHop(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || vi->resetTimer <= 0.0f)
        return;
    const uint16_t heading = vi->character ? vi->character->yaw : 0;
    const float dt = Game_FrameTime;
    if (gVehicleResetMode == 1) {
        // Direct placement is repeated on each call until the timer ends, which holds the vehicle
        // at the target for the whole reset.
        poVehicle_Place(pv, HeadingMatrix(heading, vi->resetTarget));
        StopBody(pv);
        vi->settle = 0.25f;
        vi->resetTimer -= dt;
        if (vi->resetTimer <= 0.0f)
            EndWipeOut(vi);
        vi->flags &= ~((1u << 18) | (1u << 19));
        pv->airborne = pv->lowContactTimer = pv->lowContactTime = 0.0f;
        pv->flags &= ~(0x800u | POVEHICLE_LOW_CONTACT);
        return;
    }
    // Progress runs from 0 towards 1 as the timer falls: 0.375 s left gives 1 - 0.375 / 0.75 =
    // 0.5. The timer has to start at kResetTime for the hop to begin at 0.
    const float t = std::fmin(std::fmax(1.0f - vi->resetTimer / kResetTime, 0.0f), 1.0f);
    KineMatrix target;
    Vehicle_SnapToGround(pv, target, HeadingMatrix(heading, vi->resetTarget));
    float lift = pv->spawnOffset;
    // A zero spawn offset falls back to the largest wheel radius plus 0.2, so a radius of 0.3
    // lifts by 0.5 along the target's up axis.
    if (lift == 0.0f) {
        float r = 0.0f;
        for (uint16_t i = 0; i < pv->wheelCount; ++i)
            if (pv->wheels[i])
                r = std::fmax(r, pv->wheels[i]->radius);
        lift = r + 0.2f;
    }
    for (int k = 0; k < 3; ++k)
        (&target.row[3].x)[k] += (&target.row[1].x)[k] * lift;

    float qa[4], qb[4], q[4], rot[16];
    RyMtxToQuat(&vi->resetStart.row[0].x, qa);
    RyMtxToQuat(&target.row[0].x, qb);
    RyQuatSlerp(q, qa, qb, t);
    RyQuatToMtx(q, rot);
    KineVec4 x = KineVec(rot[0], rot[1], rot[2], 0), y = KineVec(rot[4], rot[5], rot[6], 0);
    auto dir = [](KineVec4 v) {
        v.w = 0.0f;
        return v;
    };
    auto norm = [&](const KineVec4& v) { return dir(kine::Normalised(v)); };
    auto cross = [&](const KineVec4& a, const KineVec4& b) { return dir(kine::Cross(a, b)); };
    // The axes are rebuilt at right angles and unit length from the blended x and y, so rounding
    // in the quaternion steps does not skew the body matrix.
    x = norm(x);
    const KineVec4 z = norm(cross(x, y));
    y = cross(z, x);
    KineMatrix pose;
    pose.row[0] = x;
    pose.row[1] = y;
    pose.row[2] = z;
    const KineVec4& a = vi->resetStart.row[3];
    const KineVec4& b = target.row[3];
    // The sine adds nothing at either end and 0.6 at t = 0.5, which bends the straight path into
    // an arc.
    pose.row[3] = KineVec(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t + 0.6f * std::sin(3.14159265f * t),
                          a.z + (b.z - a.z) * t, 1.0f);

    if (CharacterInstance* c = vi->character) {
        // The heading is read back from the snapped target. Negative angles wrap through the
        // casts: facing -x gives about -16384, stored as about 49152.
        const KineVec4& f = target.row[2];
        uint16_t h = 0;
        if (f.x == 0.0f)
            h = f.z >= 0.0f ? 0 : 0x8000;
        else
            h = uint16_t(int32_t(std::atan2(f.x, f.z) * (65536.0f / 6.28318531f)));
        c->yaw = h;
        c->bodyYaw = h;
    }
    vi->settle = 0.25f;
    pv->body->SetMatrix(pose);
    StopBody(pv);
    vi->resetTimer -= dt;
    if (vi->resetTimer <= 0.0f)
        EndWipeOut(vi);
}

void Aircraft_Update(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c)
        return;
    vi->flags |= VEHICLE_NOT_DRIVABLE;
    // The character's own body is simulated again; it keeps off layer 8.
    c->stateFlags &= ~0x80u;
    c->flags4536 = (c->flags4536 & ~(1u << 8)) | (1u << 30);
    if (Entity* own = c->body) {
        if (own->type == ENTITY_BODY)
            static_cast<RigidBody*>(own)->flags &= uint8_t(~BODY_CONTINUOUS);
        const uint16_t before = own->ignoreLayers;
        own->ignoreLayers = uint16_t(before | (1u << 8));
        if (own->ignoreLayers != before)
            Entity::RefreshBroadPhase(own);
    }
    const float dt = Game_FrameTime;
    poVehicle* pv = vi->controller;
    const KineMatrix& M = vi->displayMatrix;
    if (pv && pv->body) {
        // The chassis follows the character, keyframed, out of every self-avoiding query.
        RigidBody* body = pv->body;
        Vehicle_SetBodyKinematic(body, true);
        StopBody(pv);
        body->layer = 2;
        const uint32_t def = Vehicles_DefinitionFlags(c);
        // When ridden, or more than 0.75 above ground with this definition flag, the chassis
        // leaves the scene and is only posed.
        const bool flyingHigh = (def & 0x4000u) && c->position[1] - c->groundHeight > 0.75f;
        if (!c->controlling && !flyingHigh) {
            if (!body->scene && pv->scene)
                pv->AddToScene(pv->scene);
            // MoveTo works through velocity and takes the inverse step; a zero step passes 0
            // instead of dividing by it.
            body->MoveTo(M, dt > 0.0f ? 1.0f / dt : 0.0f);
        } else {
            if (body->scene)
                pv->RemoveFromScene(body->scene);
            body->SetMatrix(M);
        }
    }
    const bool moving = pv && std::fabs(pv->speed) > 0.1f;
    // Presence changes by 1 per second, so going from 0 to 1 or back takes a full second.
    vi->driverPresence = (c->controlling || moving) ? std::fmin(vi->driverPresence + dt, 1.0f)
                                                    : std::fmax(vi->driverPresence - dt, 0.0f);
    Vehicle_UpdateDriver(vi, c);
    const float v = std::fabs(c->speed);
    const float a = std::fmin(v, 1.0f);
    // Grows with yaw assist and throttle and fades out as speed nears 1: yawAssist 0.05, speed 0.5
    // and throttle 1 give 0.05 * 10 * 0.5 = 0.25.
    const float amount = std::fmin(std::fmax(std::fabs(vi->yawAssist) * 10.0f * (1.0f - a) * vi->throttleInput, 0.0f), 1.0f);
    vi->skidAmount = amount <= 0.01f ? 0.0f : amount;
    vi->speedFraction = vi->baseTopSpeed > 0.0f ? std::fmin(v / vi->baseTopSpeed, 1.0f) : 0.0f;
    Vehicle_UpdateSounds(vi);
    Vehicle_UpdateSeatPoints(vi, c, M);
    // High in the air it shows the flying pose; lower, the damage pose.
    if (c->position[1] - c->groundHeight > 1.0f) {
        // addedLayers and damagePose keep their last values while this pose shows.
        c->removedLayers = 1;
        return;
    }
    vi->damagePose = Vehicle_DamagePoseIndex(c->hitPoints, (c->vehicleFlags & kCharVehicleArmoured) != 0);
    const VehicleDamageStageRecord& e = c->vehicleDamageStages[vi->damagePose];
    // A stage without the defined flag leaves both layer masks as they were.
    if (e.flags & kDamageStageDefined) {
        c->removedLayers = e.layersOff;
        c->addedLayers = e.layersOn;
    }
}
