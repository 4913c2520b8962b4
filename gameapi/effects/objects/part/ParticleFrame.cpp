// The particle system's start-up, its frame step (clocks, expiry lists, the
// sweep of unused prepared blocks, the running emitters) and the emitters
// placed by level particle files, started and stopped with the cameras.
#include "gameapi/effects/objects/part/ParticleStartUp.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"

#include "gameapi/effects/objects/CharTriggerPtl.h"
#include "gameapi/effects/objects/CharTriggerVfx.h"
#include "gameapi/effects/objects/part/ParticleClocks.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The steps of a frame talk to each other through these three globals, so their order in
// Particles_Update decides what each one sees.
ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;
ParticleFrameState& F = particleFrame;

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Post-multiplies by a rotation about one axis: columns (i, j) of every row
// (a, b) become (c a - s b, s a + c b).
void Rotate(float* m, int32_t angle, int i, int j)
{
    const float c = RyCosAngle(angle), s = RySinAngle(angle);
    for (int r = 0; r < 4; ++r) {
        // Both old values are read before either column is written, since each result needs the
        // two of them.
        const float a = m[4 * r + i], b = m[4 * r + j];
        m[4 * r + i] = c * a - s * b;
        m[4 * r + j] = s * a + c * b;
    }
}
void RotateZ(float* m, int32_t a) { Rotate(m, a, 0, 1); }
void RotateX(float* m, int32_t a) { Rotate(m, a, 1, 2); }
// About Y columns 0 and 2 become (c a + s b, c b - s a).
void RotateY(float* m, int32_t a) { Rotate(m, -a, 0, 2); }

// Both limits themselves count as inside, and a far distance of 0 means no far limit: with 2 and
// 50, distances 1 and 60 are outside, 2 and 50 are not.
bool Outside(const ParticleType* t, float d)
{
    return t->nearDistance > d || (t->farDistance > 0.0f && d > t->farDistance);
}

void RecomputePending()
{
    // Worked out afresh from the slots, because another active slot may still need its placements
    // refreshed when one is switched off.
    S.refreshPending = 0;
    for (const ParticleFileSlot& s : S.slots)
        if (s.scaledPlacements && s.active)
            S.refreshPending = 1;
}

// A clock, its draw clock and its rebase mark move together.
void Advance(int32_t clock, float step)
{
    M.clocks[clock] += step;
    S.drawClocks[clock] += step;
    particleClockMarks.mark[clock] += step;
}

std::vector<uint8_t>& OwnArena()
{
    static std::vector<uint8_t> arena;
    return arena;
}

// Types, emitters and the block tables sized for the capacities; block
// memory recorded by an earlier start-up is kept with its capacities.
void StartTables(int32_t firstBlocks, int32_t secondBlocks, bool keepBlockMemory)
{
    // Read before the calls below and written back after them, so the recorded memory survives
    // whatever they do to M.base.
    uint8_t* base = keepBlockMemory ? M.base : nullptr;
    const uint32_t baseSize = keepBlockMemory ? M.baseSize : 0;
    Particles_InitTypes();
    Particles_InitEmitterPool();
    Particles_Configure(firstBlocks, secondBlocks, PARTICLE_PREPARED_BLOCKS);
    M.base = base;
    M.baseSize = baseSize;
}

// What both start-ups do once the block memory is laid out.
void FinishStart(bool reducedEffects)
{
    S.preparedCount = 0;
    // Packs the work blocks that exist to the front, so entries below preparedCount are never
    // null.
    for (uint8_t* w : M.workBlocks)
        if (w && S.preparedCount < PARTICLE_PREPARED_BLOCKS)
            S.prepared[S.preparedCount++] = reinterpret_cast<ParticlePreparedBlock*>(w);
    S.preparedUsed = 0;
    S.frameStep = 1.0f / 60.0f;
    S.on = 1;
    S.paused = 0;
    S.update = 1;
    CharTriggerPtl_InstallServices();
    CharTriggerVfx_InstallServices();
    S.drawClocks[0] = S.drawClocks[1] = 0.0f;
    particleClockMarks.mark[0] = particleClockMarks.mark[1] = 0.0f;
    S.suppression = S.alwaysRebuildBounds = S.smallMaterialReady = S.frameParity = 0;
    Particles_SetBaseMatrix(S.quadMatrix);
    F.rateCap = reducedEffects ? 4.0f : 1.0f;
    F.rateOverride = 0;
    F.groupFilter = 0;
    F.cameraCount = 0;
    // The emitter pool has just been rebuilt, so handles kept in placements no longer mean
    // anything and must go as well.
    ParticlePlacements_Reset();
    for (ParticleFileSlot& s : S.slots)
        s = ParticleFileSlot{};
    S.sweepCounter = 0;
    // The sweep starts at 1 because type number 0 stands for no type.
    S.sweepIndex = 1;
    S.stepped = 0;
    // Set last: until then Particles_Update returns at once.
    S.ready = 1;
}

int32_t Clamp(int32_t v, int32_t most) { return v < 0 ? 0 : v > most ? most : v; }

// The bytes the block memory takes at the cursor, its 16-byte alignment included.
size_t BlockBytesAt(const uint8_t* cursor)
{
    // An address ending in 8 needs 8 bytes of padding; an aligned one gives 16 & 15 = 0.
    const size_t pad = (16u - (reinterpret_cast<uintptr_t>(cursor) & 15u)) & 15u;
    return pad + Particles_BufferBytes();
}

// Lays the block memory out on the range, or on heap 0 without one. False,
// with nothing written, when the range is too small or heap 0 has no room.
bool LayOutBlocks(uint8_t** cursor, uint8_t* end)
{
    if (M.base) { // recorded by an earlier start-up: the same memory again
        Particles_InitBuffers(nullptr);
        return true;
    }
    if (cursor && *cursor) {
        // The order of the pointers is tested before the subtraction, because a negative
        // difference would turn into a huge size_t and pass as enough room.
        if (!end || end < *cursor || size_t(end - *cursor) < BlockBytesAt(*cursor)) {
            CDebugLog::GetInstance()->Log("Particles", 1, "start-up: %u bytes of blocks do not fit the memory range",
                                          unsigned(Particles_BufferBytes()));
            return false;
        }
        Particles_InitBuffers(cursor);
        return true;
    }
    ParticleStartUpState& U = particleStartUp;
    const uint32_t need = Particles_BufferBytes() + 16u;
    // A block from an earlier start-up is reused if it is large enough. A smaller one is freed
    // before the new request, so heap 0 never has to hold both.
    if (U.heapBlocks && U.heapBytes < need) {
        RyMemFree(0, U.heapBlocks);
        U.heapBlocks = nullptr;
        U.heapBytes = 0;
    }
    if (!U.heapBlocks) {
        U.heapBlocks = static_cast<uint8_t*>(RyMemAlloc(0, need, 16, "Particles"));
        if (!U.heapBlocks) {
            CDebugLog::GetInstance()->Log("Particles", 1, "start-up: heap 0 has no room for %u bytes of blocks",
                                          unsigned(need));
            return false;
        }
        U.heapBytes = need;
    }
    // The layout gets a copy of the pointer, since heapBlocks must keep the address that RyMemFree
    // needs later.
    uint8_t* at = U.heapBlocks;
    Particles_InitBuffers(&at);
    return true;
}

} // namespace

ParticleStartUpState particleStartUp;

void ParticleClockCallback()
{
    // A clock rebased by the clock module takes its draw clock and the
    // types' draw times with it, so ages and the drawn particles' times hold.
    const float before[2] = {M.clocks[0], M.clocks[1]};
    ParticleClock_Check();
    for (int32_t c = 0; c < 2; ++c) {
        // A clock moved back from 1000 to 400 gives a delta of 600. A lastDrawTime of 995 then
        // becomes 395, and the type is still 5 s undrawn. Types on the other clock are left alone.
        const float delta = before[c] - M.clocks[c];
        if (delta == 0.0f)
            continue;
        S.drawClocks[c] -= delta;
        for (int32_t i = 0; i < PARTICLE_TYPE_SLOTS; ++i)
            if (ParticleType* t = Particles_TypeAt(i); t && ParticleType_ClockIndex(t) == c)
                t->lastDrawTime -= delta;
    }
}

void Particles_SetBaseMatrix(float out[16])
{
    // Facing-matrix quads lie in the ground plane: the identity turned a
    // quarter turn about x.
    static const float kBase[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    // In terms of Rotate this is the identity turned on columns 1 and 2 with c = 0 and s = -1.
    std::memcpy(out, kBase, sizeof kBase);
}

void Particles_Init(uint8_t** arenaCursor, bool reducedEffects)
{
    // Passing false forgets block memory recorded earlier, so this form always lays its blocks out
    // anew.
    StartTables(reducedEffects ? PARTICLE_REDUCED_BLOCKS : PARTICLE_NORMAL_BLOCKS, PARTICLE_SMALL_BLOCKS, false);
    if (!arenaCursor) {
        OwnArena().assign(Particles_BufferBytes() + 16, 0);
        uint8_t* cursor = OwnArena().data();
        Particles_InitBuffers(&cursor);
    } else {
        Particles_InitBuffers(arenaCursor);
    }
    FinishStart(reducedEffects);
}

bool Particles_Init(uint8_t** cursor, uint8_t* end, uint8_t** secondCursor, uint8_t* secondEnd, const char* folder,
                    int32_t firstBlocks, int32_t secondBlocks, int32_t emitterCapacity, int32_t typeCapacity)
{
    ParticleStartUpState& U = particleStartUp;
    // Recorded memory was sized for the limits of its time, so those replace the arguments. They
    // have to be read before StartTables configures the pools again.
    const bool recorded = M.base != nullptr;
    U.firstBlocks = recorded ? M.normal.limit : (firstBlocks < 0 ? 0 : firstBlocks);
    U.secondBlocks = recorded ? M.small.limit : (secondBlocks < 0 ? 0 : secondBlocks);
    // The emitter pool and the type table have fixed sizes.
    U.emitterCapacity = Clamp(emitterCapacity, PARTICLE_EMITTER_POOL);
    U.typeCapacity = Clamp(typeCapacity, PARTICLE_TYPE_SLOTS);
    std::snprintf(U.folder, sizeof U.folder, "%s", folder ? folder : "");
    RySetFrameHook(ParticleClockCallback);

    StartTables(U.firstBlocks, U.secondBlocks, recorded);
    // Until blocks are laid out the pools hold none to hand out: nothing emits.
    U.initialised = 0;
    // With both flags down, a start-up that fails to lay out its blocks leaves the frame step
    // doing nothing.
    S.ready = 0;
    S.on = 0;
    if (!U.switchedOff) {
        // The blocks go to the second range when there is one; the first is used only in its
        // absence.
        uint8_t** blockCursor = secondCursor ? secondCursor : cursor;
        uint8_t* blockEnd = secondCursor ? secondEnd : end;
        if (!LayOutBlocks(blockCursor, blockEnd))
            return false;
    }
    FinishStart(U.firstBlocks < PARTICLE_NORMAL_BLOCKS);
    // Has to follow FinishStart, which switches the system on. A switched-off start still
    // succeeds, without block memory.
    if (U.switchedOff)
        S.on = 0;
    U.initialised = 1;
    return true;
}

bool Particles_InitPerm(uint8_t** cursor, uint8_t* end, const char* folder, int32_t firstBlocks,
                        int32_t emitterCapacity, int32_t typeCapacity)
{
    if (!Particles_Init(cursor, end, cursor, end, folder, firstBlocks, PARTICLE_PERM_SECOND_BLOCKS, emitterCapacity,
                        typeCapacity))
        return false;
    // Comes after the start-up, which clears smallMaterialReady. That flag tells whether the
    // materials were created.
    Particles_InstallMaterials();
    return true;
}

bool Particles_InstallMaterials()
{
    // Cleared up front, so a creation that fails halfway leaves null in the remaining entries.
    for (RYMTL*& entry : S.shaders)
        entry = nullptr;
    S.smallMaterialReady = 0;
    for (int32_t k = 0; k < PARTICLE_SHADER_KINDS; ++k) {
        RYMTL* m = RyMtlCreateDefault(1);
        if (!m)
            return false;
        RyMtlUpdate(m);
        S.shaders[k] = m;
    }
    S.variantPresent[0] = 1;
    S.smallMaterialReady = 1;
    return true;
}

void ParticlePlacements_Reset()
{
    for (ParticlePlacement& p : S.placements)
        p = ParticlePlacement{};
    S.placementsInUse = 0;
    S.refreshPending = 0;
    S.refreshCursor = 0;
}

void Particles_Update(int32_t paused)
{
    if (!S.ready || !S.on || !S.update || S.paused)
        return;
    const float step = Particles_FrameStep();
    // Clock 1 runs on during a pause passed in as the argument, so effects on it go on expiring
    // while clock 0 stands still. S.paused, in contrast, stops both clocks.
    Advance(1, step);
    Particles_ProcessExpiryList(1);
    if (paused) {
        ParticleClockCallback();
        return;
    }
    if (S.refreshPending)
        ParticlePlacements_Refresh(16);
    Advance(0, step);

    // Every sixth unpaused step looks at one type, so a full round takes six times as many steps
    // as there are types. A type undrawn for more than 5 s gives its prepared block back, and one
    // with a baseType is removed as well.
    if (++S.sweepCounter > 5) {
        S.sweepCounter = 0;
        const int32_t i = S.sweepIndex;
        ParticleType* t = Particles_TypeAt(i);
        if (t && t->prepared && ParticleType_Clock(t) - t->lastDrawTime > 5.0f) {
            Particles_ReturnPrepared(t);
            if (t->baseType != 0)
                Particles_RemoveType(i);
        }
        S.sweepIndex = i + 1 >= PARTICLE_TYPE_SLOTS ? 1 : i + 1;
    }

    Particles_UpdateLinkedEmitters();
    // Capacities changed by an earlier step are given their blocks here, before the emitters run
    // and emit into them.
    for (ParticleEmitter* e = F.emitters; e; e = e->nextEmitter)
        if (e->finalCapacity != e->capacity)
            Particles_AllocEmitterBlocks(e);
    Particles_UpdateEmitters();
    Particles_ProcessExpiryList(0);
    // The clocks are rebased only at the end, so the steps above all worked with the same time
    // base.
    ParticleClockCallback();
}

void Particles_UpdateOncePerFrame(int32_t paused, uint32_t frame)
{
    // S.stepped marks that lastFrame holds a real number; without it a first call could be
    // mistaken for a repeat.
    if (S.stepped && S.lastFrame == frame)
        return;
    S.stepped = 1;
    S.lastFrame = frame;
    Particles_Update(paused);
    // The parts follow the particles; a paused frame gives them no time.
    Parts_Update(paused ? 0.0f : Particles_FrameStep());
}

float Particles_FrameStep()
{
    // An engine step of 0 or less falls back to the 1/60 s set at start-up.
    const float engine = RyGetParticleTimeStep();
    return engine > 0.0f ? engine : S.frameStep;
}

void ParticlePlacements_ActivateSlot(int32_t slot)
{
    if (slot < 0 || slot >= PARTICLE_FILE_SLOTS)
        return;
    for (ParticlePlacement& p : S.placements) {
        // An emitter of -1 marks a free record, while PARTICLE_PLACEMENT_IDLE marks a placement
        // that has no emitter at the moment.
        if (p.emitter == -1 || p.slot != slot)
            continue;
        p.type = p.typeName[0] ? Particles_FindType(p.typeName) : -1;
    }
    // The slot must be active before the refresh, which passes over inactive ones. The -1 covers
    // all placements at once instead of the 16 of a frame step.
    S.slots[slot].active = 1;
    RecomputePending();
    ParticlePlacements_Refresh(-1);
}

void ParticlePlacements_DeactivateSlot(int32_t slot)
{
    if (slot < 0 || slot >= PARTICLE_FILE_SLOTS)
        return;
    S.slots[slot].active = 0;
    RecomputePending();
    for (ParticlePlacement& p : S.placements) {
        if (p.emitter == -1 || p.slot != slot || p.emitter == PARTICLE_PLACEMENT_IDLE)
            continue;
        // Its particles vanish with it: the blocks stop being drawn at once.
        int16_t h = int16_t(p.emitter);
        Particles_DetachEmitter(&h);
        p.emitter = PARTICLE_PLACEMENT_IDLE;
    }
}

void ParticlePlacements_Refresh(int32_t n)
{
    int32_t begin = 0, end = PARTICLE_PLACEMENTS;
    // A positive n visits a window and remembers where to go on: calls with 16 cover 0 to 15, then
    // 16 to 31, and the window that reaches the end of the table sends the cursor back to 0.
    // Otherwise the whole table is visited and the cursor stays.
    if (n > 0) {
        begin = S.refreshCursor;
        end = begin + n;
        if (end > PARTICLE_PLACEMENTS - 1) {
            S.refreshCursor = 0;
            end = PARTICLE_PLACEMENTS;
        } else {
            S.refreshCursor = end;
        }
    }
    for (int32_t i = begin; i < end; ++i) {
        ParticlePlacement& p = S.placements[i];
        if (p.emitter == -1 || p.slot >= PARTICLE_FILE_SLOTS || !S.slots[p.slot].active || p.type == -1)
            continue;
        const ParticleType* t = Particles_TypeAt(p.type);
        if (!t)
            continue;
        // Distance counts only in slots with scaled placements; elsewhere an idle placement starts
        // at any distance and is not stopped here.
        const bool scaled = S.slots[p.slot].scaledPlacements != 0;
        const float d = scaled ? Particles_CameraDistance(p.position) : 0.0f;
        if (p.emitter == PARTICLE_PLACEMENT_IDLE) {
            if (scaled && Outside(t, d))
                continue;
            // ParticlePlacement_Start accepts only -1. If it gets no emitter, the idle mark has to
            // come back, or the record would look free and later refreshes would skip it.
            p.emitter = -1;
            ParticlePlacement_Start(i);
            if (p.emitter == -1)
                p.emitter = PARTICLE_PLACEMENT_IDLE;
        } else if (scaled && Outside(t, d)) {
            // Out of range: the live particles finish where they are.
            int16_t h = int16_t(p.emitter);
            Particles_ReleaseEmitter(&h);
            p.emitter = PARTICLE_PLACEMENT_IDLE;
        }
    }
}

void ParticlePlacement_Start(int32_t index)
{
    if (index < 0 || index >= PARTICLE_PLACEMENTS)
        return;
    ParticlePlacement& p = S.placements[index];
    if (p.emitter != -1)
        return;
    int16_t handle = -1;
    // If no scaled type is found the number is -1, which creation refuses, so the handle stays -1
    // and the function ends below.
    Particles_CreateEmitter(&handle, Particles_GetScaledType(p.type, p.scale), p.position[0], p.position[1],
                            p.position[2]);
    p.emitter = handle;
    ParticleEmitter* e = Particles_EmitterAt(handle);
    if (handle == -1 || !e)
        return;
    // Zero seconds stands for one particle lifetime, so the effect appears already under way.
    Particles_PrewarmEmitter(handle, 0.0f);
    e->releaseOnReset = 0;
    Identity(e->matrix);
    RotateZ(e->matrix, p.drawAngles[0]);
    RotateY(e->matrix, p.drawAngles[1]);
    Identity(e->emitMatrix);
    RotateZ(e->emitMatrix, p.spawnAngles[0]);
    RotateY(e->emitMatrix, p.spawnAngles[1]);
    RotateX(e->emitMatrix, p.spawnAngles[2]);
    e->radius = 0.0f;

    const ParticleType* t = Particles_TypeAt(e->type);
    float offset = p.timeOffset;
    if (t->burstRange == 0.0f && t->gapRange == 0.0f && t->spawnKind == 7 && t->gapBase == 0.0f) {
        // A spiral without a pause starts its nozzle turned instead.
        const float k = std::trunc(p.timeOffset * 60.0f);
        // The offset is turned into whole steps of a sixtieth of a second: 0.5 s gives k = 30, so
        // the nozzle starts 30 times the per-step turn further on. The burst offset is then 0, so
        // it is not applied twice.
        e->spawnAngleA = int16_t(Particles_AngleUnits(k * t->speedJitter[1]));
        e->spawnAngleB = int16_t(Particles_AngleUnits(k * t->speedJitter[2]));
        offset = 0.0f;
    }
    // Creation timed the bursts with the type's own phase; this replaces that with the placement's
    // offset.
    ParticleEmitter_SetBurstTiming(e, t, offset);
    e->switchKind = p.ownerWords[0];
    e->switchNumber = p.ownerWords[1];
    e->linkWord = p.ownerWords[2];
    e->planeParam = p.planeParam;
    e->planeAngle = p.planeAngle;
    e->hitParam = p.planeHeight;
    e->bounce = p.bounce;
    e->ownQuadMatrix = p.useFacing;
    Identity(e->quadMatrix);
    RotateX(e->quadMatrix, p.facingAngles[0]);
    RotateY(e->quadMatrix, p.facingAngles[1]);
    e->group = uint16_t(p.ownerTag);
    e->distanceFlag = p.tagMode;
    // With any other tag mode the sort key chosen by particle kind at creation stands.
    if (p.tagMode == 0)
        e->sortKey = p.drawTag;
    const RyGScene* scene = S.slots[p.slot].owner;
    // The scene is kept only together with a zone found in it, so a zone of -1 always goes with a
    // null scene.
    e->zone = -1;
    e->zoneScene = nullptr;
    if (scene) {
        e->zone = int16_t(RySceneFindZone(scene, e->position));
        if (e->zone != -1)
            e->zoneScene = scene;
    }
    e->viewMask = int8_t(p.layerMask);
}
