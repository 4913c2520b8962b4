/*
 * Tells whether the current world is a hub level with its level-select board up.
 */
#include "game/levels/BoardHubLevel.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

bool World_InBoardHubLevel()
{
    // No current world counts as no level.
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level && (level->flags & kLevelHub) && theInteractiveDisplayManager.FindByType("LevelSelectMap", 0);
}
