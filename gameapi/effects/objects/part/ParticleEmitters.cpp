// The emitter pool and the operations on running emitters: create, start,
// move, pre-fill, drop their blocks. Burst emitters live in the same pool
// and are remembered by their type.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleTypeUnload.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// One emitter is known in three places: its record and free-list entry in S, the array published
// through M.emitters, and the live list that starts at F.emitters. Creating and freeing have to
// keep them in step.
ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;
ParticleFrameState& F = particleFrame;

constexpr uint16_t kSoundIdle = 9999;

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void LockEmitter(ParticleEmitter* e) { ParticleLock_Take(e->busy); }
void UnlockEmitter(ParticleEmitter* e) { ParticleLock_Release(e->busy); }

bool HasSample(const ParticleSound& s) { return s.sample != -1 && s.sample != PARTICLE_SOUND_NONE; }

// M.emitters can be set to another array, so a pointer has to be checked against S.emitters before
// it is used with the pool's free list.
bool InPool(const ParticleEmitter* e) { return e >= &S.emitters[0] && e < &S.emitters[PARTICLE_EMITTER_POOL]; }

// Burst lists belong to the table's own records and the pool's emitters.
ParticleType* OwnType(const ParticleEmitter* e)
{
    ParticleType* t = InPool(e) ? Particles_TypeAt(e->type) : nullptr;
    // The pointer test comes first, so the records are indexed only with a number for which the
    // table gave a type.
    return t && t == &S.records[e->type] ? t : nullptr;
}

// An emitter that was never linked has no prevEmitter and is not the head, so the list stays as it
// is. Because nextEmitter is cleared, a loop over the live list must read the next emitter before
// it unlinks the current one.
void Unlink(ParticleEmitter* e)
{
    if (e->prevEmitter)
        e->prevEmitter->nextEmitter = e->nextEmitter;
    else if (F.emitters == e)
        F.emitters = e->nextEmitter;
    if (e->nextEmitter)
        e->nextEmitter->prevEmitter = e->prevEmitter;
    e->nextEmitter = e->prevEmitter = nullptr;
}

void PlayStartSounds(ParticleEmitter* e, const ParticleType* t)
{
    const float range = ParticleType_SoundRange(t);
    // The strict comparison also turns away a range of 0, which keeps the volume division below
    // from dividing by zero.
    if (!e->soundsEnabled || !(e->cameraDistance < range) || !gSoundSystem)
        return;
    int32_t wanted[PARTICLE_TYPE_SOUNDS];
    int32_t n = 0;
    // Samples of all triggers are marked as needed, not just the burst-start ones played below.
    for (const ParticleSound& s : t->sounds)
        if (HasSample(s) && s.sample >= 0)
            wanted[n++] = s.sample;
    if (n)
        Sfx_MarkSamplesNeeded(gSoundSystem, wanted, n);
    // The voice is stored in the type's sound slot, which emitters of the same type share, hence
    // the cast. Volume falls off in a straight line: range 20 at distance 5 gives 0.75.
    auto* sounds = const_cast<ParticleSound*>(t->sounds);
    const float volume = (range - e->cameraDistance) / range;
    for (int i = 0; i < PARTICLE_TYPE_SOUNDS; ++i) {
        ParticleSound& s = sounds[i];
        if (HasSample(s) && s.trigger == PARTICLE_SOUND_BURST_START)
            Sfx_Play(gSoundSystem, s.sample, e->position, &s.voice, volume, 1.0f, -1, 0, 8);
    }
}

} // namespace

// The free list is a stack: entries from emittersInUse upward are free. The live list is dropped
// too, because its emitters have just been wiped.
void Particles_InitEmitterPool()
{
    for (int32_t i = 0; i < PARTICLE_EMITTER_POOL; ++i) {
        S.emitters[i] = ParticleEmitter{};
        S.emitters[i].effectHandle = -1;
        S.freeList[i] = int16_t(i);
    }
    S.emittersInUse = 0;
    M.emitters = S.emitters;
    M.emitterCount = PARTICLE_EMITTER_POOL;
    F.emitters = nullptr;
}

ParticleEmitter* Particles_EmitterAt(int32_t index)
{
    if (!M.emitters || index < 0 || index >= M.emitterCount)
        return nullptr;
    return &M.emitters[index];
}

bool ParticleEmitter_IsBurst(const ParticleEmitter* e, const ParticleType* t)
{
    // A negative handle has to be refused here, since -1 marks an empty entry in burstEmitters and
    // would match it.
    if (!e || !t || e->effectHandle < 0 || !InPool(e))
        return false;
    for (int16_t b : t->burstEmitters)
        if (b == e->effectHandle)
            return true;
    return false;
}

// Burst emitters are remembered by their type and not linked in the live list, so just one of the
// two has to be undone. Blocks are not touched here; a caller that wants them back releases them
// first.
void ParticleEmitter_Free(ParticleEmitter* e)
{
    if (!e)
        return;
    bool burst = false;
    if (ParticleType* t = OwnType(e)) {
        for (int16_t& b : t->burstEmitters)
            if (b >= 0 && b == e->effectHandle) {
                b = -1;
                burst = true;
            }
    }
    if (!burst)
        Unlink(e);
    const int16_t index = e->effectHandle;
    e->type = 0;
    e->inUse = 0;
    e->effectHandle = -1;
    // The index goes back only if the handle named this very slot, so freeing twice pushes
    // nothing: the handle is -1 by then. With 5 in use, freeing slot 2 writes freeList[4] = 2, and
    // the next take returns slot 2.
    if (InPool(e) && index == int16_t(e - S.emitters) && S.emittersInUse > 0)
        S.freeList[--S.emittersInUse] = index;
}

// Hands out the slot unlinked: the caller either adds it to the live list or records it as a burst
// emitter of its type.
ParticleEmitter* Particles_TakeEmitter()
{
    if (M.emitters != S.emitters || S.emittersInUse >= PARTICLE_EMITTER_POOL)
        return nullptr;
    const int16_t index = S.freeList[S.emittersInUse++];
    ParticleEmitter* e = &S.emitters[index];
    const uint8_t emitting = e->state; // left as it was
    *e = ParticleEmitter{};
    e->state = emitting;
    e->inUse = 1;
    e->zone = -1;
    e->stateAtInit = 1;
    e->layerListFlag = 1;
    e->visible = 1;
    e->effectHandle = index;
    e->switchNumber = -1;
    e->viewMask = 7;
    e->bounce = 0.9f;
    e->handles[0] = e->handles[1] = PARTICLE_NO_HANDLE;
    return e;
}

// Types without random ranges share one grid, whenever their emitters are created. With a burst of
// 1, a gap of 3, an offset of 0.5 and the clock at 10, the base is 8 and the start 12.5, which
// steps back to 8.5; the burst ends at 9.5.
void ParticleEmitter_SetBurstTiming(ParticleEmitter* e, const ParticleType* t, float offset)
{
    const float clock = ParticleType_Clock(t);
    if (t->burstRange != 0.0f || t->gapRange != 0.0f) {
        e->nextBurstStart = clock;
    } else {
        // The burst grid of the cycle, from the clock's multiple.
        const float cycle = t->burstBase + t->gapBase;
        const float base = cycle > 0.0f ? std::trunc(clock / cycle) * cycle : clock;
        e->nextBurstStart = base + (cycle > 0.0f ? cycle : 0.0f) + offset;
        if (cycle > 0.0f)
            for (int guard = 0; guard < 1 << 20 && e->nextBurstStart > clock; ++guard)
                e->nextBurstStart -= cycle;
    }
    e->burstEnd = e->nextBurstStart + t->burstBase + Particles_Random() * t->burstRange;
    e->burstStart = -10.0f;
}

void Particles_CreateEmitter(int16_t* handle, int32_t type, float x, float y, float z)
{
    if (!handle || *handle != -1 || type == 0 || type == -1 || type < 0 || type >= PARTICLE_TYPE_SLOTS)
        return;
    // From here on each way out has to clear the type's busy mark.
    if (!ParticleType_TakeBusy(type))
        return;
    ParticleType* t = Particles_TypeAt(type);
    // These are the same tests Particles_TakeEmitter makes, so its result below needs no null
    // check.
    if (!t || M.emitters != S.emitters || S.emittersInUse >= PARTICLE_EMITTER_POOL) {
        *handle = -1;
        ParticleType_ClearBusy(type);
        return;
    }
    ParticleEmitter* e = Particles_TakeEmitter();
    const int16_t index = e->effectHandle;
    *handle = index;

    LockEmitter(e);
    e->type = uint16_t(type);
    e->state = PARTICLE_EMITTER_OFF;
    const float clock = ParticleType_Clock(t);
    const bool noPhase = t->spawnKind == 7 && t->gapBase == 0.0f;
    ParticleEmitter_SetBurstTiming(e, t, noPhase ? 0.0f : t->emitPhase);
    e->emit = Particles_SpawnFn(t->spawnKind);
    e->shapeFn = Particles_StartMotionFn(t->spawnShape);
    e->lives = 0;
    for (int i = 0; i < t->childSlots && i < PARTICLE_CHILD_TRACKS; ++i)
        e->children[i].birthTime = -1.0f;
    e->viewMask = 7;
    // A distance this large keeps the emitter out of range until a real one is measured.
    e->cameraDistance = 999999.0f;
    e->startTime = clock;
    e->releaseOnReset = 1;
    // The earlier of the two: a burst that ended at 9.5 with the clock at 10 leaves 9.5 here.
    e->lastEmissionTime = clock < e->burstEnd ? clock : e->burstEnd;
    switch (t->kind) {
    case 3: e->sortKey = 40000; break;
    case 7: e->sortKey = 20000; break;
    case 2: e->sortKey = 50000; break;
    default: e->sortKey = 30000; break;
    }
    for (int i = 0; i < PARTICLE_TYPE_SOUNDS; ++i) {
        e->soundState[i] = kSoundIdle;
        if (HasSample(t->sounds[i])) {
            if (t->sounds[i].trigger == 3 || t->sounds[i].trigger == 4)
                e->soundState[i] = 1;
            e->soundsEnabled = 1;
        }
    }
    Particles_SetEmitterPos(index, x, y, z);
    Identity(e->emitMatrix);
    Identity(e->matrix);
    Identity(e->quadMatrix);
    e->switchKind = 0;
    e->switchNumber = -1;
    e->hitParam = 0.0f;
    e->bounce = 0.9f;
    // Linked last, so the list receives an emitter whose fields are already filled in.
    e->nextEmitter = F.emitters;
    e->prevEmitter = nullptr;
    if (F.emitters)
        F.emitters->prevEmitter = e;
    F.emitters = e;
    UnlockEmitter(e);
    ParticleType_ClearBusy(type);
}

void Particles_StartEmitter(int16_t* handle, int32_t type, const float* position, const float* sweep,
                            const float* velocity, int32_t cycles)
{
    if (S.paused || !S.on || !handle || *handle != -1 || !position)
        return;
    Particles_CreateEmitter(handle, type, position[0], position[1], position[2]);
    ParticleEmitter* e = Particles_EmitterAt(*handle);
    if (!e || *handle == -1)
        return;
    const ParticleType* t = Particles_TypeAt(e->type);
    e->lives = cycles;
    e->hidden = 0;
    // Moves the burst from the shared grid to the present and keeps its length: start 8.5 and end
    // 9.5 at clock 10 become 10 and 11.
    const float shift = e->nextBurstStart - ParticleType_Clock(t);
    e->nextBurstStart -= shift;
    e->burstEnd -= shift;
    e->lastEmissionTime = e->startTime;
    e->state = PARTICLE_EMITTER_ON;
    // Must precede the start sounds, which compare this distance with their range; creation left
    // it at 999999.
    e->cameraDistance = Particles_CameraDistance(e->position);
    if (t)
        PlayStartSounds(e, t);
    // Mind the names: the sweep becomes the emitter's own velocity, and the velocity argument goes
    // to its particles.
    if (sweep)
        std::memcpy(e->velocity, sweep, sizeof e->velocity);
    if (velocity)
        std::memcpy(e->particleVelocity, velocity, sizeof e->particleVelocity);
}

void Particles_StartEmitterScaled(int16_t* handle, int32_t type, const float* position, const float* sweep,
                                  const float* velocity, int32_t cycles, float scale)
{
    const int32_t mapped = Particles_GetScaledType(type, scale);
    if (mapped != -1)
        Particles_StartEmitter(handle, mapped, position, sweep, velocity, cycles);
}

void Particles_StartEmitterAt(int16_t* handle, int32_t type, const float* position, int32_t cycles)
{
    Particles_StartEmitter(handle, type, position, nullptr, nullptr, cycles);
}

void Particles_SetEmitterPos(int32_t index, float x, float y, float z)
{
    ParticleEmitter* e = index == -1 ? nullptr : Particles_EmitterAt(index);
    if (!e)
        return;
    const ParticleType* t = Particles_TypeAt(e->type);
    const float f = t ? t->inheritFactor : 0.0f;
    const float old[3] = {e->position[0], e->position[1], e->position[2]};
    e->position[0] = x;
    e->position[1] = y;
    e->position[2] = z;
    e->radius = 0.0f;
    if (f == 0.0f || e->capacity < 1)
        return;
    // Only the last slot is moved, against the emitter's motion: with a factor of 0.5, a move from
    // x = 2 to x = 6 takes 2 off that particle's x.
    if (RyPart* p = ParticleEmitter_Slot(e, t, int32_t(e->capacity) - 1))
        for (int i = 0; i < 3; ++i)
            p->position[i] -= f * (e->position[i] - old[i]);
}

void Particles_SetEmitterMatrix(int32_t index, const float* matrix)
{
    ParticleEmitter* e = index == -1 ? nullptr : Particles_EmitterAt(index);
    if (!e || !matrix)
        return;
    std::memcpy(e->matrix, matrix, sizeof e->matrix);
    // The translation is dropped because the emitter's place is kept in position alone.
    e->matrix[12] = e->matrix[13] = e->matrix[14] = 0.0f;
    e->radius = 0.0f;
}

void Particles_AllocEmitterBlocks(ParticleEmitter* emitter) { Particles_ResizeEmitterBlocks(emitter); }

void Particles_PrewarmEmitter(int32_t index, float seconds)
{
    ParticleEmitter* e = index == -1 ? nullptr : Particles_EmitterAt(index);
    const ParticleType* t = e ? Particles_TypeAt(e->type) : nullptr;
    // A count of 0 has to leave here, as the period below divides by the rate made from it.
    if (seconds < 0.0f || !t || t->emissionCount == 0)
        return;
    if (seconds == 0.0f)
        seconds = t->lifetime;
    const float clock = ParticleType_Clock(t);
    const float end = clock + Particles_FrameStep();
    const float n = float(t->emissionCount);
    const float d = Particles_EffectiveDivisor(t, n);
    ParticleEmitter_SizeBlocks(e, t, d);
    e->state = PARTICLE_EMITTER_ON;
    if (!e->blockCount || !e->emit)
        return;
    const float p = 1.0f / (n / d);
    e->lastEmissionTime = clock - seconds;
    float s = e->lastEmissionTime + p;
    // Each step relies on emit to move lastEmissionTime on. At clock 20 with 1 s and a period of
    // 0.25 the times are 19.25, 19.5, 19.75 and 20.0, the last one still before the end one frame
    // step ahead. At most 999 particles are emitted.
    for (int k = 0; k < 999 && s < end; ++k) {
        e->emit(e, t, s);
        s = e->lastEmissionTime + p;
    }
}

void Particles_ReleaseEmitterBlocks(int16_t* handle)
{
    ParticleEmitter* e = handle && *handle >= 0 ? Particles_EmitterAt(*handle) : nullptr;
    if (!e || e->type == 0 || e->blockCount == 0)
        return;
    const ParticleType* t = Particles_TypeAt(e->type);
    const int32_t clock = ParticleType_ClockIndex(t);
    const bool small = t && t->kind == PARTICLE_KIND_SMALL;
    Particles_Lock();
    for (int32_t i = 0; i < e->blockCount; ++i) {
        // Events still waiting for the block go first; then an unchain event dated now takes over
        // the block. It names no emitter, because the emitter gives the block up below.
        Particles_DropBlockEvents(e->blocks[i]);
        if (ParticleEvent* node = Particles_TakeNode()) {
            node->block = e->blocks[i];
            node->kind = small ? PARTICLE_EVENT_UNCHAIN_SMALL : PARTICLE_EVENT_UNCHAIN;
            node->emitter = nullptr;
            node->time = M.clocks[clock];
            Particles_QueueEvent(clock, node);
        }
    }
    Particles_Unlock();
    // Draw records are found by the emitter's first block, so this has to happen before the block
    // pointers are cleared.
    for (ParticleDrawEntry& r : M.drawRecords) {
        if (r.firstBlock != e->blocks[0])
            continue;
        Particles_UnlinkDrawRecord(&r);
        r = ParticleDrawEntry{};
        r.list = -1;
    }
    for (RyPartBlock*& b : e->blocks)
        b = nullptr;
    e->capacity = e->blockCount = e->finalCapacity = e->wantedBlocks = 0;
    e->registeredBlocks = 0;
    e->cursor = 0;
}

void Particles_FlushAllEmitters()
{
    for (int32_t i = 0; i < M.emitterCount && M.emitters; ++i) {
        if (M.emitters[i].type == 0)
            continue;
        // A local copy of the index serves as the handle, and the emitters keep their slots and
        // their place in the live list.
        int16_t h = int16_t(i);
        Particles_ReleaseEmitterBlocks(&h);
    }
}
