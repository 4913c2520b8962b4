// The spawn kinds: each writes the next slot of the emitter's ring with a
// start position and velocity of its shape (box, sphere shell, spiral
// nozzle, ellipsoid, spherical band, star), moves it into world space and
// writes the type's trail copies. Two kinds also book the moment a particle
// meets the ground or crosses a vertical plane.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>

namespace {

ParticleModule& M = particleModule;

enum class Hit { None, Ground, Plane };

// Book and ParticleEmitter_Slot both split a slot number by this count; they must agree, or an
// event would point at a different particle.
int32_t Per(const ParticleType* t)
{
    return t->kind == PARTICLE_KIND_SMALL ? PARTICLE_SMALL_BLOCK_PARTICLES : RY_PART_BLOCK_PARTICLES;
}

int32_t Angle(float a) { return Particles_AngleUnits(a); }

// A random value of 0 maps to -j, 0.5 to 0 and 1 to +j.
float Jitter(float j) { return (2.0f * Particles_Random() - 1.0f) * j; }

// Through the emitter's orientation (row vectors, no translation).
void Orient(const ParticleEmitter* e, const float v[3], float out[3])
{
    const float* m = e->emitMatrix;
    // The input is copied before out is written, so both may be the same array.
    const float x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = x * m[i] + y * m[4 + i] + z * m[8 + i];
}

// (v rotated about Z by pitch, then about Y by yaw) through the emitter.
void Turn(const ParticleEmitter* e, const float v[3], int32_t pitch, int32_t yaw, float out[3])
{
    float a[3], b[3];
    RyVecRotateZ(a, v, pitch);
    RyVecRotateY(b, a, yaw);
    Orient(e, b, out);
}

// The next slot of the ring: the cursor restarts at 0 at the count.
RyPart* NextSlot(ParticleEmitter* e, const ParticleType* t, int32_t* slotOut)
{
    // The cursor is only wrapped here. The caller advances it once the slot is really used, so a
    // failed spawn does not consume one.
    if (e->cursor >= int32_t(e->capacity) || e->cursor < 0)
        e->cursor = 0;
    const int32_t slot = e->cursor;
    if (slotOut)
        *slotOut = slot;
    return ParticleEmitter_Slot(e, t, slot);
}

// speedY is added before Orient, so it is a speed along the emitter's own Y axis, not the world's.
void BoxPoint(ParticleEmitter* e, const ParticleType* t, float pos[3], float vel[3])
{
    const float p[3] = {Jitter(t->posJitter[0]), Jitter(t->posJitter[1]), Jitter(t->posJitter[2])};
    const float v[3] = {Jitter(t->speedJitter[0]), t->speedY + Jitter(t->speedJitter[1]), Jitter(t->speedJitter[2])};
    Orient(e, p, pos);
    Orient(e, v, vel);
}

// Queues the moment tau after birth at which this particle hits. If the block is absent, the node
// limit is reached or no node is available, the event is dropped and the particle still spawns.
void Book(ParticleEmitter* e, const ParticleType* t, int32_t slot, float birth, float tau, Hit kind)
{
    const int32_t per = Per(t);
    const int32_t b = slot / per;
    if (b < 0 || b >= e->blockCount || !e->blocks[b])
        return;
    // The lock spans the count test, taking the node, filling it and queueing it, so the limit
    // cannot be passed between the steps.
    Particles_Lock();
    if (M.nodesInUse < M.normal.limit + M.small.limit) {
        if (ParticleEvent* node = Particles_TakeNode()) {
            node->block = e->blocks[b];
            // time is on the emitter's clock while particleTime counts from birth. The plane
            // angle, ground level and elasticity are copied, so later changes to the emitter do
            // not alter a booked event.
            node->time = birth + tau;
            node->kind = kind == Hit::Ground ? PARTICLE_EVENT_BOUNCE : PARTICLE_EVENT_WALL;
            node->emitter = nullptr;
            // With 64 particles to a block, slot 130 is particle 2 of block 2.
            node->particle = slot % per;
            node->particleTime = tau;
            node->type = e->type;
            node->wallAngle = kind == Hit::Plane ? uint16_t(e->planeAngle) : 0;
            node->groundLevel = e->hitParam;
            node->elasticity = e->bounce;
            Particles_QueueEvent(0, node);
        }
    }
    Particles_Unlock();
}

// Solves g*t*t + v*t + h = 0, where h is the height above the ground. The result may be negative
// or beyond the particle's life; Spawn filters that.
bool GroundTime(float g, float h, float v, float* tau)
{
    if (g == 0.0f) {
        if (v == 0.0f)
            return false;
        *tau = -h / v;
        return true;
    }
    // A negative discriminant means the path never reaches the ground level.
    const float disc = v * v - 4.0f * g * h;
    if (disc < 0.0f)
        return false;
    if (disc == 0.0f) {
        *tau = v / (-2.0f * g);
        return true;
    }
    const float r = std::sqrt(disc);
    // The later root is wanted: g = -1, v = 0 and h = 4 give 2 and -2, so tau is 2. Comparing the
    // two is needed because a negative g reverses their order.
    const float a = (-v - r) / (2.0f * g), b = (r - v) / (2.0f * g);
    *tau = a > b ? a : b;
    return true;
}

// The plane's normal is the X axis turned by planeAngle, and the plane lies hitParam along it.
// Gravity acts on Y alone, so the horizontal path is straight and its two ends decide whether it
// crosses.
bool PlaneTime(const ParticleEmitter* e, const ParticleType* t, const RyPart& p, float* tau)
{
    const float x[3] = {1.0f, 0.0f, 0.0f};
    float n[3];
    RyVecRotateY(n, x, e->planeAngle);
    const float P[3] = {n[0] * e->hitParam, 0.0f, n[2] * e->hitParam};
    const float end[3] = {p.position[0] + p.velocity[0] * t->lifetime, 0.0f,
                          p.position[2] + p.velocity[2] * t->lifetime};
    const float a = n[0] * (P[0] - p.position[0]) + n[2] * (P[2] - p.position[2]);
    const float b = n[0] * (P[0] - end[0]) + n[2] * (P[2] - end[2]);
    // a and b are signed distances at birth and at the end of life, and only strictly opposite
    // signs count. With a = 2, b = -6 and a lifetime of 4, tau is 1.
    if (!((a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f)))
        return false;
    *tau = (0.0f - a) / (b - a) * t->lifetime;
    return true;
}

// What differs between kinds apart from the shape: whether types in small blocks are turned away,
// whether trail copies are written, and which hit is booked. A hit also delays the cursor's
// advance until after booking.
struct KindRules {
    bool refusesSmall;
    bool trails;
    Hit hit;
};

// The steps every kind shares around its own position and velocity.
template <typename Shape>
RyPart* Spawn(ParticleEmitter* e, const ParticleType* t, float birth, KindRules rules, Shape shape)
{
    if (!e || !t)
        return nullptr;
    int32_t slot = 0;
    RyPart* p = NextSlot(e, t, &slot);
    // Refusal comes before the particle or the emission time is written, so a refused spawn leaves
    // the ring's contents alone.
    if (!p || (rules.refusesSmall && t->kind == PARTICLE_KIND_SMALL))
        return nullptr;
    if (rules.hit == Hit::None)
        ++e->cursor;
    e->lastEmissionTime = birth;
    p->birthTime = birth;
    // Prepared keys passed per unit of time: a lifetime of 2 with 64 keys gives 32. A lifetime of
    // 0 or less gets the rate of a lifetime of 1.
    p->keyRate = t->lifetime > 0.0f ? float(RY_PART_KEYS) / t->lifetime : float(RY_PART_KEYS);
    shape(p->position, p->velocity);
    // This must run while the position is still relative to the emitter, because hitParam is
    // measured from the emitter's origin.
    if (rules.hit != Hit::None) {
        float tau = 0.0f;
        const bool hits = rules.hit == Hit::Ground
                              ? GroundTime(t->gravity, p->position[1] - e->hitParam, p->velocity[1], &tau)
                              : PlaneTime(e, t, *p, &tau);
        // Only hits strictly inside the life are booked; a particle starting exactly on the ground
        // at tau = 0 gets no event for it.
        if (hits && tau > 0.0f && tau < t->lifetime)
            Book(e, t, slot, birth, tau, rules.hit);
    }
    // The start motion works on the offset from the emitter, as ParticleStartMotion_Kind5 does
    // with its distance from the axis, so it has to come before the origin is added.
    if (e->shapeFn)
        e->shapeFn(e, t, p);
    if (rules.hit != Hit::None)
        ++e->cursor;
    for (int i = 0; i < 3; ++i) {
        p->position[i] += e->spawnOrigin[i];
        p->velocity[i] += e->particleVelocity[i];
    }
    if (rules.trails) {
        // Copies are taken after the move to world space and differ only in birth time: birth 10
        // and step 0.5 give 10.5, 11 and so on. The ring must hold more than trailCopies slots, or
        // the copies would wrap round onto p.
        for (int i = 1; i <= t->trailCopies; ++i) {
            RyPart* copy = NextSlot(e, t, nullptr);
            if (!copy)
                break;
            ++e->cursor;
            *copy = *p;
            copy->birthTime = birth + float(i) * t->trailStep;
        }
    }
    // Draw data is made on demand at a spawn. If no block was free, prepared stays null and the
    // next spawn tries again.
    if (!t->prepared)
        Particles_PrepareType(Particles_TypeAt(e->type));
    return p;
}

RyPart* SpawnBox(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {false, true, Hit::None}, [&](float* pos, float* vel) {
        BoxPoint(e, t, pos, vel);
        // The spawn point drifts during a burst: a sweep of 3 at age 0.5 shifts it by 1.5. It is
        // added after BoxPoint has oriented the position, so the sweep does not turn with the
        // emitter.
        const float age = birth - e->nextBurstStart;
        for (int i = 0; i < 3; ++i)
            pos[i] += t->sweepVelocity[i] * age;
    });
}

float RampedRadius(const ParticleEmitter* e, const ParticleType* t)
{
    float r = t->posJitter[0];
    const float since = M.clocks[0] - e->startTime;
    if (t->ringGrowTime != 0.0f && since < t->ringGrowTime)
        r *= since / t->ringGrowTime;
    return r;
}

// Here posJitter holds radius, yaw and pitch, and speedJitter holds the spreads of speed, yaw and
// pitch. Position and velocity start on the same axis and take the same turn, so particles move
// along the radius.
void Shell(ParticleEmitter* e, const ParticleType* t, bool star, float* pos, float* vel)
{
    const int32_t yaw = Angle(t->posJitter[1] + Jitter(t->speedJitter[1]));
    const int32_t pitch = Angle(t->posJitter[2] + Jitter(t->speedJitter[2]));
    float r = RampedRadius(e, t);
    if (star) {
        const int32_t points = t->starPoints > 0 ? t->starPoints : 5;
        const int32_t p = 65536 / points;
        // Folds the yaw into one point's sector and stretches that over half a turn; the extra + p
        // keeps the remainder non-negative. With 5 points p is 13107: the sector's edge gives sine
        // 0 and the full radius, its middle gives sine 1 and starInner times the radius.
        const int32_t a = int32_t(float((((yaw + 65536) % p) + p) % p) / float(p) * 32768.0f);
        r *= t->starInner + (1.0f - t->starInner) * (1.0f - RySinAngle(a));
    }
    const float at[3] = {0.0f, r, 0.0f};
    const float v[3] = {0.0f, t->speedY + Jitter(t->speedJitter[0]), 0.0f};
    Turn(e, at, pitch, yaw, pos);
    Turn(e, v, pitch, yaw, vel);
}

RyPart* SpawnShell(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {true, true, Hit::None}, [&](float* pos, float* vel) { Shell(e, t, false, pos, vel); });
}

RyPart* SpawnStar(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {true, true, Hit::None}, [&](float* pos, float* vel) { Shell(e, t, true, pos, vel); });
}

// Uses speedJitter[1] and [2] as fixed angle steps between particles instead of random spreads,
// which winds successive particles into a spiral.
RyPart* SpawnSpiral(ParticleEmitter* e, const ParticleType* t, float birth)
{
    RyPart* p = Spawn(e, t, birth, {true, true, Hit::None}, [&](float* pos, float* vel) {
        const float age = birth - e->nextBurstStart;
        float base[3];
        // For this shape the sweep changes radius, yaw and pitch over the burst, not a position in
        // space.
        for (int i = 0; i < 3; ++i)
            base[i] = t->sweepVelocity[i] * age + t->posJitter[i];
        const int32_t yaw = Angle(float(e->spawnAngleA) + base[1]);
        const int32_t pitch = Angle(float(e->spawnAngleB) + base[2]);
        const float at[3] = {0.0f, base[0], 0.0f};
        const float v[3] = {0.0f, t->speedY + Jitter(t->speedJitter[0]), 0.0f};
        Turn(e, at, pitch, yaw, pos);
        Turn(e, v, pitch, yaw, vel);
    });
    // The angles step only after a successful spawn, so refusals leave no gap. Narrowing to 16
    // bits drops whole turns only: 32000 + 1000 becomes -32536, the same direction. A zero step
    // resets the angle.
    if (p) {
        e->spawnAngleA = t->speedJitter[1] == 0.0f ? 0 : int16_t(e->spawnAngleA + Angle(t->speedJitter[1]));
        e->spawnAngleB = t->speedJitter[2] == 0.0f ? 0 : int16_t(e->spawnAngleB + Angle(t->speedJitter[2]));
    }
    return p;
}

RyPart* SpawnEllipsoid(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {false, true, Hit::None}, [&](float* pos, float* vel) {
        const float r1 = Particles_Random(), r2 = Particles_Random(), r3 = Particles_Random();
        const float at[3] = {std::sqrt(r1), 0.0f, 0.0f};
        float a[3], b[3];
        // Taking the arcsine of an even spread from -1 to 1 distributes directions evenly over the
        // sphere instead of crowding the poles. The square root moves points outwards, so r1 =
        // 0.25 lands at half the radius.
        RyVecRotateZ(a, at, RyASinAngle(2.0f * r3 - 1.0f));
        RyVecRotateY(b, a, Angle(r2 * 65536.0f));
        // Scaling by axis must precede Orient, so that posJitter gives the ellipsoid's half axes
        // in the emitter's own frame.
        for (int i = 0; i < 3; ++i)
            b[i] *= t->posJitter[i];
        Orient(e, b, pos);
        const float v[3] = {Jitter(t->speedJitter[0]), t->speedY + Jitter(t->speedJitter[1]),
                            Jitter(t->speedJitter[2])};
        Orient(e, v, vel);
    });
}

RyPart* SpawnBand(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {true, true, Hit::None}, [&](float* pos, float* vel) {
        const float age = birth - e->nextBurstStart;
        float base[3];
        for (int i = 0; i < 3; ++i)
            base[i] = t->sweepVelocity[i] * age + t->posJitter[i];
        // The random term spans -speedJitter[1] to +speedJitter[1] around the base yaw.
        const int32_t yaw = Angle(base[1] + (Particles_Random() * 65536.0f - 32768.0f) * t->speedJitter[1] / 32768.0f);
        const float lo = RySinAngle(Angle(base[2] - t->speedJitter[2]));
        const float hi = RySinAngle(Angle(base[2] + t->speedJitter[2]));
        // Choosing evenly between the sines of the two limits, not between the angles, covers the
        // band's area evenly.
        const int32_t pitch = RyASinAngle(lo + (hi - lo) * Particles_Random());
        // The vector starts on X, so pitch acts as latitude and yaw as longitude; Shell starts on
        // Y instead.
        const float at[3] = {base[0], 0.0f, 0.0f};
        const float v[3] = {t->speedY + Jitter(t->speedJitter[0]), 0.0f, 0.0f};
        Turn(e, at, pitch, yaw, pos);
        Turn(e, v, pitch, yaw, vel);
    });
}

// The type's trailCopies has no effect for this kind, and hitParam is read as the ground height.
RyPart* SpawnGroundHit(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {true, false, Hit::Ground}, [&](float* pos, float* vel) { BoxPoint(e, t, pos, vel); });
}

RyPart* SpawnPlaneCross(ParticleEmitter* e, const ParticleType* t, float birth)
{
    return Spawn(e, t, birth, {true, false, Hit::Plane}, [&](float* pos, float* vel) { BoxPoint(e, t, pos, vel); });
}

// The index is the spawn kind, so the order is fixed: 0 to 5 are the box, 6 the shell and 12 the
// star. A new kind needs its entry at its own index, since an omitted one would be null.
const ParticleEmitCallback kSpawnTable[PARTICLE_SPAWN_KINDS] = {
    SpawnBox, SpawnBox, SpawnBox, SpawnBox, SpawnBox, SpawnBox, SpawnShell,
    SpawnSpiral, SpawnEllipsoid, SpawnGroundHit, SpawnPlaneCross, SpawnBand, SpawnStar,
};

// Entry k serves start-motion kind k; only kind 5 moves a new particle.
const ParticleSpawnShapeFn kStartMotionTable[PARTICLE_START_MOTION_KINDS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, ParticleStartMotion_Kind5, nullptr,
};

} // namespace

ParticleSpawnShapeFn Particles_StartMotionFn(int32_t kind)
{
    // Null means no start motion, which Spawn checks for; unlike Particles_SpawnFn there is no
    // fallback.
    return kind >= 0 && kind < PARTICLE_START_MOTION_KINDS ? kStartMotionTable[kind] : nullptr;
}

// Draws particles in towards the vertical axis and lowers the outer ones into a cone. An offset of
// (3, 0, 4) changes the velocity by -1.8 in X and -2.4 in Z and drops the start by 2.
void ParticleStartMotion_Kind5(ParticleEmitter*, const ParticleType* type, RyPart* particle)
{
    if (!type || !particle)
        return;
    float* o = particle->position;
    float* v = particle->velocity;
    v[0] -= 0.6f * o[0];
    v[2] -= 0.6f * o[2];
    o[1] -= 0.4f * std::sqrt(o[0] * o[0] + o[2] * o[2]);
    // The key rate is spread towards longer lives: 64 / D at r = 0, less above.
    const float d = type->lifetime;
    const float r = float(std::rand());
    const float span = d + r * d / 1503238528.0f;
    // Replaces the rate that Spawn has already set; when the span is not positive, Spawn's rate
    // stands.
    if (span > 0.0f)
        particle->keyRate = float(RY_PART_KEYS) / span;
}

ParticleEmitCallback Particles_SpawnFn(int32_t kind)
{
    // An unknown kind falls back to the box, so the result can be called without a null test.
    return kind >= 0 && kind < PARTICLE_SPAWN_KINDS ? kSpawnTable[kind] : kSpawnTable[0];
}

// Finds a particle by its ring index across the emitter's blocks, with null for an index outside
// them or a block not held. The emitter's capacity is not checked here; NextSlot keeps the cursor
// within it.
RyPart* ParticleEmitter_Slot(ParticleEmitter* e, const ParticleType* t, int32_t slot)
{
    if (!e || !t || slot < 0)
        return nullptr;
    const int32_t per = Per(t);
    const int32_t b = slot / per;
    if (b >= e->blockCount || b >= RY_PART_MAX_BLOCKS || !e->blocks[b])
        return nullptr;
    return &e->blocks[b]->particles[slot % per];
}
