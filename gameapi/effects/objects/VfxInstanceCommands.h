#pragma once

// The placed-effect instance commands of the effects library: the keyword
// handlers an effect instance file is read with. They act on the current
// effect set.

#include "ry2api/rycore/ryparse.h"

struct VfxSet;

// The set the instance commands fill; null outside a file read.
extern VfxSet* vfxCurrentSet;

void Vfx_CmdBeginInst(RyParser* parser);
void Vfx_CmdVfx(RyParser* parser);
void Vfx_CmdMatrix(RyParser* parser);
void Vfx_CmdEndInst(RyParser* parser);
