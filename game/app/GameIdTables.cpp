/*
 * Holds the id tables that other code reads by position, and fills them by copying constant values
 * over them. As globals the arrays start zeroed. A fill rewrites its tables in full, apart from
 * signal entry 5, so running it again drops any change made in between. The signal fill also reads
 * the hub's two id words, which need their values before it runs.
 */
#include "game/app/GameIdTables.h"

#include <cstring>

int32_t ActionIdTable[kActionIdTableSize];
int16_t AnimIdTable[kAnimIdTableSize];
int32_t UiIdTable[kUiIdTableSize];
int32_t MenuIdTable[kMenuIdTableSize];
int32_t ExtrasSlotTable[kExtrasSlotTableSize];
int32_t gCharRoutineIds[kCharRoutineIdCount];
int16_t gSignalIds[kSignalIdCount];
int16_t gHubIdWords[2];
int32_t gLanguageTextIds[kLanguageTextIdCount];
int32_t gStatusTextIds[kStatusTextIdCount];

namespace {
const int32_t kCharRoutineValues[kCharRoutineIdCount] = {5, 0, 16, 17, 18, 19, 20};
const int32_t kLanguageTextValues[kLanguageTextIdCount] = {275, 276, 126, 131, 126, 131, 129, 133};
const int32_t kStatusTextValues[kStatusTextIdCount] = {222, 203};
} // namespace

void GameIdTables_FillMain(int32_t regionWord)
{
    memcpy(AnimIdTable, kAnimIdTableValues, sizeof AnimIdTable);
    memcpy(ActionIdTable, kActionIdTableValues, sizeof ActionIdTable);
    memcpy(UiIdTable, kUiIdTableValues, sizeof UiIdTable);
    // Has to follow the copy above, which would otherwise overwrite entry 8. Region word 1 gives
    // 204; 0 or 2 gives 203.
    UiIdTable[kUiIdRegionEntry] = regionWord == 1 ? 204 : 203;
    memcpy(MenuIdTable, kMenuIdTableValues, sizeof MenuIdTable);
    memcpy(gCharRoutineIds, kCharRoutineValues, sizeof gCharRoutineIds);
    memcpy(gLanguageTextIds, kLanguageTextValues, sizeof gLanguageTextIds);
    memcpy(gStatusTextIds, kStatusTextValues, sizeof gStatusTextIds);
}

void GameIdTables_FillSignals()
{
    int16_t* s = gSignalIds;
    s[0] = 43;
    s[1] = 44;
    s[2] = 45;
    // Copied by value, so a later change to the hub words shows here only after another fill.
    s[3] = gHubIdWords[0];
    s[4] = gHubIdWords[1];
    s[6] = 46;
    s[7] = 47;
    s[8] = 48;
    s[9] = gHubIdWords[0];
    s[10] = gHubIdWords[1];
}

void GameIdTables_FillExtras() { memcpy(ExtrasSlotTable, kExtrasSlotTableValues, sizeof ExtrasSlotTable); }

// gHubIdWords is not reset, so a signal fill after this still copies the earlier hub ids.
void GameIdTables_Clear()
{
    memset(ActionIdTable, 0, sizeof ActionIdTable);
    memset(AnimIdTable, 0, sizeof AnimIdTable);
    memset(UiIdTable, 0, sizeof UiIdTable);
    memset(MenuIdTable, 0, sizeof MenuIdTable);
    memset(ExtrasSlotTable, 0, sizeof ExtrasSlotTable);
    memset(gCharRoutineIds, 0, sizeof gCharRoutineIds);
    memset(gSignalIds, 0, sizeof gSignalIds);
    memset(gLanguageTextIds, 0, sizeof gLanguageTextIds);
    memset(gStatusTextIds, 0, sizeof gStatusTextIds);
}
