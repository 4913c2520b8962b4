#pragma once

// The level's own particle and timed-effect files ("%s.ptl", "%s.par"),
// their handles in the world, the level's particle table and the level's
// effect table through which game code starts effects by a fixed index.

#include <cstdint>

struct WorldInfo;

struct LevelEffectEntry {
    int32_t index; // timed-effect definition, -1 unresolved
    char name[16];
};
struct LevelEffectTable {
    int32_t nameCount;
    int32_t capacity;
    LevelEffectEntry* entries;
};

constexpr int32_t kLevelEffectCapacity = 64;
constexpr int32_t kLevelParticleCapacity = 400;
// Level flags that keep the ".par" file and the effect table out.
constexpr uint32_t kLevelNoEffects = 0x20u | 0x40u | 0x80u;

// The game's effect names (indices 0.. mean these in every level).
extern const char* const kGameEffectNames[];
void LevelEffects_SetNameList(const char* const* list);
int32_t LevelEffects_NameCount();

void LevelParticles_LoadPtl(WorldInfo* world, const char* const* names, int32_t capacity, int32_t nameCount);
void LevelParticles_LoadPar(WorldInfo* world);
// The effect table from the bump region: the game's names, then the defined
// game-wide definitions, resolved against the group first.
LevelEffectTable* LevelEffects_Build(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t group);
void ObjTable_StartEffectByIndex(const LevelEffectTable* table, int32_t index, const float* position);
