// The level and area tables' set-up at start-up, once both lists are read
// and linked: each level learns the area it starts in.

#include "game/app/NeighbourSteps.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

void LevelTable_SetupArrays()
{
    // A level starts in its home area (the first area listing it as its own
    // rather than as a guest); a level no area owns has none.
    for (int32_t i = 0; gLevels && i < gLevelCount; ++i) {
        const AreaRecord* home = Area_FindHomeArea(gLevels[i].index);
        gLevels[i].firstArea = home ? int32_t(home - gAreas) : -1;
    }
}

void AreaTable_SetupFromCursor(uint8_t** cursor, uint8_t* end)
{
    // The area table's arena lists (the areas in no episode) are placed by
    // the episode reader, which runs first; nothing more is taken here.
    (void)cursor;
    (void)end;
}
