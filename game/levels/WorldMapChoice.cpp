#include "game/levels/WorldMapChoice.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkGlobals.h"

const char* const kBuilderMapThemeWords[kBuilderMapThemes] = {"castle", "forest", "village", "cave", "lake", "tower"};

namespace {

const AreaRecord* AreaOf(const LevelRecord* level)
{
    return level && gAreas && level->areaIndex < gAreaCount ? &gAreas[level->areaIndex] : nullptr;
}

int32_t Group(const LevelRecord* level)
{
    if (!level)
        return -1;
    // Areas carry no group byte for the levels they list, so a listed-group
    // area keeps the level's own group.
    return level->areaIndex == 255 ? -1 : level->areaIndex;
}

bool Blocks(const LevelRecord* level)
{
    if (!level)
        return false;
    const AreaRecord* area = AreaOf(level);
    return (level->flags & kLevelNoWorldMap) || (area && (area->flags & kAreaNoWorldMap));
}

const LevelRecord* LevelAt(int32_t i) { return gLevels && i >= 0 && i < gLevelCount ? &gLevels[i] : nullptr; }

void GatherLevels(WorldMapLevels* out)
{
    out->current = LevelAt(gCurrentLevelIndex);
    out->second = LevelAt(gLevelFlow.lastLevel);
    out->excluded = gTitlesLevel;
    const KuboGameThing* thing = KuboGameThing_Instance();
    out->gameMode = thing ? thing->mode : 0;
}

} // namespace

int32_t gAreaCodeWords[2] = {};

int32_t WorldMap_IsWanted(void*, uint8_t anyMode)
{
    WorldMapLevels in;
    GatherLevels(&in);
    const LevelRecord* a = in.current;
    const LevelRecord* b = in.second;
    int32_t r = anyMode ? 1 : (in.gameMode == 1 ? 1 : 0);
    if (!b || b == in.excluded || a == in.excluded)
        r = 0;
    if (Blocks(b) || Blocks(a))
        r = 0;
    const int32_t groupA = Group(a), groupB = Group(b);
    if (gAreaCodeWords[0] == 0 && groupA == groupB && groupA != -1 && gAreaCodeWords[1] != 0)
        return 0;
    return r;
}

int32_t Level_GetBuilderTheme(const LevelRecord*)
{
    // Levels record no builder set and the builder keeps no set table with
    // theme ids, so no level has a map theme.
    return -1;
}
