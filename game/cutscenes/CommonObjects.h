#pragma once

// The common-object scenes of a level: the shared scenes ("CommonObjects\\"
// + name + ".gsc") that the level's cutscene definitions name, loaded into
// the level's region before its cutscenes so that their scenes can refer to
// what the common objects hold, and released at the level's unload.

struct RyGScene;
struct WorldInfo;

// Loads every common object that a definition taken for the world's level
// names, once: a world that has its list keeps it. The scenes that load are
// kept in the world's region as a null-terminated list (world->commonObjects);
// none loaded, or no room for the list, leaves it null.
void CommonObjects_LoadForLevel(WorldInfo* world);
// Releases the scenes of the list and forgets it.
void CommonObjects_Free(WorldInfo* world);
// The list's scenes, in order, for resolving names against (null: none).
RyGScene* const* CommonObjects_Scenes(const WorldInfo* world);
