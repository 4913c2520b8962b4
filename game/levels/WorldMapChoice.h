#pragma once

// The two choices the world map and the loading screen make of their scenes:
// whether a move between levels wants the world map, and the builder theme
// of a level built in the level builder.

#include <cstdint>

struct LevelRecord;

constexpr uint32_t kLevelNoWorldMap = 0x4000000;   // first flag word
constexpr uint32_t kAreaNoWorldMap = 0x40000000;
constexpr uint32_t kAreaListedGroup = 0x20000000;  // the level's group is the listing area's
constexpr uint32_t kAreaBuilderArea = 0x8000000;
constexpr int32_t kBuilderMapThemes = 6;
// The builder's map themes in their fixed order, searched in theme names.
extern const char* const kBuilderMapThemeWords[kBuilderMapThemes];

// The levels and words the choice reads (the level code's), gathered each call.
struct WorldMapLevels {
    const LevelRecord* current = nullptr;  // A: the current level
    const LevelRecord* second = nullptr;   // B: the second level record
    const LevelRecord* excluded = nullptr; // X
    int32_t gameMode = 0;
};
// The area code's two game-wide words the choice reads; no area routine sets them yet.
extern int32_t gAreaCodeWords[2];

// The first argument is not read.
int32_t WorldMap_IsWanted(void* worldMap, uint8_t anyMode);
// 0-5, or -1 for a level that is not a builder level or names no map theme.
int32_t Level_GetBuilderTheme(const LevelRecord* level);
