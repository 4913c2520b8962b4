#pragma once

// The level's AI record and its look-ups: the AI objects the level editor
// placed, found by name or position through the level container's AI
// manager, and the level's own scripts.

#include "gameapi/ai/AIData.h"

#include <cstdint>

struct AISystem;

// Every look-up reads the record's world (its AI manager), or the record's
// own lists when it has no world (a manager's own record).
AIConvexLocator* AILevelData_FindLocator(AILevelData* data, const char* name);
AIConvexLocatorSet* AILevelData_FindLocatorSet(AILevelData* data, const char* name);
AIConvexArea* AILevelData_FindArea(AILevelData* data, const char* name);
// The level's AI manager: its AI data's world (a manager is its own world);
// null without a system, data or manager.
AIManager* AISystem_Manager(AISystem* system);
// The first wander spline whose name (its name query) is that, any case.
AISpline* AILevelData_FindSpline(AILevelData* data, const char* name);
// The area's 0-based position in the area list, -1 when it is not there.
int32_t AILevelData_GetAreaIndex(AILevelData* data, const AIConvexArea* area);
int32_t AILevelData_GetAreaCount(AILevelData* data);
int32_t AILevelData_GetCreatureCount(AILevelData* data);
// The spawner at a 0-based position (walked from the nearer end), null out of range.
AIConvexCreature* AILevelData_GetCreature(AILevelData* data, int32_t index);
