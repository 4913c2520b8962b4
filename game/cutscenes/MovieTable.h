#pragma once

// The game's movie table: the built-in entries, then the names the cutscene
// table registers (at most 128 entries in all).

#include <cstdint>

constexpr int32_t kMovieTableCapacity = 128;
constexpr int32_t kMovieNameChars = 31;
// The entries every table starts with: the level flow's movies, the ident and three placeholders.
constexpr int32_t kMovieBuiltIn = 7;

// Appends a name (at most 31 characters); its index, or -1 for a null or
// longer name or a full table.
int32_t Movie_Register(const char* name);
// The index of a name (case-insensitive), -1 none; the name of an index.
int32_t Movie_FindByName(const char* name);
const char* Movie_Name(int32_t index);
int32_t Movie_Count();
// Forgets the registered names (tests; a new start-up).
void Movie_ResetRegistered();

// Set by the platform player while a movie plays (skipped, failed); cleared
// before every playback.
extern int32_t gMovieResult;
// The platform movie player (by name; returns when the movie has finished
// or was skipped, at once when its file is missing).
extern void (*gMoviePlayPlatform)(const char* name);
// The option byte of the movie playing now.
extern uint8_t gMovieOption;
// Plays a movie by name on the main thread with every sound stopped, under
// the "Movie Player" memory context when none is active. The arena, value,
// volume and flag the callers pass are not needed by playback. 0 for a null
// name, else 1 when the result word was set, 2 when not.
int32_t Movie_Play(const char* name, uint8_t* cursor, uint8_t* end, int32_t value, int32_t volumeTenths,
                   int32_t flag, uint8_t option = 0);
// The game's movie playback: the named movie (none for an empty name) with
// the buffer, volume and sound flag of the caller; the finished byte is set
// once it has played.
void Movie_PlayForGame(const char* name, uint8_t* buffer, uint32_t size, float volume, uint8_t sound, uint8_t* finished);
