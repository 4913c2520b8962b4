#pragma once

// Level-wide switches over the particle groups and the timed-effect groups:
// what the level code flips when play is suspended (a cutscene, a menu) and
// resumed. Particle file groups are the type-file slots with their placed
// emitters; animation-set groups are the owner groups of the effect slots;
// timed-effect groups are the ".par" file slots.

#include <cstdint>

// The time value a suspended timed effect is given, as a fresh one starts.
constexpr float TIMED_FX_SUSPENDED_TIME = 9999.9f;

// Animation-set groups: activate marks the group live again; release ends
// the emitters its effect slots hold.
void Particles_ActivateGroup(int32_t group);
void Particles_ReleaseGroupEmitters(int32_t group);
// Particle file groups: disable stops their placed emitters and keeps them
// out of the refresh; enable lets them start again.
void Particles_DisableGroup(int32_t slot);
void Particles_EnableGroup(int32_t slot);
// Ends every emitter whose release flag is set.
void Particles_ReleaseMarkedEmitters();
// The particle system's active switch.
void Particles_SetActive(int32_t on);
// Sets an emitter's state word (0 off, 2 on); an index outside the pool or a
// free emitter is ignored.
void Particles_SetEmitterState(int32_t emitter, int32_t state);
// The file group the level's particles belong to (-1 none).
void Particles_SetTimedGroup(int32_t handle);
int32_t Particles_TimedGroup();

// Timed-effect groups (".par" slots 1 to 7): suspend gives every running
// effect of the group the suspended time value and marks the group paused
// (its effects are not played); resume clears the mark. A slot not in use,
// or outside 1 to 7, is ignored.
void TimedFx_SuspendGroup(int32_t slot);
void TimedFx_ResumeGroup(int32_t slot);
bool TimedFx_GroupPaused(int32_t slot);
