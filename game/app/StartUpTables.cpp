/*
 * Keeps the flock and creature tables that start-up hands over, as borrowed pointers that must
 * outlive their use here. The steps without arguments pass the game's or the default globals to
 * the setters, so those globals must be filled before a step runs.
 */
#include "game/app/StartUpTables.h"

#include "game/chartypes/CharList.h"
#include "game/app/NeighbourSteps.h"

namespace {
const FlockDefinition* gFlockTable = nullptr;
}

const FlockDefinition* gGameFlockDefinitions = nullptr;
CreatureTable gCreatureTable;
const char* const* gGameCreatureNames = nullptr;
const char* gGameSpecialCreatureName = nullptr;
const char* const* gDefaultCreatureNames = nullptr;
int32_t gDefaultCreatureCount = 0;

void Flocks_SetTable(const FlockDefinition* table) { gFlockTable = table; }
const FlockDefinition* Flocks_GetTable() { return gFlockTable; }
void Flocks_SetDefinitionTable() { Flocks_SetTable(gGameFlockDefinitions); }

void Creatures_SetTable(const char* const* names, int32_t count, const char* specialName)
{
    // Starting from an empty table keeps a null list or a count of 0 or less from leaving the
    // previous names behind.
    gCreatureTable = CreatureTable{};
    if (names && count > 0) {
        gCreatureTable.names = names;
        gCreatureTable.count = count;
    }
    // The index is looked up once and kept, so the character list must already be in place.
    gCreatureTable.specialType = specialName ? CharList_FindByName(specialName) : -1;
}
void Creatures_SetGameTable()
{
    Creatures_SetTable(gGameCreatureNames, gGameCreatureNames ? 2 : 0, gGameSpecialCreatureName);
}
void Creatures_SetDefaultList() { Creatures_SetTable(gDefaultCreatureNames, gDefaultCreatureCount, nullptr); }
