#pragma once

// Where the spawners' group positions stand on the graph, moving locator
// sets, and the spawner distance of the "PlayerToOrigin" value.

#include "gameapi/ai/AIData.h"

#include <cstdint>

struct EdClassRegistry;

// The cell under the locator (probed from 0.1 above to 100 below; none
// without a manager), the position projected onto it with flag bit 0; with
// flag bit 4 the cell is the locator's data word, found or not.
void AIConvexLocator_SnapToGraph(AIManager* manager, AIConvexLocator* locator);
inline void AIConvexLocator_AttachToGraph(AIManager* manager, AIConvexLocator* locator)
{
    AIConvexLocator_SnapToGraph(manager, locator);
}

// Group position i (0 to 31) of the spawner: position 0 is the spawner's;
// then rows of "Creatures per row", alternating sides by position number,
// turned by the spawner's yaw. False for i above 0 with no creatures per row.
bool AIConvexCreature_GroupPosition(const AIConvexCreature* spawner, int32_t i, float* out);
// Finds the spawner's cell and the bit of every group position that stands
// on a cell (positions 1 to 31 only with creatures per row).
void AIConvexCreature_SnapGroup(AIManager* manager, AIConvexCreature* spawner);
inline void AIConvexCreature_AttachToGraph(AIManager* manager, AIConvexCreature* spawner)
{
    AIConvexCreature_SnapGroup(manager, spawner);
}
// Moves the set: an empty set takes the position; members move by the
// displacement and the set re-centres on them.
void AIConvexLocatorSet_SetPosition(AIConvexLocatorSet* set, const float* position);
// The locator-set editor setters that take a number: 0x80000004 adds the
// manager's locator of that save id, 0x80000005 adds and 0x80000006 removes
// the locator at that position of the manager's list. False when nothing
// matched (the set is then unchanged).
bool AIConvexLocatorSet_SetByNumber(AIConvexLocatorSet* set, AIManager* manager, uint32_t fieldId, int32_t value);
// The distance from the point to the spawner of that index in the list
// (255: none); the largest float without one.
float AIManager_SpawnerDistance(AIManager* manager, uint8_t spawnerIndex, const float* from);

// The first object, class by class in the registry's placeable helper table
// and in each helper's object order, whose name matches (any case); null
// when none does or the table is empty.
PlaceableBase* PlaceableClasses_FindByName(const EdClassRegistry* registry, const char* name);
