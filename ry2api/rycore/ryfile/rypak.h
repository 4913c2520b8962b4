#pragma once

// Pak files as the game framework holds them: a RyPak is a pak handle, the
// word that holds a counted pak (RYPAKFILE*, rypakfile.h), seen through
// `reinterpret_cast<RyPak*>(&word)`.

#include <cstdint>

struct RyPak;

// Index of the named entry in the pak's index (case-insensitive), -1 when absent.
int32_t RyPakFindFile(RyPak* pak, const char* name);
// The entry's bytes and their size; null when the entry has none.
void* RyPakGetFileData(RyPak* pak, int32_t index, uint32_t* size);
// Drops a counted reference to the pak.
void RyPakRelease(RyPak* pak);
