#pragma once

// Gives back the catalogue globals a level test filled: the level, area and
// episode tables, the special levels and the character list.

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

inline void LevelsTest_ClearCatalogues()
{
    gLevels = nullptr;
    gLevelCount = 0;
    gTitlesLevel = nullptr;
    gAreas = nullptr;
    gAreaCount = 0;
    gEpisodes = nullptr;
    gEpisodeCount = 0;
    gUnnumberedAreas = nullptr;
    gUnnumberedAreaCount = 0;
    gCharList = nullptr;
    gCharListCount = 0;
}
