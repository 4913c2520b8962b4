#pragma once

// The characters of the AI system's spawners: created at level start,
// activated at once, staggered or not at all (recorded inactive), brought
// back at their spawner, activated and deactivated by name, and the
// inactive ones recorded and removed.

#include <cstdint>

struct AISystem;
struct CharacterInstance;
struct CharacterFormation;

// AI states (+434).
constexpr uint8_t kAIStateScripted = 0;
constexpr uint8_t kAIStateStaggered = 1;
constexpr uint8_t kAIStateActive = 2;
constexpr uint8_t kAIStateInactive = 4;

// What the game reads of a spawner record of the AI system.
struct AISpawnerRecord {
    float position[3] = {};
    uint16_t angle = 0;
    uint8_t flags = 0;          // bit 0 copied to the character
    int16_t type = -1;
    uint16_t itemSlot = 0xFFFF; // 0-2, other values none
    uint8_t count = 0;
    uint8_t perRow = 0;
    uint8_t spawnGroup = 0;     // copied to the character
    float spacingX = 1.0f;
    float spacingZ = 1.0f;
    uintptr_t words[2] = {};    // copied to the character
    const struct AISpawnerPlacement* placement = nullptr;
    uint8_t state = 0;          // 2: its script chose "InActive"
    float staggerDelay = 0.0f;
    float perception[4] = {};   // view range, hear distance, maximum and minimum view height
    char scriptName[16] = {};   // its AI script
};
struct AISpawnerPlacement {
    float position[3];
    uint16_t angle;
};

// The AI system's side (each null entry finds nothing or does nothing).
struct AISpawnerServices {
    CharacterFormation* (*createFormation)(const AISpawnerRecord* spawner, float runSpeed) = nullptr;
};
extern AISpawnerServices gAISpawnerServices;
// Set while no spawner makes characters.
extern int32_t gNoSpawn;
// The 30th named type, kept by recorded-inactive characters (-1 none).
extern int32_t gSpawnerKeptType;

// The spawner records made from the level's creature spawners (the entries'
// defaults); loading again forgets the states of the last level's records.
void AISpawners_Load(AISystem* system);
int32_t AISpawners_Count(AISystem* system);
AISpawnerRecord* AISpawners_Get(AISystem* system, int32_t index);
int32_t AISpawners_InState(const CharacterInstance* c, const char* state);
// The AI system's flag word; bit 0 marks its spawners activated (null without a system).
uint32_t* AISpawners_FlagWord(AISystem* system);
void AISpawners_AssignScript(AISystem* system, CharacterInstance* c, const AISpawnerRecord* spawner, const char* state);
// What the dead pass reads of the level's spawner of that index (null beyond the count).
const struct CharSpawnerInfo* AISpawners_RespawnInfo(uint8_t index);
void AISpawners_SetMode(uint8_t index, uint8_t mode);

void AISpawners_CreateCharacters(AISystem* system);
void AISpawners_Activate(AISystem* system);
void Character_ReactivateAtSpawner(CharacterInstance* c, AISystem* system);
// A character placed by a level gizmo comes back there: with reset, its items,
// perception and place are renewed and it is active again.
void Character_ReactivateAtPlacement(CharacterInstance* c, int32_t reset);
// Also known as Character_RespawnFromSpawner.
inline void Character_RespawnFromSpawner(CharacterInstance* c, AISystem* s) { Character_ReactivateAtSpawner(c, s); }
CharacterInstance* Character_ActivateByName(AISystem* system, const char* name, const float* position,
                                            int32_t hasAngle, uint16_t angle);
void Character_Deactivate(CharacterInstance* c);
void Character_DeactivateByName(AISystem* system, const char* name);
void AICharacters_RecordInactive();
void AICharacters_RemoveAll();
// Counts the staggered characters' timers down and activates those due.
void AISpawners_UpdateStagger(AISystem* system, float frameTime);
// The formation offset of a column and row: x alternates sides outwards.
void AISpawner_FormationOffset(int32_t column, int32_t row, float spacingX, float spacingZ, float* out);
