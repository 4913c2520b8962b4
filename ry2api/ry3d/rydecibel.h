#pragma once

// The album keywords of the music configuration (path, global attenuation,
// duck setting, index points), the decibel rule they share, and the engine's
// table-driven base-10 logarithm and power.

#include "ry2api/rycore/ryparse.h"

#include <cstdint>

constexpr int RY_MUSIC_PATH_CHARS = 256;

// A track's entry of the album (64 bytes as the player lays it out).
struct RyMusicTrackEntry {
    int32_t indexCount = 0;
    uint32_t reserved[10] = {};
    float duckLevel = 1.0f;
    float duckValue = 1.0f;
    float factor = 1.0f;
    uint32_t tail[2] = {};
};

// What the album keywords fill in.
struct RyMusicAlbumSettings {
    char path[RY_MUSIC_PATH_CHARS] = {};
    float* indices = nullptr; // the index list, indexCapacity entries
    int32_t indexCount = 0;
    int32_t indexCapacity = 0;
    RyMusicTrackEntry* currentTrack = nullptr;
    float globalAttenuation = 1.0f;
};

// A linear factor (v >= 0) kept as it is; decibels (v < 0) turned into a
// factor, -100 dB or less muting; a value that is not a number kept as read.
float RyMusicDecibelRule(float value);

// Keyword handlers; data is the RyMusicAlbumSettings being read.
void RyMusicSetPath(RyParser* parser, void* data);
void RyMusicSetGlobalAttenuation(RyParser* parser, void* data);
void RyMusicSetDuck(RyParser* parser, void* data);
void RyMusicAddIndex(RyParser* parser, void* data);
// "PATH", "GLOBALATTENUATION", "DUCK", "INDEX", "IX", "STARTPOINT"; ends with a null name.
extern const RyParCommandEx ryMusicAlbumKeywords[];

// log10(x) from a 9000-entry table of the decade 1000..9999; the largest
// float for x <= 0; 0 when the table cannot be allocated.
float RyLog10(float x);
// x to the power y through RyLog10 and RyPow10; 0 when x is 0.
float RyPowf(float x, float y);
