/*
 * Holds the effects module's global pools and searches, steps and releases what is in them. The
 * part routines scan one table linearly. Two per-frame routines share particleSort:
 * Particles_RefreshSortKeys writes the keys that Particles_SortStep compares a few calls later.
 * Owner groups, timed-effect owners and level entities hold emitters by 16-bit handle and give
 * them back through the particle module. Group numbers and emitter indices are range-checked on
 * entry, so a bad one is ignored without a report. Bodies must be released before the part table
 * is zeroed, which is the order Parts_Clear keeps.
 */
#include "gameapi/effects/objects/part/EffectParts.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

EffectPartPool effectParts;
ParticleSortState particleSort;
// Static storage starts every key at 0, not -1, so the slots read as taken until
// Particles_ResetEffectSlots has run.
ParticleEffectSlots particleEffectSlots;
// Zeroed at start as well: a record state of 0 is not the free value -1, so TimedEffect_ResetAll
// has to run before the records read as free.
TimedEffectPools timedEffects;
EffectNameList effectNames;
ParticleValueStack particleValues;

namespace {

// Two wildcards: kind -1 accepts every kind and owner 0 accepts every owner. An inactive part
// never matches, whatever its other fields still hold.
bool Matches(const EffectPart& p, int32_t kind, uint32_t owner)
{
    return (p.flags & PART_FLAG_ACTIVE) && (kind == -1 || p.kind == kind) && (owner == 0 || p.owner == owner);
}

bool ValidGroup(int32_t group) { return group >= 0 && group < PARTICLE_OWNER_GROUPS; }

// Turns an index into a record, or null when the index is outside the table or no table is set.
// The setters below rely on this for handle -1.
ParticleEmitter* Emitter(int32_t index)
{
    ParticleModule& m = particleModule;
    if (index < 0 || index >= m.emitterCount || !m.emitters)
        return nullptr;
    return &m.emitters[index];
}

uint32_t TypeWord(const ParticleDrawEntry* r)
{
    return uint32_t(reinterpret_cast<uintptr_t>(r->type));
}

// Out of order after its predecessor: a larger key, or an equal key with a
// smaller type.
bool OutOfOrder(const ParticleDrawEntry* prev, const ParticleDrawEntry* r)
{
    // Keys run from high to low along a list: after a key of 10, a record with key 20 is out of
    // order and one with key 5 is not.
    if (r->sortKey != prev->sortKey)
        return r->sortKey > prev->sortKey;
    return TypeWord(r) < TypeWord(prev);
}

} // namespace

// ---- parts

void Parts_RunFrameCallbacks()
{
    // The pool's count and table are read again on each pass, so a callback that empties the pool
    // ends the loop.
    for (int32_t i = 0; i < effectParts.count && effectParts.parts; ++i) {
        EffectPart& p = effectParts.parts[i];
        if ((p.flags & PART_FLAG_ACTIVE) && p.callback)
            p.callback(&p);
    }
}

void Parts_FreeBuffers()
{
    // Inactive parts are visited too, because a part can still own a buffer after its active bit
    // is gone. Nulling the pointer makes a second call harmless.
    for (int32_t i = 0; i < effectParts.count && effectParts.parts; ++i) {
        EffectPart& p = effectParts.parts[i];
        if (p.buffer)
            RyMemFree(0, p.buffer);
        p.buffer = nullptr;
        p.bufferSize = 0;
    }
}

EffectPart* Parts_FindNearest(const float* position, int32_t kind, uint32_t owner)
{
    if (!effectParts.parts || effectParts.count < 1)
        return nullptr;
    EffectPart* best = nullptr;
    // Also the search limit: a part this far away or farther is not returned.
    float bestDistance = 1000000.0f;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        if (!Matches(p, kind, owner))
            continue;
        // Without a position there is nothing to measure, so the first match in table order is the
        // answer.
        if (!position)
            return &p;
        float d = RyVecDist(position, p.position, nullptr);
        // Strictly less, so of two parts at equal distance the one with the lower index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = &p;
        }
    }
    return best;
}

EffectPart* Parts_FindNearest(uintptr_t skipOwner, const float* point, float radius, uint32_t kindMask, float range)
{
    if (!effectParts.parts || !point)
        return nullptr;
    EffectPart* best = nullptr;
    // The starting best doubles as the cutoff, and the comparisons are strict: with range 5 a part
    // exactly 5 away is not found.
    float bestDistance = range > 0.0f ? range : 100.0f;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        // Owner 0 is no wildcard here: passing 0 skips the parts whose owner is 0. All bits of the
        // mask are needed, so 0x0B passes mask 0x0A and 0x02 does not.
        if (!(p.flags & PART_FLAG_ACTIVE) || p.owner == skipOwner ||
            (static_cast<uint32_t>(p.kind) & kindMask) != kindMask)
            continue;
        const float d[3] = {point[0] - p.position[0], point[1] - p.position[1], point[2] - p.position[2]};
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float distance = std::sqrt(d2);
        // With a range, distance alone decides; velocity and the radius argument play no part.
        if (range > 0.0f) {
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &p;
            }
            continue;
        }
        const float speed = std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                                      p.velocity[2] * p.velocity[2]);
        // The zero-speed test must come before the division by speed below. A part at x = -1
        // flying at +4 towards the origin passes: d2 is 1 and the limit is 2 squared, 4. At speed
        // 1 the limit is 0.25 and it fails.
        if (speed <= 0.0f || d2 > (speed * 0.5f) * (speed * 0.5f) || !(distance < bestDistance))
            continue;
        // Squared distance of the point from the line of flight ahead of the part.
        const float along = (d[0] * p.velocity[0] + d[1] * p.velocity[1] + d[2] * p.velocity[2]) / speed;
        // A negative projection means the point lies behind the part. The rest is Pythagoras: with
        // d2 = 1.25 and along = 1 the point is 0.25 (squared) off the line, too far for a radius
        // of 0.1, whose square is 0.01.
        if (along < 0.0f || d2 - along * along > radius * radius)
            continue;
        bestDistance = distance;
        best = &p;
    }
    return best;
}

EffectPart* Parts_FindOwned(int32_t kind, uintptr_t owner)
{
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        if ((p.flags & PART_FLAG_ACTIVE) && p.kind == kind && p.owner == owner)
            return &p;
    }
    return nullptr;
}

// Returns the first part in table order that is touched, not the nearest one. Only the given
// points are tested, not the stretches between them, so the spacing of the points decides what can
// be missed.
EffectPart* Parts_FindTouching(uintptr_t skipOwner, const float (*points)[3], int32_t pointCount, float extraRadius,
                               const float* boxMin, const float* boxMax, uint32_t mask)
{
    if (!effectParts.parts || !points || !boxMin || !boxMax)
        return nullptr;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        if (!(p.flags & PART_FLAG_ACTIVE) || p.owner == skipOwner || !(p.collisionMask & mask))
            continue;
        // Cheap rejection before the distance tests: the boxes must overlap on all three axes, and
        // boxes that just meet count as overlapping.
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && p.boundsMin[a] <= boxMax[a] && p.boundsMax[a] >= boxMin[a];
        if (!overlap)
            continue;
        // Both radii add up: a part of radius 1 with 0.5 extra reaches 1.5, so a point 1.4 away
        // touches (1.96 against 2.25).
        float reach = extraRadius + p.radius;
        for (int32_t k = pointCount - 1; k >= 0; --k) {
            if (RyVecDistSqr(points[k], p.position, nullptr) <= reach * reach)
                return &p;
        }
    }
    return nullptr;
}

// Works in two stages: take the body out of its scene, then destroy the level object that owns it.
// The scene pointer is read again after the removal to decide whether the second stage may run. A
// null body skips the first stage but still lets the level object go.
void Parts_ReleaseBody(PartPhysicsObject* object)
{
    if (!object)
        return;
    Entity* body = object->body;
    if (body && body->scene)
        body->scene->RemoveEntity(body);
    if (body && body->scene) { // still in a world: only forgotten
        object->body = nullptr;
        object->levelObject = nullptr;
        return;
    }
    if (effectParts.levelObjects && object->levelObject) {
        // Raised just for the duration of the call, so that code reached from DestroyObject can
        // see that a release is under way.
        gLevelEditor.destroying = 1;
        effectParts.levelObjects->DestroyObject(object->levelObject, 2, 0, 0);
        gLevelEditor.destroying = 0;
    }
    object->body = nullptr;
    object->levelObject = nullptr;
    if (effectParts.attachedObjects > 0)
        --effectParts.attachedObjects;
}

void Parts_ReleaseBodies()
{
    for (int32_t i = 0; i < effectParts.count && effectParts.parts; ++i) {
        EffectPart& p = effectParts.parts[i];
        // A null physics pointer is accepted. The PartPhysicsObject itself is not freed here; the
        // part only lets go of it.
        Parts_ReleaseBody(p.physics);
        p.physics = nullptr;
    }
}

void Parts_Clear()
{
    // Has to come before the memset, which wipes the physics pointers the release walks through.
    // Buffer pointers are wiped as well and not freed, so Parts_FreeBuffers belongs before this
    // call.
    if (effectParts.attachedObjects != 0)
        Parts_ReleaseBodies();
    if (effectParts.parts && effectParts.count > 0)
        std::memset(static_cast<void*>(effectParts.parts), 0, sizeof(EffectPart) * size_t(effectParts.count));
    effectParts.word = 0;
}

int32_t Particles_LoadParFile(const char* name, int32_t kind)
{
    // The details the loader writes here are dropped on return; the caller gets just the return
    // value.
    ParticleDefinitionResult result{};
    return Particles_LoadDefinitionFile(name, kind, &result, 1);
}

// ---- draw order

void Particles_RefreshSortKeys()
{
    // The countdown starts at 3 and is reloaded with 6, so the keys are rewritten on calls 3, 9,
    // 15 and so on, three calls ahead of each sort step when both run once per frame.
    if (--particleSort.keyCountdown > 0)
        return;
    particleSort.keyCountdown = 6;
    int32_t cursor = particleSort.cursor;
    if (cursor < 0 || cursor >= PARTICLE_LAYERS)
        return;
    // Only the layer under the sort cursor is refreshed. Records without an emitter keep the key
    // they have.
    for (ParticleDrawEntry* r = particleModule.layers[cursor]; r; r = r->next) {
        const ParticleEmitter* e = r->emitter;
        if (!e)
            continue;
        float key = float(e->basePriority);
        if (e->distanceFlag)
            key += e->distanceTerm * 25.0f;
        // Clamped to 16 bits before the cast, with the fraction dropped: base 30 and a distance
        // term of 0.5 give 42.5, stored as 42. Zero and negative keys become 0.
        r->sortKey = key > 65535.0f ? 0xFFFF : key > 0.0f ? uint16_t(key) : 0;
    }
}

// Spreads the sorting over time: every sixth call moves at most one record, so a badly ordered
// list needs several steps to settle.
void Particles_SortStep()
{
    if (--particleSort.sortCountdown > 0)
        return;
    particleSort.sortCountdown = 6;
    ParticleDrawEntry** layers = particleModule.layers;
    int32_t cursor = particleSort.cursor < 0 || particleSort.cursor >= PARTICLE_LAYERS ? 0 : particleSort.cursor;
    int32_t tried = 0;
    // The cursor leaves a layer only when that layer is empty. The count of tries ends the search
    // when every layer is empty, and then the stored cursor stays unchanged.
    while (!layers[cursor] && tried < PARTICLE_LAYERS) {
        cursor = (cursor + 1) % PARTICLE_LAYERS;
        ++tried;
    }
    if (!layers[cursor])
        return;
    particleSort.cursor = cursor;
    // Starts at the second record, since the head has no predecessor to compare with.
    for (ParticleDrawEntry* r = layers[cursor]->next; r; r = r->next) {
        if (!OutOfOrder(r->prev, r))
            continue;
        // Linking again puts the record in its sorted place: 10, 20, 42 becomes 20, 10, 42, and
        // the next step gives 42, 20, 10. The walk stops here because the record's links have
        // changed.
        Particles_UnlinkDrawRecord(r);
        Particles_LinkDrawRecord(r);
        return;
    }
}

// ---- effect slots

int16_t Particles_FindEffectSlot(const ParticleEffectObject* object)
{
    if (!object || !object->identifier)
        return -1;
    for (int16_t i = 0; i < PARTICLE_EFFECT_SLOTS; ++i) {
        const ParticleEffectSlot& s = particleEffectSlots.slots[i];
        // The key test matters because Particles_ReleaseGroup frees a slot without clearing its
        // objectId.
        if (s.key != -1 && s.objectId == object->identifier)
            return i;
    }
    return -1;
}

// Marks everything free without releasing an emitter, so handles still in the slots are forgotten.
// The pending and second values of the groups are left alone.
void Particles_ResetEffectSlots()
{
    ParticleEffectSlots& e = particleEffectSlots;
    for (ParticleEffectSlot& s : e.slots)
        s.key = -1;
    for (int g = 0; g < PARTICLE_OWNER_GROUPS; ++g) {
        e.active[g] = 0;
        e.releaseRequested[g] = 0;
        e.slot[g] = -1;
    }
    e.liveCount = 0;
    e.word = 0;
}

void Particles_RequestGroupRelease(int32_t group)
{
    ParticleEffectSlots& e = particleEffectSlots;
    // The request is dropped unless the group is both active and pending; Particles_ReleaseGroup
    // acts on it later.
    if (ValidGroup(group) && e.active[group] && e.pending[group])
        e.releaseRequested[group] = 1;
}

void Particles_ReleaseGroupHandles(int32_t group)
{
    if (!ValidGroup(group))
        return;
    ParticleEffectSlots& e = particleEffectSlots;
    e.releaseRequested[group] = 0;
    for (ParticleEffectSlot& s : e.slots) {
        if (s.key == -1 || s.group != group)
            continue;
        // Caps the count at the array size, so a larger handleCount cannot lead past the 16
        // handles.
        int32_t n = s.handleCount < PARTICLE_SLOT_HANDLES ? s.handleCount : PARTICLE_SLOT_HANDLES;
        // The release gets the address of the stored handle and sets it to -1, so a repeated call
        // finds nothing left to do.
        for (int32_t h = 0; h < n; ++h)
            if (s.handles[h] != -1)
                Particles_ReleaseEmitter(&s.handles[h]);
    }
}

void Particles_ReleaseGroup(int32_t group)
{
    if (!ValidGroup(group))
        return;
    ParticleEffectSlots& e = particleEffectSlots;
    // Emitters are released only on request; otherwise the slots are freed and their emitters keep
    // running. This must precede the loop below, because Particles_ReleaseGroupHandles passes over
    // slots whose key is -1.
    if (e.releaseRequested[group])
        Particles_ReleaseGroupHandles(group);
    for (ParticleEffectSlot& s : e.slots) {
        if (s.key == -1 || s.group != group)
            continue;
        s.key = -1;
        s.flag = 0;
        if (e.liveCount > 0)
            --e.liveCount;
    }
    e.pending[group] = 0;
    e.second[group] = 0;
    e.active[group] = 0;
    e.slot[group] = -1;
}

void Particles_ReleaseFlaggedEmitters()
{
    for (int32_t i = 0; i < particleModule.emitterCount && particleModule.emitters; ++i) {
        ParticleEmitter& e = particleModule.emitters[i];
        if (e.inUse && e.flag) {
            // The release writes through the handle it is given. Here that is a local, so copies
            // of the handle held elsewhere keep their old value.
            int16_t handle = int16_t(i);
            Particles_ReleaseEmitter(&handle);
        }
    }
}

// ---- emitter records

void ParticleEmitter_SetStateZero(const int16_t* index)
{
    if (ParticleEmitter* e = index ? Emitter(*index) : nullptr)
        e->state = 0;
}

void ParticleEmitter_SetStateTwo(const int16_t* index)
{
    if (ParticleEmitter* e = index ? Emitter(*index) : nullptr)
        e->state = 2;
}

void ParticleEmitter_SetPosition(int32_t index, float x, float y, float z)
{
    if (ParticleEmitter* e = Emitter(index)) {
        e->position[0] = x;
        e->position[1] = y;
        e->position[2] = z;
    }
}

void ParticleEmitter_SetMatrix(int32_t index, const float* matrix)
{
    ParticleEmitter* e = Emitter(index);
    if (!e || !matrix)
        return;
    std::memcpy(e->matrix, matrix, sizeof e->matrix);
    // The translation lives in position alone, so SetMatrix zeroes elements 12 to 14 and leaves
    // the emitter where it was.
    e->matrix[12] = e->matrix[13] = e->matrix[14] = 0.0f;
    e->trailing = 0;
}

void ParticleEmitter_SetMatrixAndPosition(int32_t index, const float* matrix)
{
    ParticleEmitter* e = Emitter(index);
    if (!e || !matrix)
        return;
    // Taken from the caller's matrix before SetMatrix stores a copy with these three elements
    // zeroed.
    e->position[0] = matrix[12];
    e->position[1] = matrix[13];
    e->position[2] = matrix[14];
    ParticleEmitter_SetMatrix(index, matrix);
}

// ---- timed effects

// Placed instances name their definition: a level slot's own first (any
// case), then the permanent file's (exact case).
int32_t TimedEffect_FindDefinition(const char* name, int32_t kind)
{
    if (!name || !name[0])
        return -1;
    // A miss in the slot's own definitions falls through to the search of slot 0 below. Kinds
    // outside 1 to 7 go there directly.
    if (kind >= 1 && kind <= 7) {
        for (int32_t i = 0; i < TIMED_FX_DEFS; ++i) {
            const TimedFxDef& d = timedFx.defs[i];
            if (d.name[0] && d.fileSlot == kind && RyStrNICmp(d.name, name, 16) == 0)
                return i;
        }
    }
    for (int32_t i = 0; i < TIMED_FX_DEFS; ++i) {
        const TimedFxDef& d = timedFx.defs[i];
        if (d.name[0] && d.fileSlot == 0 && RyStrNCmp(d.name, name, 16) == 0)
            return i;
    }
    return -1;
}

int32_t TimedEffect_FindDefinitionByName(const char* name) { return TimedFx_FindByName(name); }

void TimedEffect_KillGroup(int32_t group)
{
    if (!ValidGroup(group))
        return;
    // Free instances (definition -1) are left alone. The kill byte stays set until
    // TimedEffect_ClearKill.
    for (TimedFxInstance& t : timedFx.instances)
        if (t.definition != -1 && t.fileSlot == group)
            t.cameraDistance = 9999.9f;
    timedEffects.killRequested[group] = 1;
}

void TimedEffect_ClearKill(int32_t group)
{
    if (ValidGroup(group))
        timedEffects.killRequested[group] = 0;
}

// Frees the records without releasing their emitters and leaves the kill bytes as they are.
void TimedEffect_ResetAll()
{
    for (TimedEffectRecord& r : timedEffects.records)
        r.state = -1;
    for (TimedEffectOwner& o : timedEffects.owners) {
        o.flag = 0;
        o.active = 0;
        o.third = 0;
        o.fourth = 1;
    }
    timedEffects.word = 0;
    timedEffects.anyActive = 0;
}

void TimedEffect_ReleaseOwner(int32_t owner)
{
    if (!ValidGroup(owner))
        return;
    // Cleared before the scan, so that this owner no longer counts towards anyActive. Its active
    // byte is not touched.
    timedEffects.owners[owner].flag = 0;
    uint8_t any = 0;
    for (const TimedEffectOwner& o : timedEffects.owners)
        any = any || (o.flag && o.active);
    timedEffects.anyActive = any;
    for (TimedEffectRecord& r : timedEffects.records) {
        if (r.owner != owner || r.state == -1 || r.state == TIMED_EFFECT_RELEASED)
            continue;
        Particles_ReleaseEmitter(&r.emitter);
        // The record is marked released rather than free, which keeps a second call from releasing
        // it again.
        r.state = TIMED_EFFECT_RELEASED;
    }
}

// ---- named effect definitions

int32_t EffectNameList_FindIndex(const char* name)
{
    // Entry 0 is never searched, so a list with fewer than two entries has nothing to find.
    if (!name || !name[0] || !effectNames.entries || effectNames.count < 2)
        return -1;
    for (int32_t i = 1; i < effectNames.count; ++i) {
        const EffectDefinition* d = effectNames.entries[i];
        if (d && RyStrICmp(d->name, name) == 0)
            return i;
    }
    return -1;
}

float EffectNameList_GetDuration(int32_t index)
{
    // A missing entry lasts 0 seconds. Index 0 is accepted here, unlike in the name search.
    if (!effectNames.entries || index < 0 || index >= effectNames.count || !effectNames.entries[index])
        return 0.0f;
    const float* p = effectNames.entries[index]->phases;
    return p[0] + p[1] + p[2] + p[3];
}

// ---- level entities

namespace {

// Free entries can still carry an old key, so the state is tested along with it. The scan has no
// count to go by and expects the full LEVEL_ENTITY_COUNT entries.
LevelEntity* FindEntity(LevelEntityData* data, int32_t key)
{
    if (!data || !data->entries || key < 0)
        return nullptr;
    for (int32_t i = 0; i < LEVEL_ENTITY_COUNT; ++i) {
        LevelEntity& e = data->entries[i];
        if (e.state >= 0 && e.key == key)
            return &e;
    }
    return nullptr;
}

} // namespace

void LevelEntity_SetPosition(LevelEntityData* data, int32_t key, const float* position)
{
    LevelEntity* e = FindEntity(data, key);
    if (!e || !position)
        return;
    // Four floats are read, so the caller's array needs the fourth component too.
    for (int a = 0; a < 4; ++a)
        e->matrix[3][a] = position[a];
    e->flags |= LEVEL_ENTITY_POSITION_SET;
    // Bits 8 to 15 are dropped with every new position: flags 0xFF01 become 0xFF07 above and
    // 0x0007 here.
    e->flags &= ~0xFF00u;
}

void LevelEntity_ReleaseAttachments(LevelEntityData* data, int32_t key)
{
    LevelEntity* e = FindEntity(data, key);
    if (!e)
        return;
    for (LevelEntityAttachment* a = e->attachments; a;) {
        // Read before the node is freed below.
        LevelEntityAttachment* next = a->next;
        if (a->kind == 0) {
            int16_t handle = int16_t(a->value);
            Particles_DetachEmitter(&handle);
        } else if (a->kind == 1) {
            TimedFx_FreeInstance(a->value);
        }
        // A node of another kind falls through to here and is freed without releasing anything
        // else.
        a->value = -1;
        RyMemFree(0, a);
        a = next;
    }
    e->attachments = nullptr;
    e->attachmentCount = 0;
    e->flags &= ~LEVEL_ENTITY_HAS_ATTACHMENTS;
}

// ---- value stack

void ParticleValueStack_Clear() { particleValues = ParticleValueStack{}; }

void ParticleValueStack_Push(int32_t value)
{
    // A fifth value is dropped silently; the count never passes 4.
    if (particleValues.count >= 0 && particleValues.count < 4)
        particleValues.values[particleValues.count++] = value;
}

// Leaves one value on the stack. values[3] keeps its old content, and the count of 1 keeps it out
// of use.
void ParticleValueStack_Reset(int32_t value)
{
    particleValues.values[0] = value;
    particleValues.values[1] = 0;
    particleValues.values[2] = 0;
    particleValues.count = 1;
}
