#pragma once

// The neighbours' services the game core calls, one entry per service. Each
// entry starts at the service itself; tests point entries at recording doubles
// and give the table back afterwards.

#include <cstdint>

struct RyParser;
struct SuperCounterRecord;

struct GameServices {
    uint64_t (*extrasMaskFlags)(uint32_t maskLow, uint32_t maskHigh);
    int32_t (*extrasIsOn)(const char* name);
    int32_t (*superCounterParseLine)(RyParser* parser, SuperCounterRecord* record);
    // A level music track of a kind by name in the framework's music player (-1: none).
    int32_t (*musicFindTrack)(uint32_t kind, const char* name);
};
extern GameServices gGameServices;

// The entries as the program starts.
GameServices GameServices_Defaults();
