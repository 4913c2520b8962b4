/*
 * Records that levels are completed and turns requests to leave a level into a door entry, a level
 * exit or a level change. Completion lives as flag bits in the best-time table, one entry per
 * level index, with separate bits for story play and for other play. The level that follows is
 * looked up in the area's order, where a level that is its own successor is the last one.
 */
#include "game/levels/LevelChangeRequest.h"

#include "game/front-end/LevelEnd.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSelection.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelExit.h"
#include "game/app/PlayModes.h"
#include "game/progress/StoryYears.h"

namespace {

constexpr uint32_t kStoryCompleted = 1u << 24;
constexpr uint32_t kOtherCompleted = 1u << 25;

LevelBestTime* EntryOf(const LevelRecord* level)
{
    // The table may be absent or shorter than the level list, so callers must expect null.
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
        // Done even when the level has no entry, since the story task does not depend on the
        // best-time table.
        Progress_CompleteStoryTask(level->index);
        // The area's story is done with its last level; leaving it then marks it.
        if (gAreas && level->areaIndex < gAreaCount && Level_GetNextInArea(level->index) == level->index)
            AreaSave_NoteStoryCompleted(level->areaIndex);
    } else if (entry) {
        entry->flags |= kOtherCompleted;
    }
}

bool Level_IsCompleted(const LevelRecord* level)
{
    const LevelBestTime* entry = EntryOf(level);
    // Only the story bit counts, so a level finished solely in other play still reads as not
    // completed.
    return entry && (entry->flags & kStoryCompleted);
}

void Level_SetRequested(LevelRecord* level)
{
    if (level)
        Level_RequestChange(level, -1, -1);
}

void LevelEnd_Start(const char* cutscene, LevelRecord* newLevel, GizmoDoor* door)
{
    if (door && gCurrentWorld) {
        // Through a door, the cutscene and new level arguments are not used; without a current
        // world the door is passed over and the level is exited directly.
        GizmoDoor_Enter(door, gCurrentWorld, nullptr, 1, 0, 0);
        return;
    }
    Level_Exit(cutscene, newLevel, 0);
}

void Area_ClearCurrent() { gCurrentAreaIndex = -1; }

LevelRecord* Area_GetLevelIndex(const AreaRecord* area, int32_t* outIndex)
{
    LevelRecord* level = area && area->levelCount > 0 ? LevelTable_GetRecord(area->levels[0]) : nullptr;
    if (outIndex)
        *outIndex = level ? level->index : -1;
    return level;
}

LevelRecord* World_DestinationLevel(const WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    // The demo flag blocks the way on only outside free play.
    if (!level || (!gPlayState.freePlay && gLevelFlow.demoFlag))
        return nullptr;
    if (!(Level_ProgressFlags(level) & kLevelProgressCompleted))
        return nullptr;
    const int32_t next = Level_GetNextInArea(level->index);
    // For the last level of an area the lookup gives back the same index, which becomes null here
    // rather than a replay of that level.
    return next != level->index ? LevelTable_GetRecord(next) : nullptr;
}
