/*
 * Runs the animation queue of character instances and links the instances into a global list and
 * their definition's list. Playing finds an entry in the definition's action tables and pushes a
 * state at the head of the queue. Advancing walks from head to tail, moving frames, raising
 * weights and giving each state a share of what newer ones left, then drops the states under a
 * finished blend. CharInst_Init comes before any other use, and CharInst_Release unlinks the
 * instance without freeing its memory.
 */
#include "gameapi/charsys/CharInstance.h"

#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstTracking.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

CharInst* gFirst = nullptr;
CharInst* gLast = nullptr;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A state of kind 2 counts as having action number 0xFFFF, whatever its entry; any other state
// without an entry matches nothing.
bool HasAction(const CharAnimState* state, const CharAnimEntry* entry)
{
    const uint16_t wanted = entry->actionNumber;
    if (state->kind == 2)
        return wanted == 0xFFFF;
    return state->entry && state->entry->actionNumber == wanted;
}

float Range(const CharAnimEntry* e) { return CharAnimEntry_ExitFrame(e) - CharAnimEntry_EntryFrame(e); }

float PhaseOf(const CharAnimEntry* e, float frame)
{
    const float range = Range(e);
    // An empty range would divide by zero and a reversed one would flip the sign, so both count as
    // fully played, phase 1.
    return range > 0.0f ? (frame - CharAnimEntry_EntryFrame(e)) / range : 1.0f;
}

// Pushes a state at the head with weight 0, leaving weight, frame and blend time to the caller. A
// failed allocation leaves the queue and the serial as they were.
CharAnimState* NewState(CharInst* inst, CharAnimEntry* entry, uint32_t flags)
{
    CharAnimState* s = new (std::nothrow) CharAnimState;
    if (!s)
        return nullptr;
    s->owner = inst;
    s->serial = inst->nextStateSerial++;
    s->entry = entry;
    s->savedLayerMask = inst->layerMask;
    s->fps = float(entry->framesPerSecond);
    s->loop = (entry->cycle || (flags & CHARINST_PLAY_LOOP)) ? 1 : 0;
    s->speedMultiply = (entry->speedMultiply && !(flags & CHARINST_PLAY_NO_SPEED_MULTIPLY)) ? 1 : 0;
    s->older = inst->stateHead;
    if (inst->stateHead)
        inst->stateHead->newer = s;
    else
        inst->stateTail = s;
    inst->stateHead = s;
    ++inst->stateCount;
    return s;
}

void Unlink(CharInst* inst, CharAnimState* s)
{
    (s->newer ? s->newer->older : inst->stateHead) = s->older;
    (s->older ? s->older->newer : inst->stateTail) = s->newer;
    s->newer = s->older = nullptr;
    --inst->stateCount;
}

void DeleteState(CharInst* inst, CharAnimState* s)
{
    // Read before s is deleted; the rebuild waits until s is out of the queue.
    const bool rebuild = s->entry && s->entry->resetAttachmentsOnExit;
    Unlink(inst, s);
    delete s;
    if (rebuild)
        CharInst_RebuildAttachments(inst);
}

// Removes every state from the head, restoring the layer mask the head saved
// when it resets layers on exit.
void RemoveAll(CharInst* inst)
{
    // Only the head's saved mask is used, and it has to be read before the loop frees the head.
    CharAnimState* head = inst->stateHead;
    if (head && head->entry && head->entry->resetLayersOnExit)
        inst->layerMask = head->savedLayerMask;
    while (inst->stateHead)
        DeleteState(inst, inst->stateHead);
}

// Removes the states older than s (a finished blend): attachments are
// rebuilt for those resetting them, the layer mask stays.
void RemoveOlder(CharInst* inst, CharAnimState* s)
{
    while (s->older)
        DeleteState(inst, s->older);
}

// Moves one state by dt. sum holds the effective weights of the newer states already advanced, so
// the calls must run from head to tail.
void AdvanceState(CharInst* inst, CharAnimState* s, float dt, float speed, float* sum)
{
    s->prevFrame = s->frame;
    s->prevPhase = s->phase;
    s->looped = 0;
    const CharAnimEntry* e = s->entry;
    const float entry = e ? CharAnimEntry_EntryFrame(e) : 0.0f;
    const float exit = e ? CharAnimEntry_ExitFrame(e) : 0.0f;
    const float range = exit - entry;
    float step = dt * s->fps;
    if (s->speedMultiply)
        step *= speed;
    s->frame += step;
    if (e && s->frame >= exit) {
        if (!s->loop) {
            s->frame = exit;
        } else if (range <= 0.0f) {
            // A loop without a range cannot wrap: it stays at its entry frame.
            s->frame = entry;
        } else {
            // Several ranges passed in one step are folded by fmod but count as one loop: on
            // frames 10 to 40, frame 115 is 75 over, which leaves 15 and lands on frame 25.
            float over = s->frame - exit;
            if (over > range)
                over = std::fmod(over, range);
            s->frame = entry + over;
            ++s->loopCount;
            s->looped = 1;
        }
    }
    s->phase = (s->kind == 1 && range > 0.0f) ? (s->frame - entry) / range : 1.0f;
    if (s->blendTime > 0.0f) {
        // Raises the weight so that it reaches 1 just as blendTime runs out. From weight 0 with
        // 0.2 left, a step of 0.1 gives 0.5 with 0.1 left, and the next gives 1. The clamps cover
        // a step longer than the time left.
        s->weight = std::min(1.0f, s->weight + (1.0f - s->weight) / s->blendTime * dt);
        s->blendTime = std::max(0.0f, s->blendTime - dt);
    } else {
        s->weight = 1.0f;
    }
    // The state takes its weight's share of what the newer ones left: weights 0.25 and then 1 give
    // 0.25 and 0.75. Once sum is 1, older states get nothing.
    s->effectiveWeight = (1.0f - *sum) * s->weight;
    *sum += s->effectiveWeight;
    if (!e)
        return;
    CharTerrainParams& t = inst->terrainParams;
    const CharTerrainParams& from = e->terrain;
    if (s->weight < 1.0f) {
        const float w = s->weight;
        for (int i = 0; i < 3; ++i)
            t.offset[i] += (from.offset[i] - t.offset[i]) * w;
        t.radius = w * from.radius + (1.0f - w) * t.radius;
        t.yScale = w * from.yScale + (1.0f - w) * t.yScale;
    } else {
        t = from;
    }
}

bool ActionRange(const CharDefinition* d, int32_t action, uint16_t* first, uint16_t* count)
{
    // Negative actions are refused before the conversion to size_t would make them huge. A first
    // entry of 0xFFFF marks an action without entries.
    if (!d || action < 0 || size_t(action) >= d->firstEntry.size() || size_t(action) >= d->variantCount.size())
        return false;
    *first = d->firstEntry[size_t(action)];
    *count = d->variantCount[size_t(action)];
    return *count > 0 && *first != 0xFFFF;
}

CharAnimEntry* EntryAt(const CharDefinition* d, size_t index)
{
    return index < d->entryTable.size() ? d->entryTable[index] : nullptr;
}

} // namespace

// The cast makes a stored -1 read as 65535, so frames above 32767 are possible.
float CharAnimEntry_EntryFrame(const CharAnimEntry* e) { return float(uint16_t(e->entryFrame)); }
float CharAnimEntry_ExitFrame(const CharAnimEntry* e) { return float(uint16_t(e->exitFrame)); }
float CharAnimEntry_BlendIn(const CharAnimEntry* e) { return RyHalfToFloat(e->blendIn); }
float CharAnimEntry_BlendOut(const CharAnimEntry* e) { return RyHalfToFloat(e->blendOut); }

CharInst* CharInst_First() { return gFirst; }

// Overwrites the pointers and list links in inst without freeing or unlinking anything, so an
// instance used before must go through CharInst_Release first. With a null definition it joins
// only the global list.
void CharInst_Init(CharInst* inst, CharDefinition* definition, void* levelContainer, void* owner)
{
    if (!inst)
        return;
    *inst = CharInst{};
    inst->charDef = definition;
    inst->levelContainer = levelContainer;
    inst->owner = owner;
    inst->globalPrev = gLast;
    (gLast ? gLast->globalNext : gFirst) = inst;
    gLast = inst;
    if (definition) {
        inst->defPrev = definition->instanceLast;
        (definition->instanceLast ? definition->instanceLast->defNext : definition->instanceFirst) = inst;
        definition->instanceLast = inst;
        ++definition->instanceCount;
    }
    const int32_t points = std::max(0, CharSys_AttachmentPointCount());
    inst->attachmentSlotCount = points;
    // The trailing parentheses null the slots. Without points, or when the allocation fails, the
    // count becomes 0 to match the null pointer.
    inst->attachmentSlots = points ? new (std::nothrow) CharAttachmentInst*[size_t(points)]() : nullptr;
    if (!inst->attachmentSlots)
        inst->attachmentSlotCount = 0;
    CharInst_Reset(inst);
}

void CharInst_Reset(CharInst* inst)
{
    if (!inst)
        return;
    CharInst_Clear(inst);
    std::memcpy(inst->world, kIdentity, sizeof kIdentity);
    std::memcpy(inst->prevWorldMatrix, kIdentity, sizeof kIdentity);
    inst->prevLod = -1;
    const CharDefinition* d = inst->charDef;
    // The first entry's terrain wins over the definition's; the plain defaults stay only without a
    // definition.
    inst->terrainParams = CharTerrainParams{};
    if (d) {
        inst->terrainParams = d->terrain;
        if (!d->entryTable.empty() && d->entryTable[0])
            inst->terrainParams = d->entryTable[0]->terrain;
    }
    inst->terrainHeight = 0.0f;
    inst->frameTime = 0.0f;
    inst->noShadow = d ? d->defaultDisableShadow : 0;
    inst->noZoneCull = 0;
    inst->lod = 0;
    inst->forcedLod = -1;
    inst->maxLod = 0x7fffffff;
    inst->minLod = -1;
    inst->layerCount = 0;
    inst->layerMask = d ? uint32_t(d->defaultLayers) : 1u;
    inst->alpha = d ? d->defaultAlpha : 1.0f;
    CharInst_RebuildAttachments(inst);
    CharInst_Evaluate(inst);
}

void CharInst_Clear(CharInst* inst)
{
    if (!inst)
        return;
    CharInst_FreeJointBuffers(inst);
    // Deleting states can rebuild attachments, so the queue is emptied before the attachments are
    // deleted; the other order could leave new ones behind.
    RemoveAll(inst);
    CharInst_ClearTracked(inst);
    CharInst_DeleteAttachments(inst);
    std::fill(std::begin(inst->viewStamps), std::end(inst->viewStamps), 0u);
    inst->evalStamp = 0;
    CharInst_DeleteModifiers(inst);
    inst->blendShapeBuffers = nullptr;
    inst->evaluated = 0;
    if (inst->materialOverride) {
        ::operator delete(inst->materialTable);
        ::operator delete(inst->materialTable2);
        inst->materialTable = inst->materialTable2 = nullptr;
        inst->materialCount = inst->materialCount2 = 0;
        inst->materialOverride = 0;
    }
}

void CharInst_Release(CharInst* inst)
{
    if (!inst)
        return;
    CharInst_Clear(inst);
    delete[] inst->attachmentSlots;
    inst->attachmentSlots = nullptr;
    inst->attachmentSlotCount = 0;
    if (CharDefinition* d = inst->charDef) {
        // Unlinks the instance only when the list holds it. After a first release its links are
        // null, and unlinking again would set both ends of the list to null and lose the other
        // instances. The definition must still be alive here.
        bool listed = false;
        for (CharInst* i = d->instanceFirst; i && !listed; i = i->defNext)
            listed = i == inst;
        if (listed) {
            (inst->defPrev ? inst->defPrev->defNext : d->instanceFirst) = inst->defNext;
            (inst->defNext ? inst->defNext->defPrev : d->instanceLast) = inst->defPrev;
            --d->instanceCount;
        }
    }
    bool listed = false;
    for (CharInst* i = gFirst; i && !listed; i = i->globalNext)
        listed = i == inst;
    if (listed) {
        (inst->globalPrev ? inst->globalPrev->globalNext : gFirst) = inst->globalNext;
        (inst->globalNext ? inst->globalNext->globalPrev : gLast) = inst->globalPrev;
    }
    inst->defNext = inst->defPrev = inst->globalNext = inst->globalPrev = nullptr;
}

// Starts e in one of two ways: alone at full weight, when the queue is empty or RESTART is given,
// or at the head of the queue with a blend. Returns 1 when a state was added, else 0.
int32_t CharInst_PlayEntry(CharInst* inst, CharAnimEntry* e, uint32_t flags)
{
    if (!inst || !e)
        return 0;
    CharAnimState* head = inst->stateHead;
    // FORCE lifts the check for the same action. Without it a lone state plays on even under
    // RESTART; while older states are still blending out, RESTART clears the queue and starts the
    // action afresh.
    const bool same = head && HasAction(head, e) && !(flags & CHARINST_PLAY_FORCE);
    if (same && inst->stateCount == 1)
        return 0;
    const float entry = CharAnimEntry_EntryFrame(e);
    const float exit = CharAnimEntry_ExitFrame(e);
    if ((flags & CHARINST_PLAY_RESTART) || !head) {
        inst->snapOnce = 1;
        RemoveAll(inst);
        CharAnimState* s = NewState(inst, e, flags);
        if (!s)
            return 0;
        s->weight = s->effectiveWeight = 1.0f;
        s->frame = (flags & CHARINST_PLAY_AT_EXIT) ? exit - entry : entry;
        s->prevFrame = entry;
        s->phase = PhaseOf(e, s->frame);
        return 1;
    }
    if (same)
        return 0;
    // The state with the largest weight supplies the phase to match; on a tie the newer one is
    // kept.
    CharAnimState* dominant = head;
    for (CharAnimState* s = head; s; s = s->older)
        if (s->weight > dominant->weight)
            dominant = s;
    // With fps 0 the old head holds its frame while it is blended over.
    if (flags & CHARINST_PLAY_FREEZE_CURRENT)
        head->fps = 0.0f;
    CharAnimState* s = NewState(inst, e, flags);
    if (!s)
        return 0;
    const CharAnimEntry* de = dominant->entry;
    // Cycles are matched when both entries ask for it with at least two cycles each, or when both
    // are action 0, where a cycleCount of 0 counts as 1.
    const bool matched = de && ((e->matchCycles && e->cycleCount >= 2 && de->matchCycles && de->cycleCount >= 2) ||
                                (e->actionNumber == 0 && de->actionNumber == 0));
    if (matched) {
        // Takes how far the dominant state is through its current cycle and starts the new one
        // that far into its first cycle. Phase 0.8 of 2 cycles is 0.3 / 0.5 = 0.6 of a cycle; with
        // 4 cycles over frames 0 to 40 that is 0.25 * 40 * 0.6 = frame 6.
        const float cD = 1.0f / float(de->cycleCount ? de->cycleCount : 1);
        const float cE = 1.0f / float(e->cycleCount ? e->cycleCount : 1);
        s->frame = cE * (exit - entry) * (std::fmod(dominant->phase, cD) / cD) + entry;
    } else {
        s->frame = (flags & CHARINST_PLAY_AT_EXIT) ? exit - entry : entry;
    }
    s->prevFrame = s->frame;
    s->phase = PhaseOf(e, s->frame);
    const float in = CharAnimEntry_BlendIn(e);
    const float out = head->entry ? CharAnimEntry_BlendOut(head->entry) : in;
    s->blendTime = out < in ? out : in;
    // NewState saved the mask in use under the old head. The mask from before the old head
    // replaces it, so the original survives a chain of blends.
    if (head->entry && head->entry->resetLayersOnExit) {
        inst->layerMask = head->savedLayerMask;
        s->savedLayerMask = head->savedLayerMask;
    }
    // Without a blend time the older states go now instead of at the next advance.
    if (s->blendTime == 0.0f) {
        s->weight = s->effectiveWeight = 1.0f;
        RemoveOlder(inst, s);
    }
    return 1;
}

int32_t CharInst_PlayAction(CharInst* inst, int32_t action, uint32_t flags, int32_t variant)
{
    uint16_t first = 0, count = 0;
    if (!inst || !ActionRange(inst->charDef, action, &first, &count))
        return CharInst_PlayEntry(inst, nullptr, flags);
    // An index out of range plays the nearest variant: with 2 entries, 7 plays index 1 and -3
    // plays index 0.
    variant = std::clamp(variant, 0, int32_t(count) - 1);
    return CharInst_PlayEntry(inst, EntryAt(inst->charDef, size_t(first) + size_t(variant)), flags);
}

int32_t CharInst_PlayActionByName(CharInst* inst, const char* action, uint32_t flags, const char* subAction)
{
    if (!inst || !action || !gCharSysGlobals || !gCharSysGlobals->actionLookup)
        return CharInst_PlayEntry(inst, nullptr, flags);
    uint16_t first = 0, count = 0;
    if (!ActionRange(inst->charDef, gCharSysGlobals->actionLookup(action), &first, &count))
        return CharInst_PlayEntry(inst, nullptr, flags);
    if (!subAction)
        return CharInst_PlayEntry(inst, EntryAt(inst->charDef, first), flags);
    // Case is ignored, and a sub-action that matches no entry plays nothing instead of falling
    // back to the first.
    for (uint16_t v = 0; v < count; ++v) {
        CharAnimEntry* e = EntryAt(inst->charDef, size_t(first) + v);
        if (e && e->subAction && strcasecmp(e->subAction, subAction) == 0)
            return CharInst_PlayEntry(inst, e, flags);
    }
    return CharInst_PlayEntry(inst, nullptr, flags);
}

void CharInst_Advance(CharInst* inst, float dt, float speed)
{
    if (!inst)
        return;
    // Starts from neutral values because AdvanceState mixes the terrain of its entry into what is
    // already there.
    inst->terrainParams = CharTerrainParams{1.0f, 1.0f, {0.0f, 0.0f, 0.0f}};
    inst->frameTime = dt;
    float sum = 0.0f;
    for (CharAnimState* s = inst->stateHead; s; s = s->older) {
        AdvanceState(inst, s, dt, speed, &sum);
        // blendTime reaches 0 together with full weight, so the older states have no share left
        // and can go.
        if (s->blendTime <= 0.0f) {
            RemoveOlder(inst, s);
            break;
        }
    }
    CharInst_AgeTracked(inst);
}

void CharInst_FlushQueue(CharInst* inst)
{
    if (inst)
        RemoveAll(inst);
}

void CharInst_CopyAnimQueue(CharInst* inst, const CharInst* source)
{
    if (!inst || !source)
        return;
    CharInst_FlushQueue(inst);
    // Runs from tail to head because NewState pushes at the head; this keeps the source's order.
    for (const CharAnimState* from = source->stateTail; from; from = from->newer) {
        uint16_t first = 0, count = 0;
        // The cast through int16_t turns 0xFFFF into -1, which ActionRange refuses. States whose
        // action has no entry in this definition are skipped.
        if (!from->entry || !ActionRange(inst->charDef, int32_t(int16_t(from->entry->actionNumber)), &first, &count))
            continue;
        CharAnimEntry* e = EntryAt(inst->charDef, first);
        if (!e)
            continue;
        CharAnimState* s = NewState(inst, e, 0);
        if (!s)
            return;
        s->blendTime = from->blendTime;
        s->weight = from->weight;
        s->effectiveWeight = from->effectiveWeight;
        s->frame = from->frame;
        s->prevFrame = from->prevFrame;
        s->phase = from->phase;
        s->prevPhase = from->prevPhase;
        s->fps = from->fps;
        s->notSampled = from->notSampled;
        s->looped = from->looped;
        s->loop = from->loop;
        s->speedMultiply = from->speedMultiply;
        s->loopCount = from->loopCount;
    }
}

void CharInst_SetNoZoneCull(CharInst* instance, int32_t on)
{
    if (!instance)
        return;
    // No level object copy is attached to an instance in play, so only the instance's own bit is set.
    instance->noZoneCull = on ? 1 : 0;
}
