#pragma once

// Three levels with their best times and two areas, the second holding level 2,
// and a world in that area playing level 1: the game's tables while installed.

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"

#include <cstdint>

namespace game_test {

struct ExitLevelTables {
    void Install()
    {
        for (int32_t i = 0; i < 3; ++i)
            levels[i].index = int16_t(i);
        gLevels = levels;
        gLevelCount = 3;
        gLevelBestTimes = times;
        gLevelBestTimeCount = 3;
        areas[1].levels[0] = 2;
        areas[1].levelCount = 1;
        gAreas = areas;
        gAreaCount = 2;
        world.area = &areas[1];
        world.areaIndex = 1;
        world.level = &levels[1];
        gCurrentWorld = &world;
        gCurrentLevelIndex = -1;
    }
    void Uninstall()
    {
        LevelsTest_ClearCatalogues();
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        gCurrentLevelIndex = -1;
    }
    LevelRecord levels[3];
    LevelBestTime times[3];
    AreaRecord areas[2];
    WorldInfo world;
};

} // namespace game_test
