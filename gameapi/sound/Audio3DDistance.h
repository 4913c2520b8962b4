#pragma once

// The 3-D distance words of the audio configuration: "near" v, "far" v and
// "falloff" Linear / invx2 / inv_xsqr, in any order, until the line ends.

#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/ryparse.h"

// Reads the rest of the line into the record (its fourth word untouched).
void Audio3DDistance_Parse(SfxFalloff* record, RyParser* parser);
// A zeroed record stored in *owner, its last word ownerWord, filled from the
// rest of the line; null (and *owner unchanged) when it cannot be allocated.
// Freed with RyMemFree(0, record).
SfxFalloff* Audio3DDistance_Create(SfxFalloff** owner, RyParser* parser, int32_t ownerWord);
