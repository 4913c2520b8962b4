/*
 * Duplicates an attached-effect record with parameter blocks of its own, and frees those blocks
 * again, so that copy and source can be released independently.
 */
#include "gameapi/effects/objects/part/AttachedEffect.h"

#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

// Overwrites the pointers in d without freeing what they held, and clears them before reading
// those in s, so d must own no blocks and must not be s. The copy starts unlinked, inactive and
// without an owner.
void AttachedEffect_Copy(AttachedEffect* d, const AttachedEffect* s)
{
    if (!d || !s)
        return;
    d->next = d->prev = nullptr;
    d->active = 0;
    d->visible = 1;
    d->params = nullptr;
    d->extra = nullptr;
    d->owner = nullptr;
    d->word2 = 0;
    d->word = s->word;
    d->key = s->key;
    d->slot = -1;
    if (d->key != 0) {
        for (int32_t i = 0; i < PARTICLE_EFFECT_SLOTS; ++i) {
            const ParticleEffectSlot& slot = particleEffectSlots.slots[i];
            // The slot index is looked up afresh from the key; it stays -1 for key 0 or when no
            // slot matches.
            if (slot.key != -1 && slot.objectId == d->key) {
                d->slot = int16_t(i);
                break;
            }
        }
    }
    if (s->params) {
        auto* p = static_cast<AttachedEffectParams*>(
            RyMemAlloc(0, sizeof(AttachedEffectParams), alignof(AttachedEffectParams), "AttachedEffect"));
        if (p) {
            std::memcpy(p, s->params, sizeof *p);
            // The copy has not started yet, whatever the source has already played.
            p->time = -1.0f;
            p->flags &= ~ATTACHED_EFFECT_STARTED;
            d->params = p;
        }
    }
    if (s->extra) {
        auto* x = static_cast<AttachedEffectExtra*>(RyMemAlloc(0, sizeof(AttachedEffectExtra), 16, "AttachedEffect"));
        if (x) {
            std::memcpy(x, s->extra, sizeof *x);
            d->extra = x;
        }
    }
}

void AttachedEffect_FreeBlocks(AttachedEffect* record)
{
    if (!record)
        return;
    if (record->params)
        RyMemFree(0, record->params);
    if (record->extra)
        RyMemFree(0, record->extra);
    // Nulling the pointers makes a second call harmless; the record itself stays with the caller.
    record->params = nullptr;
    record->extra = nullptr;
}
