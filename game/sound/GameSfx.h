#pragma once

// The game sound table: game sound ids 0-300 mapped to engine sample indices
// from "audio\sfx.txt", the 32 character sound names the same file gives, and
// the play-by-id calls the game makes.

#include <cstdint>

struct RyParser;

constexpr int32_t kGameSfxIdCount = 301;
constexpr int32_t kCharSoundCount = 32;
constexpr int32_t kCharSoundNameBytes = 256;

struct GameSfxName {
    const char* name;
    int32_t id;
};
// Ended by a null name.
extern const GameSfxName kGameSfxNames[];

struct GameSfxTable {
    // Before the file is read no id has a sample: a zeroed table would play sample 0 for every id.
    GameSfxTable()
    {
        for (int16_t& s : samples)
            s = -1;
    }
    int16_t samples[kGameSfxIdCount]; // -1: none
    char charSoundNames[kCharSoundCount][kCharSoundNameBytes] = {};
    const char* charSoundList[kCharSoundCount] = {}; // null for an empty name
};
extern GameSfxTable gGameSfx;
// The published character sound name list (null before the table is read).
extern const char* const* gCharSoundNames;

// Every id without a sample, every name empty.
void GameSfx_InitTable();
// Reads the file (a missing one leaves every id at -1) and publishes the
// menu sounds and the character sound names.
void GameSfx_LoadTable(const char* path);
// The same over an open parser (the caller closes it).
void GameSfx_ReadTable(RyParser* parser);

// -1 for an id outside 0-300 or one without a sample.
int32_t GameSfx_GetSoundId(int32_t id);
// The game's sound thing's sample of that name; -1 without one.
int32_t GameSfx_FindSample(const char* name);

// Play by game id (ids outside 0-300 play nothing) or by engine sample.
void GameSfx_Play(int32_t id, const float* position, uint32_t playerMask);
void GameSfx_PlayEx(int32_t id, const float* position, uint32_t* voice, uint32_t playerMask);
void GameSfx_PlayVolume(int32_t id, const float* position, float volume);
void GameSfx_PlaySound(int32_t sample, const float* position, uint32_t* voice, uint32_t playerMask);
void GameSfx_PlaySoundDefault(int32_t sample, const float* position, uint32_t playerMask);
void GameSfx_PlaySampleVolume(int32_t sample, const float* position, float volume);
void GameSfx_PlayWithParams(int32_t id, const float* position, float volume, uint32_t* voice);

// Preload lists: an array of sample indices with its count and maximum. A
// value of -1, one already listed, or one past the maximum is not added.
void List_AddUnique(int32_t value, int32_t* list, int32_t* count, int32_t maximum);
void List_AddUniqueSample(const char* name, int32_t* list, int32_t* count, int32_t maximum);
// Ids outside 0-300 and ids without a sample are skipped.
void List_AddUniqueGameSfx(int32_t id, int32_t* list, int32_t* count, int32_t maximum);

// The samples a level needs, with where they were first asked for and how
// often (a block of the loaded level's world record).
constexpr int32_t kLevelSfxEntries = 64;
constexpr uint16_t kLevelSfxFree = 0xFFFF;
struct LevelSfxEntry {
    float position[3] = {};
    uint16_t sample = kLevelSfxFree;
    uint8_t uses = 0;
};
struct LevelSfxList {
    LevelSfxEntry entries[kLevelSfxEntries];
    int32_t count = 0;
};
void LevelSfxList_Clear(LevelSfxList* list);
// The sample (found by name when the index is -1) listed once more: its use
// count grows (up to 255), or a new entry takes it while fewer than 64 are
// used. A name not found adds nothing.
void LevelSfxList_Add(LevelSfxList* list, const float* position, const char* name, int32_t sample);
