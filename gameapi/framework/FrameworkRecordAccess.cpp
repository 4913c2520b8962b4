/*
 * Works on plain records through small functions that mostly return early on a null argument, so
 * callers can pass on whatever a lookup gave them. State that outlives a call sits in a few
 * globals: the shared level block and its table flag, the shared engine object, the marker's
 * default vector, and the particle job with its target system. Memory obtained here comes from
 * engine heap 0 and goes back there, inner blocks before the block that points to them. Segment
 * ends and riders on animated segments share one rule for choosing between an anchor's position
 * and a stored point.
 */
#include "gameapi/framework/FrameworkRecordAccess.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/rysceneupdate.h"

#include <cstring>
#include <new>

// ---- small allocators and registrations

int32_t* WordArray_Alloc(int32_t* countOut)
{
    const int32_t count = CharSys_ActionCount();
    // Written before the early return, so a caller that gets null still learns the count.
    if (countOut)
        *countOut = count;
    if (count <= 0)
        return nullptr;
    // The unsigned cast relies on the check above having turned away counts of 0 and below; 5
    // actions ask for 5 * 4 = 20 bytes.
    return static_cast<int32_t*>(RyMemAlloc(0, uint32_t(count) * sizeof(int32_t), 4, "word array"));
}

void ClassHelper_Attach(NamedClassHelper* helper, ClassDescription* description)
{
    if (!helper || !description)
        return;
    RyStrNCpy(helper->className, description->name, CLASS_HELPER_NAME_BYTES);
    // ORed rather than assigned, so bits the helper already has survive. A helper holding 0x8, a
    // class with 0x400 and a base with 0xFFFF0003 end at 0x40B.
    helper->classFlags |= description->flags & CLASS_HELPER_FLAG_BITS;
    // Reads one level up only; flags of a base further up count only if the direct base carries
    // them itself.
    if (description->base)
        helper->classFlags |= description->base->flags & CLASS_HELPER_FLAG_BITS;
    // The description keeps a bare pointer, so the helper must live as long as anyone reads it
    // from there.
    description->helper = helper;
}

EdRef* EdRef_Construct(void* storage, const char* typeName, const char* name, uint32_t memberOffset, int32_t size,
                       uint32_t flags, void* widget, uint32_t extra)
{
    if (!storage)
        return nullptr;
    // Placement new takes no memory of its own: the caller keeps the storage and ends the object
    // with an explicit destructor call, not delete.
    return new (storage) EdRef(typeName, name, memberOffset, size, flags, widget, extra);
}

// ---- the shared level data

SharedLevelData* sharedLevelData = nullptr;
uint8_t sharedLevelLargeTables = 0;

void SharedLevelData_Release()
{
    SharedLevelData* data = sharedLevelData;
    if (!data)
        return;
    // With two users the first call leaves 1 and returns, and the second reaches 0 and goes on to
    // free everything.
    if (--data->useCount > 0)
        return;
    if (data->scene)
        RySceneRelease(data->scene);
    if (data->records) {
        // A flag changed since the table was made must not walk past it.
        int32_t count = sharedLevelLargeTables ? SHARED_LEVEL_LARGE_TABLE : data->recordCount;
        // With the flag set over a table made for 3 records, count starts at 150 and is cut to 3.
        // With the flag clear, slots from recordCount on are not visited, so they must own no
        // array.
        if (count > data->recordCapacity)
            count = data->recordCapacity;
        // The entries have to go first, because their pointers are stored in the table freed next.
        for (int32_t i = 0; i < count; ++i)
            RyMemFree(0, data->records[i].entries);
        RyMemFree(0, data->records);
    }
    RyMemFree(0, data);
    // Cleared last, so the global still points at the block while the scene is being released.
    sharedLevelData = nullptr;
}

// ---- parameter records

namespace {

// The next word of the parser's line; false at the end of the line.
bool NextWord(RyParser* parser, char* word, int32_t size)
{
    // An empty word ends the fill as well: a line holding just a pair of quotes leaves all fields
    // at their defaults. A null parser fails the first test, which gives the same result.
    return parser && RyParReadWord(parser, word, size) && word[0];
}

} // namespace

// Builds and fills the new record before touching the owner, so when memory runs out the owner
// keeps its old record and its set mark.
ParamRecord* ParamRecord_Create(ParamRecordOwner* owner, RyParser* parser)
{
    if (!owner)
        return nullptr;
    void* memory = RyMemAlloc(0, sizeof(ParamRecord), 4, "param record");
    if (!memory)
        return nullptr;
    ParamRecord* record = new (memory) ParamRecord;
    char word[64];
    // The order of these two lists is the word order of the line, integers first. The line "3 -4
    // 0.25" sets a, b and c and leaves d and e at 100 and f at 1.
    int32_t* ints[] = {&record->a, &record->b};
    float* floats[] = {&record->c, &record->d, &record->e, &record->f};
    bool more = true;
    // Once a read fails, more stays false and the short-circuit stops further reads, in this loop
    // and the next, so a later field can't take a word out of turn.
    for (int32_t* field : ints)
        if ((more = more && NextWord(parser, word, sizeof word)))
            *field = RyStrToInt(word);
    for (float* field : floats)
        if ((more = more && NextWord(parser, word, sizeof word)))
            *field = RyStrToFloat(word);
    // The owner's pointer must be null or a heap 0 block on the first call, so owners start
    // zeroed. Copies of the old pointer are dead from here on.
    RyMemFree(0, owner->record);
    owner->record = record;
    owner->set = 1;
    return record;
}

// Clearing the pointer after the free keeps a second call from returning the same block twice.
void ParamRecord_Free(ParamRecordOwner* owner)
{
    if (!owner)
        return;
    RyMemFree(0, owner->record);
    owner->record = nullptr;
    owner->set = 0;
}

// ---- segment objects and their riders

namespace {

bool IsPointAnchor(const SegmentAnchor* anchor) { return anchor && anchor->kind == ANCHOR_KIND_POINT; }

// The anchor's position when it is a point anchor, else the own point with w = 1.
void PointOf(SegmentAnchor* anchor, const float* own, float* out)
{
    if (IsPointAnchor(anchor)) {
        // The anchor fills in all four floats, its own w included, so w need not be 1 here; the
        // stored point's w, in contrast, is ignored.
        anchor->GetPosition(out);
        return;
    }
    out[0] = own[0];
    out[1] = own[1];
    out[2] = own[2];
    out[3] = 1.0f;
}

} // namespace

int32_t Object_IsKind1(const SegmentObject* object)
{
    if (!object || !object->attached)
        return 0;
    // Either end is enough: an anchor of another kind still gives 1 when the one it links to is a
    // point.
    return IsPointAnchor(object->attached) || IsPointAnchor(object->attached->GetLinked()) ? 1 : 0;
}

void Object_GetStartPoint(const SegmentObject* object, float* out)
{
    if (!object || !out)
        return;
    PointOf(object->attached, object->start, out);
}

void Object_GetEndPoint(const SegmentObject* object, float* out)
{
    if (!object || !out)
        return;
    // The attached anchor's own kind plays no part here; it only leads to the far one. A missing
    // link arrives as null and selects the stored end point.
    PointOf(object->attached ? object->attached->GetLinked() : nullptr, object->end, out);
}

void Object_GetWorldPosition(const SegmentRider* object, float* out)
{
    if (!object || !out)
        return;
    const SegmentObject* s = object->subObject;
    if (!s) {
        std::memcpy(out, object->position, sizeof object->position);
        return;
    }
    // Only the low four bits count: mode 0x30 is still, 0x02 animated. On an animated segment the
    // rider's own position and distance are not used.
    if ((s->mode & 0x0F) != 0) {
        PointOf(s->attached, s->start, out);
        return;
    }
    static const float up[3] = {0.0f, 1.0f, 0.0f};
    float along[3] = {s->end[0] - s->start[0], s->end[1] - s->start[1], s->end[2] - s->start[2]};
    float side[3];
    // Crossing with the up axis gives a horizontal vector: along (2, 0, 0) yields (0, 0, 2).
    // Swapping the arguments would move riders of segments without an owner to the other side.
    RyVecCross(side, along, up);
    if (s->owner) {
        float ownerPosition[4] = {};
        s->owner->GetPosition(ownerPosition);
        const float toOwner[3] = {ownerPosition[0] - s->start[0], ownerPosition[1] - s->start[1],
                                  ownerPosition[2] - s->start[2]};
        // A positive dot product means side points towards the owner, so it is turned round. An
        // owner at (1, 0, 5) gives 2 * 5 = 10, side becomes (0, 0, -2), and a rider at z 20 with
        // distance 3 ends at 17. Only the sign matters, so this can run before the normalise.
        if (RyVecDot(side, toOwner) > 0.0f)
            for (float& c : side)
                c = -c;
    }
    // An upright or zero-length segment gives a zero vector here, and the rider is then expected
    // to stay at its own position.
    RyVecNormalise(side, side);
    for (int k = 0; k < 3; ++k)
        out[k] = object->position[k] + side[k] * object->distance;
    out[3] = object->position[3];
}

void Object_SetWordA(SegmentRider* object, int32_t value)
{
    if (object)
        object->wordA = value;
}

SegmentRider* Object_SetWordB(SegmentRider* object, int32_t value)
{
    if (object)
        object->wordB = value;
    // Hands the rider back, null included, so the call can be used inside an expression.
    return object;
}

void Object_SetByteA(SegmentRider* object, uint8_t value)
{
    if (object)
        object->byteA = value;
}

namespace {

const SegmentObject* AnimatedSegment(const SegmentRider* object)
{
    const SegmentObject* s = object ? object->subObject : nullptr;
    // The mask must match the one in Object_GetWorldPosition, or a rider would take its words and
    // its position from different states.
    return s && (s->mode & 0x0F) != 0 ? s : nullptr;
}

} // namespace

void SubObject_GetWordA(const SegmentRider* object, int32_t* out)
{
    if (!out)
        return;
    const SegmentObject* s = AnimatedSegment(object);
    *out = s ? s->wordA : 0;
}

void SubObject_GetWordB(const SegmentRider* object, int32_t* out)
{
    if (!out)
        return;
    // Unlike word A, this falls back to the rider: beside a still segment with the rider's word at
    // 99 it gives 99, while word A gives 0. Without a rider both give 0.
    const SegmentObject* s = AnimatedSegment(object);
    *out = s ? s->wordB : (object ? object->wordB : 0);
}

// ---- character definitions

CharDefinition* CharDef_GetHeldValue(const CharDefHolder* holder) { return holder ? holder->definition : nullptr; }

const CharDefPart* CharDef_GetPart(const CharDefinition* definition, int32_t kind)
{
    (void)definition, (void)kind;
    return nullptr;
}

namespace {

// The index is checked against the action count and the table itself: a
// definition made before the count changed keeps its shorter tables.
bool ActionInRange(const std::vector<int16_t>& table, int32_t n)
{
    // The test for negative n must precede the cast, which would turn -1 into a huge index. With 3
    // actions, n = 3 fails on the count even if the table has 4 entries, and n = 2 fails on the
    // size if it has 2.
    return n >= 0 && n < CharSys_ActionCount() && size_t(n) < table.size();
}

} // namespace

int32_t CharDef_GetSlotA(const CharDefinition* definition, int32_t n)
{
    if (!definition || !ActionInRange(definition->actions, n))
        return -1;
    // A stored -1 and an index out of range look the same to the caller.
    return definition->actions[size_t(n)];
}

int32_t CharDef_GetSlotB(const CharDefinition* definition, int32_t n)
{
    if (!definition || !ActionInRange(definition->variants, n))
        return 0;
    return definition->variants[size_t(n)];
}

int32_t CharDef_GetSlotPair(const CharDefinition* definition, int32_t n, int32_t* second)
{
    // Filled in even when slot A turns out to be -1, so second is never left unset.
    if (second)
        *second = CharDef_GetSlotB(definition, n);
    return CharDef_GetSlotA(definition, n);
}

// ---- character model records

void* ModelRecord_GetBase(const CharModelRecord* record) { return record ? record->base : nullptr; }

void* ModelRecord_GetEntry(const CharModelRecord* record, int32_t n)
{
    if (!record || !record->entries || n < 0 || n >= record->entryCount)
        return nullptr;
    return record->entries[n];
}

void Record_SetDefaultIndex(CharModelRecord* record, int32_t index)
{
    if (!record)
        return;
    // The default word is copied without a range check and may lie outside the table;
    // ModelRecord_GetEntry then answers null for it.
    if (index == -1)
        record->selected = record->defaultWord;
    else if (index >= 0 && index < record->entryCount)
        record->selected = index;
}

int32_t Record_GetFieldA(const CharModelRecord* record) { return record ? record->fieldA : 0; }

void Record_SetByteA(CharModelRecord* record, uint8_t value)
{
    if (record)
        record->byteA = value;
}

void Record_SetByteB(CharModelRecord* record, uint8_t value)
{
    if (record)
        record->byteB = value;
}

void Record_SetWordA(CharModelRecord* record, int32_t value)
{
    if (record)
        record->wordA = value;
}

void Record_ClearWord(CharModelRecord* record)
{
    if (record)
        record->word = 0;
}

void Record_DeleteOwned(OwnedPlaceableHolder* holder)
{
    if (!holder || !holder->object)
        return;
    Placeable* object = holder->object;
    // Cleared before the delete, so code reached from the destructor finds the holder empty and a
    // repeated call does nothing.
    holder->object = nullptr;
    delete object;
}

// ---- the target marker

float houseTargetDefaultVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void HouseTarget_Reset(HouseTarget* record, int32_t full)
{
    if (!record)
        return;
    std::memset(record->position, 0, sizeof record->position);
    std::memset(record->velocity, 0, sizeof record->velocity);
    record->timer = 0.0f;
    record->blend = 0.0f;
    // Bound by reference to the array, so sizeof v is the full 16 bytes and not a pointer's size.
    // The default is read at each reset, so a change to it reaches later resets.
    for (float(&v)[4] : record->vectors)
        std::memcpy(v, houseTargetDefaultVector, sizeof v);
    record->scale = 1.0f;
    record->afterScale[0] = record->afterScale[1] = 0.0f;
    if (full)
        std::memset(record->extra, 0, sizeof record->extra);
}

// ---- shared engine objects

SharedEngineObject* sharedEngineObject = nullptr;

void SharedObject_Release()
{
    SharedEngineObject* object = sharedEngineObject;
    if (!object)
        return;
    // Forgotten before the routine runs, so a nested call returns at once. The block is freed
    // after the routine, which therefore must not free it itself.
    sharedEngineObject = nullptr;
    if (object->release)
        object->release(object);
    RyMemFree(0, object);
}

// ---- engine checks and refreshes

int32_t Entity_IsActive(const LevelEntity* entity) { return entity && entity->state >= 0 ? 1 : 0; }

void CharSystem_SyncStreams(CharacterSystem* system)
{
    if (!system)
        return;
    // Waiting for the section lets a stream load in progress on another
    // thread finish before the queue is served.
    const int entered = RyCriticalSectionEnter(system->criticalSection, 1);
    // Nothing is done inside the section; only the wait matters. It is left only if it was
    // entered.
    if (entered)
        RyCriticalSectionLeave(system->criticalSection);
    // The pending count is only read here; lowering it is up to whoever keeps it.
    if (system->pendingItems > 0)
        RyPakStreamReset();
}

void* ClassRegistry_FindObject(const EdClassRegistry* registry, const EdClassRecord* classRecord, const char* name,
                               void* argument, void* start)
{
    // The record is looked up before the search, so a copy of a registered record is turned away
    // even when its contents are equal.
    if (!registry || !classRecord || EdClassRegistry_IndexOf(registry, classRecord) < 0)
        return nullptr;
    return EdClass_FindObjectByName(classRecord, name, argument, start);
}

void ObjectDisplay_Update(DisplayObject* object)
{
    if (!object)
        return;
    // 60 steps of 1/30 second move the scene on by 2 seconds. An object without a scene still
    // tells its children.
    if (object->scene)
        for (int32_t i = 0; i < DISPLAY_REFRESH_FRAMES; ++i)
            RySceneUpdate(object->scene, DISPLAY_REFRESH_STEP);
    // Goes along the direct children only. The sibling link is read after the call, so
    // SetRefreshed must not destroy the child it runs on.
    for (DisplayObject* child = object->firstChild; child; child = child->nextSibling)
        child->SetRefreshed(1);
}

ParticleRefreshJob particleRefreshJob = nullptr;
RyBgProcSystem* particleRefreshSystem = nullptr;

int32_t Post_ParticleRefresh()
{
    if (!particleRefreshJob)
        return 0;
    RyBgProcSystem* system = particleRefreshSystem ? particleRefreshSystem : RyBgProcGlobal();
    // A result of 1 means the job was queued, not that it has run; it runs later on the system's
    // worker thread.
    return RyBgProcSystemPost(system, particleRefreshJob, nullptr, nullptr, 0) ? 1 : 0;
}
