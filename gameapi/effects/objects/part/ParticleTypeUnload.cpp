/*
 * Takes particle types out of the module's type table, one at a time, all together or by
 * definition, and releases the emitters and effect records tied to them. Unloading one type,
 * unloading group 0 or below and releasing all work slot by slot: take the busy word, read the
 * entry under it, do the work, clear the word. Emitters are released before the entry is cleared,
 * because ParticleType_ReleaseEmitters finds a type's emitters by comparing table entries with the
 * pointer it is given. Effect records hold an emitter index, -1 when free, or
 * PARTICLE_EFFECT_RELEASED once their emitter has been let go.
 */
#include "gameapi/effects/objects/part/ParticleTypeUnload.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

namespace {

ParticleModule& M = particleModule;

// The bound for table loops: the smaller of the table's size and the slot count, so an index below
// it fits both M.types and M.typeBusy.
int32_t TableSize()
{
    size_t n = M.types.size() < size_t(PARTICLE_TYPE_SLOTS) ? M.types.size() : size_t(PARTICLE_TYPE_SLOTS);
    return int32_t(n);
}

// The range is tested before the array is read, so any index, or a module without emitters, gives
// false.
bool EmitterLive(int32_t index)
{
    return M.emitters && index >= 0 && index < M.emitterCount && M.emitters[index].inUse;
}

// A record keeps 32 bits but the release takes a 16-bit handle. A word outside 0..0x7FFF becomes
// -1 instead of being cut down: 65536 would otherwise turn into 0 and name emitter 0. The word
// itself is left for the caller to update.
void ReleaseHandle(int32_t& word)
{
    int16_t handle = word >= 0 && word <= 0x7FFF ? int16_t(word) : int16_t(-1);
    Particles_ReleaseEmitter(&handle);
}

void DropActive()
{
    if (M.activeEffectRecords > 0)
        --M.activeEffectRecords;
}

// Releases a record's emitter (unless already released) and frees it.
void FreeRecord(ParticleEffectRecord& r)
{
    if (r.emitter != PARTICLE_EFFECT_RELEASED)
        ReleaseHandle(r.emitter);
    // Callers pass only records whose emitter is not -1, so writing -1 here also keeps a record
    // from being counted down twice.
    r.emitter = -1;
    DropActive();
}

void Unmark(const ParticleType* t)
{
    if (t->mark == PARTICLE_TYPE_MARK && M.markedTypes > 0)
        --M.markedTypes;
}

// The entry must hold a type on entry: the count goes down without a look at what was there.
void ClearEntry(int32_t index)
{
    M.types[size_t(index)] = nullptr;
    if (M.loadedTypes > 0)
        --M.loadedTypes;
}

// Matches by table index and ignores effectHandle, so emitters that an effect holds are released
// too.
void ReleaseEmittersOf(int32_t index)
{
    for (int32_t e = 0; M.emitters && e < M.emitterCount; ++e) {
        if (M.emitters[e].inUse && M.emitters[e].type == index) {
            int16_t handle = int16_t(e);
            Particles_ReleaseEmitter(&handle);
        }
    }
}

} // namespace

bool ParticleType_TakeBusy(int32_t index)
{
    if (index < 0 || index >= PARTICLE_TYPE_SLOTS)
        return false;
    ParticleLock_Take(M.typeBusy[index]);
    return true;
}

void ParticleType_ClearBusy(int32_t index)
{
    if (index >= 0 && index < PARTICLE_TYPE_SLOTS)
        ParticleLock_Release(M.typeBusy[index]);
}

void ParticleTypes_UnloadType(int32_t index)
{
    // The busy word is taken last, so a refused index returns with no word left set.
    if (index < 1 || index >= TableSize() || !ParticleType_TakeBusy(index))
        return;
    const ParticleType* type = M.types[size_t(index)];
    if (!type) {
        ParticleType_ClearBusy(index);
        return;
    }
    if (M.currentEffectRecord >= 0 && M.currentEffectRecord < PARTICLE_EFFECT_RECORDS
        && M.effectRecords[M.currentEffectRecord].type == index)
        M.currentEffectRecord = -1;

    // An emitter an effect still holds keeps its type: the effect lets go of
    // it later and must still find the type it names.
    bool held = false;
    // This has to be worked out before any release: releasing clears inUse, and the answer would
    // then come out false.
    for (int32_t e = 0; M.emitters && e < M.emitterCount; ++e) {
        const ParticleEmitter& em = M.emitters[e];
        held |= em.inUse && em.type == index && em.effectHandle != -1;
    }

    ParticleType_ReleaseEmitters(type);

    // With a group owner the records are chosen by their emitter's owner, not by type, so effects
    // of other types can be hit. They are marked released but not freed, and activeEffectRecords
    // stays as it is.
    if (type->groupOwner) {
        for (ParticleEffectRecord& r : M.effectRecords) {
            if (r.emitter == -1 || r.emitter == PARTICLE_EFFECT_RELEASED || !EmitterLive(r.emitter))
                continue;
            const ParticleEmitter& em = M.emitters[r.emitter];
            if (em.owner != type->groupOwner || em.effectHandle != -1)
                continue;
            ReleaseHandle(r.emitter);
            r.emitter = PARTICLE_EFFECT_RELEASED;
        }
    } else {
        for (ParticleEffectRecord& r : M.effectRecords)
            if (r.type == index && r.emitter != -1)
                FreeRecord(r);
    }

    // Emitters whose release found no free event node are tried again.
    for (int32_t e = 0; M.emitters && e < M.emitterCount; ++e) {
        ParticleEmitter& em = M.emitters[e];
        if (em.inUse && em.type == index && em.effectHandle == -1) {
            int16_t handle = int16_t(e);
            Particles_ReleaseEmitter(&handle);
        }
    }
    if (!held) {
        Unmark(type);
        ClearEntry(index);
    }
    ParticleType_ClearBusy(index);
}

void ParticleTypes_UnloadGroup(int8_t group)
{
    // A negative group has no entries to zero but still goes on to unload the whole table below.
    if (group >= 0 && group < PARTICLE_TYPE_GROUPS)
        for (int32_t& entry : M.groupEntries[group])
            entry = 0;
    if (group > 0) {
        for (ParticleEffectRecord& r : M.effectRecords)
            if (r.group == group && r.emitter != -1)
                FreeRecord(r);
        return;
    }
    const int32_t n = TableSize();
    for (int32_t i = 1; i < n; ++i) {
        // The first look is made without the busy word and merely skips empty slots.
        if (!M.types[size_t(i)] || !ParticleType_TakeBusy(i))
            continue;
        // The entry is read again under the busy word: another thread may have
        // unloaded it meanwhile.
        const ParticleType* type = M.types[size_t(i)];
        if (type) {
            ReleaseEmittersOf(i);
            ParticleType_ReleaseEmitters(type);
            if (type->resourceHandle != PARTICLE_NO_HANDLE) {
                // Pushing only below capacity means the vector never reallocates here.
                if (M.handleStack.size() < M.handleStack.capacity())
                    M.handleStack.push_back(type->resourceHandle);
                // The table lends the loader's definitions read-only; the
                // handle word is cleared so a reload cannot return it twice.
                const_cast<ParticleType*>(type)->resourceHandle = PARTICLE_NO_HANDLE;
            }
            Unmark(type);
            ClearEntry(i);
        }
        ParticleType_ClearBusy(i);
    }
}

void ParticleTypes_ReleaseAll()
{
    const int32_t n = TableSize();
    for (int32_t i = 1; i < n; ++i) {
        if (!M.types[size_t(i)] || !ParticleType_TakeBusy(i))
            continue;
        if (const ParticleType* type = M.types[size_t(i)])
            ParticleType_ReleaseEmitters(type);
        ParticleType_ClearBusy(i);
    }
}

void ParticleTypes_DestroyDefinition(const ParticleType* definition)
{
    const int32_t n = TableSize();
    if (!definition || n < 2)
        return;
    for (int32_t i = 1; i < n; ++i) {
        // Definitions are matched by address; one with equal contents is not a match.
        if (M.types[size_t(i)] == definition) {
            Particles_RemoveType(i); // its prepared block goes back too
            return;
        }
    }
}

void PtlTypeHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    ParticleTypes_DestroyDefinition(static_cast<const ParticleType*>(object));
}

void* PtlTypeHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    return Particles_CreateType();
}

PtlTypeHelper* PtlTypeHelper_Get()
{
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static PtlTypeHelper helper;
    return &helper;
}
