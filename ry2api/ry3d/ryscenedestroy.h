#pragma once

// The end of a scene's life: everything its load registered is undone and
// everything it holds is released (heap arenas) or left to the caller's
// region (bump regions). The scene and every handle into it are dead after.

struct RyGScene;
struct RyDisplayData;
struct RyPortalSet;
using RyZoneSet = RyPortalSet;

void RySceneDestroy(RyGScene* scene);
// The second entry point; forwards to RySceneDestroy.
void RySceneRelease(RyGScene* scene);
// Gives back the console meshes and the render meshes the scene's mesh
// blocks hold, through the scene's arena slot; the blocks are left empty.
// A load that fails part-way calls it before dropping the scene's blocks.
struct RyMemArena;
void RySceneMeshSetsRelease(RyGScene* scene, RyMemArena* slot);
// Everything the scene's load left it owning, once its textures, shaders and
// registrations are gone: its lights, its mesh blocks (through the arena),
// its arrays and, for a heap arena, its blocks with the record itself.
void RySceneReleaseData(RyGScene* scene, RyMemArena* arena);
// Empties every array of the scene record (storage stays where it was taken).
void RySceneArraysRelease(RyGScene* scene);
void RyDisplayDataRelease(RyDisplayData* display);
void RyZoneSetRelease(RyZoneSet* portals);
