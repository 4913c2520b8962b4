#pragma once

// Effect spawning for gameplay code: spawn routines that check their
// arguments and hand the request to the particle system or the placed-effect
// system, and the effect slot table, one effect reference per gameplay use,
// filled at start-up from "stuff\ParticleEffectTypes.txt" so that data can
// switch a use between a particle type and a placed effect.

#include <cstdint>

struct WorldInfo;

// A 16-bit index (0xFFFF none) and a flag half whose bit 0 says the index
// names a placed-effect definition.
struct EffectRef {
    uint16_t index;
    uint16_t flags;
};
constexpr uint16_t kEffectNone = 0xFFFF;
constexpr uint16_t kEffectRefVfx = 0x1;

constexpr int32_t kEffectSlots = 201;
constexpr int32_t kEffectKeyRows = 201;
constexpr int32_t kEffectNameBytes = 22;
constexpr int32_t kEffectSlotRain = 155;

struct EffectKeyRow {
    const char* key; // null: an empty row
    uint32_t slot;
    uint16_t gameKind; // 0: every game kind
};
extern const EffectKeyRow kEffectKeys[kEffectKeyRows];
// The effect names the last load read, one per key row.
extern char gEffectKeyNames[kEffectKeyRows][kEffectNameBytes];
extern EffectRef gEffectSlots[kEffectSlots];
// The game's default debris particle type (-1 none), set with the effect table.
extern int32_t gEffectDefaultDebrisType;


uint32_t Effect_Spawn(int32_t type, const float* position, int32_t parameter);
uint32_t Effect_SpawnXYZ(int32_t type, float x, float y, float z, int32_t parameter);
uint32_t Effect_SpawnRef(EffectRef ref, const float* position, int32_t parameter);
uint32_t Effect_SpawnRefXYZ(EffectRef ref, float x, float y, float z, int32_t parameter);
// The effect of a slot of the table at a point; nothing for a slot outside it.
uint32_t Effect_SpawnSlot(int32_t slot, const float* position);
uint32_t Effect_EmitBurst(int32_t type, const float* position, int32_t amount, const float* velocity);
uint32_t Effect_EmitBurstTurned(int32_t type, const float* position, int32_t amount, const float* matrix);
uint32_t Effect_EmitAngled(int32_t type, const float* position, int32_t amount, int32_t yaw, int32_t pitch);
uint32_t Effect_StartEmitter(int32_t type, const float* position, const float* a, const float* b);
int32_t Effect_FindParticleType(const char* name);
// The slot a key names (the first row with the key), -1 for none.
int32_t EffectSlot_FindByKey(const char* key);
// Count particles of the slot a key names at a point, over dt; nothing for no such slot or a
// slot that names a placed effect.
void EffectSlot_EmitParticles(const char* key, const float* at, int32_t count, float dt);
// A flickering bolt between two points for this frame (colour: bits 0-7
// red, 8-15 green, 16-23 blue, 24-31 alpha); nothing for a null or
// zero-length bolt.
constexpr uint32_t kEffectBoltColour = 0xFF808040u;
void Effect_DrawBolt(const float* from, const float* to, uint32_t colour);

void EffectSlots_Load(const char* path, int16_t gameKind);
void Effect_UpdateRain(const WorldInfo* world, int32_t type);
