#pragma once

// The animation index table of "chars\animindexes.txt": the small numbers
// cut-scene and script data use for character animations, each mapped to a
// game action.

#include <cstdint>

struct RyParser;

struct AnimIndexEntry {
    int16_t action;
    uint16_t index;
};
extern AnimIndexEntry* gAnimIndexes; // null when no entry was read
extern int32_t gAnimIndexCount;

// Reads "index" n name lines into the arena from the cursor (aligned to 4),
// as far as the arena holds; the cursor moves past the table. The count.
int32_t AnimIndex_Read(RyParser* parser, uint8_t** cursor, uint8_t* end);
int32_t AnimIndex_Load(const char* path, uint8_t** cursor, uint8_t* end);
// The action of index n, -1 for none.
int32_t AnimIndex_ToAction(int32_t n);
