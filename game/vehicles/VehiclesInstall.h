#pragma once

// Fills the vehicle code's table of neighbours with the game's own sound
// player, particle system, vehicle scene, characters and items, and hands
// the game's physics contact callback the vehicle contacts. Run once at the
// permanent-data load, before the vehicle manager loads its data.
void Vehicles_InstallServices();
