#pragma once

// Services of the effects library: the keyword handlers an effect instance
// file is read with (they act on the current effect set) and the particle
// definition file loader.

#include "gameapi/effects/objects/part/TimedFx.h"
#include "ry2api/rycore/ryparse.h"

struct VfxSet;

// The set the instance commands fill; null outside a file read.
extern VfxSet* vfxCurrentSet;

void Vfx_CmdBeginInst(RyParser* parser);
void Vfx_CmdVfx(RyParser* parser);
void Vfx_CmdMatrix(RyParser* parser);
void Vfx_CmdEndInst(RyParser* parser);
