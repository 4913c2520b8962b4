#pragma once

// The character slot table: up to 32 records of standing places at gizmos
// that several characters must work together. While a player works one
// gizmo of a record, the party's AI-controlled members are sent to the
// record's other places, nearest first.

#include <cstddef>
#include <cstdint>

struct AISystem;
struct CharacterInstance;
struct RyMemContext;
struct WorldInfo;
class GizmoBase;

constexpr int32_t kCharSlotRecords = 32;
constexpr int32_t kCharSlotsPerRecord = 8;
constexpr uint8_t kCharSlotNone = 255;

enum CharSlotKind : uint8_t { kSlotSwitch, kSlotObstacle, kSlotMagicTarget, kSlotGrapple, kSlotTechno };

// A gizmo of a slot group; a null gizmo is gone.
struct CharSlotLink {
    GizmoBase* gizmo;
    uint8_t kind;
};

struct CharSlotPlace {
    float position[3];
    uint32_t facing; // 65536 a turn
};

struct CharSlotRecord {
    const uint32_t* owner;            // bit 17 of the word switches the record off; null none
    CharSlotLink* links[kCharSlotsPerRecord];
    CharSlotPlace places[kCharSlotsPerRecord];
    uint8_t assigned[kCharSlotsPerRecord]; // pool index, 255 free
    uint16_t count;
    uint16_t engaged;                 // bit s: a player works slot s's gizmo
    uint32_t flags;                   // bit 0 in use, bit 1 keep this frame
};

struct CharSlotTable {
    CharSlotRecord records[kCharSlotRecords];
    uint8_t characterRecord[64];      // 255 none
    uint8_t characterSlot[64];        // 255 none
};

// A slot group of the level data: its record number (1-32) and gizmos.
struct CharSlotGroup {
    int32_t record;
    int32_t off;
    CharSlotLink* links;
    int32_t linkCount;
};

// The level's slot groups as its text names them ("char_slots <record> <gizmo> ..."),
// one line a group; the gizmos are looked up by name when the level starts, since
// they are made after the text is read. The links stay here for the table to point at.
struct CharSlotLevelGroups {
    struct Entry {
        int32_t record;
        int32_t count;
        char names[kCharSlotsPerRecord][32];
        CharSlotLink links[kCharSlotsPerRecord];
    };
    Entry entries[kCharSlotRecords];
    int32_t count;
};

// What the table reads of the game's state.
struct CharSlotHooks {
    int32_t modeFlag = 0; // the first game-wide mode flag: kind rules are off while set
};

extern CharSlotHooks gCharSlotHooks;
constexpr uint32_t kCharSwitchAbility = 1u << 31; // flags +4536: may work switches
constexpr uint32_t kSchedSlotEligible = 1u << 25;

CharSlotTable* CharSlots_Create(RyMemContext* context);
void CharSlots_Destroy(CharSlotTable* table);
void CharSlots_Reset(CharSlotTable* table);
void CharSlots_Build(AISystem* system, CharSlotTable* table, const CharSlotGroup* groups, int32_t count);
int32_t CharSlots_AddSlot(AISystem* system, CharSlotRecord* record, CharSlotLink* link);
void CharSlots_Refresh(CharSlotTable* table);
// The level's slot group lines of `text` (null when it has none); bad lines are
// reported and skipped.
CharSlotLevelGroups* CharSlots_LoadGroups(const char* text, size_t length);
void CharSlots_FreeGroups(CharSlotLevelGroups* groups);
// Level start: the world's table reset and refilled from its groups, each gizmo
// found by name among the world's switches, magic targets, grapple points and panels.
void CharSlots_LevelStart(WorldInfo* world, AISystem* system);
// The 16-bit yaw of the direction (dx, dz): sine with x, cosine with z.
uint32_t CharSlots_Facing(float dx, float dz);
