/*
 * Keeps the table of particle types: a fixed pool of records and, over it, a pointer table in
 * which null marks a free slot and slot 0 holds the template. Particles_InitTypes has to run
 * before types are created here, because the slot searches stop at the table's size. Resized
 * variants are separate records that point back to their base through baseType; they are made on
 * request and rebuilt from the base when it is refreshed. Changed types are prepared again and
 * their particle limit is passed on to running placed emitters. The remaining functions are small
 * helpers for curves, clocks, angles, camera distance and rate limits.
 */
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleTypeUnload.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ParticleSystemState particleSystem;

namespace {

ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;

// Makes a straight line from v0 at time 0 to v1 at time 1. The keys behind it are reset, and
// ParticleCurve_Eval stops at the first segment that fits.
void SetCurve(ParticleCurve& c, float v0, float v1)
{
    c = ParticleCurve{};
    c.key[0][0] = 0.0f;
    c.key[0][1] = v0;
    c.key[1][0] = 1.0f;
    c.key[1][1] = v1;
}

// Supplies the defaults for slot 0, for types created from it and for fields an older file does
// not have.
ParticleType MakeTemplate()
{
    ParticleType t{};
    std::strcpy(t.name, "null");
    t.emissionCount = 60;
    t.particleCount = 100;
    t.burstBase = 1.0f;
    t.auxValue = 40000.0f;
    t.farDistance = 25.0f;
    t.drawParamB = 0.5f;
    t.speedY = 1.0f;
    t.lifetime = 1.0f;
    t.prepA = 1;
    t.prepB = 1.0f;
    t.prepC = 0.1f;
    t.colourCurve.key[0] = {0.0f, {64, 64, 64, 0}};
    t.colourCurve.key[1] = {1.0f, {0, 0, 0, 0}};
    SetCurve(t.alphaCurve, 64.0f, 0.0f);
    t.drawParamC = t.drawParamD = 0.125f;
    t.sizeMargin = 500.0f;
    SetCurve(t.widthCurve, 500.0f, 500.0f);
    SetCurve(t.heightCurve, 500.0f, 500.0f);
    t.auxRangeMin = -360.0f;
    t.auxRangeMax = 360.0f;
    SetCurve(t.rotationCurve, 0.0f, 0.0f);
    SetCurve(t.auxCurve1, 0.0f, 0.0f);
    SetCurve(t.auxCurve2, 0.0f, 0.0f);
    SetCurve(t.childCurve, 0.0f, 0.0f);
    // These four are stored with PARTICLE_PARAM_BIAS added, so the plain numbers here are not what
    // the record holds.
    const float params[4] = {0.0f, 0.0f, 256.0f, 256.0f};
    for (int i = 0; i < 4; ++i)
        t.biasedParams[i] = params[i] + PARTICLE_PARAM_BIAS;
    t.activation = 3;
    t.maxRate = 4.0f;
    t.screenVec[0] = t.screenVec[1] = t.screenVec[2] = 1.0f;
    t.auxTriple[0] = 1.0f;
    t.auxTriple[1] = 0.1f;
    SetCurve(t.auxCurve3, 0.0f, 1.0f);
    SetCurve(t.auxCurve4, 0.0f, 1.0f);
    SetCurve(t.auxCurve5, 0.0f, 1.0f);
    for (int16_t& b : t.burstEmitters)
        b = -1;
    for (ParticleSound& s : t.sounds)
        s = {-1, 0, {0, 0}, 0};
    t.starPoints = 5;
    t.starInner = 0.5f;
    t.scale = 1.0f;
    t.active = 1;
    // Divides the starting alpha by the lifetime, 64 / 1 = 64 here. The lifetime must be set
    // first, and changing its default changes this value as well.
    t.alphaCurve.key[0][1] /= t.lifetime;
    return t;
}

// Slot 0 counts as unoccupied, which keeps the template from being scaled or removed. The bounds
// are tested before the table is indexed.
bool Occupied(int32_t i)
{
    return i >= 1 && i < PARTICLE_TYPE_SLOTS && size_t(i) < M.types.size() && M.types[size_t(i)];
}

int32_t FirstFreeSlot()
{
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS && size_t(i) < M.types.size(); ++i)
        if (!M.types[size_t(i)])
            return i;
    return -1;
}

// Scales the sizes, speeds and distances of a type in place; times, rates and angles stay. It must
// start from unscaled values, as a second call would multiply again: a width of 500 at 0.5 gives
// 250, then 125.
void MultiplyScaled(ParticleType& t, float s)
{
    for (int i = 0; i < PARTICLE_CURVE_KEYS; ++i) {
        t.widthCurve.key[i][1] *= s;
        t.heightCurve.key[i][1] *= s;
    }
    t.auxSize *= s;
    t.sizeMargin *= s;
    t.speedY *= s;
    t.gravity *= s;
    t.wobbleX[1] *= s;
    t.wobbleY[1] *= s;
    // The spawn kind decides which jitter components are lengths. Kinds not listed keep their
    // jitter unscaled.
    switch (t.spawnKind) {
    case 0: case 8: case 9: case 10:
        for (int i = 0; i < 3; ++i) {
            t.posJitter[i] *= s;
            t.speedJitter[i] *= s;
        }
        break;
    case 6: case 7: case 11: case 12: // the other components are angles
        t.posJitter[0] *= s;
        t.speedJitter[0] *= s;
        break;
    default:
        break;
    }
}

// Publishes a record that is already filled in. The slot must be free, or the type would be
// counted twice.
void Install(int32_t slot)
{
    M.types[size_t(slot)] = &S.records[slot];
    ++M.loadedTypes;
}

} // namespace

ParticleType ParticleType_Template() { return MakeTemplate(); }

void Particles_InitTypes()
{
    M.types.assign(PARTICLE_TYPE_SLOTS, nullptr);
    for (ParticleType& r : S.records)
        r = ParticleType{};
    S.records[0] = MakeTemplate();
    M.types[0] = &S.records[0];
    // The template in slot 0 is included in the count.
    M.loadedTypes = 1;
    M.markedTypes = 0;
    // A scale of 0 marks a free entry in the list of scaled copies.
    for (ParticleScaledEntry& e : S.scaled)
        e = {0, 0, 0.0f};
    std::memset(S.groupNames, 0, sizeof S.groupNames);
    for (auto& b : M.typeBusy)
        b.store(0);
}

float ParticleType_Clock(const ParticleType* type) { return M.clocks[ParticleType_ClockIndex(type)]; }

// Layers 4 and 5 run on clock 1. The other layers, and a null type, use clock 0.
int32_t ParticleType_ClockIndex(const ParticleType* type)
{
    return type && (type->layer == 4 || type->layer == 5) ? 1 : 0;
}

// Returns null for an index out of range or an empty slot. Unlike Occupied, it accepts slot 0.
ParticleType* Particles_TypeAt(int32_t index)
{
    if (index < 0 || index >= PARTICLE_TYPE_SLOTS || size_t(index) >= M.types.size() || !M.types[size_t(index)])
        return nullptr;
    // Entries point into the record pool unless a caller installed its own.
    const ParticleType* t = M.types[size_t(index)];
    return t == &S.records[index] ? &S.records[index] : const_cast<ParticleType*>(t);
}

int32_t Particles_TypeIndex(const ParticleType* type)
{
    // A pointer into the pool gives its index directly, without a check that the slot is in use.
    // Types installed by a caller are searched for in the table.
    if (type >= &S.records[0] && type < &S.records[PARTICLE_TYPE_SLOTS])
        return int32_t(type - &S.records[0]);
    for (size_t i = 0; i < M.types.size(); ++i)
        if (M.types[i] == type)
            return int32_t(i);
    return -1;
}

// A scaled copy sorts together with its base: a copy in slot 40 with baseType 7 gives 7. A type
// outside the pool is ordered by its address.
uintptr_t ParticleType_SortIndex(const ParticleType* type)
{
    if (type >= &S.records[0] && type < &S.records[PARTICLE_TYPE_SLOTS]) {
        const int32_t index = int32_t(type - &S.records[0]);
        return uintptr_t(type->baseType > 0 ? type->baseType : index);
    }
    return reinterpret_cast<uintptr_t>(type);
}

// Interpolates within the first segment that contains t; a time outside the keys, or NaN, gives 0.
// With keys (0, 64) and (1, 0), t = 0.25 gives 64 - 64 * 0.25 = 48.
float ParticleCurve_Eval(const ParticleCurve& c, float t)
{
    for (int i = 0; i + 1 < PARTICLE_CURVE_KEYS; ++i) {
        const float t0 = c.key[i][0], t1 = c.key[i + 1][0];
        if (!(t0 <= t && t <= t1))
            continue;
        // Two keys at the same time would otherwise divide by zero.
        if (t == t0 || t1 == t0)
            return c.key[i][1];
        return c.key[i][1] + (c.key[i + 1][1] - c.key[i][1]) * (t - t0) / (t1 - t0);
    }
    return 0.0f;
}

// Estimates how many particles live at once by walking bursts and pauses through one lifetime.
// With rate 60, lifetime 2, burst 0.5 and pause 0.5, E is 1 and t is 2, so n = 60 * 0.5 * 2 = 60;
// two trail copies make it 180.
int32_t ParticleType_ComputeMaxLive(const ParticleType* type)
{
    if (!type)
        return 0;
    const float L = type->lifetime;
    const float B = type->burstBase + type->burstRange;
    const float P = type->gapBase;
    float t = 0.0f, E = 0.0f;
    // A type with neither burst nor pause never leaves the window; such a
    // type emits nothing worth counting.
    if (L > 0.0f && (B > 0.0f || P > 0.0f)) {
        // The step limit ends the walk when burst and pause are tiny compared with the lifetime. E
        // / t is then taken from the part covered so far.
        for (int guard = 0; guard < 100000; ++guard) {
            const float b = std::fmin(B, L - t);
            E += b;
            t += b;
            // A pause that does not fit into the rest of the lifetime is cut off at its end.
            if (L - t < P) {
                t = L;
                break;
            }
            t += P;
            if (!(t < L))
                break;
        }
    }
    int32_t n = 0;
    if (t > 0.0f) {
        const float v = float(type->emissionCount) * (E / t) * L;
        n = v > 0.0f && v < 1e9f ? int32_t(v) : 0;
    }
    // Even a type with no lifetime or no emission gets room for one particle.
    if (n < 1)
        n = 1;
    // The count is a 16-bit field: a file's extreme rate or copies saturate.
    const int64_t copies = type->trailCopies > 0 ? type->trailCopies : 0;
    const int64_t live = (copies + 1) * int64_t(n);
    return live > 0xFFFF ? 0xFFFF : int32_t(live);
}

// Stores the new limit in the type and hands it to the placed emitters running it. Call it after a
// change to rate, lifetime, burst, pause or trail copies.
void Particles_UpdateMaxLive(int32_t index)
{
    ParticleType* t = Particles_TypeAt(index);
    if (!t)
        return;
    t->particleCount = uint16_t(ParticleType_ComputeMaxLive(t));
    const bool small = t->kind == PARTICLE_KIND_SMALL;
    const int32_t per = small ? PARTICLE_SMALL_BLOCK_PARTICLES : RY_PART_BLOCK_PARTICLES;
    // Only running placed emitters take the new limit; a file read without
    // any placement in use skips the walk.
    for (int32_t i = 0; i < PARTICLE_PLACEMENTS && S.placementsInUse > 0; ++i) {
        const ParticlePlacement& p = S.placements[i];
        if (p.emitter < 0 || p.emitter == PARTICLE_PLACEMENT_IDLE)
            continue;
        ParticleEmitter* e = Particles_EmitterAt(p.emitter);
        if (!e || e->type != index)
            continue;
        int32_t limit = t->particleCount;
        // Rounds up to whole blocks: 100 particles at 32 per block would need 4. If that exceeds
        // what an emitter can hold, the limit shrinks to what the blocks take.
        int32_t blocks = (limit + per - 1) / per;
        if (blocks > PARTICLE_EMITTER_BLOCKS) {
            blocks = PARTICLE_EMITTER_BLOCKS;
            limit = blocks * per;
        }
        e->finalCapacity = uint16_t(limit);
        e->wantedBlocks = uint16_t(blocks);
        // The capacity changes at once only if the emitter already has the right number of blocks.
        // One without blocks gets them now; for the rest just the wanted values are noted.
        if (e->blockCount == blocks)
            e->capacity = uint16_t(limit);
        else if (e->blockCount == 0)
            Particles_AllocEmitterBlocks(e);
    }
}

// Returns the index of a type at size s relative to its base, preferring what exists: the base, a
// remembered copy, a copy within 10 percent, then a new one. With the table full it settles for
// the nearest. Returns -1 if the type or its base is not loaded.
int32_t Particles_GetScaledType(int32_t type, float s)
{
    if (!Occupied(type))
        return -1;
    int32_t base = type;
    // A request made on a scaled copy goes back to its base, so that scales do not multiply up.
    if (S.records[type].scale != 1.0f && M.types[size_t(type)] == &S.records[type]) {
        base = S.records[type].baseType;
        if (!Occupied(base))
            return -1;
    }
    if (s > 0.9f && s < 1.1f)
        return base;
    // Also keeps s away from 0, which would mark a list entry as free.
    if (s < 0.01f)
        s = 0.01f;

    for (ParticleScaledEntry& e : S.scaled) {
        if (e.scale == 0.0f || e.base != base || e.scale != s || e.copy == 0)
            continue;
        // The slot may have been emptied or reused since, so the copy must still name this base.
        // Otherwise the entry is released.
        if (Occupied(e.copy) && S.records[e.copy].baseType == base)
            return e.copy;
        e.scale = 0.0f;
    }

    const ParticleType& b = S.records[base];
    int32_t nearest = base;
    float best = std::fabs(s / b.scale - 1.0f);
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS; ++i) {
        if (!Occupied(i) || i == base || S.records[i].baseType != base)
            continue;
        const float cs = S.records[i].scale;
        // Compares by ratio: for s = 2 a copy at 1.9 is off by about 0.05 and is accepted below.
        // The product test avoids dividing by a zero scale.
        const float d = s * cs == 0.0f ? 1.0f : std::fabs(s / cs - 1.0f);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (best < 0.1f)
        return nearest;

    const int32_t slot = FirstFreeSlot();
    if (slot < 0)
        return nearest;
    ParticleType& c = S.records[slot];
    c = b;
    // The struct copy also took the base's prepared block and burst emitters; the new record must
    // not share them.
    c.prepared = nullptr;
    for (int16_t& be : c.burstEmitters)
        be = -1;
    MultiplyScaled(c, s);
    c.scale = s;
    c.baseType = base;
    char stem[13] = {};
    std::strncpy(stem, b.name, 12);
    // Up to 12 characters of the base name plus the slot number, so "Smoke" in slot 41 becomes
    // "Smoke041".
    std::snprintf(c.name, sizeof c.name, "%s%03d", stem, slot);
    Install(slot);
    c.lastDrawTime = ParticleType_Clock(&c);
    Particles_PrepareType(&c);
    // If the list is full the copy goes unremembered, but the nearest-scale search above still
    // finds it.
    for (ParticleScaledEntry& e : S.scaled) {
        if (e.scale == 0.0f) {
            e = {base, slot, s};
            break;
        }
    }
    return slot;
}

// Call this after editing a base type: its scaled copies are rebuilt from it first, then the base
// itself is prepared. A type that is not in the table is ignored.
void Particles_RefreshType(ParticleType* base)
{
    const int32_t bi = Particles_TypeIndex(base);
    if (bi < 0)
        return;
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS; ++i) {
        if (i == bi || !Occupied(i) || S.records[i].baseType != bi || M.types[size_t(i)] != &S.records[i])
            continue;
        ParticleType& c = S.records[i];
        // What belongs to the copy itself is saved before the base overwrites the record: prepared
        // block, name, burst emitters, draw time and scale.
        ParticlePreparedBlock* prepared = c.prepared;
        char name[sizeof c.name];
        std::memcpy(name, c.name, sizeof name);
        int16_t bursts[PARTICLE_BURST_EMITTERS];
        std::memcpy(bursts, c.burstEmitters, sizeof bursts);
        const float drawn = c.lastDrawTime, scale = c.scale;
        c = *base;
        c.prepared = prepared;
        std::memcpy(c.name, name, sizeof name);
        std::memcpy(c.burstEmitters, bursts, sizeof bursts);
        c.lastDrawTime = drawn;
        c.scale = scale;
        c.baseType = bi;
        // The record holds the base's unscaled values again at this point, so the scale is applied
        // exactly once.
        MultiplyScaled(c, scale);
        Particles_PrepareType(&c);
        Particles_UpdateMaxLive(i);
    }
    Particles_PrepareType(base);
    Particles_UpdateMaxLive(bi);
}

// Starts a new type as a copy of slot 0, named after its slot, such as "Type0041". Returns null
// when no slot is free.
ParticleType* Particles_CreateType()
{
    const int32_t slot = FirstFreeSlot();
    if (slot < 0)
        return nullptr;
    ParticleType& t = S.records[slot];
    t = S.records[0];
    t.prepared = nullptr;
    t.active = 1;
    std::snprintf(t.name, sizeof t.name, "Type%04d", slot);
    t.group = 0;
    // Installed before the refresh, because the particle limit is updated through the table.
    Install(slot);
    Particles_RefreshType(&t);
    return &t;
}

void Particles_RemoveType(int32_t index)
{
    if (!Occupied(index))
        return;
    // The prepared block is given back while the table still leads to the record. Slot 0 and free
    // slots never get this far.
    if (ParticleType* t = Particles_TypeAt(index))
        Particles_ReturnPrepared(t);
    ParticleTypes_UnloadType(index);
}

// Draws from the seed shared through the frame state, so results depend on the order of calls.
float Particles_Random() { return RyRandFloatSeeded(&particleFrame.seed); }

// Wraps an angle into 0 to 65535, where 65536 is a full turn: -16384 becomes 49152. The fmod keeps
// large values within integer range, and infinity or NaN gives 0.
int32_t Particles_AngleUnits(float a)
{
    if (!std::isfinite(a))
        return 0;
    return int32_t(std::fmod(a, 65536.0f)) & 0xFFFF;
}

// Distance to the nearest camera, or 0 when there are no cameras.
float Particles_CameraDistance(const float* p)
{
    const ParticleFrameState& F = particleFrame;
    const int32_t count = F.cameraCount < PARTICLE_MAX_CAMERAS ? F.cameraCount : PARTICLE_MAX_CAMERAS;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float dx = p[0] - F.cameras[i][0];
        const float dy = p[1] - F.cameras[i][1];
        const float dz = p[2] - F.cameras[i][2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (i == 0 || d < best)
            best = d;
    }
    return best;
}

// Returns the number to divide a count n by so that about 4 remain at least, and never less than 1
// for small counts. With a limit of 4, n = 100 gives 4, n = 10 gives 2.5 and n = 3 gives 1.
float Particles_EffectiveDivisor(const ParticleType* type, float n)
{
    const ParticleFrameState& F = particleFrame;
    // The type's own limit is ignored under the override or when no type is given; otherwise the
    // smaller of the two applies.
    const float d = F.rateOverride || !type ? F.rateCap : std::fmin(type->maxRate, F.rateCap);
    if (n * d != 0.0f && n / d >= 4.0f)
        return d;
    const float q = n / 4.0f;
    return q < 1.0f ? 1.0f : q;
}
