#pragma once

// Items that outlive a level: persistent items taken away stay gone, and the
// items the player characters carry come back in the next level. One global
// table of 256 records, serialised as 13 bytes each.

#include "game/items/GizItemPlacement.h"
#include "game/progress/Serialisable.h"

#include <cstdint>

struct WorldInfo;
struct ItemType;

constexpr uint8_t kItemRecordInUse = 0x1;
constexpr uint8_t kItemRecordHidden = 0x2;
constexpr uint8_t kItemRecordWasOut = 0x4;
constexpr uint8_t kItemRecordWasCurrent = 0x8;
constexpr int32_t kItemRecordBytes = 13;
constexpr int32_t kItemRecords = 256;

// Records move through edit streams in the stream's direction.
class GizitemPersistency : public Serialisable {
public:
    void Serialise(EdStream* stream) override;
    // The 13 serialised bytes; Decode answers false (nothing changed) for a
    // short buffer.
    void Encode(uint8_t out[kItemRecordBytes]) const;
    bool Decode(const uint8_t* in, int32_t size);

    float time = 0.0f;
    int16_t typeId = 0;
    uint16_t owner = 0;
    uint8_t flags = 0; // in use, hidden, was out, was current
    GizItemPlacement placement;
};

class GizItemPersistence : public Serialisable {
public:
    GizItemPersistence() = default;
    GizItemPersistence(const GizItemPersistence&) = delete;
    GizItemPersistence& operator=(const GizItemPersistence&) = delete;
    ~GizItemPersistence() override;

    static void CreateEntries(GizItemPersistence* p);
    static void Clear(GizItemPersistence* p);
    // Mode 0: a persistent item taken away (hidden until it is returned);
    // answers the record taken, null when none (the item is then only hidden).
    static GizitemPersistency* TakeAway(GizItemPersistence* p, int16_t typeId, const GizItemPlacement& placement);
    // Mode 1: the taken record of that item is freed; false when none.
    static bool Return(GizItemPersistence* p, const GizItemPlacement& placement);
    static void Restore(GizItemPersistence* p, WorldInfo* level);
    // The first free record (not in use), null when all are.
    static GizitemPersistency* FreeRecord(GizItemPersistence* p);

    // The 256 records in table order; a read shorter than the table changes nothing.
    void Serialise(EdStream* stream) override;

    GizitemPersistency* records[kItemRecords] = {};
    uint8_t carryOverOff = 1;
};
extern GizItemPersistence gGizItemPersistence;
