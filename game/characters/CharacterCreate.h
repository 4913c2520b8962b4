#pragma once

// Making characters: a pool record set up for a type, and creation at a
// position, in a formation or on a path, with the spawn-group counts.

#include <cstdint>

struct CharacterInstance;
struct CharRecord;
struct RySpline;

constexpr int32_t kCharacterTypeLimit = 700;
constexpr int32_t kSpawnGroupCount = 32;

// A formation the characters are placed in, member by member.
struct CharacterFormation {
    uint8_t perRow = 1;        // members per row
    uint32_t memberCount = 0;  // members added so far
    uint32_t memberMask = 0;   // members below 32
    struct Row {
        float leader[3] = {};
        uint32_t yaw = 0;
        uint8_t memberMask = 0;
        uint32_t flags = 0;    // bit 1: the leader moved
    } rows[8];
    float columnSpacing = 1.0f;
    float rowSpacing = 1.0f;
    // The members by index, the leader, and flag 4: a new leader is searched from the end.
    CharacterInstance* members[32] = {};
    CharacterInstance* leader = nullptr;
    uint32_t flags = 0;
};

// Entry g-1 counts the live characters created with spawn group g.
extern uint8_t gSpawnGroupCounts[kSpawnGroupCount];
extern float gLastCreatedPosition[3];

// The loaded record of a type for the level, null when the type is refused.
CharRecord* Character_LoadedRecord(int32_t type);

CharacterInstance* Character_CreateOfType(int32_t type, int32_t flag);
int32_t Character_SetUpForType(CharacterInstance* character, int32_t type, int32_t flag, const float* position);

// item: null gives the type's default items, kNoItems none, else one item of that type.
// Arguments left out are none: no formation, path or spawn group, the type's
// default items, an AI-controlled character.
extern void* const kNoItems;
CharacterInstance* Character_Create(uint32_t type, const float* position, uint16_t yaw, const char* script,
                                    CharacterFormation* formation = nullptr, int32_t placeOnGround = 0,
                                    const RySpline* path = nullptr, const float* pathOffset = nullptr,
                                    float pathStart = 0.0f, uint32_t spawnGroup = 0, void* item = nullptr,
                                    int8_t playerSlot = -1);
void CharacterPool_RecountSpawnGroups();

// The crowd look: 0x81 and one layer from each of three tables.
uint32_t Character_CrowdLayers();
