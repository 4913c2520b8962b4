#pragma once

// The game's named bolt types: the 36-entry link table (ended by a null name)
// that the bolt-type link pass binds at every level start, and the five
// torpedo defaults it fills into torpedo types.

#include <cstdint>

struct BoltTypeLink;
struct BoltTypeCallbacks;

constexpr int32_t kGameBoltLinks = 36;

// The id variables of the table's entries, by position; 0xFFFF until a level
// links a type of that name. The fire hazard's third entry shares position 0.
extern uint16_t gGameBoltLinkIds[kGameBoltLinks];

// Positions the game's rules name.
constexpr int32_t kBoltLinkFire = 0, kBoltLinkFireSlow = 2, kBoltLinkCrossbow = 3, kBoltLinkTransform = 6,
                  kBoltLinkWeb = 35;

const BoltTypeLink* Game_BoltTypeLinks();
const BoltTypeCallbacks* Game_TorpedoDefaults();
