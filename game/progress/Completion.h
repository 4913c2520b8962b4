#pragma once

// The completion tables: each category's counted units, weight and item switch; the maxima summed at
// permanent-data load and the recount that turns the save data into points and items.

#include <cstdint>

struct AreaRecord;
struct LevelRecord;

enum CompletionCategory {
    kCompEpisodes,
    kCompStoryAreas,
    kCompTrueHero,
    kCompAreaExtras,
    kCompUnlockRecords,
    kCompFixedGroup,
    kCompBonusLevels,
    kCompCountedAreas,
    kCompLooseBonus,
    kCompVehicleLevels,
    kCompShopCharacters,
    kCompFixedQuartet,
    kCompCharacters,
    kCompLevelPoints,
    kCompOwnedCharacters,
    kCompCategoryCount
};

struct CompletionWeights {
    uint32_t episode = 0, areaB = 0, areaC = 0, areaComplete = 6, trueHero = 1, extraD = 0, extraE = 0;
    uint8_t episodeItem = 0, areaBItem = 0, areaCItem = 0, areaCompleteItem = 1, trueHeroItem = 1, extraDItem = 0,
            extraEItem = 0, countedAreaItem = 1, looseBonusItem = 1, vehicleItem = 1, shopItem = 1, quartetItem = 1,
            storyDoneItem = 1;
};
extern CompletionWeights gCompletionWeights;

// The units whose data lives with other subsystems (extras, shop, bonus and vehicle bytes, the game
// interface's character counter): how many a category counts, and whether its unit-th unit is achieved
// in the save data (0 for categories the recount walks itself).
int32_t Completion_CategoryUnits(int32_t category);
int32_t Completion_UnitAchieved(int32_t category, int32_t unit);

struct CompletionSums {
    uint32_t possible[kCompCategoryCount] = {};
    uint32_t achieved[kCompCategoryCount] = {};
};
extern CompletionSums gCompletionSums;

// Areas that count towards completion (bit 0 of the area's completion byte),
// and bonus levels (bit 1 of the level's bonus flags).
bool Completion_AreaCounts(const AreaRecord* area);
bool Completion_IsBonusLevel(const LevelRecord& level);

void Completion_ComputeMaxima();
void Completion_RecountCurrent();
