/*
 * Keeps serialised records in a packed list of named blocks inside a memory region, and reads and
 * writes the flag words of a flag record. Progress_FindOrStore walks the list from the region's
 * start by each block's total size; a block whose first four name bytes are zero marks the end.
 * Records move through memory-file streams, so one Serialise serves both directions. The store
 * only borrows the save data's memory, so ProgressStore_TakeSaveRegion has to run again whenever
 * that block moves. Flag calls go through gProgressInterface and do nothing while it is null.
 */
#include "game/progress/ProgressStore.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryblockoffset.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

KuboProgressInterface* gProgressInterface = nullptr;
ProgressStore* gProgressStore = nullptr;

namespace {

// The header fields, read byte-wise: region 0 is not 4-byte aligned.
RyLoadedBlock Header(uint8_t* block) { return {block, static_cast<uint32_t>(kProgressHeaderBytes)}; }

// A name that fills all 32 bytes has no terminator in the block, so the compare runs on a copy
// with a zero added.
bool NameMatches(const uint8_t* block, const char* name)
{
    char stored[kProgressNameBytes + 1];
    std::memcpy(stored, block, kProgressNameBytes);
    stored[kProgressNameBytes] = 0;
    return RyStrICmp(stored, name) == 0;
}

void ReadInto(Serialisable* record, uint8_t* data, uint32_t size)
{
    const uint32_t file = RyFileMemOpen(data, size, 0);
    if (!file)
        return;
    {
        // The inner scope destroys the stream before its file is closed.
        EdFileInputStream in(file, false);
        record->Serialise(&in);
    }
    RyFileClose(file);
}

// The bytes the record wrote, or -1 when no stream could be opened.
int64_t WriteFrom(Serialisable* record, uint8_t* data, uint32_t size)
{
    const uint32_t file = RyFileMemOpen(data, size, 1);
    if (!file)
        return -1;
    int64_t written;
    {
        EdFileOutputStream out(file, false);
        record->Serialise(&out);
        // A failed stream counts as having filled the whole space; for a new block the size test
        // in Progress_FindOrStore then turns it down.
        written = out.Failed() ? int64_t{size} : int64_t{out.bytesWritten};
    }
    RyFileClose(file);
    return written;
}

} // namespace

uint32_t ProgressBlock_DataSize(const uint8_t* block)
{
    return block ? Header(const_cast<uint8_t*>(block)).U32(36) : 0;
}

uint8_t* Progress_FindOrStore(ProgressStore* store, int32_t region, const char* name, int32_t kind,
                              Serialisable* record, int32_t storeFlag)
{
    if (!store || !name || !record || region < 0 || region > 1)
        return nullptr;
    const ProgressRegion& r = store->regions[region];
    if (!r.start || r.start >= r.end)
        return nullptr;
    uint8_t* block = r.start;
    for (;;) {
        const uint64_t left = static_cast<uint64_t>(r.end - block);
        if (left < kProgressHeaderBytes) {
            // Free space too small for a header: the list is full.
            return nullptr;
        }
        const RyLoadedBlock h = Header(block);
        if (h.U32(0) == 0)
            break;
        // The total is tested first so that the subtraction below cannot wrap: a total of 64
        // leaves 16 for data, so a data size of 40 is refused.
        const uint32_t total = h.U32(32);
        const uint32_t dataSize = h.U32(36);
        // A damaged header ends the walk: nothing is found and nothing written.
        if (total < kProgressHeaderBytes || dataSize > total - kProgressHeaderBytes || total > left)
            return nullptr;
        if (static_cast<int32_t>(h.U32(40)) == kind && NameMatches(block, name)) {
            h.SetU32(44, 0); // no address goes into save data
            uint8_t* data = block + kProgressHeaderBytes;
            if (storeFlag)
                WriteFrom(record, data, dataSize);
            else
                ReadInto(record, data, dataSize);
            return block;
        }
        block += total;
        if (block >= r.end)
            return nullptr;
    }
    uint8_t* data = block + kProgressHeaderBytes;
    const int64_t available = r.end - data;
    if (available < 1)
        return nullptr;
    // The record goes in before the header: until a name is written the block still reads as the
    // list's end, so a failed attempt adds nothing to the list.
    const int64_t size = WriteFrom(record, data, static_cast<uint32_t>(std::min<int64_t>(available, UINT32_MAX)));
    // An exact fit is refused too, as it looks the same as a stream that ran out: 24 free bytes
    // will not take a 24-byte record, 25 will.
    if (size < 0 || available <= size)
        return nullptr;
    const RyLoadedBlock h = Header(block);
    // Zeroed first, since the copy below brings no terminator for a shorter name.
    std::memset(block, 0, kProgressNameBytes);
    std::memcpy(block, name, std::min<size_t>(std::strlen(name), kProgressNameBytes));
    h.SetU32(32, static_cast<uint32_t>(size) + kProgressHeaderBytes);
    h.SetU32(36, static_cast<uint32_t>(size));
    h.SetU32(40, static_cast<uint32_t>(kind));
    h.SetU32(44, 0);
    return block;
}

void Progress_WriteBlock(uint8_t* block, Serialisable* record)
{
    // A null block gives size 0 and is left alone. The stored size, not the record's own, is the
    // space the stream gets.
    const uint32_t size = ProgressBlock_DataSize(block);
    if (block && record && size != 0)
        WriteFrom(record, block + kProgressHeaderBytes, size);
}

void Progress_ClearRegion(ProgressStore* store, int32_t region)
{
    if (!store || region < 0 || region > 1)
        return;
    const ProgressRegion& r = store->regions[region];
    if (r.start && r.end > r.start)
        std::memset(r.start, 0, static_cast<size_t>(r.end - r.start));
}

uint8_t* KuboProgressInterface::GetFlagBlock(const WorldInfo*, uint8_t* flagRecord)
{
    return flagRecord ? flagRecord + 4 : nullptr;
}

uint8_t* Dovan_KuboProgressInterface::GetFlagBlock(const WorldInfo* owner, uint8_t* flagRecord)
{
    if (!flagRecord)
        return nullptr;
    // The words lie at 12 + 8 * year, so 12, 20 and 28; any other owner shares the word at 4. An
    // index of -1 and a null hub word match nobody, so an owner without an area is not taken for a
    // hub.
    for (int year = 0; owner && year < 3; ++year) {
        const void* hub = yearHubWords[year] ? *yearHubWords[year] : nullptr;
        if ((yearHubAreas[year] >= 0 && owner->areaIndex == yearHubAreas[year]) || (hub && owner->area == hub))
            return flagRecord + 12 + 8 * year;
    }
    return flagRecord + 4;
}

namespace {
uint8_t* FlagWord(uint8_t* flagRecord, const WorldInfo* owner)
{
    return gProgressInterface ? gProgressInterface->GetFlagBlock(owner, flagRecord) : nullptr;
}
} // namespace

void Progress_SetFlag(uint8_t* flagRecord, const WorldInfo* owner, int32_t bit)
{
    uint8_t* word = FlagWord(flagRecord, owner);
    // Bit 33 is bit 1 of byte 4. The limit of 64 keeps the write inside this word's 8 bytes.
    if (word && bit >= 0 && bit < 64)
        word[bit / 8] = static_cast<uint8_t>(word[bit / 8] | (1u << (bit % 8)));
}

int32_t Progress_TestFlag(uint8_t* flagRecord, const WorldInfo* owner, int32_t bit)
{
    const uint8_t* word = FlagWord(flagRecord, owner);
    return word && bit >= 0 && bit < 64 && (word[bit / 8] >> (bit % 8)) & 1 ? 1 : 0;
}

void Progress_ClearFlags(uint8_t* flagRecord, const WorldInfo* owner)
{
    if (uint8_t* word = FlagWord(flagRecord, owner))
        std::memset(word, 0, 8);
}

void ProgressStore_TakeSaveRegion(ProgressStore* store)
{
    if (!store)
        return;
    store->regions[0] = {gSaveData.regionStart, gSaveData.regionCursor, gSaveData.regionEnd};
}

ProgressStore* KuboProgress_InitStore(uint8_t** cursor, uint8_t* const* end)
{
    void* block = Game_BumpAlloc(cursor, end, sizeof(ProgressStore));
    // When there is no room gProgressStore becomes null as well, which the region call below
    // accepts.
    gProgressStore = block ? new (block) ProgressStore : nullptr;
    ProgressStore_TakeSaveRegion(gProgressStore);
    if (!gProgressInterface) {
        static KuboProgressInterface plain;
        gProgressInterface = &plain;
    }
    return gProgressStore;
}

int32_t Progress_RecordCounts(void*, const AreaRecord* area)
{
    if (!area || gPlayState.freePlay)
        return 0;
    return (area->flags >> 26) & 1;
}

int32_t Progress_LevelRegion(const LevelRecord* level, const AreaRecord* levelArea)
{
    if (!level || gPlayState.freePlay)
        return 1;
    // Tested after free play, so a level with this flag still gets region 1 there.
    if (level->flags2 & 0x1000)
        return 0;
    return Progress_RecordCounts(nullptr, levelArea) ? 0 : 1;
}
