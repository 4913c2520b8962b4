#pragma once

// The global reverb record of a level's "GlobalReverb" line.

#include <cstdint>

struct RyParser;

struct RyGlobalReverb {
    int32_t present = 0;
    float gain = 0.0f;
    float decay = 1.0f;
    float density = 100.0f;
    float roomSize = 100.0f;
    float wetMix = 1.0f;
};

// Reads the rest of the line as key-value pairs ("WetMix", "Gain", "Decay",
// "Density", "RoomSize", any letter case); unknown words are skipped.
// Returns the last result of RyParNextWord (0 at the end of the line).
int32_t RyReverbParse(RyGlobalReverb* reverb, RyParser* parser);
