#pragma once

// Services of the effects library: the keyword handlers an effect instance
// file is read with (they act on the current effect set) and the particle
// definition file loader.

#include "ry2api/rycore/ryparse.h"

struct VfxSet;

// The set the instance commands fill; null outside a file read.
extern VfxSet* vfxCurrentSet;

void Vfx_CmdBeginInst(RyParser* parser);
void Vfx_CmdVfx(RyParser* parser);
void Vfx_CmdMatrix(RyParser* parser);
void Vfx_CmdEndInst(RyParser* parser);

// What a particle definition file loads.
struct ParticleDefinitionResult {
    void* types;
    int32_t typeCount;
};
// Loads a ".par" file; non-zero on success.
int32_t Particles_LoadDefinitionFile(const char* name, int32_t kind, ParticleDefinitionResult* result, int32_t flag);
