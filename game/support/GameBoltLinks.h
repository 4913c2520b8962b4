#pragma once

// The game's named bolt types: the 36-entry link table (ended by a null name)
// that the bolt-type link pass binds at every level start, and the five
// torpedo defaults it fills into torpedo types.

struct BoltTypeLink;
struct BoltTypeCallbacks;

const BoltTypeLink* Game_BoltTypeLinks();
const BoltTypeCallbacks* Game_TorpedoDefaults();
