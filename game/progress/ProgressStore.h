#pragma once

// The progress store: named blocks of serialised level and area state kept
// in two regions. Region 0 lies in the save data and keeps story progress;
// region 1 (free play, areas outside the story) stays empty, so nothing is
// kept there between visits. Blocks are {32-byte name, total size, data
// size, kind, data address} and the record's stream; the walk trusts no size
// it reads.

#include "game/progress/Serialisable.h"

#include <cstdint>

struct WorldInfo;

struct ProgressRegion {
    uint8_t* start = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
};
struct ProgressStore {
    ProgressRegion regions[2];
};

constexpr int32_t kProgressHeaderBytes = 48;
constexpr int32_t kProgressNameBytes = 32;
constexpr int32_t kProgressKindLevel = 0;
constexpr int32_t kProgressKindArea = 1;

// The game's store, made by the permanent load; region 0 is the save data's.
extern ProgressStore* gProgressStore;
// Takes the zeroed store from the region (null when it does not fit), gives
// it the save data's region and makes the default progress interface when
// the game made none.
ProgressStore* KuboProgress_InitStore(uint8_t** cursor, uint8_t* const* end);
// Region 0 follows the save data block's.
void ProgressStore_TakeSaveRegion(ProgressStore* store);

// Whether an area's records count as story progress: never in free play,
// else the area's story bit (flag bit 26).
struct AreaRecord;
int32_t Progress_RecordCounts(void* unused, const AreaRecord* area);
// The region a level's record uses at level start: 1 in
// free play; else 0 for levels kept whatever their area, otherwise 0 only
// when the level's area is a story area.
struct LevelRecord;
int32_t Progress_LevelRegion(const LevelRecord* level, const AreaRecord* levelArea);

// Finds the block of that name and kind: with store 0 the record reads the
// stored state, with store 1 it overwrites it. A name not found gets a new
// block after the last when the record's stream fits. The block, or null
// (no region, no room, or a damaged block list).
uint8_t* Progress_FindOrStore(ProgressStore* store, int32_t region, const char* name, int32_t kind,
                              Serialisable* record, int32_t storeFlag);
// Writes the record into its block when the block has data.
void Progress_WriteBlock(uint8_t* block, Serialisable* record);
// Every byte of the region cleared.
void Progress_ClearRegion(ProgressStore* store, int32_t region);
// The data size a block's header gives.
uint32_t ProgressBlock_DataSize(const uint8_t* block);

// The per-owner 64-bit flag words of a flag record.
class KuboProgressInterface {
public:
    virtual ~KuboProgressInterface() = default;
    // The flag word of the owner in the flag record (the record plus 4).
    virtual uint8_t* GetFlagBlock(const WorldInfo* owner, uint8_t* flagRecord);
};
// This game keeps one word per story year: the hub areas of years 2, 3 and 4
// have their own.
class Dovan_KuboProgressInterface : public KuboProgressInterface {
public:
    uint8_t* GetFlagBlock(const WorldInfo* owner, uint8_t* flagRecord) override;
    int32_t yearHubAreas[3] = {-1, -1, -1}; // years 2, 3, 4
    // The area table's hub words of years 2, 3 and 4, bound during the
    // permanent load (after the interface is made); null: by index only.
    void* const* yearHubWords[3] = {};
};
extern KuboProgressInterface* gProgressInterface;

// Bit n (below 64) of the owner's flag word; nothing without a word.
void Progress_SetFlag(uint8_t* flagRecord, const WorldInfo* owner, int32_t bit);
int32_t Progress_TestFlag(uint8_t* flagRecord, const WorldInfo* owner, int32_t bit);
void Progress_ClearFlags(uint8_t* flagRecord, const WorldInfo* owner);
