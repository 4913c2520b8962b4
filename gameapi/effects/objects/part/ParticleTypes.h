#pragma once

// Particle types by name, and the release of everything a type still emits
// when it goes: the particles in flight finish, nothing new is drawn with it.

#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <cstdint>

// The index (1 .. n-1) of the type of that name, case-insensitive; -1 when
// none. Index 0 is never a type.
int32_t Particles_FindType(const char* name);

// Takes every event of the block off both queues (clock 0's first) and
// gives it back to the free-node stack. Call under the module's lock.
void Particles_DropBlockEvents(const RyPartBlock* block);

// Releases every emitter of the type: a live emitter gives its blocks to the
// release queues first; then each draw record of the type has its block
// events replaced by one stamped with the current clock of the type's layer,
// leaves its layer list and is cleared. Takes the module's lock.
void ParticleType_ReleaseEmitters(const ParticleType* type);
