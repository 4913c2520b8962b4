#pragma once

// The particle system over the block pools: the type table with its scaled
// copies, the prepared draw blocks, the emitter pool, the spawn kinds, the
// emission calls game code makes, the layer drawing and the frame step with
// the emitters placed by level particle files.
//
// Emitter handles are 16-bit pool indices kept by their users, -1 for none;
// the calls that end an emitter set the caller's handle back to -1.

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleEmitterUpdate.h"
#include "gameapi/effects/objects/part/ParticleStartUp.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include <cstdint>

struct RYMTL;

constexpr int PARTICLE_GROUP_NAMES = 32;
constexpr int PARTICLE_NAME_BYTES = 16;
constexpr int PARTICLE_SCALED_CACHE = 20;
constexpr int PARTICLE_PREPARED_BLOCKS = 64;
constexpr int PARTICLE_EMITTER_POOL = 256;
constexpr int PARTICLE_EMITTER_BLOCKS = 32; // blocks one emitter may hold
constexpr int PARTICLE_FILE_SLOTS = 8;
constexpr int PARTICLE_PLACEMENTS = 512;
constexpr int32_t PARTICLE_PLACEMENT_IDLE = 99999; // in use, not running
constexpr int PARTICLE_SPAWN_KINDS = 13;
constexpr int PARTICLE_SHADER_KINDS = 20;
constexpr int PARTICLE_SHADER_VARIANTS = 5; // the material sets, one per particle texture
constexpr int PARTICLE_NORMAL_BLOCKS = 512;
constexpr int PARTICLE_REDUCED_BLOCKS = 128;
constexpr int PARTICLE_SMALL_BLOCKS = 32;

// The prepared draw data of a type, as the block drawing reads it, in a
// prepared block of the work-block pool. The preparation's rows land in the
// render definition: gravity; the texture rectangle (the biased params / 255);
// {prepA, prepB, prepC} as frame count, trail length and trail step; the
// bounds centre and the inverse of a tenth of its smallest edge; prepD in
// the flag word; and the 64 life samples. The box itself is kept beside it.
struct ParticlePreparedBlock {
    RyPartRenderDef def;
    float boxMin[3];
    float boxMax[3];
    uint8_t spare[PARTICLE_WORK_BLOCK_BYTES - sizeof(RyPartRenderDef) - 24];
};
static_assert(sizeof(ParticlePreparedBlock) == PARTICLE_WORK_BLOCK_BYTES);
static_assert(sizeof(RyPart) == 32);
static_assert(sizeof(RyPartKey) == 64);

struct ParticleScaledEntry {
    int32_t base;
    int32_t copy;
    float scale; // 0: free
};

// An emitter placed by a level particle file; `emitter` -1 is a free record.
struct ParticlePlacement {
    float position[3];
    int32_t type = -1;
    int32_t emitter = -1; // -1 free, PARTICLE_PLACEMENT_IDLE not running, else a handle
    int16_t drawAngles[2];
    int16_t spawnAngles[3];
    float timeOffset;
    char typeName[PARTICLE_NAME_BYTES + 1];
    int32_t ownerWords[3];
    int16_t planeParam;
    int16_t planeAngle;
    float planeHeight;
    float bounce;
    int16_t ownerTag;
    uint16_t drawTag;
    uint8_t tagMode;
    uint8_t slot;
    uint8_t layerMask;
    uint8_t useFacing;
    int16_t facingAngles[2];
    float scale;
};

struct ParticleFileSlot {
    bool inUse;
    const RyGScene* owner;
    uint8_t fileFlag;
    uint8_t scaledPlacements;
    uint32_t active;
};

// The block drawing routine: the drawing hands it each chain in view.
using ParticleDrawBlocksFn = void (*)(const RyPartBlock* first, RyPartRenderDef* def, RYMTL* shader, float time,
                                      const float* transform, int32_t mode, float paramC, float paramD, float emitFar,
                                      float paramB);

struct ParticleSystemState {
    // The type table's records; particleModule.types points into them.
    ParticleType records[PARTICLE_TYPE_SLOTS];
    char groupNames[PARTICLE_GROUP_NAMES][PARTICLE_NAME_BYTES + 1];
    ParticleScaledEntry scaled[PARTICLE_SCALED_CACHE];
    // Prepared draw blocks: [0, preparedUsed) handed out, the rest free.
    ParticlePreparedBlock* prepared[PARTICLE_PREPARED_BLOCKS];
    int32_t preparedCount;
    int32_t preparedUsed;
    // The emitter pool: entries [inUse, 256) of the free list are free.
    ParticleEmitter emitters[PARTICLE_EMITTER_POOL];
    int16_t freeList[PARTICLE_EMITTER_POOL];
    int32_t emittersInUse;
    // Switches and the frame step.
    float frameStep;
    uint8_t on;
    uint8_t paused;
    uint8_t ready;
    uint8_t update;
    float drawClocks[2];
    uint32_t suppression;
    uint32_t alwaysRebuildBounds;
    uint32_t smallMaterialReady;
    uint32_t frameParity;
    // Drawing.
    ParticleDrawBlocksFn drawBlocks;
    RYMTL* shaders[PARTICLE_SHADER_KINDS * PARTICLE_SHADER_VARIANTS];
    uint8_t variantPresent[PARTICLE_SHADER_VARIANTS];
    float quadMatrix[16];
    // Files and placements.
    ParticleFileSlot slots[PARTICLE_FILE_SLOTS];
    ParticlePlacement placements[PARTICLE_PLACEMENTS];
    int32_t placementsInUse;
    uint32_t refreshPending;
    int32_t refreshCursor;
    int32_t sweepCounter;
    int32_t sweepIndex;
    uint32_t lastFrame;
    uint8_t stepped;
};
extern ParticleSystemState particleSystem;

// ---- start-up

// A fresh system for tests and tools: the type table with the template
// "null" in slot 0, the emitter pool, the block pools (512 normal blocks, 128
// with reduced effects, and 32 small ones) and the prepared blocks, laid out
// anew (any recorded block memory is forgotten) on the arena cursor, or on
// the system's own storage when the cursor is null; sets the ready switch.
// The game starts the system with the capacities form (ParticleStartUp.h).
void Particles_Init(uint8_t** arenaCursor, bool reducedEffects);
// Puts the template type into slot 0 and frees every other slot.
void Particles_InitTypes();
// The built-in default record the template and every file record start from.
ParticleType ParticleType_Template();
void Particles_InitEmitterPool();
// Fills variant 0 of the shader table afresh with one listed default
// material of the render core per draw kind (the render core's shader
// manager gives each its particle shaders when the drawing sets the
// particle mode) and marks the small-block material ready. False when the
// material pool ran out: the entries made so far stay, the rest are null
// (those kinds are not drawn) and the small-block material is not ready.
bool Particles_InstallMaterials();

// ---- types

// The clock of a type: the screen clock for layers 4 and 5.
float ParticleType_Clock(const ParticleType* type);
int32_t ParticleType_ClockIndex(const ParticleType* type);
// The loaded record at a slot, or null.
ParticleType* Particles_TypeAt(int32_t index);
int32_t Particles_TypeIndex(const ParticleType* type);
// The particles one emitter can hold: (trail copies + 1) x the rate times
// the share of a lifetime spent bursting, at least one per copy.
int32_t ParticleType_ComputeMaxLive(const ParticleType* type);
// Recomputes a type's maxLive and hands it to its running placed emitters.
void Particles_UpdateMaxLive(int32_t index);
int32_t Particles_GetScaledType(int32_t type, float scale);
void Particles_RefreshType(ParticleType* base);
// The editor's create: the template in the first free slot, named Type%04d.
ParticleType* Particles_CreateType();
// Removes a type: its prepared block, emitters and table entry go.
void Particles_RemoveType(int32_t index);
// Evaluates a curve at t: linear between the first enclosing pair, 0 outside.
float ParticleCurve_Eval(const ParticleCurve& curve, float t);

// ---- type files

// Reads a ".ptl" file into a file slot; mode 0 the permanent file, 1 a
// level file (owner its scene), 2 the characters' file. The slot, or -1.
int32_t Particles_LoadTypeFile(const char* path, int32_t mode, const RyGScene* owner);
// The level load's name for the same loader.
inline int32_t Particles_LoadPtlFile(const char* path, int32_t mode, const RyGScene* scene)
{
    return Particles_LoadTypeFile(path, mode, scene);
}
// The same from the buffered data file, already open for reading; the file
// is left open. The slot, or -1.
int32_t Particles_ReadTypeStream(int32_t mode, const RyGScene* owner);
// Releases a file slot: slot 0 removes every type but the template; the
// others free their placements (stopping their emitters).
void Particles_UnloadTypeSlot(int32_t slot);

// ---- prepared draw data

void Particles_PrepareType(ParticleType* type);
// Gives the block of the type drawn longest ago (age above 0) back; false
// when no type qualifies.
bool Particles_EvictPrepared();
void Particles_ReturnPrepared(ParticleType* type);

// ---- emitters

ParticleEmitter* Particles_EmitterAt(int32_t index);
// Takes a record from the pool's free list, reset as every emitter starts;
// null when the pool is empty.
ParticleEmitter* Particles_TakeEmitter();
// The first burst of an emitter on its type's cycle grid, shifted by the
// offset (none with random burst or pause lengths: the burst starts now).
void ParticleEmitter_SetBurstTiming(ParticleEmitter* emitter, const ParticleType* type, float offset);
void Particles_CreateEmitter(int16_t* handle, int32_t type, float x, float y, float z);
void Particles_StartEmitter(int16_t* handle, int32_t type, const float* position, const float* sweep,
                            const float* velocity, int32_t cycles);
void Particles_StartEmitterScaled(int16_t* handle, int32_t type, const float* position, const float* sweep,
                                  const float* velocity, int32_t cycles, float scale);
void Particles_StartEmitterAt(int16_t* handle, int32_t type, const float* position, int32_t cycles);
void Particles_SetEmitterPos(int32_t index, float x, float y, float z);
// The scripts' name for the same move of a running emitter.
inline void Particles_MoveEmitter(int32_t index, float x, float y, float z) { Particles_SetEmitterPos(index, x, y, z); }
void Particles_SetEmitterMatrix(int32_t index, const float* matrix);
void Particles_PrewarmEmitter(int32_t index, float seconds);
void Particles_ReleaseEmitterBlocks(int16_t* handle);
void Particles_FlushAllEmitters();
// Gives the emitter the blocks its wanted count needs.
void Particles_AllocEmitterBlocks(ParticleEmitter* emitter);
// The pool's part of ending an emitter: burst entries cleared, out of the
// running list, the index back on the free list.
void ParticleEmitter_Free(ParticleEmitter* emitter);
bool ParticleEmitter_IsBurst(const ParticleEmitter* emitter, const ParticleType* type);

// ---- the store's shared steps

float Particles_CameraDistance(const float* point);
// The divisor a rate is paced by: never below 4 particles per second, or
// below the rate itself when that is under 4.
float Particles_EffectiveDivisor(const ParticleType* type, float rate);
float Particles_Random();
// A float angle as 16-bit angle units: truncated, then its low 16 bits
// (any finite value; 0 for one that is not).
int32_t Particles_AngleUnits(float angle);

// ---- spawning

ParticleEmitCallback Particles_SpawnFn(int32_t spawnKind);
// The start motion a type's spawnShape selects (null: none), run on every
// new particle before the emitter's origin and velocity are added.
constexpr int PARTICLE_START_MOTION_KINDS = 7;
ParticleSpawnShapeFn Particles_StartMotionFn(int32_t kind);
// Kind 5: the velocity is pulled back against the horizontal offset, the
// particle starts lower the further out it is, and its key rate is spread
// by the C library's rand() towards longer lives.
void ParticleStartMotion_Kind5(ParticleEmitter* emitter, const ParticleType* type, RyPart* particle);
// The slot of an emitter's ring, or null.
RyPart* ParticleEmitter_Slot(ParticleEmitter* emitter, const ParticleType* type, int32_t slot);

// ---- emission

void Particles_Emit(int32_t type, const float* position, const float* velocity, const float* sourceMotion,
                    int32_t rate, float window, const float* emitMatrix, const float* drawMatrix, uint16_t drawOrder,
                    uint8_t distanceOrder);
uint16_t Particles_EmitDrawOrder(const ParticleType* type);
void Particles_EmitVel(int32_t type, const float* position, const float* velocity, int32_t rate, float window,
                       const float* emitMatrix, const float* drawMatrix);
void Particles_EmitVelTimed(int32_t type, const float* position, const float* velocity, int32_t amount,
                            const float* emitMatrix, const float* drawMatrix);
int32_t Particles_EmitVelScaled(int32_t type, const float* position, const float* velocity, int32_t rate,
                                float window, const float* emitMatrix, const float* drawMatrix, float scale);
int32_t Particles_EmitScaled(int32_t type, const float* position, int32_t rate, float window,
                             const float* emitMatrix, const float* drawMatrix, float scale);
void Particles_EmitAngled(int32_t type, const float* position, int32_t rate, float window, int16_t angleA,
                          int16_t angleB, const float* drawMatrix);
void Particles_EmitAngledTimed(int32_t type, const float* position, int32_t amount, int16_t angleA, int16_t angleB,
                               const float* drawMatrix);
void Particles_EmitAt(int32_t type, const float* position, int32_t amount, int32_t angleA, int32_t angleB);
// The matrix of the two emission angles.
void Particles_AngledMatrix(float out[16], int16_t angleA, int16_t angleB);

// ---- drawing

void Particles_RenderLayer(int32_t word, int32_t layer);
void Particles_RenderLayer2();
void Particles_SetSuppression(uint32_t on);

// ---- frame step and placed emitters

// The names the frame step's steps also go by.
inline void Particles_ProcessExpiryList(int32_t list) { Particles_ProcessEvents(list); }
inline void Particles_UpdateLinkedEmitters() { ParticleEmitters_ApplySwitches(); }
inline void Particles_UpdateEmitters() { ParticleEmitters_Update(); }

void Particles_Update(int32_t paused);
// The frame step at most once per rendered frame (the framework's paused
// step and its frame call meet in one frame).
void Particles_UpdateOncePerFrame(int32_t paused, uint32_t frame);
// The frame step: the engine's particle time step once the framework set
// it, else 1/60.
float Particles_FrameStep();
void ParticlePlacements_Reset();
void ParticlePlacements_ActivateSlot(int32_t slot);
void ParticlePlacements_DeactivateSlot(int32_t slot);
void ParticlePlacements_Refresh(int32_t count);
void ParticlePlacement_Start(int32_t index);
