#pragma once

// Dead characters: the per-frame pass that fades, removes and respawns them,
// the spawners' respawn limits and delays by difficulty, and crates.

#include <cstdint>

struct CharacterInstance;

// What the dead pass reads of a character's spawner.
struct CharSpawnerInfo {
    int8_t minRespawns = 0;
    int8_t maxRespawns = -1; // -1 unlimited
    float delayHighest = 0.0f; // at difficulty 10
    float delayLowest = 0.0f;  // at difficulty 1
    uint8_t count = 1;
    uint8_t mode = 0; // 0 always, 1 while the first player is in the trigger area, 2 by script
    uint8_t minDifficulty = 0;
    int32_t hasTriggerArea = 0;
    float spacing = 0.0f; // the group spacing delay per formation member
};

// A crate shut around a creature.
struct CratePart {
    CharacterInstance* owner = nullptr;
    float position[3] = {};
    float time = 0.0f;      // 0 or less: no limit and no motion
    float motion[2] = {};
    uint32_t ownerFlags = 0;
};

// The level's spawners, the character's AI script and the reactivation at a
// spawner are called directly; these stay optional, nothing in the game gives
// them yet.
struct CharacterDeadServices {
    // The part system takes the crate (0: the level has no crate model).
    int32_t (*createCrate)(CratePart*) = nullptr;
    // Whether the first player stands in the spawner's trigger area.
    int32_t (*playerInArea)(uint8_t spawner) = nullptr;
    // The level's player placement for a player whose respawn point is flooded.
    void (*placePlayer)(CharacterInstance*) = nullptr;
};
extern CharacterDeadServices gCharacterDeadServices;
CharacterDeadServices CharacterDeadServices_Defaults();
// The game's difficulty level, 1 to 10.
extern uint8_t gDifficultyLevel;

// The number of activations a spawner allows at the difficulty.
int32_t Spawner_RespawnLimit(const CharSpawnerInfo& spawner, int32_t difficulty, uint32_t activations,
                             int32_t hasPlacement);
float Spawner_RespawnDelay(const CharSpawnerInfo& spawner, int32_t difficulty);

void Characters_UpdateDead();
// Brings a dead character back at its respawn point with full hearts.
void Character_RespawnInPlace(CharacterInstance* character);

// Shuts the character in a crate; also known as Character_CrateDrop.
void Character_EnterCrate(CharacterInstance* character, int32_t height, float crateTime, CratePart* part);
void Character_CrateDrop(CharacterInstance* character, int32_t height, float crateTime, CratePart* part);
void Crate_Update(CratePart* part, float frameTime);
int32_t Crate_IsBroken(const CratePart* part);
void Crate_Pop(CratePart* part);
