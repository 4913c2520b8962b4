#pragma once

// The particle renderer's material sets: per particle texture, twenty
// materials that share the texture and differ in their blend and render
// states. Set n fills variant n of the particle system's shader table.

#include <cstdint>

constexpr int32_t kParticleMaterialSets = 5;
constexpr int32_t kParticleMaterialsPerSet = 20;

// Builds set n (0 to 4; others do nothing) from the texture; the region is
// the caller's load memory, not needed by the texture loader here.
void ParticleMaterials_BuildSet(int32_t set, uint8_t* region, uint8_t* regionEnd, const char* textureName);
// The start-up's sets: one per particle texture folder, "stuff\\particle_02"
// to "stuff\\particle_04" into sets 2 to 4 (set 0 is the particle system's own).
void ParticleMaterials_BuildPermSets();
// The number of sets built (the start-up's and these).
int32_t ParticleMaterials_BuiltCount();
// The texture loader the sets use (tests put their own here).
extern int (*gParticleMaterialTextureLoad)(const char* name);
