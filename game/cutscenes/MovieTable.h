#pragma once

// The game's movie table: the built-in entries, then the names the cutscene
// table registers (at most 128 entries in all).

#include <cstdint>

constexpr int32_t kMovieTableCapacity = 128;
constexpr int32_t kMovieNameChars = 31;

// Appends a name (at most 31 characters); its index, or -1 for a null or
// longer name or a full table.
int32_t Movie_Register(const char* name);
// The index of a name (case-insensitive), -1 none; the name of an index.
int32_t Movie_FindByName(const char* name);
const char* Movie_Name(int32_t index);
int32_t Movie_Count();
// Forgets the registered names (tests; a new start-up).
void Movie_ResetRegistered();
