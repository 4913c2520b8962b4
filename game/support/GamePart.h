#pragma once

// The fields of a flying part that the game's own part routines touch.

#include "game/aiscript/AIGameTables.h"

#include <cstdint>

struct GamePart {
    uint32_t flags = 0;            // bit 0x80: bounced back
    AIGameVariation variation = {}; // the random variation block
    float velocity[3] = {};
    uint32_t bounce = 0;           // the bounce word
};

constexpr uint32_t kPartBouncedBack = 0x80;

// Throws a part back roughly the way it came (135 to 225 degrees about the
// vertical), a quarter as fast across and always upwards.
void Part_BounceBack(GamePart* part);
