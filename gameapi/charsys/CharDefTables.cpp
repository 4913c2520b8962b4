/*
 * Builds the lookup from action numbers to animation entries for one resource context, and lets a
 * definition's loaded resources go again. The lookup is one flat table of entry pointers with a
 * start index and a count per action, so a variant is found by adding its number to the start.
 * Releasing counts in two stages: first the definition's uses, then the uses of the sets it had
 * bound, and a set gives up its entries' resources when its own count reaches zero.
 */
#include "gameapi/charsys/CharDefTables.h"

#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysRequests.h"

#include <cstring>
#include <string>
#include <vector>

// With sets {5, none, 2} and {5, none} the table becomes none, none, 2, 5, 5, so firstEntry[5] is
// 3 and variantCount[5] is 2. It points at the sets' own entries and must be rebuilt when they or
// the context change.
void CharDef_BuildAnimTable(CharDefinition* d, ResContext* context)
{
    if (!d)
        return;
    d->entryTable.clear();
    d->firstEntry.clear();
    d->variantCount.clear();
    std::vector<const CharAnimSet*> sets;
    size_t total = 0;
    for (const CharAnimSetRef* r = d->animSets.first; r; r = r->next) {
        const CharAnimSet* set = CharAnimSetRef_SetFor(r, context);
        sets.push_back(set);
        if (set)
            total += size_t(set->entries.count);
    }
    const int32_t actions = CharSys_ActionCount();
    d->entryTable.reserve(total);
    // 0xFFFF marks an action that has no entry.
    d->firstEntry.assign(size_t(actions > 0 ? actions : 0), 0xFFFF);
    d->variantCount.assign(d->firstEntry.size(), 0);
    // Action-less entries of every set first, then each action's entries set
    // by set, so the variants of one action stay contiguous even when two
    // sets provide it.
    for (const CharAnimSet* set : sets)
        if (set)
            for (CharAnimEntry* e = set->entries.first; e && d->entryTable.size() < total; e = e->next)
                if (e->actionNumber == 0xFFFF)
                    d->entryTable.push_back(e);
    std::vector<std::vector<CharAnimEntry*>> byAction(d->firstEntry.size());
    for (const CharAnimSet* set : sets)
        if (set)
            for (CharAnimEntry* e = set->entries.first; e; e = e->next)
                if (e->actionNumber != 0xFFFF && e->actionNumber < byAction.size())
                    byAction[e->actionNumber].push_back(e);
    for (size_t a = 0; a < byAction.size(); ++a)
        for (CharAnimEntry* e : byAction[a]) {
            // Index 0xFFFF is the mark for no entry, so filling stops before an action's entry
            // could be given it.
            if (d->entryTable.size() >= total || d->entryTable.size() >= 0xFFFF)
                return;
            if (d->variantCount[a] == 0)
                d->firstEntry[a] = uint16_t(d->entryTable.size());
            ++d->variantCount[a];
            d->entryTable.push_back(e);
        }
}

void CharAnimEntry_ReleaseResources(CharAnimEntry* e)
{
    if (!e)
        return;
    e->animation.Release();
    e->blendShape.Release();
    for (CharAttachmentAnim* a = e->attachmentAnims.first; a; a = a->next) {
        a->animation.Release();
        a->blendShape.Release();
    }
    // The null test keeps a trigger without a type from matching while gCharTriggerAttachment is
    // itself null; the cast relies on the type.
    for (CharAnimTrigger* t = e->triggers.first; t; t = t->next)
        if (t->type && t->type == gCharTriggerAttachment && t->triggerData.object) {
            auto* data = static_cast<CharTriggerAttachmentData*>(t->triggerData.object);
            data->attachment.model.Release();
            data->attachment.previousModel.Release();
        }
    e->loaded = 0;
}

void CharDef_Release(CharDefinition* d, int force)
{
    if (!d)
        return;
    if (d->requestCount > 0)
        --d->requestCount;
    if (d->requestCount > 0 && !force)
        return;
    // Clearing bound keeps a repeated release from taking a second load off the sets.
    if (d->bound) {
        ResContext* context = d->boundContext ? d->boundContext : d->context;
        for (const CharAnimSetRef* r = d->animSets.first; r; r = r->next) {
            CharAnimSet* set = CharAnimSetRef_SetFor(r, context);
            if (!set || set->requestCount <= 0)
                continue;
            if (--set->requestCount == 0)
                for (CharAnimEntry* e = set->entries.first; e; e = e->next)
                    CharAnimEntry_ReleaseResources(e);
        }
        d->bound = 0;
    }
    CharDef_ReleaseMaterialTables(d);
    d->model.Release();
    for (CharAttachment* a = d->attachments.first; a; a = a->next) {
        a->model.Release();
        a->previousModel.Release();
    }
    for (CharSFX* s = d->sfx.first; s; s = s->next)
        s->sampleRef.Release();
    d->requestCount = 0;
}

bool CharResource_PhysicsBlockPath(const char* modelPath, char* out, int32_t capacity)
{
    if (!modelPath || !out || capacity <= 0)
        return false;
    std::string stripped = CharSys_WithoutPlatformExt(modelPath, std::strlen(modelPath)) + ".kne";
    // The terminator counts too: "chars\hero\hero.kne" has 19 characters and needs a capacity of
    // 20.
    if (stripped.size() + 1 > size_t(capacity)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, stripped.c_str(), stripped.size() + 1);
    return true;
}
