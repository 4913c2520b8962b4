// The part pool: making, updating and ending parts, and the release of a
// timed-effect file slot's parts.
#include "gameapi/effects/objects/part/Parts.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/lights/DynamicLights.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>
#include <new>

// Each part lives in a record of the shared pool `effectParts`, and its live bit decides whether
// the record is in use. Part_Create claims a record and fills it from a description; Parts_Update
// then moves, sizes and turns it, runs its callbacks and life, and last places its emitter, trails
// and light. Part_Kill clears the live bit and lets go of what the part holds, while Parts_Draw
// draws models and can also end parts. The ring position, random seed and hit list in `partModule`
// are shared by all parts. Parts_Init has to provide the pool first: until then creation returns
// null and the loops do nothing.
PartModuleState partModule;

// The part's model through the scene draw, faded while it fades in or out.
static bool Parts_DrawModel(EffectPart* part, const float* matrix, float opacity)
{
    // The plain draw is taken when opacity is exactly 1, so a part outside its fade times skips
    // the faded path.
    const int shown = opacity != 1.0f ? RySpecialDrawFaded(part->specialRef, matrix, opacity, nullptr)
                                      : RySpecialDraw(part->specialRef, matrix, nullptr);
    return shown != 0;
}
// Parts_Draw tests this hook for null; with no hook nothing is drawn and no part is marked as
// seen.
PartDrawModel partDrawModel = Parts_DrawModel;

namespace {

// The two bits are read together: growing counts the timer up, grown counts it down towards the
// part's end, and neither means full size.
constexpr uint32_t kSizeBits = PART_FLAG_GROWING | PART_FLAG_GROWN;
// Seconds of growTimer that take the radius from zero to full.
constexpr float kGrowDuration = 0.5f;
// Seconds looked ahead by one sweep. With steps of 1/60 s a clear sweep covers about six of them,
// so a part in open air is not swept at every step.
constexpr float kPredictWindow = 0.1f;
// Compared with squared speeds, so a part counts as stopped below about 0.32 units per second.
constexpr float kRestSpeed2 = 0.1f;
constexpr uint32_t kModelRefused = uint32_t(TIMED_FX_MISSING_OBJECT);

float Speed2(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

bool Live(const EffectPart& p) { return (p.flags & PART_STATE_LIVE) != 0; }
// Either flag alone protects a live part from having its record taken when the pool is full.
bool Recyclable(const EffectPart& p) { return !(p.partFlags & PART_NEVER_RECYCLE) && !(p.collisionMask & PART_KEEP); }

uint32_t NextInt()
{
    // A linear congruential step that relies on unsigned wrap-around. All parts draw from the one
    // seed, so an extra draw anywhere shifts every later random value.
    partModule.seed = partModule.seed * 1664525u + 1013904223u;
    return partModule.seed;
}

void SetGrowing(EffectPart& p) { p.flags = (p.flags & ~kSizeBits) | PART_FLAG_GROWING; }
void SetFullSize(EffectPart& p) { p.flags &= ~kSizeBits; }

void DrawTumble(EffectPart& p)
{
    // The remainder is 0 to 65534, so the division gives 0 to 2 and the axis is 1 to 3, for X, Y
    // and Z in Rotate.
    p.tumbleAxis1 = uint8_t((NextInt() % 65535u) / 21845u + 1u);
    // Angles here have 65536 units to a turn, so the rate lies within one turn per second either
    // way.
    p.tumbleRate1 = int32_t((2.0f * Parts_Random() - 1.0f) * 65536.0f);
    // Redrawn until it differs from the first axis; two equal axes would amount to a single plain
    // spin.
    do
        p.tumbleAxis2 = uint8_t((NextInt() % 65535u) / 21845u + 1u);
    while (p.tumbleAxis2 == p.tumbleAxis1);
    p.tumbleRate2 = int32_t((2.0f * Parts_Random() - 1.0f) * 65536.0f);
}

void DrawSpin(EffectPart& p)
{
    // Each rate is the base plus or minus up to the range: base 1000 and range 200 give 800 to
    // 1200. A zero range gives the base itself but still uses up a random number.
    for (int a = 0; a < 3; ++a)
        p.spinRate[a] = int32_t((2.0f * Parts_Random() - 1.0f) * float(p.spinRange[a])) + p.spinBase[a];
}

// `position` is the value the motion code works on and the matrix row follows it, so this must run
// after the last change to position in an update.
void SyncPosition(EffectPart& p)
{
    p.matrix[12] = p.position[0];
    p.matrix[13] = p.position[1];
    p.matrix[14] = p.position[2];
}

// The box uses the full radius radiusA, not the current radiusB, so a growing part already has its
// final bounds.
void Bounds(EffectPart& p)
{
    for (int a = 0; a < 3; ++a) {
        p.boundsMin[a] = p.position[a] - p.radiusA;
        p.boundsMax[a] = p.position[a] + p.radiusA;
    }
}

int32_t Scaled(int32_t type, float scale)
{
    // Negative means no effect and stays -1, which callers test before looking the type up.
    if (type < 0)
        return -1;
    return scale != 1.0f ? Particles_GetScaledType(type, scale) : type;
}

void OneShot(int32_t type, float scale, const float* position)
{
    const int32_t t = Scaled(type, scale);
    if (t < 0 || !Particles_TypeAt(t))
        return;
    // The handle is dropped on return, so nothing here can move or stop this emitter later.
    int16_t handle = -1;
    Particles_StartEmitter(&handle, t, position, nullptr, nullptr, 1);
}

void StartPartEffect(int32_t definition, const float* at)
{
    if (definition >= 0)
        TimedFx_Start(definition, at, 1);
}

// Takes the part's body out of its physics world and releases its object.
void ReleaseBody(EffectPart& p)
{
    // Clearing the pointer makes a second call harmless, which matters because ending, reusing and
    // resetting a record can all come here.
    if (!p.physics)
        return;
    Parts_ReleaseBody(p.physics);
    p.physics = nullptr;
}

// An identity orientation turned so that its Y row points along v.
void AlignY(float* m, const float* v)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[15] = 1.0f;
    const float len = std::sqrt(Speed2(v));
    // Written as a negated test so that a NaN length also falls back to identity, as a zero vector
    // does.
    if (!(len > 0.0f)) {
        m[0] = m[5] = m[10] = 1.0f;
        return;
    }
    const float y[3] = {v[0] / len, v[1] / len, v[2] / len};
    // Any axis not along y makes the other two rows.
    const float ref[3] = {std::fabs(y[0]) < 0.9f ? 1.0f : 0.0f, std::fabs(y[0]) < 0.9f ? 0.0f : 1.0f, 0.0f};
    // z is ref cross y and x is y cross z. For v = (0, 2, 0), y is (0, 1, 0), ref is (1, 0, 0), z
    // becomes (0, 0, 1) and x (1, 0, 0): the identity. Switching ref at 0.9 keeps it well away
    // from y, so zl cannot be near zero.
    float z[3] = {ref[1] * y[2] - ref[2] * y[1], ref[2] * y[0] - ref[0] * y[2], ref[0] * y[1] - ref[1] * y[0]};
    const float zl = std::sqrt(Speed2(z));
    for (float& c : z)
        c /= zl;
    // y and z are unit length and at right angles, so x needs no scaling.
    const float x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
    for (int c = 0; c < 3; ++c) {
        m[c] = x[c];
        m[4 + c] = y[c];
        m[8 + c] = z[c];
    }
}

void Rest(EffectPart& p)
{
    // Set before the callback so that onRest sees a resting part. Move returns early for such a
    // part from then on.
    p.flags |= PART_STATE_REST;
    if (p.callbacks.onRest)
        p.callbacks.onRest(&p);
}


// The hit the last prediction found: reported, then a stop or a bounce, then
// the hit effects. Returns the step time left.
float HandleHit(EffectPart& p, float t)
{
    float s = t;
    const bool object = (p.flags & PART_FLAG_HIT_OBJECT) != 0;
    // The list holds four hits for the whole pool and Parts_Update empties it at each update;
    // further hits are not recorded.
    if ((p.partFlags & PART_REPORT_HITS) && object && partModule.hitCount < 4)
        partModule.hits[partModule.hitCount++] = int16_t(p.hitObject);
    if (p.partFlags & PART_STOP_AT_HIT) {
        Rest(p);
        // Coming to a stop on an object ends the part even without PART_END_AT_REST.
        if ((p.partFlags & PART_END_AT_REST) || object)
            Part_Kill(&p, 0);
    } else {
        // stepTime is the time that was left until the contact. With t = 0.016 and stepTime =
        // 0.004, the part is put at the contact point and has 0.012 left to fly with its new
        // velocity.
        s = t - p.stepTime;
        std::memcpy(p.position, p.contactPoint, sizeof p.position);
        const float* n = p.contactNormal;
        // Mirrors the velocity about the surface, for a unit normal: (1, -2, 0) on a floor with
        // normal (0, 1, 0) has dot -2 and becomes (1, 2, 0). A bounce of 0.75 then makes it (0.75,
        // 1.5, 0).
        const float dot = p.velocity[0] * n[0] + p.velocity[1] * n[1] + p.velocity[2] * n[2];
        for (int a = 0; a < 3; ++a)
            p.velocity[a] -= 2.0f * dot * n[a];
        // A bounce draws new turn rates, so the part leaves the surface turning differently.
        if (p.partFlags & PART_TUMBLE)
            DrawTumble(p);
        if (p.partFlags & PART_SPIN)
            DrawSpin(p);
        for (float& v : p.velocity)
            v *= p.bounce;
        if (Speed2(p.velocity) < kRestSpeed2) {
            Rest(p);
            if ((p.partFlags & PART_END_AT_REST) || object || (p.flags & PART_STATE_FELL))
                Part_Kill(&p, 0);
        } else if (p.flags & PART_STATE_FELL) {
            // A part below its kill height ends at its next hit, however fast it still is.
            Part_Kill(&p, 0);
        }
    }
    // The effects below also run for a part that has just been ended: Part_Kill leaves the contact
    // and effect fields in the record.
    if (p.hitEffectType != -1) {
        const int32_t type = Scaled(p.hitEffectType, p.effectScale);
        if (type >= 0 && Particles_TypeAt(type)) {
            int16_t handle = -1;
            Particles_StartEmitter(&handle, type, p.contactPoint, nullptr, nullptr, 1);
            if (handle != -1) {
                float m[16];
                AlignY(m, p.contactNormal);
                ParticleEmitter_SetMatrix(handle, m);
            }
        }
    }
    StartPartEffect(p.hitPartEffect, p.contactPoint);
    // May be called on a part that is no longer live, so the callback should look at the live bit
    // before treating it as flying.
    if (p.callbacks.onHit)
        p.callbacks.onHit(&p);
    return s;
}

void Plane(EffectPart& p, const float* old, float s)
{
    const float h = p.planeHeight;
    if (h == PART_NO_HEIGHT)
        return;
    // Arriving exactly at the height counts as crossing, starting exactly there does not, so a
    // part that lands on the plane splashes once and not again on the next step.
    const bool crossed = (old[1] < h && h <= p.position[1]) || (p.position[1] <= h && h < old[1]);
    if (!crossed)
        return;
    float d[3] = {p.position[0] - old[0], p.position[1] - old[1], p.position[2] - old[2]};
    // The share of the step flown before the crossing. A crossing implies old[1] differs from the
    // new height, so d[1] is not zero. From 1 to -1 with the plane at 0, f is 0.5.
    const float f = (h - old[1]) / d[1];
    const float at[3] = {old[0] + d[0] * f, old[1] + d[1] * f, old[2] + d[2] * f};
    OneShot(p.splashType, p.effectScale, at);
    StartPartEffect(p.splashPartEffect, at);
    // Without the bounce flag the part makes its splash and carries on through the plane.
    if (!(p.partFlags & PART_PLANE_BOUNCE))
        return;
    d[1] *= -p.bounce;
    p.velocity[0] *= p.bounce;
    // Gravity gained after the crossing is taken out before the flip and put back below. With
    // gravity -5, s = 0.1, f = 0.5 and bounce 0.75, -2.25 becomes -2 at the plane, 1.5 after the
    // bounce and 1.25 at the end of the step.
    p.velocity[1] = (p.velocity[1] - (1.0f - f) * p.gravity * s) * -p.bounce;
    p.velocity[2] *= p.bounce;
    // The rest of the step is replayed from the crossing point with the height mirrored and
    // damped: from 1 to -1 across 0 with bounce 0.75, the part ends at 0.75.
    for (int a = 0; a < 3; ++a)
        p.position[a] = at[a] + d[a] * (1.0f - f);
    // Tested on the speed at the plane, before the remaining gravity is added back.
    if (Speed2(p.velocity) >= kRestSpeed2) {
        p.velocity[1] += (1.0f - f) * p.gravity * s;
    } else {
        Rest(p);
        if ((p.partFlags & PART_END_AT_REST) || (p.flags & (PART_FLAG_HIT_OBJECT | PART_STATE_FELL)))
            Part_Kill(&p, 0);
    }
}

void Rotate(EffectPart& p, float t)
{
    if (p.partFlags & PART_TUMBLE) {
        const uint8_t axes[2] = {p.tumbleAxis1, p.tumbleAxis2};
        const int32_t rates[2] = {p.tumbleRate1, p.tumbleRate2};
        for (int k = 0; k < 2; ++k) {
            // Units per second times seconds: a rate of 65536 over 0.25 s is 16384, a quarter
            // turn. The turn is applied to the part's own matrix, so orientation builds up from
            // step to step.
            const int32_t a = int32_t(float(rates[k]) * t);
            if (axes[k] == 1)
                RyMtxPreRotateX(p.matrix, a);
            else if (axes[k] == 2)
                RyMtxPreRotateY(p.matrix, a);
            else if (axes[k] == 3)
                RyMtxPreRotateZ(p.matrix, a);
        }
    }
    // Independent of tumbling; a part with both flags gets both turns in one step.
    if (p.partFlags & PART_SPIN) {
        if (p.spinRate[0])
            RyMtxPreRotateX(p.matrix, int32_t(float(p.spinRate[0]) * t));
        if (p.spinRate[1])
            RyMtxPreRotateY(p.matrix, int32_t(float(p.spinRate[1]) * t));
        if (p.spinRate[2])
            RyMtxPreRotateZ(p.matrix, int32_t(float(p.spinRate[2]) * t));
    }
}

void Move(EffectPart& p, float t)
{
    // A part with a body is moved by its physics world.
    if (p.physics)
        return;
    if (p.flags & PART_STATE_REST)
        return;
    float s = t;
    if (!(p.partFlags & PART_NO_COLLISION)) {
        // stepTime is what remains of the flight covered by the last sweep. A new sweep is needed
        // when this step would use it up.
        if (t >= p.stepTime) {
            if (p.radiusA > p.radiusB)
                SetGrowing(p);
            else
                SetFullSize(p);
            // The flag comes from the earlier prediction, and its contact falls within this step,
            // so it has to be dealt with before the next sweep overwrites it.
            if (p.flags & PART_FLAG_CONTACT)
                s = HandleHit(p, t);
            // The hit may have ended or rested the part, and neither should be swept or moved
            // further.
            if (!Live(p) || (p.flags & PART_STATE_REST))
                return;
            Part_PredictHit(&p, kPredictWindow);
            // The next contact already lies within the time left, so the part waits where it is.
            // stepTime stays short, and the next step of the same length handles that hit first.
            if ((p.flags & PART_FLAG_CONTACT) && !(p.stepTime > s))
                s = 0.0f;
        }
        // Takes the time about to be flown off the swept stretch.
        p.stepTime -= s;
    }
    if (s <= 0.0f)
        return;
    const float old[3] = {p.position[0], p.position[1], p.position[2]};
    // The callback replaces the whole motion, gravity included, but its result is still checked
    // against the plane.
    if (p.callbacks.onMove) {
        p.callbacks.onMove(&p, s);
    } else {
        // The height uses the velocity from before this step's gravity; moving the gravity line up
        // would change the flight path.
        p.position[0] += p.velocity[0] * s;
        p.position[1] += p.velocity[1] * s;
        p.velocity[1] += p.gravity * s;
        p.position[2] += p.velocity[2] * s;
    }
    Plane(p, old, s);
}

// Callbacks and life, while the part is live.
void UpdateLife(EffectPart& p, float t)
{
    // Move may already have ended the part in this same update.
    if (Live(p)) {
        bool ended = false;
        if ((p.partFlags & PART_CALL_CHECK) && p.callbacks.onCheck) {
            p.callbacks.onCheck(&p);
            ended = !Live(p);
        }
        if (!ended) {
            if (p.callbacks.onUpdate)
                p.callbacks.onUpdate(&p);
            // A life that starts at zero or below sets no time limit, and zero is the
            // description's default.
            if (p.lifeLeft > 0.0f) {
                p.lifeLeft -= t;
                if (p.lifeLeft <= 0.0f)
                    Part_Kill(&p, 0);
            }
        }
    }
}

// Emitter, trails, light and the last callback: for every part live at the
// start of its update.
void UpdateFollowers(EffectPart& p, float t)
{
    // Quiet parts leave no trails and have their following emitter's state set to zero.
    const bool quiet = ((p.partFlags & PART_QUIET_AT_REST) && (p.flags & PART_STATE_REST)) ||
                       (p.partFlags & PART_HIDDEN);
    if ((p.partFlags & PART_EMITTER_FOLLOWS) && p.emitter && *p.emitter != -1) {
        // The emitter's Y row points backwards along the flight, so it faces where the part came
        // from.
        const float back[3] = {-p.velocity[0], -p.velocity[1], -p.velocity[2]};
        float m[16];
        AlignY(m, back);
        ParticleEmitter_SetMatrix(*p.emitter, m);
        Particles_SetEmitterPos(*p.emitter, p.position[0], p.position[1], p.position[2]);
        if (quiet)
            ParticleEmitter_SetStateZero(p.emitter);
    }
    // A zero-length step emits nothing.
    if (t != 0.0f && (p.partFlags & PART_TRAILS) && !quiet) {
        const int16_t types[2] = {p.trailType1, p.trailType2};
        const float rates[2] = {p.trailRate1, p.trailRate2};
        static const float kZero[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            const int32_t type = Scaled(types[k], p.effectScale);
            const ParticleType* record = type >= 0 ? Particles_TypeAt(type) : nullptr;
            if (!record)
                continue;
            Particles_Emit(type, p.position, kZero, nullptr, int32_t(rates[k]), t, nullptr, nullptr,
                           Particles_EmitDrawOrder(record), 0);
        }
    }
    // Part_Kill stores -1 here, so a part that ended earlier in this update has no light left to
    // move.
    if (p.light && *p.light != -1) {
        static const float kFar[3] = {10000.0f, 10000.0f, 10000.0f};
        // A hidden part keeps its light but has it parked far away, so it comes back as soon as
        // the flag is cleared.
        DynamicLight_SetPosition(*p.light, (p.partFlags & PART_HIDDEN) ? kFar : p.position);
    }
    if (p.callbacks.onPostUpdate)
        p.callbacks.onPostUpdate(&p);
    // Cleared last, so every callback in the part's first update can still see that it is new.
    p.flags &= ~PART_STATE_NEW;
}

// A part with a body follows it: no sweep, size or rotation of its own.
void FollowBody(EffectPart& p)
{
    Entity* e = p.physics->body;
    const float* m = e->matrix.Data();
    p.position[0] = m[12];
    p.position[1] = m[13];
    p.position[2] = m[14];
    // The type is checked before the cast because the pointer is a plain Entity; anything else has
    // no velocity to read and counts as resting.
    const RigidBody* b = e->type == ENTITY_BODY ? static_cast<const RigidBody*>(e) : nullptr;
    if (!b || !b->state || Speed2(b->state->velocity.Data()) < kRestSpeed2)
        p.flags |= PART_STATE_REST;
    SyncPosition(p);
}

void FaceVelocity(EffectPart& p)
{
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[12] = m[13] = m[14] = 0.0f;
    const float back[3] = {-p.velocity[0], -p.velocity[1], -p.velocity[2]};
    RyMtxPointAt(m, back);
    // Copies the three orientation rows and leaves the position row alone. As it runs after
    // Rotate, it replaces whatever tumble and spin did in this step.
    std::memcpy(p.matrix, m, 12 * sizeof(float));
}

void UpdatePart(EffectPart& p, float t)
{
    // Saved before anything moves, so it holds the pose of the previous update.
    std::memcpy(p.prevMatrix, p.matrix, sizeof p.matrix);
    p.age += t;
    if (p.physics && p.physics->body) {
        FollowBody(p);
        UpdateLife(p, t);
        UpdateFollowers(p, t);
        return;
    }
    Move(p, t);
    // Falling below the height just marks the part. The end comes later, from a hit, from coming
    // to rest on the plane, or from Parts_Draw.
    if (!(p.flags & PART_STATE_FELL) && p.killHeight != PART_NO_HEIGHT && p.position[1] < p.killHeight)
        p.flags |= PART_STATE_FELL;
    Bounds(p);
    if ((p.flags & kSizeBits) == PART_FLAG_GROWING) {
        p.growTimer += t;
        // With radiusA = 0.1 and the timer at 0.25, radiusB is 0.05. The clamp below stops it at
        // the full radius once the timer passes half a second.
        p.radiusB = p.growTimer / kGrowDuration * p.radiusA;
        if (p.radiusB >= p.radiusA) {
            p.radiusB = p.radiusA;
            SetFullSize(p);
        }
    } else if ((p.flags & kSizeBits) == PART_FLAG_GROWN) {
        // The same scale run backwards: the part shrinks with the timer and ends when it reaches
        // zero.
        p.growTimer -= t;
        if (p.growTimer <= 0.0f)
            Part_Kill(&p, 0);
        else
            p.radiusB = p.growTimer / kGrowDuration * p.radiusA;
    }
    Rotate(p, t);
    if (p.partFlags & PART_FACE_VELOCITY)
        FaceVelocity(p);
    SyncPosition(p);
    UpdateLife(p, t);
    UpdateFollowers(p, t);
}

} // namespace

// The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
float Parts_Random() { return float(NextInt() >> 8) * (1.0f / 16777216.0f); }

int32_t Parts_CreateLightFromTemplate(LightSet* owner, int32_t key)
{
    if (!owner)
        return -1;
    const int32_t index = LightSet_FindByKey(owner, uint32_t(key));
    LightDefinition* def = nullptr;
    if (index < 0 || !LightSet_GetDefinition(owner, index, &def) || !def)
        return -1;
    const int32_t light = DynamicLight_Create();
    if (DynamicLight* entry = DynamicLight_Get(light)) {
        // The serial belongs to the light slot and not to the template, so it is saved across the
        // copy of the whole structure.
        const uint16_t serial = entry->serial;
        *entry = def->light;
        entry->serial = serial;
    }
    return light;
}

void Part_PredictHit(EffectPart* part, float window)
{
    if (!part)
        return;
    Part_SweepStep(part, window);
    // No surface is stored as 255, since the field is a single unsigned byte.
    part->hitSurface = part->contactSurface < 0 ? 255 : uint8_t(part->contactSurface);
}

EffectPart* Part_Create(const PartDesc* desc, int32_t)
{
    if (!desc || !desc->velocity || (!desc->matrix && !desc->position))
        return nullptr;
    // With a model handle, the handle must be valid. Without one, the index may be -1 or the null
    // object and nothing else.
    if (desc->special ? !RySpecialIsValid(desc->special)
                      : (desc->modelIndex != -1 && desc->modelIndex != TIMED_FX_NULL_OBJECT))
        return nullptr;
    EffectPartPool& pool = effectParts;
    if (!pool.parts || pool.count <= 0)
        return nullptr;
    // The pool may have been set up again with a smaller count since the ring last moved.
    if (partModule.ring < 0 || partModule.ring >= pool.count)
        partModule.ring = 0;
    int32_t chosen = -1;
    int32_t recyclable = -1;
    // One lap from the ring position: the first dead record wins. The first recyclable one on the
    // way is remembered for when every record is live, and if all of them are protected creation
    // returns null.
    for (int32_t k = 0; k < pool.count; ++k) {
        const int32_t i = (partModule.ring + k) % pool.count;
        if (!Live(pool.parts[i])) {
            chosen = i;
            break;
        }
        if (recyclable < 0 && Recyclable(pool.parts[i]))
            recyclable = i;
    }
    if (chosen < 0)
        chosen = recyclable;
    if (chosen < 0)
        return nullptr;
    partModule.ring = chosen;
    EffectPart& p = pool.parts[chosen];
    if (Live(p)) {
        // Called while the part is still live, ahead of the normal end with its onEnd callback and
        // end effect.
        if (p.callbacks.onRecycle)
            p.callbacks.onRecycle(&p);
        Part_Kill(&p, 0);
    }
    // A dead record can still hold a body, after a silent kill or with PART_KEEP. It must go
    // before the record is overwritten, or the pointer to it is lost.
    ReleaseBody(p);
    p = EffectPart{};

    if (desc->matrix) {
        std::memcpy(p.matrix, desc->matrix, sizeof p.matrix);
        const float forward[3] = {-desc->matrix[8], -desc->matrix[9], -desc->matrix[10]};
        // Yaw in 65536ths of a turn: forward (1, 0, 0) gives about 16384, a quarter turn. The x =
        // 0 case gives exactly 0 or a half turn without atan2.
        const int32_t yaw = forward[0] == 0.0f ? (forward[2] < 0.0f ? 0x8000 : 0)
                                               : int32_t(std::atan2(forward[0], forward[2]) * (32768.0f / 3.14159265f));
        float back[3];
        // Turning the yaw out leaves the vector in the YZ plane, where the pitch can be read from
        // two components.
        RyVecRotateY(back, forward, -yaw);
        const int32_t pitch = back[1] == 0.0f ? (back[2] < 0.0f ? 0x8000 : 0)
                                              : -int32_t(std::atan2(back[1], back[2]) * (32768.0f / 3.14159265f));
        // The cast wraps negative angles onto the same direction: -16384 becomes 49152.
        p.yaw = uint16_t(yaw);
        p.pitch = uint16_t(pitch);
    } else {
        p.matrix[0] = p.matrix[5] = p.matrix[10] = p.matrix[15] = 1.0f;
        p.matrix[12] = desc->position[0];
        p.matrix[13] = desc->position[1];
        p.matrix[14] = desc->position[2];
    }
    std::memcpy(p.position, &p.matrix[12], sizeof p.position);
    std::memcpy(p.startPosition, p.position, sizeof p.position);
    p.owner = desc->owner;
    p.ownerData = desc->ownerData;
    std::memcpy(p.velocity, desc->velocity, sizeof p.velocity);
    p.lifeLeft = p.lifeTotal = desc->life;
    p.fadeIn = desc->fadeIn;
    p.fadeOut = desc->fadeOut;
    p.growIn = desc->growIn;
    p.shrinkOut = desc->shrinkOut;
    p.ownerByte0 = p.ownerByte3 = 255;
    p.growTimer = desc->growTime;
    // The live bit goes in along with the starting state, so from here on the record counts as
    // taken.
    p.flags = PART_STATE_LIVE | PART_FLAG_GROWING | (1u << 11) | (1u << 12) | PART_STATE_NEW;
    p.radiusA = desc->radius;
    p.ownerByte1 = uint8_t(desc->ownerByte1);
    // A growTime of 0.5 starts at full size. The default of 1/60 starts a radius of 0.1 at about
    // 0.0033.
    p.radiusB = desc->radius * desc->growTime / kGrowDuration;
    p.radius = p.radiusB;
    p.radius2 = desc->radius2;
    p.drawScale = desc->drawScale;
    p.gravity = desc->gravity;
    p.bounce = desc->bounce;
    p.killHeight = desc->killHeight;
    p.modelIndex = int16_t(desc->modelIndex);
    p.partFlags = desc->flags;
    p.collisionMask = desc->flags2;
    p.ownerFlags = desc->ownerFlags;
    // A full light set already includes its ambient row, so the separate ambient colour is looked
    // at only without one.
    if (desc->lightSet) {
        std::memcpy(p.lighting, desc->lightSet, sizeof p.lighting);
        p.flags |= PART_STATE_OWN_LIGHTS;
    } else if (desc->ambient[0] != 1.0f || desc->ambient[1] != 1.0f || desc->ambient[2] != 1.0f) {
        std::memcpy(p.lighting[6], desc->ambient, sizeof p.lighting[6]);
        p.flags |= PART_STATE_OWN_AMBIENT;
    }
    // Ownership passes to the part: Part_Kill frees this buffer, so the caller must not. When
    // creation fails, it stays with the caller.
    p.buffer = desc->renderData;
    p.renderParam = desc->renderParam;
    // The part keeps its own copy of the model handle: callers hand handles
    // that do not outlive the call.
    if (desc->special) {
        p.special = *desc->special;
        // Points into this same record, so a copy of the record elsewhere would still refer to the
        // original's handle.
        p.specialRef = &p.special;
    }
    // Zero makes the first update sweep ahead before the part moves.
    p.stepTime = 0.0f;
    p.hitObject = -1;
    p.contactSurface = -1;
    Bounds(p);
    p.callbacks = desc->callbacks;
    p.callback = desc->callbacks.onWorldUpdate;
    std::memcpy(p.spinBase, desc->spinBase, sizeof p.spinBase);
    std::memcpy(p.spinRange, desc->spinRange, sizeof p.spinRange);
    if (p.partFlags & PART_TUMBLE)
        DrawTumble(p);
    if (p.partFlags & PART_SPIN)
        DrawSpin(p);
    p.ownEmitter = -1;
    // A type makes an emitter owned by the record and the caller's handle is ignored; otherwise
    // the part shares the caller's. In both cases it takes PART_EMITTER_FOLLOWS for updates to
    // move it and Part_Kill to release it.
    if (desc->emitterType >= 0) {
        p.emitter = &p.ownEmitter;
        const int32_t type = Scaled(desc->emitterType, desc->effectScale);
        if (type >= 0 && Particles_TypeAt(type)) {
            Particles_CreateEmitter(&p.ownEmitter, type, p.position[0], p.position[1], p.position[2]);
            if (p.ownEmitter != -1)
                Particles_PrewarmEmitter(p.ownEmitter, 0.0f);
        }
    } else {
        p.emitter = desc->emitter;
    }
    p.trailType1 = int16_t(desc->trailType1);
    p.trailType2 = int16_t(desc->trailType2);
    p.trailRate1 = desc->trailRate1;
    p.trailRate2 = desc->trailRate2;
    p.hitEffectType = int16_t(desc->hitEffectType);
    p.hitPartEffect = int16_t(desc->hitPartEffect);
    p.endEffectType = int16_t(desc->endEffectType);
    p.splashType = int16_t(desc->splashType);
    p.splashPartEffect = int16_t(desc->splashPartEffect);
    p.planeHeight = desc->planeHeight;
    p.effectScale = desc->effectScale;
    // Keeps the previous pose equal to the current one, so a new part does not seem to have jumped
    // from the origin.
    std::memcpy(p.prevMatrix, p.matrix, sizeof p.matrix);
    p.ownerByte2 = desc->ownerByte2;
    p.ownerShort = 1;
    if ((p.partFlags & PART_MAKE_LIGHT) && desc->light && partModule.lightOwner) {
        const PartDesc* ap = desc;
        // The caller's variable is overwritten just below, so a handle still held there would be
        // lost.
        RY_ASSERT_AT("gameapi/effects/objects/part", *(ap->light) == -1);
        // The part keeps the caller's pointer and Part_Kill writes -1 through it, so the variable
        // must outlive the part.
        p.light = desc->light;
        *p.light = Parts_CreateLightFromTemplate(partModule.lightOwner, desc->lightTemplate);
    }
    partModule.ring = (chosen + 1) % pool.count;
    // Comes last because the body is built from the model, matrix, velocity and turn rates set
    // above. If it returns null, the part flies by the ordinary motion code.
    if (p.partFlags & PART_PHYSICAL)
        p.physics = Part_CreateBody(&p);
    return &p;
}

void Part_Kill(EffectPart* part, int32_t reason)
{
    if (!part || !Live(*part))
        return;
    EffectPart& p = *part;
    // Cleared before any callback, so a callback that calls Part_Kill on the same part returns at
    // once.
    p.flags &= ~PART_STATE_LIVE;
    if ((p.partFlags & PART_EMITTER_FOLLOWS) && p.emitter)
        Particles_ReleaseEmitter(p.emitter);
    if (p.light) {
        // Writing -1 afterwards lets the owner hand the same variable to a new part.
        if (*p.light != -1)
            DynamicLight_Free(*p.light);
        *p.light = -1;
    }
    if (p.buffer)
        RyMemFree(0, p.buffer);
    p.buffer = nullptr;
    p.renderParam = 0;
    // Runs for silent ends too, and after the emitter, light and buffer are gone, so it must not
    // count on them.
    if (p.callbacks.onEnd)
        p.callbacks.onEnd(&p, reason);
    // A silent end plays no effect and leaves the body in place until the record is reused, reset
    // or its scene is ended.
    if (reason == PART_KILL_SILENT)
        return;
    OneShot(p.endEffectType, p.effectScale, p.position);
    if (p.physics && !(p.collisionMask & PART_KEEP))
        ReleaseBody(p);
}

void Parts_Update(float time)
{
    // Timed effects go first, so parts they start are updated in this same call.
    TimedFx_Housekeeping(time);
    TimedFx_UpdateInstances(time);
    // Hits from the last update stay readable until this point.
    partModule.hitCount = 0;
    EffectPartPool& pool = effectParts;
    // A part created during this loop in a later record is still updated in this pass; one in an
    // earlier record waits for the next call.
    for (int32_t i = 0; pool.parts && i < pool.count; ++i)
        if (Live(pool.parts[i]))
            UpdatePart(pool.parts[i], time);
}

void Parts_Init(int32_t count, uint8_t** bump, uint8_t*, int32_t allPhysical)
{
    EffectPartPool& pool = effectParts;
    // Bodies are let go before the records are constructed afresh, which would lose the pointers
    // to them.
    if (pool.parts && pool.attachedObjects != 0)
        for (int32_t i = 0; i < pool.count; ++i)
            ReleaseBody(pool.parts[i]);
    // Without a bump region or a count, the existing pool memory is kept and merely reset.
    if (bump && *bump && count > 0) {
        // Rounds up to 16 bytes: 0x1009 becomes 0x1010. The region therefore needs up to 15 bytes
        // beyond the records themselves.
        uintptr_t at = (reinterpret_cast<uintptr_t>(*bump) + 15u) & ~uintptr_t(15u);
        pool.parts = reinterpret_cast<EffectPart*>(at);
        pool.count = count;
        *bump = reinterpret_cast<uint8_t*>(at + sizeof(EffectPart) * size_t(count));
    }
    for (int32_t i = 0; pool.parts && i < pool.count; ++i)
        new (&pool.parts[i]) EffectPart{};
    partModule.ring = 0;
    partModule.hitCount = 0;
    TimedFx_Reset();
    // Set after the reset, so the caller's value stands whatever the reset does to it.
    timedFx.allPhysical = allPhysical;
}

void Parts_Draw(int32_t paused, uint32_t frame)
{
    // Several draws may share a frame number. The visibility test runs on the first, and a later
    // one can still mark a part as seen.
    const bool newFrame = frame != partModule.lastDrawFrame;
    EffectPartPool& pool = effectParts;
    for (int32_t i = 0; pool.parts && i < pool.count; ++i) {
        EffectPart& p = pool.parts[i];
        // Parts with a body are neither drawn nor ended here.
        if (!Live(p) || (p.partFlags & PART_HIDDEN) || p.physics)
            continue;
        if (p.callbacks.onDrawFilter && !p.callbacks.onDrawFilter(&p))
            continue;
        bool unseen = false;
        if (newFrame && (p.partFlags & PART_TRACK_VISIBILITY)) {
            // Unseen means a full frame has passed since the last test without a successful draw.
            // A new part has not been tested yet, so it is spared in its first frame.
            unseen = (p.flags & PART_STATE_TESTED) && !(p.flags & PART_STATE_SEEN);
            p.flags = (p.flags | PART_STATE_TESTED) & ~PART_STATE_SEEN;
        }
        const float elapsed = p.lifeTotal - p.lifeLeft;
        float k = p.drawScale;
        // With growIn = 0.5 and 0.1 s elapsed, the scale is multiplied by 0.2. Growing and
        // shrinking multiply when they overlap, whereas below the fade-out opacity replaces the
        // fade-in one.
        if (p.growIn > 0.0f && elapsed < p.growIn)
            k *= elapsed / p.growIn;
        if (p.shrinkOut > 0.0f && p.lifeLeft < p.shrinkOut)
            k *= p.lifeLeft / p.shrinkOut;
        if (p.specialRef) {
            float o = 1.0f;
            if (p.fadeIn > 0.0f && elapsed < p.fadeIn)
                o = elapsed / p.fadeIn;
            if (p.fadeOut > 0.0f && p.lifeLeft < p.fadeOut)
                o = p.lifeLeft / p.fadeOut;
            float m[16];
            // Scaled in a copy, as scaling the part's matrix would add up from frame to frame. The
            // position row is left unscaled.
            std::memcpy(m, p.matrix, sizeof m);
            if (k != 1.0f)
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        m[4 * r + c] *= k;
            if (partDrawModel && partDrawModel(&p, m, o))
                p.flags |= PART_STATE_SEEN;
            // A part with a model gets past here only when tracked and unseen; one without a model
            // always reaches the end test.
            if (!unseen)
                continue;
        }
        // A tracked part needs to have fallen as well, so one that is just out of view lives on.
        if (!paused && (!(p.partFlags & PART_TRACK_VISIBILITY) || (p.flags & PART_STATE_FELL)))
            Part_Kill(&p, 0);
    }
    partModule.lastDrawFrame = frame;
}

void Parts_InitPermanent(int32_t allPhysical)
{
    // The extra 16 bytes cover the rounding up in Parts_Init.
    alignas(16) static uint8_t pool[sizeof(EffectPart) * PART_POOL_SIZE + 16];
    uint8_t* bump = pool;
    Parts_Init(PART_POOL_SIZE, &bump, pool + sizeof pool, allPhysical);
}

void Parts_ClearGroup(int32_t slot)
{
    if (slot < 0 || slot >= TIMED_FX_SLOTS)
        return;
    // The order matters: the slot goes inactive, then the parts showing its scenes end, and the
    // slot is released last, while the scene entries were still there to be walked.
    TimedFx_SetSlotActive(slot, false);
    for (const TimedFxSceneEntry& e : timedFx.scenes)
        if (e.scene && e.slot == slot)
            Parts_EndShowing(e.scene);
    TimedFx_ReleaseSlot(slot);
}

void Parts_EndShowing(const RyGScene* scene)
{
    EffectPartPool& pool = effectParts;
    for (int32_t i = 0; scene && pool.parts && i < pool.count; ++i) {
        EffectPart& p = pool.parts[i];
        // Matched through the part's own copy of the handle, so parts without a model are passed
        // over.
        if (!Live(p) || !p.specialRef || p.special.scene != scene)
            continue;
        p.special = RyHSpecial{};
        p.specialRef = nullptr;
        // Cleared directly and not through Part_Kill, which would run onEnd and the end effect.
        p.flags &= ~PART_STATE_LIVE;
        ReleaseBody(p);
    }
}

void Parts_Reset()
{
    EffectPartPool& pool = effectParts;
    for (int32_t i = 0; pool.parts && i < pool.count; ++i) {
        // Must precede the overwrite, which clears the pointer to the body.
        ReleaseBody(pool.parts[i]);
        pool.parts[i] = EffectPart{};
    }
    partModule.ring = 0;
}

int32_t Part_CreateFromTimedFx(const TimedFxPart* part, int32_t fileSlot)
{
    // Part_Create does not look at the model index when a handle is given, so a refused model has
    // to be turned away here.
    if (!part || part->desc.modelIndex == int32_t(kModelRefused))
        return -1;
    // The result is a status, 0 for made and -1 for not, and not an index into the pool.
    return Part_Create(&part->desc, fileSlot) ? 0 : -1;
}

void Parts_SetBodyOwner(int32_t slot, int32_t value)
{
    // Slots out of range are ignored. Bodies already made keep the value they were created with.
    if (slot >= 0 && slot < PART_BODY_OWNER_SLOTS)
        partModule.bodyOwners[slot] = value;
}

namespace {

// The records the pool's bodies are known by; a free one has no body.
PartPhysicsObject gPartBodies[PART_MAX_BODIES];

// The angular velocity of the part's turn rates: the tumble rates at their
// axes when both are set, else the spin rates, read as one rotation.
KineVec4 AngularVelocity(const EffectPart& p)
{
    int32_t a[3] = {p.spinRate[0], p.spinRate[1], p.spinRate[2]};
    if (p.tumbleAxis1 >= 1 && p.tumbleAxis1 <= 3 && p.tumbleAxis2 >= 1 && p.tumbleAxis2 <= 3) {
        a[0] = a[1] = a[2] = 0;
        a[p.tumbleAxis1 - 1] = p.tumbleRate1;
        a[p.tumbleAxis2 - 1] = p.tumbleRate2;
    }
    float r[16];
    std::memcpy(r, RyMtxIdentity, sizeof r);
    RyMtxPreRotateX(r, a[0]);
    RyMtxPreRotateY(r, a[1]);
    RyMtxPreRotateZ(r, a[2]);
    // The trace of a rotation is 1 + 2 cos(angle). Rounding can push the result just past 1, where
    // acos would give NaN, hence the clamp.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, (r[0] + r[5] + r[10] - 1.0f) * 0.5f));
    const float angle = std::acos(c); // radians per second: the rates are per second
    float axis[3] = {r[6] - r[9], r[8] - r[2], r[1] - r[4]};
    const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The axis length is twice the sine of the angle, so it vanishes with no turn and also at a
    // half turn, where this form gives no axis.
    if (len < 1e-6f || angle < 1e-6f)
        return KineVec(0.0f, 0.0f, 0.0f, 0.0f);
    // Row vectors: the turn is the transpose's, so the axis is negated.
    return KineVec(-axis[0] / len * angle, -axis[1] / len * angle, -axis[2] / len * angle, 0.0f);
}

} // namespace

PartPhysicsObject* Part_CreateBody(EffectPart* part)
{
    // The model's extents give the box its size, so a part without a valid model gets no body.
    if (!part || !RySpecialIsValid(&part->special) || effectParts.attachedObjects >= PART_MAX_BODIES)
        return nullptr;
    PartPhysicsObject* record = nullptr;
    for (PartPhysicsObject& r : gPartBodies)
        if (!r.body && !record)
            record = &r;
    if (!record)
        return nullptr;
    float lo[3], hi[3];
    RySpecialGetExtents(&part->special, lo, hi);
    // A box is centred on its own origin, so a model spanning 0 to 2 gives a half size of 1 and a
    // centre of 1, and the offset wrapper below moves it into place.
    const KineVec4 half = KineVec((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f, 0.0f);
    const float centre[3] = {(hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f};
    Geom* geom = new BoxGeom(half);
    if (centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2] > 1.1920929e-7f * 1.1920929e-7f) {
        auto* offset = new TransformGeom(geom);
        KineMatrix local = KineIdentity();
        float* m = local.Data();
        if (const float* model = RySpecialGetMatrix(&part->special))
            std::memcpy(m, model, 12 * sizeof(float));
        // The model matrix supplies just the rotation rows; its last column and position are
        // replaced, with the box centre as the offset.
        m[3] = m[7] = m[11] = 0.0f;
        m[12] = centre[0];
        m[13] = centre[1];
        m[14] = centre[2];
        m[15] = 1.0f;
        offset->SetLocalMatrix(local);
        geom = offset;
    }
    auto* body = new RigidBody(MOTION_DYNAMIC);
    body->SetGeom(geom);
    body->ComputeMassProperties(-1.0f);
    body->layer = 14;
    body->ignoreLayers |= uint16_t(1u << 14); // parts' bodies pass through each other
    KineMatrix pose;
    std::memcpy(pose.Data(), part->matrix, sizeof part->matrix);
    body->SetMatrix(pose);
    if (body->state) {
        body->state->velocity = KineVec(part->velocity[0], part->velocity[1], part->velocity[2]);
        body->state->angularVelocity = AngularVelocity(*part);
    }

    RigidCreateParams params;
    params.body = body;
    params.special = &part->special;
    const EdCreationContext context{1, partModule.bodyOwners[0], 0};
    RigidObjectHelper* helper = RigidObjectHelper_Get();
    void* object = EdClass_CreateObject(&gEdClassRegistry, helper, &params, int32_t(sizeof params), 0, 0, 0, &context);
    if (!object) {
        // The record has not been claimed yet, so it remains free for the next part.
        delete body; // takes its geometry with it
        return nullptr;
    }
    auto* rigid = static_cast<RigidObject*>(static_cast<Placeable*>(object));
    rigid->SetMatrix(part->matrix);
    if (KineScene* world = Collision_GetWorld()) {
        // Added only if creating the level object has not already put the body in a scene.
        if (!body->scene)
            world->AddEntity(body);
        // Lifts the layer 14 exclusion set above, so this body no longer ignores that layer
        // itself.
        if (part->collisionMask & PART_AWAKE_BY_OWNER)
            body->ignoreLayers &= uint16_t(~(1u << 14));
    }
    effectParts.levelObjects = helper;
    ++effectParts.attachedObjects;
    // Storing the body is what marks the record as taken, so it happens once nothing can fail any
    // more.
    record->body = body;
    record->levelObject = object;
    return record;
}
