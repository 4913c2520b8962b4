#pragma once

// The game's carried-item hooks put into the item system's table, and the
// item code's explosions sent through it.

// The game's installation of its four hooks in the item system's table.
void ItemHooks_Install();
