#pragma once

// The area table: named groups of up to 40 levels with their type flags,
// tasks and guides, read at start-up from the areas file right after the
// level table.

#include <cstdint>

struct RyParser;
struct WorldInfo;
struct LevelRecord;
struct SuperCounterRecord;
struct CharIdEntry;
struct CharAlternative;
using AreaCallback = void (*)(WorldInfo*);
constexpr int32_t kAreaCallbackCount = 10;
constexpr int32_t kAreaCapacity = 72;
constexpr int32_t kAreaMaxLevels = 40;
constexpr int32_t kAreaSubAreas = 8;
constexpr int32_t kAreaTasks = 11;
constexpr int32_t kAreaCharTokens = 4;

struct AreaRecord;

struct AreaTask {
    char name[16] = {};
    char icon[16] = {};
    float iconYOffset = 0.0f;
    float iconZOffset = 0.0f;
    int16_t level = -1;
    AreaRecord* area = nullptr;
    uint8_t priority = 0;
    // The guide's run-time state of the task.
    struct CharacterInstance* guideCharacter = nullptr;
    uint32_t guideFlags = 0; // bit 8 route planned, bit 9 task level reached
};

struct AreaGuide {
    char task[20] = {};
    char door[20] = {};
    char door2[20] = {};
    char character[20] = {};
    char script[20] = {};
    char locator[20] = {};
    uint8_t activation = 0; // 0 lesson, 1 story
};

struct AreaRecord {
    char folder[40] = {};
    char name[20] = {};
    int16_t levels[kAreaMaxLevels] = {-1};
    const char* nameText = nullptr;
    uint32_t flags = 1u << 17;
    AreaCallback callbacks[kAreaCallbackCount] = {};
    uint8_t index = 0;
    uint8_t levelCount = 0;
    uint8_t redBrickExtra = 255;
    uint8_t superCounterCount = 0;
    SuperCounterRecord* superCounters = nullptr;
    uint16_t timeTrialTime = 0;
    int16_t bossChar = -1;
    int16_t zorezirChar = -1;
    uint8_t episodeNumber = 255;
    uint8_t episodePosition = 255;
    int32_t storyCoins = 0;
    int32_t freeplayCoins = 0;
    CharAlternative* charAlternatives = nullptr;
    CharIdEntry* charLists[2] = {}; // the pre-scan's lists
    uint32_t coinTotal = 0;
    float iconScale = 1.0f;
    char subAreas[kAreaSubAreas][16] = {};
    uint8_t subAreaOf[kAreaMaxLevels] = {};
    uint32_t guestBits[2] = {};
    int16_t builderDefaultPlayers[2] = {-1, -1};
    AreaTask tasks[kAreaTasks];
    uint8_t taskCount = 0;
    uint8_t guideCount = 0;
    uint8_t doravavuRequired = 0;
    uint8_t areaBits = 0; // bit 0 has peril, 1 story hub, 2 don't lose coins, 3 episode ending
    uint32_t progressBufferSize = 102400;
    CharIdEntry* charList = nullptr;
    int16_t charTokens[kAreaCharTokens] = {-1, -1, -1, -1};
    AreaGuide guides[kAreaTasks];
    uint8_t alternativeCount = 0;
    uint64_t notStoryMask = 0;   // one bit per level-list entry that is no story level
    uint32_t hasStoryLevels = 1; // cleared at start-up when no listed level keeps its story bit
    class AreaProgress* progress = nullptr; // the area's AI-message record, until the progress is reset
    // Bit 0: the area counts towards completion. No keyword of the areas file sets it.
    uint8_t completionByte = 0;
    // The cutscenes played during the current visit of the area (heap nodes, null none).
    struct AreaPlayedCutscene* playedCutscenes = nullptr;
};

// Area flag bits.
constexpr uint32_t kAreaVehicle = 1u << 0;
constexpr uint32_t kAreaEnding = 1u << 1;
constexpr uint32_t kAreaBonus = 1u << 2;
constexpr uint32_t kAreaSingleBuffer = 1u << 3;
constexpr uint32_t kAreaZorezir = 1u << 4;
constexpr uint32_t kAreaTest = 1u << 5;
constexpr uint32_t kAreaHub = 1u << 6;
constexpr uint32_t kAreaSuperBonus = 1u << 8;
constexpr uint32_t kAreaSuperCharBuffer = 1u << 22;
constexpr uint32_t kAreaBank = 1u << 25;
// Bits of AreaRecord::areaBits.
constexpr uint8_t kAreaBitStoryHub = 1u << 1;

// Reads the areas file into records from the cursor; on success moves the
// cursor, writes the count and returns the first record. Null and count 0
// when the file cannot be opened; null, count untouched, when it holds no
// accepted area.
AreaRecord* AreaTable_Load(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t* outCount);
// The same over an open parser (left open); the count is untouched on null.
AreaRecord* AreaTable_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t* outCount);

AreaRecord* Area_FindByName(const char* name, int32_t* outIndex);
AreaRecord* Area_FindGuestArea(int32_t levelIndex);
AreaRecord* Area_FindHomeArea(int32_t levelIndex);
int32_t Area_HasGuestLevel(const LevelRecord* level, const AreaRecord* area);
// Whether the level is one of the area's enabled levels.
int32_t Area_HasEnabledLevel(const AreaRecord* area, const LevelRecord* level);
LevelRecord* Area_GetStatusLevel(const AreaRecord* area, int32_t* outIndex);
int32_t Area_FindByZorezirChar(int32_t character);
int32_t Area_CountCharTokens(int32_t areaIndex);
int32_t Area_IsNormalCharacterBuffer(int32_t areaIndex);
// The level after the given one in its home area, skipping intro, midtro and
// outro levels; the level itself when none follows.
int32_t Level_GetNextInArea(int32_t levelIndex);
// One "Task" or "Guide" line of an area's text file (the parser past the
// keyword): the keys the areas file has, less "iconyoffset", "iconzoffset",
// "level" and "activation".
void AreaTable_ReadTextTask(AreaRecord* area, RyParser* parser);
void AreaTable_ReadTextGuide(AreaRecord* area, RyParser* parser);
// The indexes of the areas in no episode, in the arena (null when none).
void Areas_ListUnnumbered(uint8_t** cursor, uint8_t* end);

extern AreaRecord* gAreas;
extern int32_t gAreaCount;
extern int32_t gAreaMaxLevels;
extern uint16_t gBonusTimeTrialDefault;
extern uint16_t gZorezirTimeTrialDefault;
extern uint16_t* gUnnumberedAreas;
extern int32_t gUnnumberedAreaCount;

void Areas_ConfigureList();

// The area's completion byte (bit 0: the area counts towards completion).
uint8_t AreaRecord_CompletionByte(const AreaRecord& area);
