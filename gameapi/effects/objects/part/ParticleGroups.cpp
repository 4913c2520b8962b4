/*
 * Thin switches over shared particle and timed-effect state. Owner-group and placed-emitter calls
 * set a flag or forward the index; timed-effect calls work on timedFx directly. Suspend and resume
 * share one slot test, while the paused query checks only the array range, so a caller can ask
 * about a slot that those two ignore.
 */
#include "gameapi/effects/objects/part/ParticleGroups.h"

#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"

namespace {

int32_t gTimedGroup = -1;

// The range test comes first so that slotWords is not indexed with a bad slot; slot 0 is refused
// even when its word is set.
bool LevelTimedSlot(int32_t slot) { return slot >= 1 && slot < 8 && timedFx.slotWords[slot] != 0; }

} // namespace

void Particles_ActivateGroup(int32_t group)
{
    if (group >= 0 && group < PARTICLE_OWNER_GROUPS)
        particleEffectSlots.active[group] = 1;
}

void Particles_ReleaseGroupEmitters(int32_t group) { Particles_ReleaseGroupHandles(group); }

void Particles_DisableGroup(int32_t slot) { ParticlePlacements_DeactivateSlot(slot); }

void Particles_EnableGroup(int32_t slot) { ParticlePlacements_ActivateSlot(slot); }

void Particles_ReleaseMarkedEmitters() { Particles_ReleaseFlaggedEmitters(); }

void Particles_SetActive(int32_t on) { particleSystem.on = on ? 1 : 0; }

void Particles_SetEmitterState(int32_t emitter, int32_t state)
{
    ParticleEmitter* e = Particles_EmitterAt(emitter);
    if (e && e->inUse)
        e->state = uint8_t(state);
}

void Particles_SetTimedGroup(int32_t handle) { gTimedGroup = handle; }

int32_t Particles_TimedGroup() { return gTimedGroup; }

void TimedFx_SuspendGroup(int32_t slot)
{
    if (!LevelTimedSlot(slot))
        return;
    for (TimedFxInstance& inst : timedFx.instances)
        if (inst.definition != -1 && inst.fileSlot == slot)
            inst.cameraDistance = TIMED_FX_SUSPENDED_TIME;
    timedFx.paused[slot] = 1;
}

void TimedFx_ResumeGroup(int32_t slot)
{
    // Resuming clears only the mark; the value that suspending wrote into each instance stays.
    if (LevelTimedSlot(slot))
        timedFx.paused[slot] = 0;
}

bool TimedFx_GroupPaused(int32_t slot) { return slot >= 0 && slot < TIMED_FX_SLOTS && timedFx.paused[slot]; }
