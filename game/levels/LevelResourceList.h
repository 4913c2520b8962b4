#pragma once

// The level resource lists: the sets (Level sets) a list file names. The
// game-wide list holds the builder's kept default set and the sets of the
// current area, which the area load reads from the area's "KuboSets.txt";
// the loaded level's own list hangs off its world. Named lookups take the
// game-wide list as their fallback.

#include <cstdint>

struct LevelSetList;
struct RyPak;
struct WorldInfo;

// Reads a list file into the list and loads the sets it names (the set list
// reader: "Collection" and "level" lines); a missing file loads nothing.
void LevelResourceList_Load(LevelSetList* list, const char* path, RyPak* pak, uint8_t** cursor, uint8_t** end);
// The game-wide list, made (without a world or container) on first use.
LevelSetList* LevelResourceList_Global();
// The area's sets go at an area change; the builder's kept set stays.
void LevelResourceList_ReleaseArea();
// The area data load: the previous area's sets go, then the area's list file
// is read into the area region (the cursor moves past what the sets took).
void LevelResourceList_LoadArea(const char* path, uint8_t** cursor, uint8_t* end);

// The level start's step: every set of the game-wide list and of the world's
// list is handed to the builder's set registration.
void LevelResourceList_Step(WorldInfo* world);
// The level start's progress reset: the saved gizmo progress of every set's
// gizmo system is loaded again.
void LevelResourceList_Reset(WorldInfo* world);

// Tells the gizmo managers of every set of the list, then those of the
// world's own gizmo system, that new sets are in: each manager resolves its
// links against the world. The argument is carried for the callers; no
// manager operation reads it.
void GizmoManagers_Broadcast(LevelSetList* list, WorldInfo* world, int32_t argument);
