#pragma once

// The cutscene table: one definition per cutscene the game knows, read once
// at start-up from the two definitions files into the permanent buffer, and
// the common-object names the definitions share. Never freed.

#include <cstdint>

struct LevelRecord;

constexpr int32_t kCutsceneDefCapacity = 544;
constexpr int32_t kCommonObjectCapacity = 400;
constexpr int32_t kCommonObjectWords = 13;
constexpr int32_t kCutscenePlayedBits = 640;

// Definition flag bits.
constexpr uint32_t kCutsceneDefLevelIntro = 1u << 0;
constexpr uint32_t kCutsceneDefPlayOnce = 1u << 1;
constexpr uint32_t kCutsceneDefPlayOnceInArea = 1u << 2;
constexpr uint32_t kCutsceneDefObject = 1u << 3;

struct CutsceneDef {
    char* dir = nullptr;  // folder under "cut\"
    char* name = nullptr; // file name without extension; the lookup name
    int16_t level = -1;
    uint8_t movie = 0xFF;
    uint16_t index = 0; // position in the table; bit in the played set
    int32_t music = -1; // packed track of kind 16
    uint32_t commonObjects[kCommonObjectWords] = {};
    LevelRecord* nextLevel = nullptr;
    char* arrivalDoor = nullptr; // heap copy
    CutsceneDef* nextCutscene = nullptr;
    uint32_t flags = 0;
};

extern CutsceneDef* gCutsceneDefs;
extern int32_t gCutsceneDefCount;
extern char** gCommonObjectNames; // 400 entries, unused ones null
extern int32_t gCommonObjectNameCount;
// The played-cutscene set of the saved progress (640 bits), null when none.
extern uint32_t* gCutscenePlayedSet;
// The spell-practice minigame's two intros and its outro, in one level.
extern CutsceneDef* gMinigameCutscenes[3];
// The game-variant word that enables the minigame look-up.
extern int32_t gCutsceneGameVariant;
// The minigame's level and cutscene names (game data).
extern const char* const kMinigameLevelName;
extern const char* const kMinigameCutsceneNames[3];

// Reads both files in order into the region at the cursor, which ends past
// everything written. The level records' intro cutscenes are set.
void CutsceneDefs_Load(const char* firstPath, const char* secondPath, uint8_t** cursor, uint8_t* end);
// The same over text already in memory (null text: no file).
void CutsceneDefs_LoadText(const char* firstText, uint32_t firstSize, const char* secondText, uint32_t secondSize,
                           uint8_t** cursor, uint8_t* end);
// A definition by name, or "level|name"; null when none (also for a name
// longer than the lookup buffer).
CutsceneDef* Cutscene_FindByName(const char* name);
void Cutscene_MarkPlayed(const CutsceneDef* def);
bool Cutscene_IsPlayed(const CutsceneDef* def);
// The level record's intro cutscene (null when none).
CutsceneDef* Level_GetIntroCutscene(const LevelRecord* level);
// Gives back the table globals (tests).
void CutsceneTable_Clear();
