/*
 * Keeps the state of a level and its area in records that outlive the loaded objects, and moves it
 * between the world, those records and the progress store. KuboProgressAllocateProgress builds the
 * records and ties them to their named blocks, LevelProgress_Save copies the world into them and
 * on into the blocks, and the Apply functions hand them back to the world. Slot 0 of a world is
 * the played record; slot 1 is a spare that stays in memory. Each block pointer leads into a
 * region of the store, so clearing a region must also drop the pointers that loaded level records
 * hold into it.
 */
#include "game/progress/LevelProgress.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/SpecialProgress.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kLevel2StoresProgress = 0x20000;
constexpr uint32_t kLevel2EnterAfresh = 0x4000;
constexpr uint32_t kLoadGizmosFromCommon = 1u << 5;
constexpr float kRawFarValue = 2000000.0f;

// Zeroing the raw state also clears the sock flags in its last word, so after a reset holdsState
// must tell "no sock is off" apart from "nothing saved yet". The float goes in by memcpy because
// raw is a plain byte array.
void ResetRaw(LevelProgress* record)
{
    std::memset(record->raw, 0, sizeof record->raw);
    std::memcpy(record->raw + kLevelProgressRawFarFloat, &kRawFarValue, sizeof kRawFarValue);
}

// The entries are deleted one by one, but the pointer array itself comes from the Ry allocator and
// has to go back through RyMemFree, not delete[]. Null entries are harmless to delete.
void FreeGizmoArray(GizmoProgress** gizmos, int32_t count)
{
    if (!gizmos)
        return;
    for (int32_t i = 0; i < count; ++i)
        delete gizmos[i];
    RyMemFree(0, gizmos);
}

// Reads or writes one presence word; false once the stream failed.
bool MovePresence(EdStream* stream, int32_t* word)
{
    stream->Move(word, 4, 1);
    return !stream->Failed();
}

// The area's records: region 1 in free play or outside the story.
int32_t AreaRegion(const AreaRecord* area) { return Progress_RecordCounts(nullptr, area) ? 0 : 1; }

// The region of the world's level record, as the level load chooses it.
int32_t LevelRegion(const WorldInfo* world)
{
    // Without a world or a level the answer is region 1, which LevelProgress_Forget relies on when
    // it is called with no world.
    if (!world || !world->level)
        return 1;
    const LevelRecord* level = world->level;
    // The level's own area index decides when it is below 255 and inside the loaded table: index 3
    // with 10 areas takes gAreas[3]. Otherwise the world's current area stands in.
    const AreaRecord* levelArea =
        level->areaIndex < 255 && gAreas && level->areaIndex < gAreaCount ? &gAreas[level->areaIndex] : world->area;
    return Progress_LevelRegion(level, levelArea);
}

// Names the block a level is stored under; world->level must be set. Levels that load their gizmos
// from the same common file get the same name, and so share one block within a region.
const char* BlockName(const WorldInfo* world)
{
    const LevelRecord* level = world->level;
    return (world->loadFlags & kLoadGizmosFromCommon) && level->commonFile[0] ? level->commonFile : level->name;
}

// The world's socks whose switched-off flags the record keeps (null: none).
SockRecord* Socks(const WorldInfo* world) { return world && world->cameraSocks ? world->cameraSocks->table : nullptr; }

// Bit i of the raw state's last word is sock i's switched-off flag, kept as a
// little-endian word like the rest of the stored bytes.
uint32_t ObjectFlags(const LevelProgress* record)
{
    const uint8_t* p = record->raw + kLevelProgressRawObjectFlags;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Writes byte by byte, lowest first, so the stored form does not depend on the machine. Sock 9 off
// is flag 0x200, which puts 0x02 in the second byte.
void SetObjectFlags(LevelProgress* record, uint32_t flags)
{
    uint8_t* p = record->raw + kLevelProgressRawObjectFlags;
    for (int32_t i = 0; i < 4; ++i)
        p[i] = uint8_t(flags >> (8 * i));
}

// The area's messages are the message system's global list: "Area." names
// resolve there, and it is the same list for every level of the area.
GizmoAIMessageManager& AreaMessages() { return KUBOMessageSys::Get()->globals; }

// The region is checked before it indexes the two-entry table. A region can also exist without
// memory behind it, and then its start is null.
bool HasStart(const ProgressStore* store, int32_t region)
{
    return store && region >= 0 && region <= 1 && store->regions[region].start;
}

} // namespace

// The record owns its specials, gizmo records, flow and animation objects. The world and the store
// block are only pointed at and must not be freed here.
LevelProgress::~LevelProgress()
{
    delete specials;
    FreeGizmoArray(gizmos, gizmoCount);
    delete flow;
    delete anim;
}

// One routine both reads and writes, so the order of the steps is the stored format: changing it
// makes existing blocks unreadable. Each early return leaves the remaining parts as they were.
void LevelProgress::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    // When writing, these words say which objects follow. When reading, the stream overwrites them
    // with what was stored, and they are then compared with what this record holds. An object held
    // here but stored as absent is skipped and keeps its fresh state.
    int32_t present[4] = {specials ? 1 : 0, gizmos ? 1 : 0, flow ? 1 : 0, anim ? 1 : 0};
    for (int32_t& word : present)
        if (!MovePresence(stream, &word))
            return;
    const bool reading = stream->IsReading();
    // A stored object this record lacks: its bytes cannot be skipped, so the rest is not read.
    auto missing = [&](int32_t word, const void* object) { return reading && word && !object; };

    if (missing(present[0], specials))
        return;
    if (present[0] && specials && !specials->Serialise(stream))
        return;

    if (missing(present[1], gizmos))
        return;
    if (present[1] && gizmos) {
        int32_t count = gizmoCount;
        stream->Move(&count, 4, 1);
        // Writing always passes, as count is then the record's own. When reading into a record of
        // 5 types, a stored 3 fills the first three and leaves the others fresh, while a stored 7
        // stops here because the extra bytes have nowhere to go.
        if (stream->Failed() || count < 0 || count > gizmoCount)
            return;
        // A null entry moves no bytes and leaves no mark in the stream. Writer and reader must
        // therefore have the same types empty, or the later entries would read each other's bytes.
        for (int32_t i = 0; i < count; ++i)
            if (gizmos[i]) {
                gizmos[i]->Serialise(stream);
                if (stream->Failed())
                    return;
            }
    }

    if (missing(present[2], flow))
        return;
    if (present[2] && flow) {
        flow->Serialise(stream);
        if (stream->Failed())
            return;
    }
    if (missing(present[3], anim))
        return;
    if (present[3] && anim) {
        anim->Serialise(stream);
        if (stream->Failed())
            return;
    }
    stream->Move(raw, 1, kLevelProgressRawBytes);
    // Set only once the whole record has been read. After a partial read it stays false on a new
    // record, so LevelProgress_ApplyStored will not switch socks by flags that never arrived.
    if (reading && !stream->Failed())
        holdsState = true;
}

AreaProgress::~AreaProgress() { delete messages; }

void AreaProgress::Serialise(EdStream* stream)
{
    if (stream && messages)
        messages->Serialise(stream);
}

LevelProgress* LevelProgress_Get(const WorldInfo* world, int32_t second)
{
    // Any non-zero value picks the spare slot, not just 1.
    return world ? world->levelProgress[second ? 1 : 0] : nullptr;
}

SpecialSystemProgress* LevelProgress_GetSpecials(const WorldInfo* world, int32_t second)
{
    const LevelProgress* r = LevelProgress_Get(world, second);
    return r ? r->specials : nullptr;
}

GizmoProgress** LevelProgress_GetGizmoProgress(const WorldInfo* world, int32_t second)
{
    const LevelProgress* r = LevelProgress_Get(world, second);
    return r ? r->gizmos : nullptr;
}

GizmoProgress* LevelProgress_GetAnimProgress(const WorldInfo* world, int32_t second)
{
    const LevelProgress* r = LevelProgress_Get(world, second);
    return r ? r->anim : nullptr;
}

GizmoProgress* LevelProgress_GetGizmoTypeProgress(const WorldInfo* world, int32_t second, int32_t type)
{
    const LevelProgress* r = LevelProgress_Get(world, second);
    // The array is indexed by gizmo type and gizmoCount is its length, so the range test has to
    // come before the access. The entry returned may itself be null.
    if (!r || !r->gizmos || type < 0 || type >= r->gizmoCount)
        return nullptr;
    return r->gizmos[type];
}

// Builds the in-memory objects first and asks the store last, since restoring a block fills only
// objects that the record already holds.
void KuboProgressAllocateProgress(WorldInfo* world, int32_t second, int32_t spare)
{
    if (!world)
        return;
    ProgressStore* store = gProgressStore;
    if (!spare && world->area) {
        AreaRecord* area = world->area;
        GizmoAIMessageManager& messages = AreaMessages();
        // The area's record is shared by its levels: the first level entered creates and restores
        // it, and later ones find it here and leave its messages alone.
        if (!area->progress) {
            auto* areaRecord = new (std::nothrow) AreaProgress;
            if (areaRecord) {
                // The messages must be attached before the store is asked, because
                // AreaProgress::Serialise moves nothing without them.
                areaRecord->messages = messages.CreateProgress(world);
                area->progress = areaRecord;
                const int32_t region = AreaRegion(area);
                if (HasStart(store, region))
                    areaRecord->storedBlock =
                        Progress_FindOrStore(store, region, area->name, kProgressKindArea, areaRecord, 0);
            }
        }
        // A played record already in place is kept unless second asks for a new one. This test is
        // reached only when the world has an area; without one the old record is replaced below.
        if (!second && world->levelProgress[0])
            return;
    }

    LevelProgress*& slot = world->levelProgress[spare ? 1 : 0];
    if (spare) {
        // The old spare is cleared before the allocation, so if that fails the slot is null rather
        // than pointing at freed memory.
        delete slot;
        slot = nullptr;
    }
    auto* record = new (std::nothrow) LevelProgress;
    if (!record)
        return;
    record->world = world;
    if (world->specialSystem)
        record->specials = SpecialSystem_CreateProgress(world->specialSystem);
    record->gizmos = GizmoSys_CreateProgress(world);
    // A missing array gets a count of 0, which keeps gizmoCount equal to what can be indexed.
    record->gizmoCount = record->gizmos ? GizmoTypes_Count() : 0;
    record->flow = GIZFLOW_CreateProgress(world);
    record->anim = GameAnimSys_CreateProgress(world);
    // Has to precede Progress_FindOrStore, or it would wipe the raw state just restored.
    ResetRaw(record);
    if (!spare)
        delete slot; // a record already there (second load with second set) is replaced
    slot = record;
    if (spare)
        return;

    const LevelRecord* level = world->level;
    // Such a level still has its record for this visit, but with no block behind it the state is
    // lost once the record is freed.
    if (!level || !(level->flags2 & kLevel2StoresProgress) || !world->area)
        return;
    const int32_t region = LevelRegion(world);
    // A flag of 1 makes the store overwrite the block with this fresh record instead of restoring
    // from it. A level with flag 0x4000 therefore starts over on each entry until its completed
    // bit is set, and from then on it restores like the others.
    const int32_t storeFlag =
        (level->flags2 & kLevel2EnterAfresh) && !(Level_ProgressFlags(level) & kLevelProgressCompleted) ? 1 : 0;
    record->storedBlock = Progress_FindOrStore(store, region, BlockName(world), kProgressKindLevel, record, storeFlag);
    record->storedRegion = record->storedBlock ? region : -1;
}

void LevelProgress_WriteBlock(ProgressStore*, WorldInfo* world)
{
    if (LevelProgress* record = LevelProgress_Get(world, 0))
        Progress_WriteBlock(record->storedBlock, record);
}

void AreaProgress_WriteBlock(ProgressStore*, WorldInfo* world)
{
    if (world && world->area && world->area->progress)
        Progress_WriteBlock(world->area->progress->storedBlock, world->area->progress);
}

// Copies the live world into the record, then the record into its block. It must run while the
// level's objects still exist, so before the level is unloaded.
void LevelProgress_Save(WorldInfo* world, int32_t second)
{
    if (!world)
        return;
    if (LevelProgress* record = LevelProgress_Get(world, second)) {
        if (world->specialSystem)
            SpecialSystem_SaveProgress(world->specialSystem, record->specials);
        GizmoSys_SaveProgress(world, record->gizmos);
        if (record->flow) {
            // The flow boxes and the complex gizmos both save into the same flow record, just as
            // LevelProgress_ApplyFlowBoxes later resets both from it.
            GIZFLOW_SaveProgress(GizmoWorld_LevelFlow(world), record->flow, 0);
            ComplexGizmos_SaveFlowProgress(GizmoWorld_GizmoSys(world), record->flow);
        }
        GameAnimSys_SaveProgress(world, record->anim);
        if (const SockRecord* socks = Socks(world)) {
            // Rebuilt from zero, so a sock switched on since the last save loses its bit. One bit
            // per sock in a 32-bit word means SOCK_COUNT must not exceed 32. A world without socks
            // leaves the stored word untouched.
            uint32_t flags = 0;
            for (int32_t i = 0; i < SOCK_COUNT; ++i)
                if (socks[i].flags & SOCK_TURNED_OFF)
                    flags |= 1u << i;
            SetObjectFlags(record, flags);
        }
        record->holdsState = true;
        // Comes after all the parts are gathered, because the block receives the record as it
        // stands at this moment.
        if (!second)
            LevelProgress_WriteBlock(gProgressStore, world);
    }
    // The area is saved even if the level has no record, but not for the spare: a spare save must
    // leave the stored blocks as they are.
    if (!second && world->area && world->area->progress) {
        AreaMessages().SaveProgress(world, world->area->progress->messages);
        AreaProgress_WriteBlock(gProgressStore, world);
    }
}

// With no current world this does nothing, as LevelProgress_Save returns at once.
void Progress_PrepareForSave() { LevelProgress_Save(gCurrentWorld, 0); }

// Puts the record, not the world, back to its start. The record keeps its block, so the next
// LevelProgress_Save of the played record writes there again.
void LevelProgress_Reset(WorldInfo* world, int32_t second)
{
    LevelProgress* record = LevelProgress_Get(world, second);
    if (!record)
        return;
    if (world->specialSystem)
        SpecialSystem_CaptureStart(world->specialSystem, record->specials);
    GizmoSys_ResetProgress(world, record->gizmos);
    GIZFLOW_ResetProgress(world, record->flow);
    GameAnimSys_ClearProgress(world, record->anim);
    ResetRaw(record);
    // With the raw flags now zero, leaving this set would make LevelProgress_ApplyStored switch on
    // every sock that the level's text had switched off.
    record->holdsState = false;
}

// Frees the played record only. The spare stays until the next spare allocation replaces it.
void LevelProgress_Free(WorldInfo* world)
{
    if (!world)
        return;
    delete world->levelProgress[0];
    world->levelProgress[0] = nullptr;
}

void AreaProgress_Free(AreaRecord* area)
{
    if (!area)
        return;
    delete area->progress;
    area->progress = nullptr;
}

void LevelProgress_Forget(ProgressStore* store, WorldInfo* world)
{
    if (world) {
        delete world->levelProgress[0];
        world->levelProgress[0] = nullptr;
    }
    // Works out the region from the level, not from the record, so it still works after the record
    // has been deleted.
    const int32_t region = LevelRegion(world);
    Progress_ClearRegion(store, region);
    for (int32_t i = 0; gWorldBlock && i < 2; ++i) {
        WorldInfo* other = &gWorldBlock[i];
        LevelProgress* record = other->levelProgress[0];
        // The other world keeps its record in memory but loses its block: the cleared region may
        // be filled with other blocks, and a later save through the old pointer would overwrite
        // them. Records stored in the other region are left alone.
        if (other != world && other->loaded && record && record->storedRegion == region) {
            record->storedBlock = nullptr;
            record->storedRegion = -1;
        }
    }
}

void Progress_ResetAll()
{
    // The area records go first, as each holds a pointer into a region that is about to be
    // cleared.
    for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
        AreaProgress_Free(&gAreas[i]);
    Progress_ClearRegion(gProgressStore, 0);
    Progress_ClearRegion(gProgressStore, 1);
    // The blocks are gone with the bytes: no loaded record may write into them.
    for (int32_t i = 0; gWorldBlock && i < 2; ++i)
        if (LevelProgress* record = gWorldBlock[i].levelProgress[0]) {
            record->storedBlock = nullptr;
            record->storedRegion = -1;
        }
}

// Without a world or a played record flow is null, and the boxes and complex gizmos then take
// their start state instead of a saved one.
void LevelProgress_ApplyFlowBoxes(WorldInfo* world)
{
    GizmoProgress* flow = world && world->levelProgress[0] ? world->levelProgress[0]->flow : nullptr;
    GIZFLOW_Reset(GizmoWorld_LevelFlow(world), flow, 0);
    ComplexGizmos_ResetFlows(GizmoWorld_GizmoSys(world), flow);
}

void AreaProgress_ApplyAIMessages(WorldInfo* world)
{
    if (!world || !world->area || !world->area->progress)
        return;
    AreaMessages().LoadProgress(world, world->area->progress->messages);
}

void AreaProgress_ApplyToMessageSystem(WorldInfo* world) { AreaProgress_ApplyAIMessages(world); }

// Switches socks both ways: a clear bit turns a sock on even if the level's text had it off, so
// the record should hold played state before this is called. The other bits of each sock's flags
// are kept.
void LevelProgress_ApplyObjectFlags(WorldInfo* world)
{
    const LevelProgress* record = LevelProgress_Get(world, 0);
    SockRecord* socks = Socks(world);
    if (!record || !socks)
        return;
    const uint32_t flags = ObjectFlags(record);
    for (int32_t i = 0; i < SOCK_COUNT; ++i)
        socks[i].flags = flags & (1u << i) ? socks[i].flags | SOCK_TURNED_OFF : socks[i].flags & ~SOCK_TURNED_OFF;
}

namespace {
// A flow record holds saved state once its first word is set.
bool FlowSaved(WorldInfo* world)
{
    const LevelProgress* record = LevelProgress_Get(world, 0);
    const GizmoProgress* flow = record ? record->flow : nullptr;
    return flow && flow->count >= 1 && flow->items[0] && flow->items[0]->GetInt(0) != 0;
}
} // namespace

// The counterpart of the flow step in LevelProgress_ApplyStored: that one acts when saved flow
// state exists, this one when it does not. It has to follow the loading of the gizmos' state,
// which would otherwise undo what the boxes set on them.
void LevelProgress_ApplyFlowStart(WorldInfo* world)
{
    if (world && !FlowSaved(world))
        LevelProgress_ApplyFlowBoxes(world);
}

void LevelProgress_ApplyStored(WorldInfo* world)
{
    const LevelProgress* record = LevelProgress_Get(world, 0);
    // A fresh flow record leaves the flow as loaded until the gizmos have their start state.
    if (FlowSaved(world))
        LevelProgress_ApplyFlowBoxes(world);
    // A fresh record's flags are all clear: the socks keep what the level's text set.
    if (record && record->holdsState)
        LevelProgress_ApplyObjectFlags(world);
    // Does not depend on holdsState, since the messages belong to the area: a level entered for
    // the first time still gets what was set in its neighbours.
    AreaProgress_ApplyAIMessages(world);
}

uint32_t* LevelProgress_Flags(WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    // The index is tested for being negative before the cast, which would turn -1 into a huge
    // number. An index of 2 gives the word two entries into the table, and writing through the
    // result changes the save data itself.
    if (!level || !gSaveData.levels || level->index < 0 ||
        static_cast<uint32_t>(level->index) >= SaveLayout::kLevelCapacity)
        return nullptr;
    // The entries are 4-byte aligned in the 32-aligned block; the word is little-endian, as this machine.
    return reinterpret_cast<uint32_t*>(gSaveData.levels +
                                       static_cast<uint32_t>(level->index) * SaveLayout::kLevelEntryBytes);
}
