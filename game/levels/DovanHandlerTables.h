#pragma once

// This game's area and level handler tables and the game words their rows
// bind: the front-end set-up of the permanent load looks each row's name up
// in the area or level table and stores the record found (null when the data
// has no such name) in the row's word.

#include "game/app/KuboGame.h"

#include <cstdint>

// The area words, in table order: four yearly prologue areas, the four yearly
// hub areas (the year-hub words), five story areas and the bonus area.
constexpr int32_t kDovanAreaCount = 14;
constexpr int32_t kDovanPrologueArea = 0;
constexpr int32_t kDovanHubArea = 4; // year 1; years 2-4 follow
constexpr int32_t kDovanStoryArea = 8;
constexpr int32_t kDovanBonusArea = 13;
extern void* gDovanAreaWords[kDovanAreaCount];

// The level words, in table order: the studio ident, the story levels of the
// four years, the four hub levels of the street area, the four yearly class
// lobbies and the two bonus levels.
constexpr int32_t kDovanLevelCount = 66;
constexpr int32_t kDovanIdentLevel = 0;
constexpr int32_t kDovanStoryLevel = 1;
constexpr int32_t kDovanOwlTowerLevel = 4;
constexpr int32_t kDovanStreetHubLevel = 56;
constexpr int32_t kDovanLobbyLevel = 60;
constexpr int32_t kDovanBonusLevel = 64;
extern void* gDovanLevelWords[kDovanLevelCount];

// The tables (ended by a null name); each row's result is its word above.
extern const GameHandlerEntry kDovanAreaHandlers[kDovanAreaCount + 1];
extern const GameHandlerEntry kDovanLevelHandlers[kDovanLevelCount + 1];

// The hub area of a year (1-4) as the area table bound it; null before the
// binding, for a year outside 1-4 or when the data has no such area.
const void* Dovan_YearHubArea(int32_t year);
