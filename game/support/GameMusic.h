#pragma once

#include <cstdint>

// A track of a kind by name in the music player of the framework's sound
// system: its packed index, or -1.
int32_t GameMusic_FindTrack(uint32_t kind, const char* name);

// A packed music track index (-1 none) and its second copy.
struct MusicSlot {
    int32_t current = -1;
    int32_t copy = -1;
};
// The track of the name for each of the kinds 1, 2 and 32, in both copies of
// that kind's slot.
void GameMusic_FindKinds(const char* name, MusicSlot* slots);
