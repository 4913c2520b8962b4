#pragma once

// The level start reset: every gameplay subsystem's per-level state cleared in one fixed order when a
// level or area starts or restarts; the players' reset, the characters' script groups and the game
// flags published as GUI variables.

#include "game/app/GameTimer.h"

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct RyHSpecial;
struct ItemType;

// Restart flags: set by the code that asks for a restart, consumed by Level_StartReset.
constexpr uint32_t kRestartPlayers = 1;
constexpr uint32_t kRestartStateBytes = 2;
constexpr uint32_t kRestartTimers = 4;
constexpr uint32_t kRestartRespawn = 16;
constexpr uint32_t kRestartProgress = 32;
constexpr uint32_t kRestartKeepPlayers = 64;
constexpr int32_t kSpecialObjectCount = 88;

// A character as the script groups see it (the character code describes it).
struct PartyCharacter {
    int32_t drivesAnother = 0;
    int32_t hasPlayer = 0;
    int32_t playable = 0;
    int32_t active = 0;          // flag byte bit 1
    uint32_t listFlags = 0;      // 8 magic, 0x80 blaster
    const char* definitionName = nullptr;
    uint32_t* controlWord = nullptr;
};

// A GUI variable record of the GUI variable list.
struct GuiVariable {
    float value = 0.0f;
    uint8_t allowed[4] = {};
    int32_t allowedCount = 0;
    uint32_t flags = 0;
};

// The level start's resets that gather several routines of one subsystem (the rest are the
// subsystems' own routines, called by name).
void Lighting_LevelReset(WorldInfo* world);
void DoorGuide_LevelReset(WorldInfo* world);

struct LevelStartState {
    uint32_t restartFlags = 0;
    int32_t startWords[2] = {};
    int32_t builderLevel = 0;
    int32_t secondPlayer = 0;
    int32_t currentYear = 1;
    int32_t storyVariant = 0;
    int32_t delaySwitches[2] = {};
    uint8_t statusCounterByte = 0;
    float startDelay = 0.0f;
    GameTimer timers[4];
    const RyHSpecial* specialObjects[kSpecialObjectCount] = {};
    uint32_t specialMask[3] = {}; // 88 bits
    int32_t worldStarted = 0;
    GuiVariable* kept[3] = {}; // "Player2Active", "YearUnlocked", "MenuActive"
};
extern LevelStartState gLevelStart;

void Level_ResetPlayers();
void Party_UpdateCharacterFlags(CharacterInstance* character, int32_t allow);
// The group a character joins; hasGroup answers for the world's script system.
const char* Party_ChooseGroup(const PartyCharacter& c, int32_t allow, int32_t freePlay, int32_t builderLevel,
                              int32_t (*hasGroup)(const char* group), bool* playerControl);

// The story variant's red letter item: its type, looked up by name at each level start (null
// when the level's item tables have none).
constexpr const char* kRedLetterItemName = "RedLetter";
extern const ItemType* gRedLetterItemType;
