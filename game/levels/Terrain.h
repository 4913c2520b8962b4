#pragma once

// The terrain (32) and layer (17) tables: what each kind of collision surface
// and volume does to characters, with per-world overrides from the level's
// configuration text.

#include <cstdint>

struct RyParser;
struct SoundInterface;
struct WorldInfo;

struct TerrainEntry {
    char name[16] = {};
    float friction = 1.0f;
    uint32_t flags = 0;
    uint16_t debris = 0xFFFF;
    uint16_t footstepSound = 0xFFFF;
    uint16_t landSound = 0xFFFF;
    uint8_t phobiaBits = 0;
};
constexpr int32_t kTerrainCount = 32;
constexpr int32_t kLayerCount = 17;
constexpr uint32_t kTerrainDust = 0x4;
constexpr uint32_t kTerrainKill = 0x1; // "kill": the surface is deadly

// The live tables (the current world's values).
extern TerrainEntry gTerrain[kTerrainCount];
extern TerrainEntry gLayers[kLayerCount];
// Mask words kept before the tables (32, 0, 0, 0 at start-up).
extern uint32_t gTerrainMaskWords[4];
// Built by Terrain_BuildDustMasks: dust entries, other entries, and the count word.
extern uint32_t gTerrainDustMask;
extern uint32_t gTerrainNoDustMask;
extern uint32_t gTerrainMaskCount;

// Puts the built-in values into the live tables and drops the saved defaults.
void Terrain_ResetBuiltIns();
// Copies both tables into the arena once (cursor rounded up to 4).
void Terrain_SaveDefaults(uint8_t** cursor, uint8_t* end);
void Terrain_RestoreForWorld(const WorldInfo* world);
// Rebuilds the world's private tables from the "surface" and "layer" lines.
void Terrain_ReadLevelOverrides(WorldInfo* world, char* text, uint32_t size);
// The same over an open parser (left open).
void Terrain_ReadOverrides(WorldInfo* world, RyParser* parser);
uint32_t Terrain_FlagFromName(const char* name);
void Terrain_BuildDustMasks();
void Terrain_SetMaskWord32(uint32_t* word);
void Terrain_ClearMaskWord(uint32_t* word);
// The sound interface sample names resolve against (null: no samples).
void Terrain_SetSoundInterface(SoundInterface* sound);
// A sample's index in that interface; 0xFFFF when unknown or without one.
uint16_t Terrain_FindSample(const char* name);
// Adds the level's conveyor speeds (or, for a builder level, the unit
// direction in x-z) to the movement; returns 0.
int32_t Terrain_ApplyConveyor(float* movement, const float* direction);
// The current world's conveyor switch and the builder's play mode.
extern uint8_t gConveyorOn;
extern int32_t gBuilderPlayMode;

void Surfaces_SaveOriginals();
