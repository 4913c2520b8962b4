#pragma once

#include "ry2api/rycore/ryblockoffset.h"

// A pointer block: a 32-bit offset of its fix-up table, then the data. The
// table is a count and that many entries, each the offset (from the entry) of
// a field holding an offset from itself, or 0.
//
// RyPtrBlockFixup turns every listed field into an offset from the block's
// start (native order, 0 staying none), to be followed with RyBlockOffset.
// With swap set the table and the stored offsets are read byte-reversed.
// Returns the data start (block + 4), or null when the block is missing or an
// entry or field points outside it (the block is then left partly fixed).
uint8_t* RyPtrBlockFixup(const RyLoadedBlock& block, int swap);
