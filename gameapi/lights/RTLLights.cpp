// The level's placed lights: the record block of a level container, the
// light objects over its records and the "Light" editor class.
#include "gameapi/lights/RTLLights.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The block last ensured or worked on by a manager. It owns nothing: the manager owns the block,
// and whoever deletes a block must clear this pointer first if it names that block.
RTLBlock* gCurrentRTLBlock = nullptr;

namespace {

RTLHelper* gRTLHelper = nullptr;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Keys that EdRefRTL keeps in its extra field. FloatField, FlagBit and the switches in GetValue
// and SetValue pick the record's field by them, so a new key needs a branch in one of these
// places.
enum RTLKey : uint32_t {
    kKeyName = 2,
    kKeyPosRot = 3,
    kKeyType = 4,
    kKeyCastShadows = 6,
    kKeySpecular = 7,
    kKeySpecularOnly = 8,
    kKeyInner = 9,
    kKeyOuter = 10,
    kKeyAssociate = 11,
    kKeyExclude = 12,
    kKeyUserId = 13,
    kKeyGroupId = 14,
    kKeyModifierId = 15,
    kKeyMultiplier = 16,
    kKeyPlatform = 17,
    kKeyHiCol = 18,
    kKeyLoCol = 19,
    kKeyHighTime = 20,
    kKeyHighRand = 21,
    kKeyLowTime = 22,
    kKeyLowRand = 23,
    kKeyMesh = 25,
    kKeySpotCosine = 26,
};

constexpr float kMinRange = 0.1f;

// The void pointers exchanged with the editor are Placeable pointers. Casting them straight to
// RTL_CONTAINER would skip the adjustment between base and derived addresses.
RTL_CONTAINER* AsLight(void* object) { return static_cast<RTL_CONTAINER*>(static_cast<Placeable*>(object)); }

// Covers the floats that are stored as given. Inner and outer are left out because writing them
// involves a minimum and a mutual limit; null tells the caller to try the other kinds of key.
float* FloatField(RTLRecord* r, uint32_t key)
{
    switch (key) {
    case kKeyMultiplier:
        return &r->multiplier;
    case kKeyHighTime:
        return &r->highTime;
    case kKeyHighRand:
        return &r->highRand;
    case kKeyLowTime:
        return &r->lowTime;
    case kKeyLowRand:
        return &r->lowRand;
    case kKeySpotCosine:
        return &r->spotCosine;
    default:
        return nullptr;
    }
}

// A result of 0 means the key is not a flag, which lets callers test and use the bit in one step.
uint8_t FlagBit(uint32_t key)
{
    switch (key) {
    case kKeyCastShadows:
        return kRTLFlagCastShadows;
    case kKeySpecular:
        return kRTLFlagSpecular;
    case kKeySpecularOnly:
        return kRTLFlagSpecularOnly;
    default:
        return 0;
    }
}

// Fills a free record with its defaults. Setting the type to 2 is also what takes the record,
// since type 0 marks a free one.
void TakeRecord(RTLBlock* block, RTLRecord* r)
{
    std::memset(r->position, 0, sizeof r->position);
    // The angle counts 65536 units to a full turn. 16384 is a quarter turn and gives the direction
    // (1, 0, 0); 0 gives (0, 0, 1).
    const float angle = float(r->yAngle) * (6.28318530718f / 65536.0f);
    r->direction[0] = std::sin(angle);
    r->direction[1] = 0.0f;
    r->direction[2] = std::cos(angle);
    for (int i = 0; i < 3; ++i) {
        r->hiCol[i] = 1.0f;
        r->loCol[i] = 0.5f;
    }
    r->inner = 1.0f;
    r->outer = 2.0f;
    r->highTime = r->highRand = r->lowTime = r->lowRand = 0.1f;
    r->multiplier = 1.0f;
    r->type = 2;
    r->flags &= uint8_t(~kRTLFlagMarked);
    r->cleared0 = 0;
    r->cleared1 = 0;
    r->cleared2 = 0;
    r->associateIds = 0;
    r->excludeIds = 0;
    r->chainPrev = kRTLChainNone;
    r->chainNext = kRTLChainNone;
    r->modifierId = 0;
    // Points at the start of the array, not at this record, so the value stays right when
    // ReleaseRecords moves records within the block.
    r->records = block->records;
    std::memcpy(r->matrix, kIdentity, sizeof r->matrix);
}

// Releases the record (and, from a chain's head, the records after it);
// remap receives each old index's new index, -1 for a released record.
int32_t ReleaseRecords(RTLBlock* block, int32_t index, int32_t remap[kRTLRecordCount])
{
    // Starts as "nothing moved", so callers can apply the table even when the release below is
    // refused.
    for (int32_t i = 0; i < kRTLRecordCount; ++i)
        remap[i] = i;
    if (!block || index < 0 || index >= kRTLRecordCount || block->records[index].type == 0)
        return 0;
    RTLRecord* records = block->records;
    bool released[kRTLRecordCount] = {};
    released[index] = true;
    // The links are read before anything changes, because they decide between dropping a whole
    // chain and closing a gap.
    const uint8_t prev = records[index].chainPrev;
    const uint8_t next = records[index].chainNext;
    if (prev == kRTLChainNone && next != kRTLChainNone) {
        // The head of a chain takes the rest with it.
        for (uint8_t at = next; at < kRTLRecordCount && !released[at]; at = records[at].chainNext)
            released[at] = true;
    } else {
        // The neighbours are joined across the gap. In a chain 1-2-3, releasing 2 makes 1 point to
        // 3 and 3 point back to 1; at a chain's end the "none" link is passed on instead.
        if (next < kRTLRecordCount)
            records[next].chainPrev = prev;
        if (prev < kRTLRecordCount)
            records[prev].chainNext = next;
    }
    int32_t count = 0;
    int32_t to = 0;
    // Kept records close up in order. Releasing just index 2 of five used records leaves 0 and 1
    // in place and maps 3 to 2 and 4 to 3. Free records take part in the numbering too, so they
    // follow behind.
    for (int32_t i = 0; i < kRTLRecordCount; ++i) {
        if (released[i] && records[i].type != 0) {
            remap[i] = -1;
            ++count;
        } else {
            remap[i] = to++;
        }
    }
    // Links hold record indices, so they need the same renumbering as the records. A link to a
    // released record becomes "none".
    auto mapIndex = [&](uint8_t at) -> uint8_t {
        if (at >= kRTLRecordCount || remap[at] < 0)
            return kRTLChainNone;
        return uint8_t(remap[at]);
    };
    for (int32_t i = 0; i < kRTLRecordCount; ++i) {
        if (remap[i] < 0)
            continue;
        // Copying upwards through the array is sound because a record's new index is never above
        // its old one, so no record is overwritten before it has been read.
        RTLRecord moved = records[i];
        moved.chainPrev = mapIndex(moved.chainPrev);
        moved.chainNext = mapIndex(moved.chainNext);
        records[remap[i]] = moved;
    }
    // The last count places still hold copies of what was moved down, or released records. Type 0
    // frees them and keeps the used records packed at the front.
    for (int32_t i = kRTLRecordCount - count; i < kRTLRecordCount; ++i)
        records[i].type = 0;
    return count;
}

} // namespace

int32_t RTLRecord_Release(RTLBlock* block, int32_t index)
{
    int32_t remap[kRTLRecordCount];
    return ReleaseRecords(block, index, remap);
}

// ---- the light object

RTL_CONTAINER::RTL_CONTAINER(int32_t slot, RTLRecord* r) : Placeable(slot), record(r)
{
    SetSceneSlot(slot);
}

void RTL_CONTAINER::GetMatrix(float* matrix)
{
    // Without a record the caller still gets a usable matrix, the identity.
    std::memcpy(matrix, record ? record->matrix : kIdentity, sizeof kIdentity);
}

void RTL_CONTAINER::SetMatrix(const float* matrix)
{
    if (!record || !matrix)
        return;
    std::memcpy(record->matrix, matrix, sizeof record->matrix);
    // Elements 8 to 10 are the matrix's third row, which serves as the light's direction; the two
    // must stay in step.
    std::memcpy(record->direction, matrix + 8, 3 * sizeof(float));
}

void RTL_CONTAINER::GetPosition(float* position)
{
    // Copies four floats, so the caller's buffer needs room for a fourth component as well as x, y
    // and z.
    if (record)
        std::memcpy(position, record->matrix + 12, 4 * sizeof(float));
    else
        std::memset(position, 0, 4 * sizeof(float));
}

void RTL_CONTAINER::SetPosition(const float* position)
{
    if (record && position)
        std::memcpy(record->matrix + 12, position, 4 * sizeof(float));
}

// ---- the manager

RTLManager::RTLManager(LevelContainer* c) : container(c) {}

RTLManager::~RTLManager()
{
    // The list is reread from its head because DestroyObject unlinks and deletes the object it is
    // given.
    while (RTL_CONTAINER* o = objects.First())
        DestroyObject(static_cast<Placeable*>(o), 0, 0, nullptr);
    // Must come before the delete: destroying the objects above made this block the current one.
    if (gCurrentRTLBlock == block)
        gCurrentRTLBlock = nullptr;
    delete block;
    block = nullptr;
}

// Creates the block on first use and makes it the current one on every call with a manager. The
// result is null without a manager or when memory runs out.
RTLBlock* RTLManager_EnsureBlock(RTLManager* manager)
{
    if (!manager)
        return nullptr;
    if (!manager->block) {
        manager->block = new (std::nothrow) RTLBlock{};
        if (manager->block)
            manager->block->afterRecords = 0;
    }
    gCurrentRTLBlock = manager->block;
    return manager->block;
}

RTLManager* RTLManager_OfContainer(LevelContainer* container)
{
    return static_cast<RTLManager*>(LevelContainer_GetManager(container, kManagerRTL));
}

// Takes the first free record and puts a new object over it. The creation parameters are ignored.
// When no record is free the object is still made, with a null record, so code that walks the
// objects has to test for that.
void* RTLManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    RTLBlock* b = RTLManager_EnsureBlock(this);
    RTLRecord* taken = nullptr;
    if (b) {
        for (RTLRecord& r : b->records) {
            if (r.type == 0) {
                taken = &r;
                TakeRecord(b, taken);
                break;
            }
        }
    }
    const int32_t slot = context ? context->sceneSlot : -1;
    auto* object = new (std::nothrow) RTL_CONTAINER(slot, taken);
    if (!object) {
        // The record was taken before the allocation, so it is handed back here or it would stay
        // in use with no object over it.
        if (taken)
            RTLRecord_Release(b, int32_t(taken - b->records));
        return nullptr;
    }
    RTLHelper* helper = gRTLHelper;
    object->classId = helper ? uint8_t(helper->placeableNumber) : 0;
    objects.Append(object);
    return static_cast<Placeable*>(object);
}

// Releases the light's record and then repairs the record pointers of the remaining objects, since
// the release moves records within the block.
void RTLManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    RTL_CONTAINER* light = AsLight(object);
    gCurrentRTLBlock = block;
    int32_t remap[kRTLRecordCount];
    // ReleaseRecords is skipped for an object without a record, so the table needs valid contents
    // of its own.
    for (int32_t i = 0; i < kRTLRecordCount; ++i)
        remap[i] = i;
    // The index is worked out from the object's pointer, so this has to happen before the object
    // is deleted.
    if (block && light->record)
        ReleaseRecords(block, int32_t(light->record - block->records), remap);
    objects.Unlink(light);
    delete light;
    if (!block)
        return;
    for (RTL_CONTAINER* o = objects.First(); o; o = CSListHeader<RTL_CONTAINER>::Next(o)) {
        if (!o->record)
            continue;
        const int32_t to = remap[o->record - block->records];
        // Objects over later records of a released chain get a null record but stay in the list;
        // the others follow their record to its new place.
        o->record = to >= 0 ? &block->records[to] : nullptr;
    }
}

// Counts used records, not objects, so an object without a record does not add to the result.
int32_t RTLManager::CountObjects(EdClassRecord*)
{
    if (!block)
        return 0;
    int32_t n = 0;
    for (const RTLRecord& r : block->records)
        n += r.type != 0;
    return n;
}

EdClassRecord* RTLManager::GetClass(int32_t index)
{
    if (index != 0 || !gRTLHelper)
        return nullptr;
    return gRTLHelper->classRecord;
}

// A null current starts the walk at the first object, and null comes back after the last.
void* RTLManager::NextObject(EdClassRecord*, void* current)
{
    RTL_CONTAINER* next = current ? CSListHeader<RTL_CONTAINER>::Next(AsLight(current)) : objects.First();
    return next ? static_cast<Placeable*>(next) : nullptr;
}

int32_t RTLManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventSceneRemoving && event) {
        const EdCreationContext* context = static_cast<FrameworkEventRemoveSceneData*>(event)->context;
        if (context)
            RTLManager_RemoveSlot(this, context->sceneSlot);
    }
    return 1;
}

// Destroys the objects of one scene slot and frees the block once the container has no light
// objects left. RTLManager_EnsureBlock makes a new block when one is next needed.
void RTLManager_RemoveSlot(RTLManager* manager, int32_t sceneSlot)
{
    if (!manager || !manager->block)
        return;
    RTLHelper* helper = gRTLHelper;
    const EdClassRecord* record = helper ? helper->classRecord : nullptr;
    // Stays -1 when the helper, its class record or the registry is absent; the destroy event is
    // sent with that number all the same.
    const int32_t classNumber = record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
    for (RTL_CONTAINER* o = manager->objects.First(); o;) {
        // Fetched first, because the object and its list link are gone after DestroyObject.
        RTL_CONTAINER* next = CSListHeader<RTL_CONTAINER>::Next(o);
        if (o->GetSceneSlot() == sceneSlot) {
            FrameworkContextRecord context{1, sceneSlot, 0};
            // The event goes out while the object still exists, so receivers can look at it.
            if (gGameFramework)
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), classNumber, 0, 0, 0, &context);
            gLevelEditor.destroying = 1;
            manager->DestroyObject(static_cast<Placeable*>(o), 0, 0, 0);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
    if (!manager->objects.First()) {
        if (gCurrentRTLBlock == manager->block)
            gCurrentRTLBlock = nullptr;
        delete manager->block;
        manager->block = nullptr;
    }
}

namespace {

// Gives null both for a slot without state and for a free one, so callers need a single test.
SceneSlot* SlotInUse(int32_t sceneSlot)
{
    SceneSlot* s = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    return s && s->state != kSceneSlotFree ? s : nullptr;
}

} // namespace

// Asks without creating anything. A block alone is not enough: an object of this scene slot must
// have a record, since a container's list can hold objects of several slots.
int32_t RTLHelper_HasLightSet(RTLHelper*, int32_t sceneSlot)
{
    const SceneSlot* s = SlotInUse(sceneSlot);
    const RTLManager* manager = s ? RTLManager_OfContainer(s->container) : nullptr;
    if (!manager || !manager->block)
        return 0;
    for (RTL_CONTAINER* o = manager->objects.First(); o; o = CSListHeader<RTL_CONTAINER>::Next(o))
        if (o->record && o->GetSceneSlot() == sceneSlot)
            return 1;
    return 0;
}

// Unlike RTLHelper_HasLightSet this creates a missing block and makes it current, so a non-null
// result does not mean the slot has lights.
RTLBlock* RTLHelper_GetLightSet(RTLHelper*, int32_t sceneSlot)
{
    const SceneSlot* s = SlotInUse(sceneSlot);
    RTLManager* manager = s ? RTLManager_OfContainer(s->container) : nullptr;
    return manager ? RTLManager_EnsureBlock(manager) : nullptr;
}

int32_t LightSet_FindById(const RTLBlock* set, int32_t id)
{
    if (!set)
        return -1;
    // Stopping at the first free record relies on used records being packed at the front, as
    // ReleaseRecords leaves them. With duplicate ids the lowest index wins.
    for (int32_t i = 0; i < kRTLRecordCount && set->records[i].type != 0; ++i)
        if (int32_t(set->records[i].userId) == id)
            return i;
    return -1;
}

// Picks each light's current colour from its two-phase cycle, high phase first. With a high time
// of 2 and a low time of 1, time 4 falls at 1 in the cycle and shows the high colour, while time
// 5.5 falls at 2.5 and shows the low one.
void RTLBlock_UpdateColours(RTLBlock* block, float time)
{
    if (!block)
        return;
    for (RTLRecord& r : block->records) {
        if (r.type == 0)
            break;
        const float high = std::max(r.highTime, 0.0f);
        const float low = std::max(r.lowTime, 0.0f);
        const float cycle = high + low;
        // A cycle of zero length means a steady high colour and keeps fmod from dividing by zero.
        // Negative times count as 0.
        const bool atHigh = !(cycle > 0.0f) || std::fmod(std::max(time, 0.0f), cycle) < high;
        std::memcpy(r.colour, atHigh ? r.hiCol : r.loCol, sizeof r.colour);
    }
}

EdClassManager* RTLManager_Create(LevelContainer* container)
{
    return new (std::nothrow) RTLManager(container);
}

// ---- the helper and the class

RTLHelper* RTLHelper_Get()
{
    if (!gRTLHelper)
        gRTLHelper = new (std::nothrow) RTLHelper();
    return gRTLHelper;
}

RTLHelper::~RTLHelper()
{
    // Clearing the pointer lets the next RTLHelper_Get build a new helper instead of returning a
    // deleted one.
    if (gRTLHelper == this)
        gRTLHelper = nullptr;
}

EdClassInterface* RTLHelper_Create() { return RTLHelper_Get(); }

void RTLHelper::UnloadScene(int32_t sceneSlot)
{
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    // A container without a light manager needs no test here, because RTLManager_RemoveSlot
    // accepts null.
    if (slot && slot->container)
        RTLManager_RemoveSlot(RTLManager_OfContainer(slot->container), sceneSlot);
}

EdRefRTL::EdRefRTL(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
                   uint32_t flags, void* widget)
    : EdRef(registry, typeName, name, 0, size, flags, widget)
{
    // The key, not a place in the object, is what GetValue and SetValue go by.
    extra = key;
}

// Returns the size written, or 0 when there is nothing to read. The limit is applied to the name
// alone, so other destinations must have room for the whole value, 64 bytes for the matrix.
int32_t EdRefRTL::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    RTL_CONTAINER* light = AsLight(object);
    // Handled before the record test because the name belongs to the object and can be read
    // without a record.
    if (extra == kKeyName)
        return CopyText(light->GetName(), destination, limit);
    RTLRecord* r = light->record;
    if (!r)
        return 0;
    if (float* f = FloatField(r, extra))
        return WriteFloat(destination, *f);
    if (const uint8_t bit = FlagBit(extra))
        return WriteInt(typeId, destination, (r->flags & bit) ? 1 : 0);
    switch (extra) {
    case kKeyPosRot:
        std::memcpy(destination, r->matrix, sizeof r->matrix);
        return int32_t(sizeof r->matrix);
    case kKeyType:
        return WriteInt(typeId, destination, r->type);
    case kKeyInner:
        return WriteFloat(destination, r->inner);
    case kKeyOuter:
        return WriteFloat(destination, r->outer);
    case kKeyAssociate:
        return WriteInt(typeId, destination, r->associateIds);
    case kKeyExclude:
        return WriteInt(typeId, destination, r->excludeIds);
    case kKeyUserId:
        return WriteInt(typeId, destination, r->userId);
    case kKeyGroupId:
        return WriteInt(typeId, destination, r->groupId);
    case kKeyModifierId:
        return WriteInt(typeId, destination, r->modifierId);
    case kKeyPlatform:
        static_cast<uint8_t*>(destination)[0] = r->platform;
        return 1;
    case kKeyHiCol:
        std::memcpy(destination, r->hiCol, sizeof r->hiCol);
        return int32_t(sizeof r->hiCol);
    case kKeyLoCol:
        std::memcpy(destination, r->loCol, sizeof r->loCol);
        return int32_t(sizeof r->loCol);
    default:
        return 0;
    }
}

int32_t EdRefRTL::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    RTL_CONTAINER* light = AsLight(object);
    RTLRecord* r = light->record;
    if (!r)
        return 0;
    if (extra == kKeyName) {
        char text[129] = {};
        // At most 128 characters go into a zeroed buffer of 129, so the text is terminated even
        // when the source fills the whole field.
        std::strncpy(text, static_cast<const char*>(source), std::min<size_t>(size_t(size > 0 ? size : 128), 128));
        light->SetName(text);
        return 1;
    }
    if (float* f = FloatField(r, extra)) {
        *f = ReadFloat(typeId, source);
        return 1;
    }
    if (const uint8_t bit = FlagBit(extra)) {
        const int32_t v = ReadInt(typeId, source);
        // The lowest bit of the value decides: 1 and 3 set the flag, 0 clears it. The other flags
        // keep their state.
        r->flags = uint8_t((r->flags & ~bit) | ((v & 1) ? bit : 0));
        if (extra == kKeySpecularOnly && v != 0)
            r->flags |= kRTLFlagSpecular;
        return 1;
    }
    switch (extra) {
    case kKeyPosRot:
        // Position and direction are separate copies of matrix rows, so all three are written
        // together.
        std::memcpy(r->matrix, source, sizeof r->matrix);
        std::memcpy(r->position, r->matrix + 12, sizeof r->position);
        std::memcpy(r->direction, r->matrix + 8, sizeof r->direction);
        return 1;
    case kKeyType:
        r->type = uint8_t(ReadInt(typeId, source));
        return 1;
    case kKeyInner:
    case kKeyOuter: {
        float v = ReadFloat(typeId, source);
        // Written as a negated comparison so that NaN is raised to the minimum as well.
        if (!(v >= kMinRange)) {
            // The raised value goes back to the caller.
            v = kMinRange;
            // Integer sources are left alone, since the bytes of a float would be nonsense in
            // them. For the rest, source must point to writable memory despite its const.
            if (typeId != ED_TYPE_INT && typeId != ED_TYPE_CHAR && typeId != ED_TYPE_SHORT)
                std::memcpy(const_cast<void*>(source), &v, sizeof v);
        }
        if (extra == kKeyInner) {
            r->inner = v;
            // Inner may not exceed outer, and the value just written wins. From 1 and 2, setting
            // inner to 3 moves outer to 3; setting outer to 0.05 then brings both to 0.1.
            if (r->outer < r->inner)
                r->outer = r->inner;
        } else {
            r->outer = v;
            if (r->inner > r->outer)
                r->inner = r->outer;
        }
        return 1;
    }
    case kKeyAssociate:
        r->associateIds = uint16_t(ReadInt(typeId, source));
        // An id bit may stand in one of the two masks, and the last write wins. With exclude at
        // binary 0011, writing associate 0110 leaves exclude at 0001.
        r->excludeIds &= uint16_t(~r->associateIds);
        return 1;
    case kKeyExclude:
        r->excludeIds = uint16_t(ReadInt(typeId, source));
        r->associateIds &= uint16_t(~r->excludeIds);
        return 1;
    case kKeyUserId:
        r->userId = uint16_t(ReadInt(typeId, source));
        return 1;
    case kKeyGroupId:
        r->groupId = uint8_t(ReadInt(typeId, source));
        return 1;
    case kKeyModifierId:
        // Kept as a signed byte, so a written 255 reads back as -1.
        r->modifierId = int8_t(uint8_t(ReadInt(typeId, source)));
        return 1;
    case kKeyPlatform:
        r->platform = static_cast<const uint8_t*>(source)[0];
        return 1;
    case kKeyHiCol:
        std::memcpy(r->hiCol, source, sizeof r->hiCol);
        return 1;
    case kKeyLoCol:
        std::memcpy(r->loCol, source, sizeof r->loCol);
        return 1;
    default:
        return 0;
    }
}

void RTLLight_DefineClass(EdClassRegistry* registry)
{
    RTLHelper* helper = RTLHelper_Get();
    if (!helper)
        return;
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Light", helper, 0x8000000, "lighting",
                                                     "Level Editor.Lighting", 1.0f);
    if (!record)
        return;
    // RTLManager::GetClass and the class number in RTLManager_RemoveSlot both come from this
    // pointer, so it is set as soon as the class exists.
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    auto add = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags,
                   void* widget = nullptr) {
        EdClass_AddProperty(record, new EdRefRTL(registry, type, name, key, size, flags, widget));
    };
    EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    add("Ptr", "Mesh", kKeyMesh, 8, 0x10000400);
    add("String", "Name", kKeyName, 128, 0x10000002);
    add("Char", "Platform", kKeyPlatform, 1, 0x200);
    add("Int", "Type", kKeyType, 4, 0);
    add("Colour3", "Hi Col", kKeyHiCol, 12, 0);
    add("Colour3", "Lo Col", kKeyLoCol, 12, 0);
    add("Float", "Multiplier", kKeyMultiplier, 4, 0);
    add("Float", "High Time", kKeyHighTime, 4, 0);
    add("Float", "High Rand", kKeyHighRand, 4, 0);
    add("Float", "Low Time", kKeyLowTime, 4, 0);
    add("Float", "Low Rand", kKeyLowRand, 4, 0);
    add("VuMtx", "Pos/Rot", kKeyPosRot, 64, 0x18, EdWidgetStub_Matrix());
    add("Float", "Inner", kKeyInner, 4, 0);
    add("Float", "Outer", kKeyOuter, 4, 0);
    add("Int", "Associate IDs", kKeyAssociate, 4, 0);
    add("Int", "Exclude IDs", kKeyExclude, 4, 0);
    add("Int", "User ID", kKeyUserId, 4, 0);
    add("Int", "Group ID", kKeyGroupId, 4, 0);
    add("Int", "Modifier Id", kKeyModifierId, 4, 0);
    add("Int", "Cast Shadows", kKeyCastShadows, 4, 0);
    add("Int", "Specular", kKeySpecular, 4, 0);
    add("Int", "Specular Only", kKeySpecularOnly, 4, 0);
    add("Float", "Spot Cosine", kKeySpotCosine, 4, 0);
}

// ---- the loose light pool

LightPool gLightPool;
// Serial for the next pool light. It runs from 1 to 65535 and then returns to 1, so 0 is never
// handed out.
uint16_t gLightSerial = 1;

// Returns the capacity, or 0 on failure. The old pool state is dropped first, so a failed call
// leaves no pool at all. The buffer stays the caller's and must live as long as the pool is used.
int32_t LightPool_Create(uint8_t* buffer, uint32_t bufferSize, int32_t count)
{
    gLightPool = LightPool{};
    if (!buffer || count <= 0)
        return 0;
    uint8_t* cursor = buffer;
    gLightPool.pool = RyFixedPoolCreate(uint32_t(count), sizeof(RTLRecord), &cursor, buffer + bufferSize, 16);
    if (!gLightPool.pool)
        return 0;
    gLightPool.capacity = count;
    return count;
}

// Checks the range but not whether the entry is in use; callers look at the type for that.
RTLRecord* LightPool_Get(int32_t index)
{
    if (!gLightPool.pool || index < 0 || index >= gLightPool.capacity)
        return nullptr;
    return static_cast<RTLRecord*>(RyBlockGetEntry(gLightPool.pool, uint32_t(index)));
}

void LightPool_Free(int32_t index)
{
    RTLRecord* r = LightPool_Get(index);
    if (!r || r->type == 0)
        return;
    // Cleared while the record is still ours; after RyFixedPoolGive the memory belongs to the pool
    // again.
    r->type = 0;
    RyFixedPoolGive(r);
    --gLightPool.inUse;
}

int32_t LightPool_CreateDefault()
{
    if (!gLightPool.pool)
        return -1;
    void* payload = RyFixedPoolTake(gLightPool.pool);
    if (!payload)
        return -1;
    int32_t index = -1;
    // The pool hands out an address while callers work with indices, so the entries are searched
    // for the matching one. The cost grows with the capacity.
    for (int32_t i = 0; i < gLightPool.capacity && index < 0; ++i)
        if (RyBlockGetEntry(gLightPool.pool, uint32_t(i)) == payload)
            index = i;
    if (index < 0) {
        RyFixedPoolGive(payload);
        return -1;
    }
    auto* r = static_cast<RTLRecord*>(payload);
    // A reused entry still holds old data, so it is zeroed and the fields not set below start at
    // 0.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    std::memcpy(r->matrix, kIdentity, sizeof r->matrix);
    for (int i = 0; i < 3; ++i) {
        r->hiCol[i] = 1.0f;
        r->loCol[i] = 0.5f;
    }
    r->inner = 1.0f;
    r->outer = 2.0f;
    r->highTime = r->highRand = r->lowTime = r->lowRand = 0.1f;
    r->type = 2;
    r->multiplier = 1.0f;
    r->chainPrev = r->chainNext = kRTLChainNone;
    r->spotCosine = 0.5f;
    r->direction[2] = 1.0f; // both angles 0
    r->serial = gLightSerial;
    gLightSerial = gLightSerial == 0xFFFF ? 1 : uint16_t(gLightSerial + 1);
    ++gLightPool.inUse;
    return index;
}

// Copies the first used record with this id into the loose pool and returns its index there. The
// result is -1 without a container, without a match or when the pool cannot supply a record.
int32_t LightContainer_CloneLight(const RTLBlock* container, uint32_t id)
{
    if (!container)
        return -1;
    for (const RTLRecord& r : container->records) {
        if (r.type == 0 || RTLRecord_Id(r) != id)
            continue;
        const int32_t index = LightPool_CreateDefault();
        if (index < 0)
            return -1;
        *LightPool_Get(index) = r;
        return index;
    }
    return -1;
}
