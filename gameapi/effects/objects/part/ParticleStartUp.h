#pragma once

// The particle system's start-up as the game runs it: the capacities it was
// started with (the block capacities stay those of the first start-up once
// the block memory is laid out), the clock callback as the engine's frame
// hook, and the block memory taken from a memory range or from heap 0.

#include <cstdint>

constexpr int32_t PARTICLE_BUILT_IN_FIRST_BLOCKS = 256;
constexpr int32_t PARTICLE_BUILT_IN_SECOND_BLOCKS = 32;
constexpr int32_t PARTICLE_PERM_SECOND_BLOCKS = 32;
constexpr int PARTICLE_FOLDER_BYTES = 64;

struct ParticleStartUpState {
    int32_t firstBlocks = PARTICLE_BUILT_IN_FIRST_BLOCKS;
    int32_t secondBlocks = PARTICLE_BUILT_IN_SECOND_BLOCKS;
    int32_t emitterCapacity = 0;
    int32_t typeCapacity = 0;
    uint32_t switchedOff = 0; // the block memory is not laid out while set
    uint32_t initialised = 0;
    char folder[PARTICLE_FOLDER_BYTES] = {};
    // The block memory of a start-up without a memory range, kept for the
    // next one.
    uint8_t* heapBlocks = nullptr;
    uint32_t heapBytes = 0;
};
extern ParticleStartUpState particleStartUp;

// Starts the particle system: the block capacities from the arguments the
// first time (later start-ups keep the first ones and their memory), the
// emitter and type capacities (at most the pools' sizes), the clock callback
// as the engine's frame hook, types and emitters reset, the block memory laid
// out on the second range when there is a second cursor, else on the first,
// else on heap 0, and the renderer's base matrix turned a quarter turn about
// x. A range too small for the blocks fails (false) with nothing written and
// its cursor unchanged.
bool Particles_Init(uint8_t** cursor, uint8_t* end, uint8_t** secondCursor, uint8_t* secondEnd, const char* folder,
                    int32_t firstBlocks, int32_t secondBlocks, int32_t emitterCapacity, int32_t typeCapacity);
// The permanent start-up: the permanent range as both ranges, 32 second
// blocks, then the shader table filled (Particles_InstallMaterials).
bool Particles_InitPerm(uint8_t** cursor, uint8_t* end, const char* folder, int32_t firstBlocks,
                        int32_t emitterCapacity, int32_t typeCapacity);
// The engine's frame hook: keeps the two particle clocks in range, the draw
// clocks and the types' draw times moving with a rebased clock.
void ParticleClockCallback();
// The base matrix the renderer faces quads of facing-matrix types by.
void Particles_SetBaseMatrix(float out[16]);
// The permanent start-up under its second name.
inline bool ParticleSys_Init(uint8_t** cursor, uint8_t* end, const char* folder, int32_t firstBlocks,
                             int32_t emitterCapacity, int32_t typeCapacity)
{
    return Particles_InitPerm(cursor, end, folder, firstBlocks, emitterCapacity, typeCapacity);
}
