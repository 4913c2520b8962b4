/*
 * Draws a vehicle's wheels, axles and shocks and starts its particle effects for dust, splashes,
 * landings, impacts and lost armour. Vehicle_Draw takes a snapshot of the wheels, draws the parts
 * from it and from the wheels' own matrices, and then hands over to Vehicle_UpdateEffects, so
 * cooldowns and one-shot flags move on as part of drawing. Effects are named by an index into the
 * manager's effect table, which Vehicle_EffectId looks up. Matrices work on row vectors: Mul
 * applies its left operand first, and the translation sits in row 3.
 */
#include "game/vehicles/VehicleDraw.h"
#include "game/characters/MagicEffects.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleEmitters.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <cmath>

using namespace kine;

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kInWater = 0x1u, kInWaterWas = 0x2u, kUnderSurface = 0x4u, kUnderSurfaceWas = 0x8u;
constexpr float kNoWater = 2000000.0f; // the character's water height when no water is under it

// A 16-bit angle from radians.
uint32_t Angle16(float radians) { return uint32_t(int32_t(radians * (65536.0f / kTwoPi))) & 0xFFFFu; }

KineMatrix RotationX(uint32_t a)
{
    const float c = Angle_Cos16(a), s = Angle_Sin16(a);
    KineMatrix r;
    r.row[0] = KineVec(1, 0, 0, 0);
    r.row[1] = KineVec(0, c, s, 0);
    r.row[2] = KineVec(0, -s, c, 0);
    r.row[3] = KineVec(0, 0, 0, 1);
    return r;
}

KineMatrix RotationY(uint32_t a)
{
    const float c = Angle_Cos16(a), s = Angle_Sin16(a);
    KineMatrix r;
    r.row[0] = KineVec(c, 0, -s, 0);
    r.row[1] = KineVec(0, 1, 0, 0);
    r.row[2] = KineVec(s, 0, c, 0);
    r.row[3] = KineVec(0, 0, 0, 1);
    return r;
}

KineMatrix FromFloats(const float* f)
{
    KineMatrix m;
    for (int32_t r = 0; r < 4; ++r)
        m.row[r] = KineVec(f[r * 4], f[r * 4 + 1], f[r * 4 + 2], f[r * 4 + 3]);
    return m;
}

bool Suspended(const CharacterInstance* c) { return (c->stateFlags >> 24) != 0; }

void DrawPart(void* special, const KineMatrix& m)
{
    Vehicles_DrawPart(special, m.Data());
}

// The dust effect index of a wheel's surface kind, and the landing effect
// seven further on.
int32_t DustEffect(uint32_t surface)
{
    // The results run from 9 to 15, and adding 7 for a landing and 14 for night gives four blocks
    // side by side: 9-15 dust, 16-22 landing, 23-29 night dust, 30-36 night landing. A new index
    // outside 9 to 15 would run into a neighbouring block.
    switch (surface) {
    case 3: case 5: return 14;
    case 4: case 27: return 11;
    case 9: case 10: return 13;
    case 11: case 28: return 15;
    case 25: case 30: return 9;
    case 26: case 31: return 10;
    default: return 12;
    }
}

int32_t Night(const VehicleInstance* vi)
{
    return vi->manager && (vi->manager->flags & VEHICLE_MANAGER_NIGHT) ? 14 : 0;
}

} // namespace

uint32_t Vehicle_EffectId(const VehicleInstance* vi, int32_t n)
{
    if (!vi || !vi->manager || n < 0 || n >= VEHICLE_EFFECT_NAMES)
        return 0xFFFFu;
    return vi->manager->effectIds[n];
}

void Vehicle_EmitEffect(const VehicleInstance* vi, int32_t n, const float* p, float scale)
{
    // Bits 0 to 15 hold the effect number, bit 16 marks a timed effect. Testing the low half alone
    // lets 0x1FFFF count as none too. A timed effect takes just the position; the scale is
    // dropped.
    const uint32_t id = Vehicle_EffectId(vi, n);
    if ((id & 0xFFFFu) == 0xFFFFu)
        return;
    if (id & 0x10000u) {
        Vehicles_StartTimedEffect(int32_t(id & 0xFFFFu), p);
    } else {
        int16_t handle = -1; // a one-shot: the particle system lets it go when it is done
        Particles_StartEmitterScaled(&handle, int32_t(id & 0xFFFFu), p, nullptr, nullptr, 1, scale);
    }
}

void Vehicle_BurstEffect(const VehicleInstance* vi, int32_t n, const float* p, const float* vel, int32_t count,
                         float scale)
{
    const uint32_t id = Vehicle_EffectId(vi, n);
    if ((id & 0xFFFFu) == 0xFFFFu)
        return;
    if (id & 0x10000u) {
        Vehicles_StartTimedEffect(int32_t(id & 0xFFFFu), p);
    } else {
        static const float kStill[3] = {};
        Particles_EmitVelScaled(int32_t(id & 0xFFFFu), p, vel ? vel : kStill, count, Game_FrameTime, nullptr, nullptr,
                                scale);
    }
}

const VehicleWheelSnapshot* poVehicle_BuildWheelSnapshot(poVehicle* pv)
{
    if (!pv || !(pv->flags & POVEHICLE_SET_UP) || !pv->body) {
        if (pv)
            pv->stepMarker = 0;
        return nullptr;
    }
    VehicleWheelSnapshot& s = pv->snapshot;
    // The snapshot is built once and reused while stepMarker is set, so the drawing and the
    // effects of a frame see the same wheels. After the body moves the marker must be cleared, or
    // the old matrices come back.
    if (pv->stepMarker)
        return &s;
    pv->stepMarker = 1;
    s.matrix = pv->body->matrix;
    // Copied without a limit; readers of the snapshot must bound their own loops by
    // VEHICLE_MAX_WHEELS, and must skip null wheels, whose slots keep old contents.
    s.wheelCount = pv->wheelCount;
    for (uint16_t i = 0; i < pv->wheelCount && i < VEHICLE_MAX_WHEELS; ++i) {
        const VehicleWheel* w = pv->wheels[i];
        VehicleWheelScratch& out = s.wheels[i];
        if (!w)
            continue;
        const bool right = w->mount.x >= 0.0f;
        // rotation is a rolled length, so 0.7 at a radius of 0.35 is a spin of 2 radians. A zero
        // radius gives no spin instead of a division by zero.
        float spin = w->radius > 0.0f ? w->rotation / w->radius : 0.0f;
        float yaw = pv->steerAngle * w->steering;
        yaw = yaw < -45.0f ? -45.0f : (yaw > 45.0f ? 45.0f : yaw);
        // Wheels on the right are turned half round, which reverses their axle, so the spin is
        // negated to keep them rolling the same way. A steer of 30 degrees becomes 210 there, or
        // 38229 as a 16-bit angle (65536 / 360 = 182.04445 per degree).
        if (right) {
            spin = -spin;
            yaw += 180.0f;
        }
        KineMatrix local = Mul(RotationX(Angle16(spin)), RotationY(uint32_t(int32_t(yaw * 182.04445f)) & 0xFFFFu));
        local.row[3] = KineVec(w->mount.x, w->mount.y, w->mount.z, 1.0f);
        out.local = local;
        out.display = Mul(local, s.matrix);
        const KineVec4& d = out.display.row[3];
        out.contactPoint = KineVec(d.x - w->radius * w->contactNormal.x, d.y - w->radius * w->contactNormal.y,
                                   d.z - w->radius * w->contactNormal.z, 1.0f);
        out.tyreForce = w->tyreForce;
        out.tyreForceLength = std::sqrt(Dot(w->tyreForce, w->tyreForce));
        out.compressionChange = w->compression - w->previousCompression;
        out.surface = w->surface;
    }
    return &s;
}

void Vehicle_Draw(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c || !(vi->flags & VEHICLE_READY) || Suspended(c) || !c->vehicleActive || (vi->secondFlags & 0x80u))
        return;
    if (vi->flags & VEHICLE_NOT_DRIVABLE) {
        if (vi->type == VEHICLE_AIRCRAFT)
            Vehicle_UpdateEffects(vi);
        return;
    }
    poVehicle* pv = vi->controller;
    const VehicleWheelSnapshot* snap = poVehicle_BuildWheelSnapshot(pv);
    if (!snap)
        return;
    KineMatrix M;
    Vehicle_GetMatrix(vi, M);
    for (uint32_t i = 0; i < snap->wheelCount && i < uint32_t(VEHICLE_MAX_WHEELS); ++i) {
        const VehicleWheel* w = pv->wheels[i];
        if (!w)
            continue;
        const KineMatrix W = Mul(RotationX(Angle16(w->radius > 0.0f ? w->rotation / w->radius : 0.0f)), w->matrix);
        const VehicleVisual& wheel = vi->wheelVisuals[i];
        const KineMatrix L = FromFloats(wheel.matrix);
        KineMatrix model;
        // The wheel models are made at radius 0.1; those on the right are turned round.
        const float k = 10.0f * w->radius;
        const float flip = snap->wheels[i].local.row[3].x >= 0.0f ? -1.0f : 1.0f;
        for (int32_t r = 0; r < 3; ++r) {
            const KineVec4 row = ToWorldDir(L.row[r], W);
            // Flipping rows 0 and 2 but not 1 is a half turn about the model's y axis, not a
            // mirroring, so the winding of the faces holds. With a radius of 0.35 the scale k is
            // 3.5.
            const float f = (r == 1 ? 1.0f : flip) * k;
            model.row[r] = KineVec(row.x * f, row.y * f, row.z * f, 0.0f);
        }
        // The offset turns with the body matrix M and not with W, or the model's centre would
        // circle the axle as the wheel spins.
        const KineVec4 t = ToWorldDir(L.row[3], M);
        model.row[3] = KineVec(W.row[3].x + t.x, W.row[3].y + t.y, W.row[3].z + t.z, 1.0f);
        if (wheel.flags & 0x1u) {
            DrawPart(wheel.special, model);
            KineMatrix mirrored;
            if (c->mirrorValid &&
                Matrix_MirrorAxis(model.Data(), c->mirrorAxis, c->mirrorCoordinate, kNoCoordinate, mirrored.Data())) {
                RyRndrBeginOverride(0);
                DrawPart(wheel.special, mirrored);
                RyRndrEndOverride();
            }
        }
        const VehicleVisual& axle = vi->axleVisuals[i];
        const KineVec4 p = ToWorldPoint(KineVec(axle.matrix[12], axle.matrix[13], axle.matrix[14], 1.0f), M);
        const KineVec4& centre = W.row[3];
        KineMatrix part;
        if ((axle.flags & 0x1u) && axle.special) {
            Vehicle_StretchedPartMatrix(vi, part, p, centre, axle.b * 0.015f);
            DrawPart(axle.special, part);
        }
        const VehicleVisual& shock = vi->shockVisuals[i];
        if ((shock.flags & 0x1u) && shock.special) {
            // a is the share of the way from the axle's mount to the wheel centre: 0 ends the
            // shock at p, 1 at the centre. p is computed even when no axle is drawn, because it is
            // needed here.
            const KineVec4 target = KineVec(p.x + (centre.x - p.x) * shock.a, p.y + (centre.y - p.y) * shock.a,
                                            p.z + (centre.z - p.z) * shock.a, 1.0f);
            const KineVec4 q = ToWorldPoint(KineVec(shock.matrix[12], shock.matrix[13], shock.matrix[14], 1.0f), M);
            Vehicle_StretchedPartMatrix(vi, part, q, target, shock.b * 0.01f);
            DrawPart(shock.special, part);
        }
    }
    Vehicle_UpdateEffects(vi);
    Vehicle_DrawMarker(vi);
    Character_DrawMarkTimer(c);
}

void Vehicle_UpdateWheelEffects(VehicleInstance* vi)
{
    CharacterInstance* c = vi->character;
    uint32_t& f = vi->secondFlags;
    // Old Was bits go, current bits move into their place, then the current ones are cleared to be
    // set afresh: 0x5 becomes 0xA. This comes before the early returns, so a vehicle off the
    // ground still loses kInWater.
    f = (f & ~(kInWaterWas | kUnderSurfaceWas)) | ((f & kInWater) << 1) | ((f & kUnderSurface) << 1);
    f &= ~(kInWater | kUnderSurface);
    // Without the kNoWater test, any height below about 2000000 would count as under water. The
    // margin is 0.1: with the surface at 10, a height of 9.85 is under and 9.95 is not.
    if (c->waterHeight != kNoWater && c->position[1] < c->waterHeight - 0.1f)
        f |= kUnderSurface;
    poVehicle* pv = vi->controller;
    if (!pv || (pv->flags & POVEHICLE_LOW_CONTACT))
        return;
    const VehicleWheelSnapshot* snap = poVehicle_BuildWheelSnapshot(pv);
    if (!snap)
        return;
    const KineVec4 v = pv->body && pv->body->state ? pv->body->state->velocity : KineVec(0, 0, 0, 0);
    const float dt = Game_FrameTime;
    for (uint32_t i = 0; i < snap->wheelCount && i < uint32_t(VEHICLE_MAX_WHEELS); ++i) {
        const VehicleWheel* w = pv->wheels[i];
        if (!w || !(vi->wheelVisuals[i].flags & 0x2u))
            continue;
        const float* p = snap->wheels[i].contactPoint.Data();
        int32_t dust = DustEffect(snap->wheels[i].surface) + Night(vi);
        if (snap->wheels[i].surface == 3 || snap->wheels[i].surface == 5) {
            const float splash[3] = {v.x * 0.25f, v.y * 0.25f + 0.5f * dt, v.z * 0.25f};
            const int32_t count = int32_t(std::fmax(60.0f * std::fabs(pv->forwardSpeed), 0.0f));
            Vehicle_BurstEffect(vi, dust, p, splash, count, 1.0f);
            f |= kInWater;
        }
        const float k = w->slipAmount;
        // A slip of 0.6 gives a count of 3 + 57 * 0.6 = 37 at 0.61 of skidScale; from 1.0 on the
        // count stays at 60 and the scale at the full skidScale.
        if (k > 0.5f) {
            const float vel[3] = {0.25f * w->slip.x, 0.25f * w->slip.y, 0.25f * w->slip.z};
            const int32_t count = k >= 1.0f ? 60 : int32_t(3.0f + 57.0f * k);
            Vehicle_BurstEffect(vi, dust, p, vel, count, (0.025f + 0.975f * std::fmin(k, 1.0f)) * vi->skidScale);
        }
        if (vi->skidAmount > 0.0f)
            Vehicle_BurstEffect(vi, dust, p, nullptr, int32_t(60.0f - 57.0f * std::fmin(vi->skidAmount, 1.0f)),
                                vi->skidScale);
    }
}

void Vehicle_UpdateEffects(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    if (!c || !c->vehicleActive)
        return;
    poVehicle* pv = vi->controller;
    // Landing: low contact last frame, contact now, after long enough in the air.
    if ((vi->flags & VEHICLE_LOW_CONTACT_WAS) && !(vi->flags & VEHICLE_LOW_CONTACT) && pv &&
        pv->lowContactTime > 0.5f)
        vi->flags |= VEHICLE_LANDING_DUE;
    // The flag is taken down before the body is looked at, so a landing without a body is dropped
    // and not kept for later. On surface 3 the index is 14 + 7 = 21, by night 35.
    if (vi->flags & VEHICLE_LANDING_DUE) {
        vi->flags &= ~VEHICLE_LANDING_DUE;
        if (pv && pv->body) {
            const KineVec4& b = pv->body->matrix.row[3];
            const float p[3] = {b.x, c->groundHeight, b.z};
            Vehicle_EmitEffect(vi, DustEffect(vi->surfaceKind) + 7 + Night(vi), p, vi->skidScale);
        }
    }
    Vehicle_UpdateWheelEffects(vi);
    // Counted down before the impact below is judged. As each impact of 0.5 or more sets it back
    // to 0.2 s, a vehicle scraping along shows the effects once, and again only after a pause
    // without such impacts.
    vi->impactEffectCooldown = std::fmax(vi->impactEffectCooldown - Game_FrameTime, 0.0f);
    if (vi->contactCount > 0 && vi->strongestContact < vi->contactCount) {
        const VehicleContact& k = vi->contacts[vi->strongestContact];
        const float s = k.impactSpeed;
        const float* P = k.point.Data();
        if (s >= 0.5f) {
            if (vi->impactEffectCooldown <= 0.0f) {
                // An impact of 3.0 gives t = 0.5 and a scale of 0.625; 5.5 and above give 1.0.
                const float t = std::fmin(std::fmax((s - 0.5f) / 5.0f, 0.0f), 1.0f);
                Vehicle_EmitEffect(vi, 4, P, 0.25f + 0.75f * t);
                Vehicle_EmitEffect(vi, 5, P, 0.25f + 0.75f * t);
            }
            // Repeated impacts hold the cooldown.
            vi->impactEffectCooldown = 0.2f;
        }
        // Where the relative velocity runs at -s along the normal, adding normal * s cancels that
        // part and leaves the sliding across the surface. The squared length of 0.25 asks for a
        // sliding speed of at least 0.5.
        const KineVec4 r = KineVec(k.relativeVelocity.x + k.normal.x * s, k.relativeVelocity.y + k.normal.y * s,
                                   k.relativeVelocity.z + k.normal.z * s, 0.0f);
        if (s >= 0.01f && Dot(r, r) >= 0.25f) {
            const float t = std::fmin(std::fmax(s - 0.01f, 0.0f), 1.0f);
            Vehicle_BurstEffect(vi, 6, P, nullptr, int32_t(30.0f + 210.0f * t), 1.0f);
        }
    }
    Vehicle_UpdateDamageStage(vi);
    // Set when the armour is knocked off and cleared here at once, so three of effect 37 and one
    // of 38 come once for each loss.
    if (vi->flags & VEHICLE_ARMOUR_OFF) {
        vi->flags &= ~VEHICLE_ARMOUR_OFF;
        KineMatrix M;
        if ((vi->flags & VEHICLE_READY) && Vehicle_GetMatrix(vi, M)) {
            vi->effectPosition = KineVec(M.row[3].x, M.row[3].y + 0.35f, M.row[3].z, 1.0f);
            for (int32_t i = 0; i < 3; ++i)
                Vehicle_EmitEffect(vi, 37, vi->effectPosition.Data(), 1.0f);
            Vehicle_EmitEffect(vi, 38, vi->effectPosition.Data(), 1.0f);
        }
    }
    for (uint32_t i = 0; i < vi->emitterCount && i < uint32_t(VEHICLE_EMITTER_DEFS); ++i)
        Vehicle_UpdateEmitter(vi, &vi->emitters[i]);
    Vehicle_EmitDriveEffect(vi);
}

void Vehicle_DrawDecoration(int32_t, const float*, int32_t, float, float)
{
    // The vehicle bonus areas of this game give their characters no
    // decoration besides their own vehicle models.
}
