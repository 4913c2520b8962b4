#include "game/levels/LevelProgressWord.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"

#include <cstring>

// The first word of the level's progress record in the save data (by the
// level's own index); 0 without save data or for a level outside the table.
uint32_t Level_ProgressWord(int32_t position)
{
    if (!gLevels || position < 0 || position >= gLevelCount || !gSaveData.levels)
        return 0;
    const int32_t slot = gLevels[position].index;
    if (slot < 0 || uint32_t(slot) >= SaveLayout::kLevelCapacity)
        return 0;
    uint32_t word;
    std::memcpy(&word, gSaveData.levels + uint32_t(slot) * SaveLayout::kLevelEntryBytes, sizeof word);
    return word;
}
