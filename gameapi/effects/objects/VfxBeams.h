#pragma once

// Beam instances of an effect set: started and refreshed each frame under an
// id the caller keeps, faded out and released once no longer refreshed. The
// records and their points come from the owning thing's pools.

#include "gameapi/lights/EnvironmentEffects.h"

#include <cstdint>

class VfxThing;

// The process-wide next beam id (0 after the largest i32).
extern int32_t gVfxNextBeamId;

// Starts or refreshes the beam of the caller's id; a new beam writes its id.
// Null without effect data or memory. With the chain flag, the beam started
// before it in the frame continues into it.
Beam* Vfx_StartBeam(VfxThing* thing, int32_t* id, const float* start, const float* end,
                    const EffectBeamType* definition, int32_t chain);
// A reset record owned by the thing (from its pool, else the heap).
Beam* VfxBeam_Alloc(VfxThing* thing);
// Ends a beam: out of the set (chain links to it cleared), reset, its points
// back in its owner's pool, the record in the thing's pool.
void VfxBeam_Release(VfxThing* thing, Beam* beam);
inline int32_t VfxBeam_Update(Beam* beam, float dt) { return Beam_Update(beam, dt); }
// The set's beam step: every running beam updated, the ended ones released.
void VfxBeams_Update(VfxThing* thing, float dt);
// Every running beam back to the pool.
void VfxBeams_ReleaseAll(VfxThing* thing);
// Frees the running beams, both pools and their points to the heap.
void VfxBeams_FreeAll(VfxThing* thing);
