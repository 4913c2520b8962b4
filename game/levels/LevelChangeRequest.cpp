#include "game/levels/LevelChangeRequest.h"

#include "game/front-end/LevelEnd.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/support/PlayModes.h"

namespace {

constexpr uint32_t kStoryCompleted = 1u << 24;
constexpr uint32_t kOtherCompleted = 1u << 25;

LevelBestTime* EntryOf(const LevelRecord* level)
{
    if (!gLevelBestTimes || !level || level->index < 0 || level->index >= gLevelBestTimeCount)
        return nullptr;
    return &gLevelBestTimes[level->index];
}

} // namespace

void Level_MarkCompleted(const LevelRecord* level)
{
    if (!level)
        return;
    LevelBestTime* entry = EntryOf(level);
    if (Game_IsPlainPlay()) {
        if (entry)
            entry->flags |= kStoryCompleted;
        Progress_CompleteStoryTask(level->index);
    } else if (entry) {
        entry->flags |= kOtherCompleted;
    }
}

void Level_SetRequested(LevelRecord* level)
{
    if (level)
        Level_RequestChange(level, -1, -1);
}

void LevelEnd_Start(const char* cutscene, LevelRecord* newLevel, GizmoDoor* door)
{
    if (door && gCurrentWorld) {
        GizmoDoor_Enter(door, gCurrentWorld, nullptr, 1, 0, 0);
        return;
    }
    Level_Exit(cutscene, newLevel, 0);
}

void Area_ClearCurrent() { gCurrentAreaIndex = -1; }
