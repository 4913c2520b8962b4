#pragma once

// Scene textures: the texture section after a scene's object stream, and the
// combination of three-texture lightmaps into one texture.

#include <cstdint>

struct RyGScene;

// The engine loading flag: while set, scene textures are placeholders and
// lightmaps are not combined. The scene reader clears it after each load.
extern uint32_t ryEngineLoadingFlag;
uint32_t RySetLoadingFlag(uint32_t value);
// While 1, a shared scene texture that is not loaded becomes a 32 x 32 DXT1 placeholder.
extern uint8_t RyMissingTexturePlaceholder;

// The time the last texture section took.
struct RySceneTextureStats {
    int64_t ticks;
    float seconds;
};
extern RySceneTextureStats rySceneTextureStats;

// Makes a texture for every description of the scene and reads the stored
// blocks from the file, positioned at the first block; the handles go into
// the scene's texture table. drop: top levels to pass over for textures
// larger than 128 x 128 with at least 5 levels. A block that cannot be read
// ends the section: the remaining entries get 0. Returns 1.
int RySceneTexturesCreate(uint32_t fileHandle, RyGScene* scene, uint32_t drop);

// Unless the "UseHires" setting is on, turns each lightmap record of three
// source textures into one texture of their per-byte average, shared by
// records with the same sources, and replaces the sources in the texture table.
void RySceneLightmapsCombine(RyGScene* scene, RyGScene* same);
