/*
 * Ties running visual effects to the animation triggers that keep firing them. A firing finds or
 * adds the record of its effect and locator, sets its age to 0 and then starts the effect or moves
 * the running one. An ageing pass raises the ages and ends records left without a firing. Effect
 * calls go through a shared table of function pointers that a caller can swap and whose entries
 * may be null.
 */
#include "gameapi/charsys/CharInstTracking.h"

#include "gameapi/charsys/CharTriggerSfx.h"
#include "gameapi/effects/objects/CharTriggerPtl.h"

#include <cstring>
#include <new>

namespace {

const CharSysEffectServices kNone = {};
const CharSysEffectServices* gServices = &kNone;

// The record of the key; a new one (given its key by init) when none has
// it and the list has room, else null.
template <class T, class Match, class Init>
T* FindOrAdd(CharInstList<T>& list, int32_t limit, Match match, Init init)
{
    // A record already listed is returned even when the list is full; the limit only stops new
    // ones.
    for (T* r = list.first; r; r = r->next)
        if (match(r))
            return r;
    if (list.count >= limit)
        return nullptr;
    T* r = new (std::nothrow) T;
    if (r) {
        init(r);
        list.Append(r);
    }
    return r;
}

void* SetOf(const CharInst* inst)
{
    return gServices->effectSet && inst->levelContainer ? gServices->effectSet(inst->levelContainer) : nullptr;
}

void EndVfx(CharInst* inst, CharInstTrackingVFX* r)
{
    // The flag word is null once the id is gone, so only an instance that still exists is
    // released. The record is deleted either way.
    void* set = SetOf(inst);
    if (set && r->handle != -1 && gServices->instanceFlags && gServices->instanceFlags(set, r->handle) &&
        gServices->releaseInstance)
        gServices->releaseInstance(set, r->handle);
    delete r;
}

template <class T, class End>
void Age(CharInstList<T>& list, End end)
{
    for (T* r = list.first; r;) {
        T* next = r->next;
        // A firing leaves age 0, so the next pass makes it 1 and keeps the record; a second pass
        // without a firing makes it 2 and ends it.
        if (++r->age > 1) {
            list.Unlink(r);
            end(r);
        }
        r = next;
    }
}

} // namespace

const CharSysEffectServices* CharSys_SetEffectServices(const CharSysEffectServices* services)
{
    const CharSysEffectServices* previous = gServices;
    // The pointer is kept, not a copy, so the table must outlive its use. Null selects the empty
    // table, so gServices itself is never null.
    gServices = services ? services : &kNone;
    return previous;
}

const CharSysEffectServices& CharSys_EffectServices() { return *gServices; }

void CharInst_StartTrackedVFX(CharInst* inst, int32_t effect, int32_t locator, uint32_t flags, const float* m)
{
    if (!inst || !m)
        return;
    CharInstTrackingVFX* r = FindOrAdd(
        inst->trackedVfx, kCharTrackedVfxLimit,
        [&](const CharInstTrackingVFX* v) { return v->effect == effect && v->locator == locator; },
        [&](CharInstTrackingVFX* v) {
            v->owner = inst;
            v->effect = effect;
            v->locator = locator;
        });
    if (!r)
        return;
    r->age = 0;
    void* set = SetOf(inst);
    if (!set)
        return;
    if (r->handle == -1) {
        // Without a free instance the start is tried again at the next firing.
        r->handle = gServices->startEffect ? gServices->startEffect(set, effect, m) : -1;
        // Clears the bits 0x18, then sets 0x8: 0x1F becomes 0x0F.
        if (r->handle != -1 && gServices->instanceFlags)
            if (uint32_t* word = gServices->instanceFlags(set, r->handle))
                *word = (*word & ~0x18u) | 0x8u;
        return;
    }
    uint32_t* word = gServices->instanceFlags ? gServices->instanceFlags(set, r->handle) : nullptr;
    float* matrix = gServices->instanceMatrix ? gServices->instanceMatrix(set, r->handle) : nullptr;
    if (!word || !matrix)
        return;
    // The whole matrix wins when both follow flags are set; position alone is elements 12 to 14.
    // With neither flag the matrix and flag word are left alone.
    if (flags & CHAR_FX_FOLLOW)
        std::memcpy(matrix, m, 16 * sizeof(float));
    else if (flags & CHAR_FX_FOLLOW_POSITION)
        std::memcpy(matrix + 12, m + 12, 3 * sizeof(float));
    else
        return;
    *word = (*word | 0x6u) & ~0xFF00u;
}

void CharInst_AgeTracked(CharInst* inst)
{
    if (!inst)
        return;
    Age(inst->trackedSfx, [](CharInstTrackingSFX* r) { delete r; });
    Age(inst->trackedVfx, [inst](CharInstTrackingVFX* r) { EndVfx(inst, r); });
}

void CharInst_ClearTracked(CharInst* inst)
{
    if (!inst)
        return;
    CharInst_ClearTrackedSFX(inst);
    // levelContainer must still be set here: without it SetOf gives null and the records go
    // without releasing their instances.
    while (CharInstTrackingVFX* r = inst->trackedVfx.first) {
        inst->trackedVfx.Unlink(r);
        EndVfx(inst, r);
    }
    CharInst_ClearTrackedPTL(inst);
}
