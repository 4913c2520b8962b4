/*
 * Holds the shared save data block and story total, and works out completion percentages.
 */
#include "game/support/GameData.h"

GameData gGameData;
uint16_t gGameStoryTotal = 0;

float Completion_Percent(uint32_t counter, uint32_t total)
{
    if (total == 0)
        return 0.0f;
    // Converting before multiplying keeps large counters from overflowing 32 bits; a counter above
    // the total gives more than 100.
    return static_cast<float>(counter) * 100.0f / static_cast<float>(total);
}
