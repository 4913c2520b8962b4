#pragma once

// Tables the permanent load hands to their subsystems: the flock definitions
// and the creature list, stored where the flocks and creatures read them.

#include <cstdint>

struct FlockDefinition;
// Sets the flock definition table (null: none).
void Flocks_SetTable(const FlockDefinition* table);
const FlockDefinition* Flocks_GetTable();
// The game's flock definitions (null: the game has none).
extern const FlockDefinition* gGameFlockDefinitions;

struct CreatureTable {
    const char* const* names = nullptr; // character-list names of the creature kinds
    int32_t count = 0;
    int32_t specialType = -1; // character-list index of the special creature, -1 none
};
// Sets the creature list (a null list or negative count: empty); the special
// creature's type is looked up in the character list (-1 when not named or missing).
void Creatures_SetTable(const char* const* names, int32_t count, const char* specialName);
extern CreatureTable gCreatureTable;
// The game's two-entry creature list and its special creature; the default list.
extern const char* const* gGameCreatureNames;
extern const char* gGameSpecialCreatureName;
extern const char* const* gDefaultCreatureNames;
extern int32_t gDefaultCreatureCount;
