#pragma once

// The level and area progress records: what a level's gizmos, specials, flow
// boxes and game animations hold, and an area's AI messages, kept so that they
// survive leaving and entering again. Each record is written into its named
// block of the progress store.

#include "game/progress/ProgressStore.h"

#include <cstdint>

struct WorldInfo;
struct AreaRecord;
class GizmoProgress;
class SpecialSystemProgress;

constexpr int32_t kLevelProgressRawBytes = 1288;
constexpr int32_t kLevelProgressRawFarFloat = 40; // reset to 2,000,000.0
constexpr int32_t kLevelProgressRawObjectFlags = kLevelProgressRawBytes - 4;
// The inactive record: a 64-bit mask of character pool indices.
constexpr int32_t kLevelProgressRawInactiveMask = 0;

class LevelProgress : public Serialisable {
public:
    LevelProgress() = default;
    LevelProgress(const LevelProgress&) = delete;
    LevelProgress& operator=(const LevelProgress&) = delete;
    ~LevelProgress() override;
    // Presence words, the specials, the gizmo types, the flow boxes, the
    // animations, then the raw state. Reading stops at a count larger than
    // the record's own, at an object stored but not held, or where the stream
    // ends; what was read before stands.
    void Serialise(EdStream* stream) override;

    SpecialSystemProgress* specials = nullptr;
    GizmoProgress** gizmos = nullptr; // one per gizmo type (entries may be null)
    int32_t gizmoCount = 0;
    GizmoProgress* flow = nullptr;
    GizmoProgress* anim = nullptr;
    WorldInfo* world = nullptr;
    uint8_t raw[kLevelProgressRawBytes] = {};
    // Not serialised: the store block, and the region it lies in (-1 none);
    // set once the record holds played state (read from its block, or saved).
    uint8_t* storedBlock = nullptr;
    int32_t storedRegion = -1;
    bool holdsState = false;
};

class AreaProgress : public Serialisable {
public:
    AreaProgress() = default;
    AreaProgress(const AreaProgress&) = delete;
    AreaProgress& operator=(const AreaProgress&) = delete;
    ~AreaProgress() override;
    void Serialise(EdStream* stream) override;

    GizmoProgress* messages = nullptr;
    uint8_t* storedBlock = nullptr;
};

// The world's record of the level as played (second 0) or its spare (1).
LevelProgress* LevelProgress_Get(const WorldInfo* world, int32_t second);
SpecialSystemProgress* LevelProgress_GetSpecials(const WorldInfo* world, int32_t second);
GizmoProgress** LevelProgress_GetGizmoProgress(const WorldInfo* world, int32_t second);
GizmoProgress* LevelProgress_GetAnimProgress(const WorldInfo* world, int32_t second);
// 0 for a negative index, one past the gizmo types or a missing record.
GizmoProgress* LevelProgress_GetGizmoTypeProgress(const WorldInfo* world, int32_t second, int32_t type);

// Makes the world's records at level load: the area's record once (restored
// from its block), then the level's, restored from its block or, for levels
// entered afresh (flag 0x4000 before the entry's done bit), overwriting it.
// The spare record (spare set) takes the second slot and gets no block.
void KuboProgressAllocateProgress(WorldInfo* world, int32_t second, int32_t spare);
// The world's current state into the record (with the socks' switched-off
// flags); the played record and the area's are written into their blocks.
void LevelProgress_Save(WorldInfo* world, int32_t second);
// Before a save request: the current world's played state into its level's
// and area's blocks, so a save taken in the middle of a level holds it.
void Progress_PrepareForSave();
void LevelProgress_WriteBlock(ProgressStore* store, WorldInfo* world);
void AreaProgress_WriteBlock(ProgressStore* store, WorldInfo* world);
// The record back to the level as loaded: specials, gizmos, flow boxes and
// animations at their start, the raw state cleared (its float at byte 40
// 2,000,000.0). Nothing is written to the store.
void LevelProgress_Reset(WorldInfo* world, int32_t second);
// Drops the played record and empties its region; the other world's record
// that used the same region loses its block.
void LevelProgress_Forget(ProgressStore* store, WorldInfo* world);
// Every area's record deleted and both regions cleared.
void Progress_ResetAll();
void LevelProgress_Free(WorldInfo* world);
void AreaProgress_Free(AreaRecord* area);

// The records handed to the world: the flow boxes and complex gizmos (null:
// their start); the area's AI messages to the message system's global list,
// which holds the area's messages (both names, one routine); the kept
// switched-off flags to the world's first 32 socks.
void LevelProgress_ApplyFlowBoxes(WorldInfo* world);
// A level entered without saved flow state: its flow boxes take their start
// state, over the gizmos' own start state (the gizmos a box waits to switch
// on are off until it fires).
void LevelProgress_ApplyFlowStart(WorldInfo* world);
void AreaProgress_ApplyAIMessages(WorldInfo* world);
void AreaProgress_ApplyToMessageSystem(WorldInfo* world);
void LevelProgress_ApplyObjectFlags(WorldInfo* world);
// The level start's refresh from the records: the stored flow state and the
// socks' flags when the record holds played state, and the area's AI messages.
void LevelProgress_ApplyStored(WorldInfo* world);

// The flag word of the world's level entry in the save data (null without the
// save data or a level).
uint32_t* LevelProgress_Flags(WorldInfo* world);
