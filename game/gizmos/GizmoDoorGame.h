#pragma once

// The game's side of the doors: the level a world plays, the levels by
// name, and the same-level teleport of the character that used a door.

#include <cstdint>

struct CharacterInstance;

void Doors_InstallGameHooks();
// Moves the character to the point as a same-level door does: velocity x
// and z cleared, the centre recomputed, then the entry's angle as its yaw
// and facing (released from gizmos, its action state reset), or a random yaw
// (and no vertical velocity) without useAngle; the default camera blends
// over a second.
void Door_TeleportCharacter(CharacterInstance* character, const float* position, int32_t angle, bool useAngle);
// The level start's arrival: the players' start points at the entries (or
// the approach corners) of the door named by the travel record, and its spline.
void Doors_PlaceArrivals();
// Before a door's travel every active player character lets go of every
// gizmo and starts its action state afresh.
void Characters_PrepareForDoorTravel(struct WorldInfo* world, CharacterInstance* user, int32_t destination);
