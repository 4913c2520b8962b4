/*
 * Runs a vehicle's emitter records and casts short rays at or from its body. Vehicle_UpdateEmitter
 * places a record in the world with the vehicle's matrix, drops it when it is inactive, out of
 * water or without an effect, then splits on kFinite. Continuous records emit particles at the
 * rate from VehicleEmitter_Rate or start a timed effect; finite ones first pass the test on
 * Vehicle_MotionMeasure, then start a timed effect or refresh one held by the manager. The ray
 * functions report their full length when there is no body or no hit.
 */
#include "game/vehicles/VehicleEmitters.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kVelocityLinked = 0x1, kActive = 0x2, kFinite = 0x4, kWaterOnly = 0x8, kHasVelocity = 0x10;

// Row-vector product: w = 1 adds the translation in row 3 and so moves a point, w = 0 only turns a
// direction. The result's own w is 1 in both cases.
KineVec4 Transform(const KineMatrix& m, float x, float y, float z, float w)
{
    return KineVec(x * m.row[0].x + y * m.row[1].x + z * m.row[2].x + w * m.row[3].x,
                   x * m.row[0].y + y * m.row[1].y + z * m.row[2].y + w * m.row[3].y,
                   x * m.row[0].z + y * m.row[1].z + z * m.row[2].z + w * m.row[3].z, 1.0f);
}

} // namespace

float Vehicle_MotionMeasure(const VehicleInstance* vi)
{
    if (vi->type == VEHICLE_BOAT || (vi->type == VEHICLE_AMPHIBIOUS && vi->waterFraction > 0.5f))
        return std::fabs(vi->forwardSpeed);
    if (vi->type == VEHICLE_AIRCRAFT)
        return vi->character ? std::fabs(vi->character->speed) : 0.0f;
    const poVehicle* pv = vi->controller;
    if (!pv || pv->wheelCount == 0)
        return 0.0f;
    // Wheel 0 stands in when no wheel is powered; if that slot is null too, the measure is 0.
    const VehicleWheel* w = pv->wheels[0];
    for (uint16_t i = 0; i < pv->wheelCount; ++i)
        if (pv->wheels[i] && (pv->wheels[i]->flags & WHEEL_POWERED)) {
            w = pv->wheels[i];
            break;
        }
    return w ? std::fabs(w->spin) : 0.0f;
}

int32_t VehicleEmitter_Rate(const VehicleInstance* vi, const VehicleEmitterDef* e)
{
    // Clamping keeps the rate between the two limits: with 2 and 10, a fraction of 0.5 gives 2 + 8
    // * 0.5 = 6, and 1.7 gives 10. The cast then cuts off any part of a particle.
    const float t = (e->flags & kVelocityLinked) ? std::min(std::max(vi->speedFraction, 0.0f), 1.0f) : 1.0f;
    return int32_t(float(e->rateMin) + float(int32_t(e->rateMax) - int32_t(e->rateMin)) * t);
}

void Vehicle_UpdateEmitter(VehicleInstance* vi, VehicleEmitterDef* e)
{
    KineMatrix m;
    if (!vi || !e || !(e->flags & kActive) || !Vehicle_GetMatrix(vi, m))
        return;
    // Positions are stored in 1/32 units, so 48 means 1.5.
    const KineVec4 p =
        Transform(m, float(e->position[0]) / 32.0f, float(e->position[1]) / 32.0f, float(e->position[2]) / 32.0f, 1.0f);
    const bool floats = vi->type == VEHICLE_BOAT || vi->type == VEHICLE_AMPHIBIOUS;
    // Exactly half in the water still counts as out of it. Types that don't float pass whatever
    // their waterFraction.
    if ((e->flags & kWaterOnly) && floats && vi->waterFraction <= 0.5f)
        return;
    // The low 16 bits are a signed index, so 0xFFFF becomes -1 and means no effect; bit 0x10000
    // above them picks a timed effect.
    const int16_t effect = int16_t(e->effect & 0xFFFFu);
    if (effect < 0)
        return;
    const bool timed = (e->effect & 0x10000u) != 0;
    const float point[3] = {p.x, p.y, p.z};
    if (!(e->flags & kFinite)) {
        // Starts on each call, without asking EffectsSystemSuspendedWord as the finite branch
        // does.
        if (timed) {
            Vehicles_StartTimedEffect(effect, point);
            return;
        }
        const int32_t rate = VehicleEmitter_Rate(vi, e);
        const float dt = Game_FrameTime;
        if (e->flags & kHasVelocity) {
            KineVec4 v = Transform(m, float(e->velocity[0]), float(e->velocity[1]), float(e->velocity[2]), 0.0f);
            const KineVec4* body = vi->controller && vi->controller->body && vi->controller->body->state
                                       ? &vi->controller->body->state->velocity
                                       : nullptr;
            // The body's velocity is added so that particles travel with the vehicle, and dt turns
            // the sum into movement for this frame: (4 + 10) * 0.02 = 0.28. Without a body state
            // only the emitter's own velocity counts.
            const float vel[3] = {(v.x + (body ? body->x : 0.0f)) * dt, (v.y + (body ? body->y : 0.0f)) * dt,
                                  (v.z + (body ? body->z : 0.0f)) * dt};
            Vehicles_EmitParticles(effect, point, vel, rate, dt);
        } else {
            Vehicles_EmitParticles(effect, point, nullptr, rate, dt);
        }
        return;
    }
    if ((e->flags & kVelocityLinked) && Vehicle_MotionMeasure(vi) < 0.01f)
        return;
    if (timed) {
        if (!EffectsSystemSuspendedWord)
            Vehicles_StartTimedEffect(effect, point);
        return;
    }
    // The emitter's own turn, then the vehicle's: its forward row is the direction.
    auto angle = [](uint8_t b) { return uint32_t(b) << 8; };
    // A byte covers a full turn in 256 steps, so 64 becomes 0x4000, a quarter turn. Adding that
    // same quarter to the angle makes the sine a cosine.
    const float sa = Angle_Sin16(angle(e->orientation[0])), ca = Angle_Sin16(angle(e->orientation[0]) + 0x4000);
    const float sb = Angle_Sin16(angle(e->orientation[1])), cb = Angle_Sin16(angle(e->orientation[1]) + 0x4000);
    const float sc = Angle_Sin16(angle(e->orientation[2])), cc = Angle_Sin16(angle(e->orientation[2]) + 0x4000);
    // Only the third row of the rotation is needed. A zero orientation gives {0, 0, 1}, which
    // leaves the vehicle's own forward row.
    const float r2[3] = {ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb};
    const KineVec4 fwd = Transform(m, r2[0], r2[1], r2[2], 0.0f);
    const float dir[3] = {fwd.x, fwd.y, fwd.z};
    // The record's address is its identity here, so repeated updates keep one live effect; the
    // record must stay in place between frames.
    VehicleEmitter_Refresh(vi->manager, &e->effect, point, dir, reinterpret_cast<uintptr_t>(e));
}

float Vehicle_RayToBody(VehicleManager* manager, const CharacterInstance* character, const float* point,
                        float length, float* out)
{
    VehicleInstance* vi = Vehicles_FindByCharacter(manager, character);
    Entity* body = vi && vi->controller ? vi->controller->body : nullptr;
    if (!body || !body->geom || !point)
        return length;
    const KineVec4& b = body->matrix.row[3];
    KineVec4 d = KineVec(b.x - point[0], b.y - point[1], b.z - point[2], 0.0f);
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The point is at the body's origin, so there is no direction and the division below would be
    // by zero.
    if (l <= 0.0f)
        return length;
    KineRay ray;
    KineCastSetDefaultFilters(ray);
    ray.origin = KineVec(point[0], point[1], point[2], 1.0f);
    // Scaled to exactly length, so a hit fraction of 0.2 on a ray of 20 is a distance of 4. A body
    // farther away than length is a miss.
    ray.displacement = KineVec(d.x / l * length, d.y / l * length, d.z / l * length, 0.0f);
    ray.layerMask = 0xFFFDu;
    FirstPointCollector hit;
    hit.Reset();
    // On a miss, out keeps whatever the caller had in it.
    if (!Entity::CastRay(body, ray, hit) || hit.fraction >= 1.0f || hit.fraction < 0.0f)
        return length;
    // The collector's point is in the body's frame; the world point lies on the ray.
    if (out)
        for (int k = 0; k < 3; ++k)
            out[k] = point[k] + ray.displacement[k] * hit.fraction;
    return hit.fraction * length;
}

float Vehicles_RayToBody(const CharacterInstance* character, const float* point, float length)
{
    // Without a manager the answer is the same as for a miss.
    return gVehicleManager ? Vehicle_RayToBody(gVehicleManager, character, point, length, nullptr) : length;
}

void Vehicle_EmitDriveEffect(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    KineMatrix m;
    // Only in the frame the character went under the water surface.
    if (!c || !c->wading || (vi->secondFlags & 0xCu) != 0x4u || !Vehicle_GetMatrix(vi, m))
        return;
    const float p[3] = {m.row[3].x, m.row[3].y - 0.5f, m.row[3].z};
    const bool night = vi->manager && (vi->manager->flags & VEHICLE_MANAGER_NIGHT);
    Vehicle_EmitEffect(vi, night ? 35 : 21, p, 1.0f);
}

void Vehicle_CheckArmourSurface(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!c || !(c->vehicleFlags & kCharVehicleArmoured) || !c->surfaceArmour || !pv || !pv->body || !pv->scene)
        return;
    RigidBody* body = pv->body;
    const KineVec4& b = body->matrix.row[3];
    KineRay ray;
    KineCastSetDefaultFilters(ray);
    // Runs from one unit above the body's origin to one below it, so ground farther down is not
    // found.
    ray.origin = KineVec(b.x, b.y + 1.0f, b.z, 1.0f);
    ray.displacement = KineVec(0, -2.0f, 0, 0);
    ray.layerMask = 0xFFFDu;
    FirstPointCollector hit;
    hit.Reset();
    // The vehicle's own body sits on layer 2 for the cast, which rays skip.
    const uint8_t layer = body->layer;
    // Nothing may return before the layer is put back, or the body would stay hidden from later
    // rays.
    body->layer = 2;
    const bool found = pv->scene->CastRay(ray, hit) && hit.fraction < 1.0f;
    body->layer = layer;
    if (found && hit.surfaceTag == 10 && (c->vehicleFlags & kCharVehicleArmoured)) {
        vi->flags |= VEHICLE_ARMOUR_OFF;
        // Clearing this bit makes the check at the top fail from now on, so no more rays are cast
        // for this character unless the bit is set again.
        c->vehicleFlags &= ~kCharVehicleArmoured;
    }
}
