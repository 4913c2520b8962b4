#pragma once

// The story's school years, computed on demand from the level progress
// records, and the small rules built on them: year unlocks, the per-year
// version of a level, the guide's hub area, door checks, the Christmas test
// and the count of found extras.

#include <cstdint>

struct WorldInfo;
struct LevelRecord;
struct AreaRecord;

// The levels and areas the year rules name by role, bound by name at
// start-up (-1 / null: the role is absent from the data and its rule does
// not apply).
struct StoryBindings {
    int32_t closingLevel[3] = {-1, -1, -1};  // closing story level of years 1..3 (level-table slots)
    AreaRecord* hubArea[4] = {};             // hub area of years 1..4
    const char* closingAreaName[3] = {"Y1CavernStory", nullptr, nullptr}; // closing story areas of years 1..3
    int32_t lobbyLevelY4 = -1;   // the year-4 class lobby
    int32_t owleryLevelY4 = -1;  // the year-4 owlery
    int32_t shopLevelY2 = -1;    // the year-2 dark-alley shop level
    int32_t flashbackLevelY2 = -1; // the second year-2 flashback level
    // The guide's state: its current target door and current story task.
    const void* guideTargetDoor = nullptr;
    const char* guideTaskName = nullptr;
    // The game camera's mode byte.
    uint8_t cameraMode = 0;
    // The engine's open-levels debug switch.
    uint8_t openLevels = 0;
};
extern StoryBindings gStory;

// Binds the roles by the given names (null or missing: -1 / null).
struct StoryRoleNames {
    const char* closingLevel[3] = {};
    const char* hubArea[4] = {};
    const char* closingArea[3] = {"Y1CavernStory", nullptr, nullptr};
    const char* lobbyLevelY4 = nullptr;
    const char* owleryLevelY4 = nullptr;
    const char* shopLevelY2 = nullptr;
    const char* flashbackLevelY2 = nullptr;
};
void Story_BindRoles(const StoryRoleNames& names);

// Story flags of byte 3 of a level's progress record.
constexpr uint8_t kLevelProgressCompleted = 0x01;
constexpr uint8_t kLevelProgressExtraFound = 0x10;
// Byte 3 of the progress record of the level-table slot (0 without progress data).
uint8_t Level_ProgressFlags(const LevelRecord* level);

int32_t Story_GetCurrentYear(WorldInfo* world, void* unused);
int32_t Story_IsYearUnlocked(int32_t year);
// A year-1 level name with its first two characters replaced by "Y" and the
// year; false when the name is shorter than two characters or the result
// does not fit.
bool Level_YearVariantName(char (&out)[32], int32_t year, const char* name);
int32_t Level_ResolveYearVariant(WorldInfo* world, int32_t levelIndex);
int32_t Level_ResolveFirstYearVariant(WorldInfo* world, int32_t levelIndex);
AreaRecord* Guide_GetYearHubArea(WorldInfo* world);
// The door's target level comes from the door module.
int32_t Door_IsTargetOpen(const void* door, WorldInfo* world);
float Door_GetTimeScale(WorldInfo* world, const void* door);
int32_t Area_IsChristmas(int32_t areaIndex);
void Extras_CountFound(int32_t* outFound, int32_t* outTotal);
int32_t Extras_AllowedInLevel(uint32_t maskLow, uint32_t maskHigh);
int32_t Level_AllowAmbientSound(WorldInfo* world);

// The level a door leads to (the door module's service; null: none).
extern LevelRecord* (*gDoorTargetLevel)(const void* door);
