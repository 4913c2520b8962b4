#pragma once

// Particle effect names turned into the particle system's type numbers once,
// when the table is built: the game's fixed names first, then the particle
// types loaded at that moment. The table does not follow later loads.

#include <cstdint>

struct ParticleNameEntry {
    int32_t type;  // the type number (1 or more), -1 none
    char name[16]; // zero-terminated, at most 15 characters
};
static_assert(sizeof(ParticleNameEntry) == 20, "entries are 20 bytes");

struct ParticleNameTable {
    int32_t fixedCount;
    int32_t capacity;
    ParticleNameEntry* entries;
};

// Takes the header and then the entries from the arena, each at a multiple
// of 16. Null when the cursor is null or the blocks do not reach before the
// end (a null end is not checked).
ParticleNameTable* ParticleNameTable_Build(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t fixedCount,
                                           const char* const* fixedNames);
// The type number of a name in the table, -1 none.
int32_t ParticleNameTable_Find(const ParticleNameTable* table, const char* name);
