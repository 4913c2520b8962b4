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
// The game's particle names the level load's table starts with (set at
// start-up; none until then), and the load's call with them.
void LevelParticles_SetNameList(const char* const* list);
void LevelParticles_Load(WorldInfo* world);
void LevelParticles_LoadPar(WorldInfo* world);
// The effect table from the bump region: the game's names, then the defined
// game-wide definitions, resolved against the group first.
LevelEffectTable* LevelEffects_Build(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t group);
void ObjTable_StartEffectByIndex(const LevelEffectTable* table, int32_t index, const float* position);

// The game-wide particle groups loaded at start-up from "stuff\char.ptl" and
// "stuff\general.ptl" (-1 not loaded); a suspend disables them too.
void LevelParticles_SetGameGroups(int32_t characters, int32_t general);
// Suspend stops the level's placed emitters, the animation set's emitters
// and the game-wide groups; resume lets the level's group and the animation
// set run again. Resume does not re-enable the game-wide groups.
void LevelParticles_Suspend(WorldInfo* world);
void LevelParticles_Resume(WorldInfo* world);
// A level start: the level's emitters are released and its groups start
// again, so the placed emitters run afresh.
void LevelParticles_Restart(WorldInfo* world);
// Pause and release the level's timed-effect group.
void LevelEffects_Suspend(WorldInfo* world);
void LevelEffects_Resume(WorldInfo* world);
// Switches the emitter at the named particle type's index on (state 2) or
// off (0); an unknown name does nothing.
void Particles_SetEmitterStateByTypeName(const char* typeName, int32_t on);
// The level's effect links ("%s.fxl"): particle types bound to the specials
// of its scene (slot 0: the level scene, the common one in the second table).
// A file with a refused record or a record cut short is dropped with one log
// line. The links stay the loaded world's until that world's effects go.
void LevelParticles_LoadLinks(WorldInfo* world);
void LevelParticles_ReleaseLinks(const WorldInfo* world);
