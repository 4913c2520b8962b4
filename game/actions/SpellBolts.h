#pragma once

// The spell rules' bolts, bound by name to the bolt types a level sees.

struct WorldInfo;

// Binds every spell and reaction bolt id by name for the world (its own
// types first; -1 for a name no type has). Run at every level start.
void SpellBolts_LevelStart(const WorldInfo* world);
