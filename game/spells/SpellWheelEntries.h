#pragma once

#include "game/front-end/SpellWheel.h"

#include <cstdint>

// One wheel entry for the mask: the icon of the highest allowed spell of the
// slot's group (highlighted or normal), or the default icon shown empty.
// True when the slot has such a spell.
bool SpellWheel_EntryForMask(uint64_t allowed, int32_t slot, SpellIconKind kind, uint8_t highlightBits,
                             WheelEntry* out);
