#pragma once

// The debris table: the permanent record of the debris kinds the game names,
// built once at start-up; the level data look debris kinds up by name in it.

#include <cstdint>

struct DebrisTable {
    int32_t capacity = 0;              // debris entries the table may hold
    int32_t nameCount = 0;             // entries of the name table
    const char* const* names = nullptr; // the game's debris names (a null entry names nothing)
};

// Places the table in the permanent region {cursor, end}; null, cursor
// untouched, when it does not fit or a count is negative.
DebrisTable* Debris_Init(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t nameCount,
                         const char* const* names, int32_t flags);

// The game's table (null before start-up builds it).
extern DebrisTable* gDebrisTable;
// The game's debris names and their count (no names: the kinds are unnamed).
extern const char* const* gGameDebrisNames;
extern int32_t gGameDebrisNameCount;
