/*
 * Holds the start-up step for timing and save data, plus a percentage helper. GameData_Setup
 * derives the time words from the region, places the save data block, then points the completion
 * table and the known-spells mask into that block, so those systems write straight into what gets
 * saved. The steps that need the block run only when it was placed; the rest run either way.
 */
#include "game/progress/GameData.h"

GameData gGameData;
uint16_t gGameStoryTotal = 0;

float Completion_Percent(uint32_t counter, uint32_t total)
{
    if (total == 0)
        return 0.0f;
    // The counter becomes a float before the multiplication, so counter * 100 cannot wrap in 32
    // bits. 45 of 180 gives 25; a counter above the total gives more than 100, as nothing clamps
    // it.
    return static_cast<float>(counter) * 100.0f / static_cast<float>(total);
}

#include "game/extras/Extras.h"
#include "game/sound/GameSfx.h"
#include "game/app/GameTimer.h"
#include "game/progress/SaveData.h"
#include "game/levels/LevelSelection.h"
#include "game/shop/ShopRules.h"
#include "game/app/NeighbourSteps.h"

#include <cstring>

GameDataTimes gGameDataTimes;
uint8_t gFrameworkColourTable[18];
uint8_t gHudColourBytes[11];

static_assert(sizeof(LevelBestTime) == SaveLayout::kLevelEntryBytes && alignof(LevelBestTime) <= 4 &&
                  SaveLayout::kLevels % 4 == 0,
              "a level entry of the save data is a completion table record");

namespace {
constexpr int32_t kAdaptiveDifficultyExtra = 65;
GameTimer gSetupTimers[2];
const uint8_t kColourTable[18] = {251, 90, 0, 63, 191, 255, 0, 127, 255, 255, 0, 31, 255, 255, 255, 31, 223, 255};
const uint8_t kHudColours[11] = {95, 255, 95, 255, 0, 0, 128, 255, 0, 0, 80};
} // namespace

bool GameData_Setup(int32_t regionWord, uint8_t** cursor, uint8_t* end)
{
    GameDataTimes& t = gGameDataTimes;
    // Region 1 gives 0.02 and so an inverse of 50; other values give about 60.
    t.frameTime = regionWord == 1 ? 0.02f : 0.0166667f;
    t.inverse = 1.0f / t.frameTime;
    t.nominal = 0.0166667f;
    t.step = 0.1f;
    const bool allocated = SaveData_Allocate(cursor, end);
    GameSfx_InitTable();
    // These lines read gSaveData, so they must follow a successful allocation.
    if (allocated) {
        SaveData_InitOptions(0);
        GameSfx_ApplyOptions(gSaveData.options);
        // The level completion table is the save data's level entries: completions are saved with the game.
        gLevelBestTimes = reinterpret_cast<LevelBestTime*>(gSaveData.levels);
        gLevelBestTimeCount = int32_t(SaveLayout::kLevelCapacity);
        // The spells bought and learnt are the block's known-spells mask: saved and loaded with the game.
        gShopRules.boughtSpells = gSaveData.block.data + SaveLayout::kKnownSpells;
    }
    for (GameTimer& timer : gSetupTimers)
        GameTimer_Set(&timer, 0.0f);
    GuiSceneGroup_LookUpDontDraw();
    // The list may be absent or too short for this index, hence both tests before the write. The
    // mask is recomputed after the entry changes.
    if (gExtras.list && kAdaptiveDifficultyExtra < gExtras.count) {
        gExtras.list[kAdaptiveDifficultyExtra].on = 0;
        Extras_RecomputeMask();
    }
    Builder_CreateEditor(cursor, end);
    std::memcpy(gFrameworkColourTable, kColourTable, sizeof kColourTable);
    std::memcpy(gHudColourBytes, kHudColours, sizeof kHudColours);
    return allocated;
}
