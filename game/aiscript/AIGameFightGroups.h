#pragma once

// The spawn-group services the fight-group rows call. The level's spawn-group
// system installs them; a null entry (no system yet) makes the rows do nothing.

#include <cstdint>

struct CharacterInstance;
struct AISystem;
struct SpawnGroup; // a group record of the level's spawn-group system

struct AIGameSpawnGroupServices {
    // Whether the level's spawn-group system exists.
    int32_t (*exists)() = nullptr;
    // One definition word; mode 3 may create and takes the event keys, mode 0 only
    // changes a group of the current level. Returns the group carried on, or null.
    SpawnGroup* (*parseWord)(SpawnGroup* group, const char* word, int32_t mode) = nullptr;
    void (*finish)(SpawnGroup* group) = nullptr;
    // Kill mode 0 none, 1 killed, 2 killed in pieces.
    void (*destroy)(const char* name, int32_t killMode) = nullptr;
    void (*destroyLevel)(int32_t killMode) = nullptr;
    SpawnGroup* (*findByName)(const char* name) = nullptr;
    SpawnGroup* (*findBySet)(int32_t set) = nullptr;
    void (*setActive)(SpawnGroup* group, int32_t active) = nullptr;
    void* (*nextExitLocator)(SpawnGroup* group) = nullptr;
    void (*setNextSet)(int32_t index) = nullptr;
    void (*merge)(SpawnGroup* into, SpawnGroup* from) = nullptr;
    // Both null clears the teams.
    void (*setOpponentTeams)(SpawnGroup* first, SpawnGroup* second) = nullptr;
    void (*addOpponent)(SpawnGroup* group, CharacterInstance* character) = nullptr;
    void (*removeOpponent)(CharacterInstance* character) = nullptr;
    void (*cueAdd)(CharacterInstance* character) = nullptr;
    void (*cueRemove)(CharacterInstance* character) = nullptr;
    // The manager pause timer, in seconds.
    float* pauseTimer = nullptr;
};
extern AIGameSpawnGroupServices gAIGameSpawnGroups;
