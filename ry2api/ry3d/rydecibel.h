#pragma once

// The album keywords of the music configuration (path, global attenuation,
// duck setting, index points), the decibel rule they share, and the engine's
// table-driven base-10 logarithm and power.

#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/ryparse.h"

#include <cstdint>

// A linear factor (v >= 0) kept as it is; decibels (v < 0) turned into a
// factor, -100 dB or less muting; a value that is not a number kept as read.
float RyMusicDecibelRule(float value);

// Keyword handlers; data is the RyMusicPlayer whose configuration is read:
// the path is its base folder, the index points its start points, the duck
// setting its current track's.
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
