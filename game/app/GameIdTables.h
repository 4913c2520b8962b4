#pragma once

// The game-wide fixed id tables and smaller id groups that gameplay code reads by position. Each long
// table's values live in its own table file; start-up installation copies them into the game-wide
// tables (so a test or a later loading step may still change them).

#include <cstdint>

constexpr int32_t kActionIdTableSize = 139;
constexpr int32_t kAnimIdTableSize = 358;
constexpr int32_t kUiIdTableSize = 122;
constexpr int32_t kMenuIdTableSize = 35;
constexpr int32_t kExtrasSlotTableSize = 19;
constexpr int32_t kCharRoutineIdCount = 7;
constexpr int32_t kSignalIdCount = 11;
constexpr int32_t kLanguageTextIdCount = 8;
constexpr int32_t kStatusTextIdCount = 2;
// The menu table's entry the pause pushes: the pause page's id (2).
constexpr int32_t kMenuIdPauseEntry = 2;
// The entry of the UI table that is 204 under region word 1 and 203 otherwise.
constexpr int32_t kUiIdRegionEntry = 8;

extern const int32_t kActionIdTableValues[kActionIdTableSize];
extern const int16_t kAnimIdTableValues[kAnimIdTableSize];
extern const int32_t kUiIdTableValues[kUiIdTableSize];
extern const int32_t kMenuIdTableValues[kMenuIdTableSize];
extern const int32_t kExtrasSlotTableValues[kExtrasSlotTableSize];

extern int32_t ActionIdTable[kActionIdTableSize];
extern int16_t AnimIdTable[kAnimIdTableSize];
extern int32_t UiIdTable[kUiIdTableSize];
extern int32_t MenuIdTable[kMenuIdTableSize];
extern int32_t ExtrasSlotTable[kExtrasSlotTableSize];
extern int32_t gCharRoutineIds[kCharRoutineIdCount];
// The signal gizmos' ids; entries 3, 4, 9 and 10 are copies of the hub's two id words, entry 5 is
// left as it is.
extern int16_t gSignalIds[kSignalIdCount];
extern int16_t gHubIdWords[2];
extern int32_t gLanguageTextIds[kLanguageTextIdCount];
extern int32_t gStatusTextIds[kStatusTextIdCount];

// The hook installer's main fill: the action, animation, UI (with the region's entry), menu and
// character tables.
void GameIdTables_FillMain(int32_t regionWord);
// The signal table, and the extras table the installer fills last.
void GameIdTables_FillSignals();
void GameIdTables_FillExtras();
// Back to the unfilled state (tests).
void GameIdTables_Clear();
