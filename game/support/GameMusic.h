#pragma once

#include <cstdint>

// A track of a kind by name in the music player of the framework's sound
// system: its packed index, or -1.
int32_t GameMusic_FindTrack(uint32_t kind, const char* name);
