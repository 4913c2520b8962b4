#pragma once

// The level table: the catalogue of every level, read once at start-up from
// the levels file into the permanent arena, and the level handles that name
// its records by index.

#include "game/sound/GameMusic.h"
#include "ry2api/rysound3/ryreverb.h"

#include <cstdint>

struct RyParser;
struct WorldInfo;
struct CharIdEntry;
using LevelCallback = void (*)(WorldInfo*);
constexpr int32_t kLevelCallbackCount = 10;
constexpr int32_t kLevelCapacity = 420;

struct LevelRecord {
    char* folder = nullptr; // heap copy of "dir"
    char name[32] = {};
    char* commonFolder = nullptr;
    char commonFile[32] = {};
    const char* nameText = nullptr;
    const char* descriptionText = nullptr;
    uint32_t flags = 0;  // first flag word
    uint32_t flags2 = 0; // second flag word
    LevelCallback callbacks[kLevelCallbackCount] = {};
    float farClipHack = 0.1f;
    float nearClip = 0.15f;
    uint16_t farClip = 20000;
    uint16_t paintingFarClip = 0;
    uint8_t background[6] = {}; // red top, red bottom, green top, green bottom, blue top, blue bottom
    int16_t index = -1;
    uint16_t ambientSound = 0xFFFF;
    uint16_t miscSounds[2] = {0xFFFF, 0xFFFF};
    char doorName[32] = {};
    char statusDoorName[32] = {};
    int16_t continueLevel = -1;
    int16_t exitLevel = -1;
    CharIdEntry* charLists[4] = {}; // the pre-scan's lists
    uint8_t specialDrawDistance = 0;
    uint8_t blobShadowAlpha = 127;
    uint8_t areaNumber = 255;
    uint8_t areaIndex = 255;
    float camTilt = 0.0f;
    float lookRotMul[2] = {1.0f, 1.0f};
    int32_t storyCoins = 0;
    int32_t freeplayCoins = 0;
    int32_t* inheritedCoins = nullptr;
    uint8_t positionInArea = 255;
    uint8_t blobShadowFade[2] = {5, 10}; // near, far
    uint8_t camPosSeek = 5;
    uint8_t camAngSeek = 5;
    uint8_t reflectRange = 10;
    uint8_t rayCastStep = 5;
    uint8_t platScanDist = 5;
    float conveyor[2] = {}; // x, z
    float lightUp[3] = {1.0f, 0.05f, -1.0f}; // radius, inner, diffuse intensity
    float roofY = 2000000.0f;
    uint8_t camPullback = 0;
    uint8_t camLateral = 0;
    int16_t introTarget = -1;
    int16_t inheritedCoinsLevel = -1;
    uint32_t builderWord = 0; // bit 8 gold brick; bits 16-23 save slot; bits 24-31 terrain low bound (i8)
    uint16_t frontEndTuning = 256;
    uint8_t frontEndTuningBytes[3] = {10, 64, 0};
    uint32_t flags3 = 0; // byte 0 front-end value; byte 1 red-brick extra; byte 2 shadow type; bits 24-31 flags
    int32_t music[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    float frontEndFactors[4] = {1.2f, 1.0f, 1.0f, 0.65f};
    uint32_t worldMapLocation = 0;
    int32_t physicsPreAllocKiB = 0;
    uint16_t footstepSound = 0xFFFF;
    uint16_t landSound = 0xFFFF;
    CharIdEntry* charList = nullptr;
    uint32_t splitScreenMode = 0;
    uint8_t refExtra = 255;
    uint8_t frontEndBytes[3] = {0, 2, 5};

    // Run-time state of the game core.
    uint8_t titlesLevel = 0; // mirrors first-word bit 30 of the titles level
    int32_t firstArea = -1;
    uint8_t trackLoaded = 0; // the intro's music is ready
    float lighting[2] = {1.0f, 0.65f}; // the irradiance's ambient and tint values
    MusicSlot completeMusic[3];        // kinds 1, 2 and 32, for levels with flag 0x400
    struct CutsceneDef* introCutscene = nullptr; // set by the cutscene table
    uint8_t episodeNumber = 255;       // copied from the area at start-up
    uint8_t tuning[2] = {};            // 50 and 20 in vehicle areas
    int8_t year = -1;                  // the story year the level belongs to (0-based), -1 none

    // Per-level object limits and sound settings, set by the game's extra keywords.
    uint8_t maxTightropes = 0;
    uint8_t maxZipups = 0;
    uint8_t maxShards = 0;
    uint8_t maxSecurityDoors = 0;
    uint16_t maxGameAntinodes = 256;
    uint8_t maxTorpMachines = 0;
    uint8_t maxRailCreatures = 0;
    uint8_t maxFlocks = 0;
    uint8_t maxFlockCreatures = 0;
    uint8_t maxFlockAntinodes = 0;
    uint8_t maxDynamicFlocks = 0;
    uint8_t maxDynamicFlockCreatures = 0;
    uint8_t maxDynamicFlockAntinodes = 0;
    float slideSpeed = 0.0f;
    float lateralSlideSpeed = 0.0f;
    float slideScale = 0.0f;
    float soundVolumeScale = 1.0f;
    float soundNearScale = 1.0f;
    float soundFarScale = 1.0f;
    // The level's "GlobalReverb" line (present 0: none; a later line replaces it).
    RyGlobalReverb globalReverb;
    uint8_t cartCount = 0; // minecart records the level's table holds
    // The completion count's bytes: bonus flags (bit 0 loose bonus, bit 1
    // bonus level) and the vehicle byte (bit 0 a counted vehicle level). No
    // keyword of the levels file sets them.
    uint8_t bonusFlags = 0;
    uint8_t vehicleByte = 0;
    // The voice of the level's ambient loop (0 none), kept so a playing loop
    // is refreshed rather than started again.
    uint32_t ambientVoice = 0;
    // The character that passes through everyone while first-word bit 31 is set (-1 none).
    int16_t specialCharacter = -1;    // The level whose table name a first completion of this one sets as a
    // global message (0xFFFF none).
    uint16_t unlockLevel = 0xFFFF;
};

// First flag word bits.
constexpr uint32_t kLevelConfigured = 1u << 0;
constexpr uint32_t kLevelCameras = 1u << 1;
constexpr uint32_t kLevelScene = 1u << 2;
constexpr uint32_t kLevelTerrainBit = 1u << 3;
constexpr uint32_t kLevelIntro = 1u << 5;
constexpr uint32_t kLevelMidtro = 1u << 6;
constexpr uint32_t kLevelOutro = 1u << 7;
constexpr uint32_t kLevelTest = 1u << 9;
constexpr uint32_t kLevelStatus = 1u << 10;
constexpr uint32_t kLevelNewGame = 1u << 16;
constexpr uint32_t kLevelLoadGame = 1u << 17;
constexpr uint32_t kLevelPickupsToPanel = 1u << 19; // studs go straight to the counter
constexpr uint32_t kLevelHub = 1u << 24;
constexpr uint32_t kLevelTitles = 1u << 30;
constexpr uint32_t kLevelMetal = 1u << 12; // "metal": the metal footstep and landing sounds
// Second flag word bits.
constexpr uint32_t kLevel2BuiltByBuilder = 1u << 1;
constexpr uint32_t kLevel2UseBank = 1u << 10;
constexpr uint32_t kLevel2DontUseBank = 1u << 15;
constexpr uint32_t kLevel2KeepProgress = 1u << 17;
constexpr uint32_t kLevel2BaseplateBuilder = 1u << 18;
constexpr uint32_t kLevel2NoBuilderSlot = 1u << 20;
constexpr uint32_t kLevel2Levelplay = 1u << 26;
constexpr uint32_t kLevel2ExitRecorded = 1u << 6;   // leaving the builder records the level done
constexpr uint32_t kLevel2ReturnsToHub = 1u << 25;  // leaving it goes back to the hub
// Third flag word bits.
constexpr uint32_t kLevel3NextStory = 1u << 29;

using LevelRecordStart = void (*)(LevelRecord*);

// Reads the levels file into records from the cursor (rounded up to 16);
// on success moves the cursor behind the last record, writes the count and
// returns the first record. Null, cursor and count untouched, when the file
// cannot be opened or holds no accepted level.
LevelRecord* LevelTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity,
                             int32_t* outCount, LevelRecordStart onRecordStart);
// The same over an open parser (left open).
LevelRecord* LevelTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity,
                             int32_t* outCount, LevelRecordStart onRecordStart);

LevelRecord* Level_FindByName(const char* name, int32_t* outIndex);
// An index of the level names for a reader that looks many of them up while
// the table stays as it is; Level_FindByName answers through it while open.
void LevelTable_OpenNameIndex();
void LevelTable_CloseNameIndex();
LevelRecord* Level_FindByIndex(int32_t index);
LevelRecord* LevelTable_GetRecord(int32_t handle);
int32_t* LevelHandle_Set(int32_t* handle, int32_t index);
int32_t* LevelHandle_SetFromRecord(int32_t* handle, const LevelRecord* record);
bool LevelHandle_TestFlags(int32_t handle, uint32_t firstMask, uint32_t secondMask);
// False while the selection override is set; else whether no level is current.
bool Level_IsNoneSelected();

// The game text source the name and description texts come from (Part of the
// front end); without one the texts stay null and no text counts as missing.
struct LevelTextSource {
    const char* (*getText)(int32_t id);
    bool (*isMissing)(const char* text);
};
void LevelText_SetSource(const LevelTextSource* source);
// The text rule of the name lines: no key gives text id fallbackId; a key
// gives its string-bank text, or text id 2 when that is missing.
const char* LevelText_Resolve(const char* key, int32_t fallbackId);
// A key's string-bank text; null when missing or a placeholder.
const char* LevelText_Find(const char* key);
bool LevelText_IsPlaceholder(const char* text);

// Globals of the level table (gLevels, gLevelCount, gTitlesLevel are in
// GameWorld.h; gCurrentLevelIndex there is the current-level handle).
extern LevelRecord* gNewGameLevel;
extern LevelRecord* gNextStoryLevel;
extern LevelRecord* gLoadGameLevel;
extern LevelRecord* gIdentLevel;
extern LevelRecord* gLevelplayLevel;
extern uint8_t gLevelSelectionOverride;
// Builder save slots handed out by the last read.
extern int32_t gBuilderSaveSlotCount;
// The game-wide keep-progress default new records start with.
extern uint8_t gLevelKeepProgressDefault;

// Keywords a game adds to the level blocks; the reader tries them after its
// own. A handler reads the rest of the line and writes the record being read.
struct LevelExtraKeyword {
    const char* keyword;
    void (*handler)(RyParser* parser, LevelRecord* record);
};
// A table ending with a null keyword (null: none).
void LevelTable_SetExtraKeywords(const LevelExtraKeyword* table);
const LevelExtraKeyword* LevelTable_GetExtraKeywords();

// Start-up's names for the same services.
void Levels_ConfigureList();

// The completion count's level bytes.
uint8_t LevelRecord_BonusFlags(const LevelRecord& level);
uint8_t LevelRecord_VehicleByte(const LevelRecord& level);
