#pragma once

// The level changes scripts and flow graphs ask for: a level marked
// completed, the level the game changes to next, the end-of-level sequence,
// the story task that belongs to a level and the areas' task-done bits.

#include "game/levels/LevelSelection.h"

#include <cstdint>

struct AreaRecord;
struct AreaTask;
struct LevelRecord;
struct WorldInfo;
class GizmoDoor;
class GuideManager;

// Marks the level completed: in plain play bit 24 of its completion entry,
// and its story task is done in the guide; otherwise bit 25. Nothing for
// null or a level without an entry (the story task is still looked up).
void Level_MarkCompleted(const LevelRecord* level);
// Whether the level is completed in story play (bit 24 of its completion
// entry); false for null or a level without an entry.
bool Level_IsCompleted(const LevelRecord* level);
// The level the game changes to at the next opportunity; nothing for null.
void Level_SetRequested(LevelRecord* level);
// Starts the end-of-level sequence: with a door the players go through it;
// otherwise the level is left for the cut-scene, the new level or the
// current area's level (see Level_Exit).
void LevelEnd_Start(const char* cutscene, LevelRecord* newLevel, GizmoDoor* door);
// No area is current any more.
void Area_ClearCurrent();

// The area's first level record and its index (-1 when none).
LevelRecord* Area_GetLevelIndex(const AreaRecord* area, int32_t* outIndex);

// The level's default completion is the level's own completion step.
inline void Level_CompleteToArea(WorldInfo* world) { Level_OnComplete(world); }

// The level a world continues to when it is left: the next level of its
// area once its level is completed; none in attract play outside free play,
// and none while no builder level is kept for the world. Null when none.
LevelRecord* World_DestinationLevel(const WorldInfo* world);
