#pragma once

// The fields of a flying part that the game's own part routines touch.

#include "game/aiscript/AIGameTables.h"
#include "gameapi/effects/objects/part/EffectParts.h"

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

// Owner-flag bits of an effect part that choose how it blinks near its end:
// 8 keeps it drawn (unless its second flag word keeps its body), else 1 and 2
// pick how early the blink starts.
constexpr uint8_t kPartBlinkLate = 1u << 0, kPartBlinkEarly = 1u << 1, kPartNoBlink = 1u << 3;

// 1 when the part is drawn this frame: always once its time has run out and
// in three of every six frames; otherwise only while enough time is left, so
// parts blink before they end.
int32_t Part_IsShown(const EffectPart* part);

// The game's part-versus-character hit routine, for a live part: every live character other than
// the part's owner whose body (its centre, radius and half height) overlaps the
// part's sphere. An item's part hands each contact to the item's own hit rule,
// which may end the round; any other part, when it hurts, gives each one a hit
// of 1 from its owner. The number of characters touched.
int32_t GamePart_HitCharacters(EffectPart* part, int32_t hurts);
// The hit routine the game gives the parts it throws: the hit routine, hurting,
// wherever the part hits something, also when the part ends there.
void Parts_GameHitCallback(EffectPart* part);
