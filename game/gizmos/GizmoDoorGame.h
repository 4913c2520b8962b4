#pragma once

// The game's side of the doors: the level a world plays, the levels by
// name, and the same-level teleport of the character that used a door.

#include <cstdint>

struct CharacterInstance;
struct DoorTraveller;
struct WorldInfo;

// The level table: a level's index by name (-1 when none is found) and the name at an index (null for
// none); the level the world plays (-1 without a world); the name of an entry of the character table
// (null when it has none).
int32_t GizmoDoor_FindLevel(const char* name);
const char* GizmoDoor_LevelName(int32_t index);
int32_t GizmoDoor_CurrentLevel(WorldInfo* world);
const char* GizmoDoor_CharacterName(int32_t index);
// A level's progress byte (bit 0 completed in plain play; -1 without a progress table) and its area
// (255 when unknown).
int32_t GizmoDoor_LevelProgress(int32_t index);
int32_t GizmoDoor_LevelArea(int32_t index);
// The world's current area (255 when it has none).
int32_t GizmoDoor_CurrentArea(WorldInfo* world);
// A spline of the world's scene by name (null when none), and its first two points (false when it has
// fewer).
void* GizmoDoor_FindSpline(WorldInfo* world, const char* name);
bool GizmoDoor_SplinePoints(void* spline, float* first, float* second);
// A player slot's character as the traveller scan reads it; false for an empty slot.
bool GizmoDoor_SlotCharacter(int32_t slot, DoorTraveller* out);

// The door marker: a row of the world's things.
constexpr int32_t kDoorMarkerThing = 496;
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
