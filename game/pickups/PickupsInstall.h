#pragma once

// Connects the pickup code to the systems that spill studs and hearts through
// their service tables (character hits, destroyables, obstacles) and installs
// the game's own collect filter and range. Entries already set stay.
void Pickups_InstallServices();
