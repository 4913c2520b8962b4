#pragma once

// The keyed values of the effect and particle holder objects the level
// editor places ("PartsHolder", "ParticlesHolder"): the effect or particle
// type's name (key 1), the rate (key 2), the state (3), the state at
// start (4), the scale (5) and the fixed effect (6). The holder objects
// belong to the effects and particle system.

#include <cstdint>

enum EffectHolderKind : int32_t {
    kEffectHolderParts = 0,
    kEffectHolderParticles = 1,
};

// The bytes read (written); 0 when the holder has no such value.
int32_t EffectHolder_GetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, void* out,
                            int32_t limit);
int32_t EffectHolder_SetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, const void* in,
                            int32_t limit);
