// Emission: the steps of a time window at a type's paced rate go into one
// of the type's burst emitters. Steps sit on multiples of the period on the
// type's clock, so per-frame calls with consecutive windows give exactly
// the rate without remembering anything between calls.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleTypeUnload.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;
ParticleFrameState& F = particleFrame;

// Upper bound on the steps of one call; a longer window emits its first 99 steps and drops the
// rest.
constexpr int32_t kMaxSteps = 99;

// A null matrix gives the identity. The translation is cleared either way, so callers may pass a
// full world matrix and only its orientation is used.
void CopyRotation(float* out, const float* m)
{
    if (m) {
        std::memcpy(out, m, 16 * sizeof(float));
    } else {
        std::memset(out, 0, 16 * sizeof(float));
        out[0] = out[5] = out[10] = out[15] = 1.0f;
    }
    out[12] = out[13] = out[14] = 0.0f;
}

ParticleEmitter* NewBurstEmitter(ParticleType* t, int32_t type, int16_t* entry, const float* drawMatrix,
                                 uint16_t drawOrder, uint8_t distanceOrder)
{
    ParticleEmitter* e = Particles_TakeEmitter();
    if (!e)
        return nullptr;
    const int16_t index = e->effectHandle;
    e->type = uint16_t(type);
    e->emit = Particles_SpawnFn(t->spawnKind);
    e->shapeFn = Particles_StartMotionFn(t->spawnShape);
    CopyRotation(e->matrix, drawMatrix);
    CopyRotation(e->emitMatrix, nullptr);
    e->sortKey = drawOrder;
    e->distanceFlag = distanceOrder;
    *entry = index;
    // The emitter stays at the origin because its particles get world positions through
    // spawnOrigin. Emitters run by UpdateEmitter differ: their particles are relative to the
    // emitter.
    Particles_SetEmitterPos(index, 0.0f, 0.0f, 0.0f);
    return e;
}

// The burst emitter with room for `needed` more slots; a new one in the
// first empty entry while the pool has a record.
ParticleEmitter* ChooseEmitter(ParticleType* t, int32_t type, int32_t needed, int32_t capacity,
                               const float* drawMatrix, uint16_t drawOrder, uint8_t distanceOrder)
{
    const bool poolHasRoom = S.emittersInUse < PARTICLE_EMITTER_POOL;
    for (int16_t& entry : t->burstEmitters) {
        // An empty entry is filled before later entries are looked at, as long as the pool has a
        // record. With the pool used up, the search goes on for a running emitter with room.
        if (entry == -1) {
            if (poolHasRoom)
                return NewBurstEmitter(t, type, &entry, drawMatrix, drawOrder, distanceOrder);
            continue;
        }
        ParticleEmitter* e = Particles_EmitterAt(entry);
        // Tests against the largest size an emitter may ever reach, not the blocks it holds now;
        // MakeRoom does the actual growth and can still fail.
        if (e && int32_t(e->capacity) + needed <= capacity)
            return e;
    }
    return nullptr;
}

// Gives the emitter room for `needed` more slots; false when the blocks
// cannot be had.
bool MakeRoom(ParticleEmitter* e, const ParticleType* t, int32_t needed)
{
    const bool small = t->kind == PARTICLE_KIND_SMALL;
    const int32_t per = small ? PARTICLE_SMALL_BLOCK_PARTICLES : RY_PART_BLOCK_PARTICLES;
    const int32_t want = int32_t(e->capacity) + needed;
    if (want > int32_t(e->blockCount) * per) {
        // Rounds up to whole blocks: with 10 particles to a block, 25 slots need (25 + 9) / 10 = 3
        // blocks.
        const int32_t blocks = (want + per - 1) / per;
        const ParticleBlockPool& pool = small ? M.small : M.normal;
        // Growth that would bring the pool up to its limit is refused, so the count in use stays
        // below the limit here.
        if (blocks > PARTICLE_EMITTER_BLOCKS || pool.used + (blocks - e->blockCount) >= pool.limit)
            return false;
        // The resize call takes no size of its own, so the target has to be in the emitter first.
        // Success is then judged by the block count it leaves behind.
        e->wantedBlocks = uint16_t(blocks);
        e->finalCapacity = uint16_t(want);
        Particles_ResizeEmitterBlocks(e);
        if (e->blockCount != blocks)
            return false;
    }
    e->capacity = uint16_t(want);
    return true;
}

void RegisterExpiry(ParticleEmitter* e, const ParticleType* t, float clock)
{
    // The latest moment anything in the blocks can still show: at clock 10 with a lifetime of 2
    // and 3 trail copies 0.5 apart, the blocks are due at 13.5.
    const float due = clock + t->lifetime + float(t->trailCopies) * t->trailStep;
    const int32_t list = ParticleType_ClockIndex(t);
    Particles_Lock();
    // The last block already registered may take some of the new particles, so its detach event
    // has to move to the new time or they would vanish early. The node is unlinked before its time
    // changes and it is queued again.
    if (M.queues[list] && e->registeredBlocks > 0) {
        const RyPartBlock* last = e->blocks[e->registeredBlocks - 1];
        for (ParticleEvent** link = &M.queues[list]; *link; link = &(*link)->next) {
            ParticleEvent* node = *link;
            if (node->block != last || node->kind != PARTICLE_EVENT_DETACH)
                continue;
            *link = node->next;
            node->time = due;
            Particles_QueueEvent(list, node);
            break;
        }
    }
    // registeredBlocks counts the leading blocks that have a detach event, so only the blocks
    // added since get a new one. It goes up only after the node is queued.
    while (e->registeredBlocks < e->blockCount) {
        ParticleEvent* node = Particles_TakeNode();
        if (!node)
            break; // registered by a later emission
        node->block = e->blocks[e->registeredBlocks];
        node->time = due;
        node->kind = PARTICLE_EVENT_DETACH;
        node->emitter = e;
        Particles_QueueEvent(list, node);
        ++e->registeredBlocks;
    }
    Particles_Unlock();
}

} // namespace

// A null type counts as kind 0 and gets the default order.
uint16_t Particles_EmitDrawOrder(const ParticleType* t)
{
    switch (t ? t->kind : 0) {
    case 3: return 30000;
    case 7: return 10000;
    case 2: return 40000;
    default: return 20000;
    }
}

void Particles_Emit(int32_t type, const float* position, const float* velocity, const float* sourceMotion,
                    int32_t rate, float window, const float* emitMatrix, const float* drawMatrix, uint16_t drawOrder,
                    uint8_t distanceOrder)
{
    if (S.paused || !S.on || type == 0 || type == -1 || type < 0 || type >= PARTICLE_TYPE_SLOTS || !position)
        return;
    // Claims the type for this call. If it is already claimed, the emission is dropped and not
    // waited for. The index has been range-checked above, before it is used here.
    if (!ParticleType_TakeBusy(type))
        return;
    // Gives the claim back on every return below, so an early exit cannot leave the type busy.
    struct Release {
        int32_t type;
        ~Release() { ParticleType_ClearBusy(type); }
    } release{type};
    ParticleType* t = Particles_TypeAt(type);
    if (!t)
        return;
    // A rate of -1 stands for the type's own count; zero and other negative rates emit nothing.
    const int32_t n = rate == -1 ? t->emissionCount : rate;
    if (n < 1)
        return;
    const bool screen = t->layer == 4 || t->layer == 5;
    float distance = 1.0f;
    // Layers 4 and 5 have no distance limits and keep the stand-by distance of 1. Elsewhere a far
    // distance of zero or less means no far limit.
    if (!screen) {
        distance = Particles_CameraDistance(position);
        if (distance < t->nearDistance || (t->farDistance > 0.0f && distance >= t->farDistance))
            return;
    }
    const float clock = ParticleType_Clock(t);
    const float divisor = Particles_EffectiveDivisor(t, float(n));
    const float paced = float(n) / divisor;
    const float p = paced != 0.0f ? 1.0f / paced : 0.0f;
    if (p <= 0.0f || !std::isfinite(window))
        return;
    const float end = clock + window;
    // The last multiple of the period at or before the clock. With clock 1.1, period 0.25 and
    // window 0.5, base is 1.0 and end is 1.6, giving steps at 1.25 and 1.5. The next window starts
    // at 1.6, finds base 1.5 and goes on at 1.75.
    const float base = p * clock != 0.0f ? std::trunc(clock / p) * p : 0.0f;
    int32_t steps = 0;
    // Each time is worked out from base and not by adding up periods, so rounding errors do not
    // pile up. A step exactly at the end belongs to this window; the next one starts a period
    // after it.
    for (float s = base + p; steps < kMaxSteps && !(s > end); s = base + float(steps + 1) * p)
        ++steps;
    if (steps == 0)
        return;
    // Each step takes one slot for the particle and one per trail copy: 2 steps with 3 copies need
    // 8.
    const int32_t needed = steps * (int32_t(t->trailCopies) + 1);
    const bool small = t->kind == PARTICLE_KIND_SMALL;
    const int32_t capacity = small ? PARTICLE_EMITTER_BLOCKS * PARTICLE_SMALL_BLOCK_PARTICLES
                                   : PARTICLE_EMITTER_BLOCKS * RY_PART_BLOCK_PARTICLES;
    ParticleEmitter* e = ChooseEmitter(t, type, needed, capacity, drawMatrix, drawOrder, distanceOrder);
    if (!e)
        return;
    e->cameraDistance = distance;
    if (!MakeRoom(e, t, needed))
        return;
    for (int i = 0; i < 3; ++i)
        e->particleVelocity[i] = velocity ? velocity[i] : 0.0f;
    CopyRotation(e->emitMatrix, emitMatrix);
    e->radius = 0.0f;

    e->lastEmissionTime = base;
    float s = base + p;
    for (int32_t k = 1; k <= steps && !(s > end); ++k) {
        // The given position is where the source is at the end of the window, so earlier steps are
        // moved back along its motion. At 4 units per clock unit, a step 0.25 before the end
        // spawns 1 unit behind.
        for (int i = 0; i < 3; ++i)
            e->spawnOrigin[i] = position[i] + (sourceMotion ? sourceMotion[i] * (s - end) : 0.0f);
        e->nextBurstStart = s;
        if (e->emit)
            e->emit(e, t, s);
        // The next time is read back from the emitter, so what the spawn function leaves in
        // lastEmissionTime decides it. The count k ends the loop even if that time does not
        // advance.
        s = e->lastEmissionTime + p;
    }
    RegisterExpiry(e, t, clock);
    // With targets equal to what is held, ParticleEmitter_SizeBlocks finds nothing to change on
    // this emitter.
    e->finalCapacity = e->capacity;
    e->wantedBlocks = e->blockCount;
}

void Particles_EmitVel(int32_t type, const float* position, const float* velocity, int32_t rate, float window,
                       const float* emitMatrix, const float* drawMatrix)
{
    const ParticleType* t = type < 0 ? nullptr : Particles_TypeAt(type);
    if (!t)
        return;
    Particles_Emit(type, position, velocity, nullptr, rate, window, emitMatrix, drawMatrix, Particles_EmitDrawOrder(t),
                   0);
}

void Particles_EmitVelTimed(int32_t type, const float* position, const float* velocity, int32_t amount,
                            const float* emitMatrix, const float* drawMatrix)
{
    // The amount is per thirtieth of a clock unit, so 2 becomes a rate of 60 over the frame's
    // step. An amount of -1 becomes -30 and emits nothing; it does not select the type's own
    // count.
    Particles_EmitVel(type, position, velocity, amount * 30, Particles_FrameStep(), emitMatrix, drawMatrix);
}

int32_t Particles_EmitVelScaled(int32_t type, const float* position, const float* velocity, int32_t rate,
                                float window, const float* emitMatrix, const float* drawMatrix, float scale)
{
    const int32_t mapped = Particles_GetScaledType(type, scale);
    if (mapped != -1)
        Particles_EmitVel(mapped, position, velocity, rate, window, emitMatrix, drawMatrix);
    // Returns the scaled type even if the emission itself was dropped; -1 means there is no such
    // type.
    return mapped;
}

int32_t Particles_EmitScaled(int32_t type, const float* position, int32_t rate, float window,
                             const float* emitMatrix, const float* drawMatrix, float scale)
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    return Particles_EmitVelScaled(type, position, zero, rate, window, emitMatrix, drawMatrix, scale);
}

// Starts from the identity and turns by angle A in the x and y columns, then by angle B in the x
// and z columns. The order matters. A quarter turn of A with B zero makes the first row (0, 1, 0)
// and the second (-1, 0, 0).
void Particles_AngledMatrix(float m[16], int16_t angleA, int16_t angleB)
{
    CopyRotation(m, nullptr);
    const float cA = RyCosAngle(angleA), sA = RySinAngle(angleA);
    const float cB = RyCosAngle(angleB), sB = RySinAngle(angleB);
    for (int r = 0; r < 4; ++r) {
        float* row = m + 4 * r;
        const float x = row[0], y = row[1];
        row[0] = cA * x - sA * y;
        row[1] = cA * y + sA * x;
        // Has to read the x already turned by A, saved before the next line overwrites it.
        const float x2 = row[0], z = row[2];
        row[0] = cB * x2 + sB * z;
        row[2] = cB * z - sB * x2;
    }
}

void Particles_EmitAngled(int32_t type, const float* position, int32_t rate, float window, int16_t angleA,
                          int16_t angleB, const float* drawMatrix)
{
    const ParticleType* t = type < 0 ? nullptr : Particles_TypeAt(type);
    if (!t)
        return;
    float m[16];
    Particles_AngledMatrix(m, angleA, angleB);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    Particles_Emit(type, position, zero, nullptr, rate, window, m, drawMatrix, Particles_EmitDrawOrder(t), 0);
}

void Particles_EmitAngledTimed(int32_t type, const float* position, int32_t amount, int16_t angleA, int16_t angleB,
                               const float* drawMatrix)
{
    Particles_EmitAngled(type, position, amount * 30, Particles_FrameStep(), angleA, angleB, drawMatrix);
}

void Particles_EmitAt(int32_t type, const float* position, int32_t amount, int32_t angleA, int32_t angleB)
{
    // Only the low 16 bits of each angle count: 65636 becomes 100.
    Particles_EmitAngledTimed(type, position, amount, int16_t(angleA), int16_t(angleB), nullptr);
}
