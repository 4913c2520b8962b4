#pragma once

#include <cstdint>

struct CharacterInstance;

// Connects the pickup code to the systems that spill studs and hearts through
// their service tables (destroyables, obstacles) and installs
// the game's own collect filter and range. Entries already set stay.
void Pickups_InstallServices();
// A player's stud loss of the kind spilled at its centre.
void Pickups_SpillStuds(CharacterInstance* c, int32_t severity);
