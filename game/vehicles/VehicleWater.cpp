/*
 * Moves floating vehicles by editing the velocity and force of their physics body. Propulsion
 * ramps a stored water speed, turns it into an impulse and then limits the resulting forward
 * speed, while drag takes a fixed step off the horizontal velocity. The path function pushes
 * player-driven boats from one spline point towards the next. It also owns the path bit in the
 * vehicle's flags: while that bit is set, propulsion does nothing, so its effect depends on the
 * latest path call.
 */
#include "game/vehicles/VehicleWater.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelPaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleRequests.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Cleared at the start of each Vehicle_FollowPathSpline call and set again only if the boat is
// moving along its path. Drag does not look at it.
constexpr uint32_t kOnPath = 1u << 22;

// Taken from the first vehicle that is pushed, kept for the run.
bool gPropulsionTaken = false;
KineVec4 gPropulsionPoint;

// A zero vector comes back as zero instead of dividing by zero, so callers need no check of their
// own. The w of 0 marks a direction, not a point.
KineVec4 Unit(KineVec4 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? KineVec(v.x / l, v.y / l, v.z / l, 0) : KineVec(0, 0, 0, 0);
}

// Exactly half submerged does not count: the fraction has to exceed 0.5.
bool Afloat(const VehicleInstance* vi)
{
    return vi->character && vi->character->waterSurface && vi->waterFraction > 0.5f;
}

} // namespace

void Vehicle_ResetPropulsionPoint() { gPropulsionTaken = false; }

void Vehicle_WaterPropulsion(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || !pv->body->state || !Afloat(vi) || (vi->flags & kOnPath))
        return;
    const float dt = Game_FrameTime;
    // Control bit 0x8 overrides the requested target, whatever its value.
    const float target = (vi->controlBits & 0x8u) ? -0.2f : vi->waterTargetSpeed;
    // The min and max stop the ramp exactly on the target. Braking uses a factor ten times larger
    // than accelerating: a brakePower of 100 with a frame of 0.05 s lowers the speed by 0.05, an
    // enginePower of 100 raises it by 0.005.
    if (target > vi->waterSpeed)
        vi->waterSpeed = std::min(vi->waterSpeed + pv->enginePower * 0.001f * dt, target);
    else if (target < vi->waterSpeed)
        vi->waterSpeed = std::max(vi->waterSpeed - pv->brakePower * 0.01f * dt, target);
    if (!gPropulsionTaken) {
        gPropulsionPoint = KineVec(0, 0, -pv->wheelbase, 1);
        gPropulsionTaken = true;
    }
    const KineMatrix& m = pv->body->matrix;
    const KineVec4 f = Unit(m.row[2]);
    const KineVec4& p = gPropulsionPoint;
    KineVec4 world;
    // Takes the point from the body's axes to the world: each axis row scaled by its coordinate,
    // plus the translation in row 3.
    for (int k = 0; k < 3; ++k)
        world[k] = p.x * m.row[0][k] + p.y * m.row[1][k] + p.z * m.row[2][k] + m.row[3][k];
    world.w = 1.0f;
    KineBodyState* state = pv->body->state;
    state->ApplyImpulseAtPoint(KineVec(50.0f * vi->waterSpeed * f.x, 50.0f * vi->waterSpeed * f.y,
                                       50.0f * vi->waterSpeed * f.z, 0),
                               world);
    KineVec4& v = state->velocity;
    // Only the horizontal parts are summed, so vertical velocity does not count as forward speed.
    const float s = v.x * f.x + v.z * f.z;
    // Stored before the clamp below, so readers get the measured speed and not the limited one.
    pv->forwardSpeed = s;
    pv->speed = std::fabs(s);
    vi->forwardSpeed = s;
    const float top = vi->baseTopSpeed;
    // With a top speed of 10 the reverse limit is max(-5, -2) = -2; with 3 it is max(-1.5, -2) =
    // -1.5.
    float push = 0.0f;
    if (s > top) {
        push = top - s;
    } else {
        // Half the top speed backwards, but never beyond 2.
        const float r = std::max(-0.5f * top, -2.0f);
        if (s < r)
            push = r - s;
    }
    // Adding the excess along the forward axis leaves sideways motion alone: at 25 with a top
    // speed of 10, push is -15.
    v.x += push * f.x;
    v.y += push * f.y;
    v.z += push * f.z;
}

void Vehicle_WaterDrag(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || !pv->body->state || !Afloat(vi))
        return;
    const KineMatrix& m = pv->body->matrix;
    // Both axes are flattened first, so drag never changes the vertical velocity.
    const KineVec4 r = Unit(KineVec(m.row[0].x, 0, m.row[0].z, 0));
    const KineVec4 f = Unit(KineVec(m.row[2].x, 0, m.row[2].z, 0));
    KineVec4& v = pv->body->state->velocity;
    // Only the sign of the motion matters, not its size, and the step is per call, not scaled by
    // frame time. Velocity (-2, 0, 4) with drags 0.5 and 0.1 becomes (-1.5, 0, 3.9) for an
    // unrotated hull.
    const float sr = (v.x * r.x + v.y * r.y + v.z * r.z) >= 0.0f ? 1.0f : -1.0f;
    const float sf = (v.x * f.x + v.y * f.y + v.z * f.z) >= 0.0f ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k)
        v[k] += -vi->fluidDrag[0] * sr * r[k] - vi->fluidDrag[1] * sf * f[k];
}

void Vehicle_FollowPathSpline(VehicleInstance* vi)
{
    if (!vi)
        return;
    // Cleared before the checks, so every early return leaves the vehicle off the path.
    vi->flags &= ~kOnPath;
    poVehicle* pv = vi->controller;
    CharacterInstance* c = vi->character;
    if (!(vi->flags & VEHICLE_PLAYER_DRIVEN) || !pv || !pv->body || !pv->body->state || !c)
        return;
    // The result is cached on the vehicle; the search repeats on each call while it is null.
    if (!vi->pathSpline && c->typeName && gCurrentWorld) {
        if (strcasecmp(c->typeName, "RAFT") == 0)
            vi->pathSpline = Level_FindNamedObject(gCurrentWorld, "RAFTSPLINE");
        else if (strcasecmp(c->typeName, "DINGY") == 0)
            vi->pathSpline = Level_FindNamedObject(gCurrentWorld, "DINGYSPLINE");
    }
    const RySceneSpline* spline = vi->pathSpline;
    const int32_t n = spline ? std::min<int32_t>(spline->pointCount, int32_t(spline->points.count)) : 0;
    if (n <= 0 || !spline->points.data)
        return;
    const KineVec4& at = pv->body->matrix.row[3];
    int32_t nearest = 0;
    float best = 1000000.0f;
    // Squared distances on the ground plane; height is ignored. On a tie the lower index wins, and
    // if every point is 1000 units or more away, nearest stays 0.
    for (int32_t i = 0; i < n; ++i) {
        const RyPoint3& p = spline->points.data[i];
        const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    KineVec4& v = pv->body->state->velocity;
    if (nearest == 0 && !c->controlling && pv->speed <= 0.1f) {
        v = KineVec(0, 0, 0, 0);
        return;
    }
    // The last point has no successor, and this return also keeps the nearest + 1 read below
    // within the list.
    if (nearest == n - 1)
        return;
    if (v.x * v.x + v.y * v.y + v.z * v.z > 0.5f)
        vi->flags |= kOnPath;
    const RyPoint3& a = spline->points.data[nearest];
    const RyPoint3& b = spline->points.data[nearest + 1];
    // Two points at the same ground position give a zero direction and therefore no push.
    const KineVec4 d = Unit(KineVec(b.x - a.x, 0, b.z - a.z, 0));
    pv->body->state->AddForce(KineVec(gVehiclePathPushForce * d.x, 0, gVehiclePathPushForce * d.z, 0));
    // The wake.
    VehicleManager* m = vi->manager;
    // The low 16 bits are the effect id, read as signed so that 0xFFFF means none; bit 16 selects
    // a timed effect instead of particles.
    if (!m || int16_t(m->effectIds[14] & 0xFFFFu) < 0)
        return;
    const float point[3] = {at.x, at.y, at.z};
    const int32_t effect = int32_t(m->effectIds[14] & 0xFFFFu);
    if (m->effectIds[14] & 0x10000u) {
        Vehicles_StartTimedEffect(effect, point);
    } else {
        const int32_t count = int32_t(std::max(std::fabs(vi->forwardSpeed) * 120.0f, 0.0f));
        Vehicles_EmitParticles(effect, point, nullptr, count, Game_FrameTime);
    }
}
