#pragma once

// The level changes scripts and flow graphs ask for: a level marked
// completed, the level the game changes to next, and the end-of-level
// sequence.

#include <cstdint>

struct LevelRecord;
class GizmoDoor;

// Marks the level completed: in plain play bit 24 of its completion entry,
// and its story task is done in the guide; otherwise bit 25. Nothing for
// null or a level without an entry (the story task is still looked up).
void Level_MarkCompleted(const LevelRecord* level);
// The level the game changes to at the next opportunity; nothing for null.
void Level_SetRequested(LevelRecord* level);
// Starts the end-of-level sequence: with a door the players go through it;
// otherwise the level is left for the cut-scene, the new level or the
// current area's level (see Level_Exit).
void LevelEnd_Start(const char* cutscene, LevelRecord* newLevel, GizmoDoor* door);
// No area is current any more.
void Area_ClearCurrent();
