#pragma once

// The save data block: all progress of one game, the bytes of the current
// save slot. It is a little-endian image read and written at fixed offsets;
// the game keeps native pointers to its parts outside it.

#include "ry2api/rycore/ryblockoffset.h"

#include <cstdint>

constexpr uint32_t kSaveDataBytes = 0x5E130;

// Offsets and sizes inside the block.
namespace SaveLayout {
constexpr uint32_t kState = 0x0001;       // 5 after a new game
constexpr uint32_t kUnlockedAll = 0x0003; // 1 once everything was unlocked
constexpr uint32_t kOptions = 0x0004;     // six words kept by a new game
constexpr uint32_t kOptionsBytes = 24;
constexpr uint32_t kLevels = 0x001C;
constexpr uint32_t kLevelEntryBytes = 12;
constexpr uint32_t kLevelCapacity = 420;
constexpr uint32_t kAreas = 0x13CC;
constexpr uint32_t kAreaEntryBytes = 20;
constexpr uint32_t kAreaCapacity = 72;
constexpr uint32_t kBestResults = 0x1970;
constexpr uint32_t kBestResultCount = 8;
constexpr uint32_t kBestResultBytes = 24;
constexpr uint32_t kHubBlock = 0x1A58;
constexpr uint32_t kPadWords = 0x1A78;
constexpr uint32_t kCompletion = 0x1A80; // points u16, items u8, flags u8
constexpr uint32_t kUnlockByte = 0x1A84;
constexpr uint32_t kExtrasUnlocked = 0x1A88; // one bit per extras row, two words
constexpr uint32_t kExtrasUnlockedRows = 64;
constexpr uint32_t kCharacterBlock = 0x1A94;
constexpr uint32_t kCharacterUnlocks = 0x6ABC;
constexpr uint32_t kCharacterBytes = 0x6B14;
constexpr uint32_t kCharacterByteCount = 0x6DD0 - 0x6B14;
constexpr uint32_t kStatusWord = 0x6DD0;
constexpr uint32_t kAbilitySets = 0x6DD8;
constexpr uint32_t kKnownSpells = kAbilitySets; // u64: the known-spells mask, bit n for spell id n
constexpr uint32_t kSuperCounters = 0x6DE0;
constexpr uint32_t kShopBlock = 0x6F60;           // u32: the shop gold bricks bought, one bit each
constexpr uint32_t kStudTotal = 0x6F68;           // u64: the game's stud total
constexpr uint32_t kGoldBricksCollected = 0x6F70; // u8: the gold bricks collected
constexpr uint32_t kRecordFlags = 0x6F95; // 26 records of 1112 bytes
constexpr uint32_t kRecordStride = 0x458;
constexpr uint32_t kRecordCount = 26;
constexpr uint32_t kByteFlags = 0xE0D8;
constexpr uint32_t kByteFlagCount = 11;
constexpr uint32_t kRegion0 = 0xE0EA;
constexpr uint32_t kRegion0Bytes = 0x50000;
constexpr uint32_t kNameA = 0x5E0EA;
constexpr uint32_t kNameB = 0x5E10A;
constexpr uint32_t kNameBytes = 32;
} // namespace SaveLayout

// Completion record flag bits.
constexpr uint8_t kCompletionAllPoints = 0x1;
constexpr uint8_t kCompletionAllItems = 0x2;

struct SaveData {
    RyLoadedBlock block; // null until set up
    // The parts other code reaches directly.
    uint8_t* options = nullptr;
    uint8_t* levels = nullptr;
    uint8_t* areas = nullptr;
    uint8_t* bestResults = nullptr;
    uint8_t* completion = nullptr;
    uint8_t* characterUnlocks = nullptr;
    uint8_t* characterBytes = nullptr;
    uint8_t* superCounters = nullptr;
    uint8_t* byteFlags = nullptr;
    // Progress store region 0: start, cursor and end.
    uint8_t* regionStart = nullptr;
    uint8_t* regionCursor = nullptr;
    uint8_t* regionEnd = nullptr;
};
extern SaveData gSaveData;

// Carves the block from the region (cursor rounded up to 32), clears it,
// publishes its parts and sets up the options record; false, nothing taken,
// when it does not fit.
bool SaveData_Allocate(uint8_t** cursor, uint8_t* end);
// The unlocked-characters bit set, one bit per character id: false (nothing
// set) for an id outside it or before the block is set up.
bool SaveData_CharacterUnlocked(int32_t id);
void SaveData_UnlockCharacter(int32_t id);
// The options record's defaults; the engine's setting 0 or 3 leaves its
// byte 12 clear.
void SaveData_InitOptions(int32_t engineSetting);

// The two characters a new game owns (-1: none).
extern int16_t gDefaultCharacters[2];

// Clears the block for a new game, keeping the options words, and fills the
// starting values: state 5, the area time limits, the level words, the best
// results and the two default characters.
void Game_ClearSaveData();
// The same after asking for the level change unless keepScreen.
void Game_NewGame(int32_t keepScreen);

// Every area's award bits (its timer bit set to withTimer) and time
// limits, the progress bit of levels with flag 0x200 and the unlocked byte,
// then the recount.
void Completion_UnlockAll(int32_t withTimer);

// Completion counting over the block's completion record.
struct CompletionTotals {
    uint32_t maximum = 0;
    uint32_t itemTotal = 0;
    uint32_t runningPoints = 0;
};
extern CompletionTotals gCompletion;
void Completion_AddPoints(uint32_t amount);
void Completion_AddItem();
int32_t Completion_IsFull();
uint16_t Completion_Points();
uint8_t Completion_Items();

// Clears the 32-byte name and copies at most 32 bytes of it (null: empty).
void SaveName_SetA(SaveData* data, const char* name, int32_t ignored);
void SaveName_SetB(SaveData* data, const char* name, int32_t ignored);
// 1 when the front end's two 32-byte name buffers hold different names.
int32_t SaveName_Differ(const char* a, const char* b);
