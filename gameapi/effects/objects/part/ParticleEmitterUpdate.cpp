/*
 * Turns numbered switches into emitter states and then carries each emitter through its burst
 * cycle, spawning the particles that have come due and playing the type's sounds. Both passes walk
 * the same emitter list and share particleFrame, which holds the switches, the queued switch
 * writes, the filters and the random seed. Progress is kept in each emitter as times:
 * lastEmissionTime paces single particles, while nextBurstStart and burstEnd mark the bursts. An
 * emitter that is off still moves through these times but spawns nothing.
 */
#include "gameapi/effects/objects/part/ParticleEmitterUpdate.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>

ParticleFrameState particleFrame;

namespace {

ParticleModule& M = particleModule;
ParticleFrameState& F = particleFrame;

const ParticleType* TypeOf(const ParticleEmitter& e)
{
    return e.type < M.types.size() ? M.types[e.type] : nullptr;
}

bool RealTime(const ParticleType* type)
{
    return type->timingKind == 4 || type->timingKind == 5;
}

float ClockFor(const ParticleType* type)
{
    return RealTime(type) ? M.clocks[1] : M.clocks[0];
}

bool HasSample(const ParticleSound& s)
{
    // Two different values mark an empty sound entry, and both have to be tested.
    return s.sample != -1 && s.sample != PARTICLE_SOUND_NONE;
}

float Random()
{
    // All draws share the one seed in the frame state, so the order in which emitters are updated
    // affects the numbers each of them gets.
    return RyRandFloatSeeded(&F.seed);
}

void MarkNeeded(const ParticleType* type)
{
    int32_t indices[PARTICLE_TYPE_SOUNDS];
    int32_t n = 0;
    // Negative samples other than the two empty markers pass HasSample, so the sign is checked too
    // before the value is used as an index.
    for (const ParticleSound& s : type->sounds)
        if (HasSample(s) && s.sample >= 0)
            indices[n++] = s.sample;
    if (n)
        Sfx_MarkSamplesNeeded(gSoundSystem, indices, n);
}

// The voice handles live in the type's sound entries, which the loaded type
// owns; the type table only hands out read-only pointers.
void PlaySounds(const ParticleEmitter& e, const ParticleType* type, int32_t mode, float volume)
{
    if (!gSoundSystem)
        return;
    auto* sounds = const_cast<ParticleSound*>(type->sounds);
    for (int i = 0; i < PARTICLE_TYPE_SOUNDS; ++i)
        if (HasSample(sounds[i]) && sounds[i].trigger == mode)
            Sfx_Play(gSoundSystem, sounds[i].sample, e.position, &sounds[i].voice, volume, 1.0f, -1, 0, 8);
}

bool IgnoresLimits(const ParticleType* type)
{
    return (type->flags & 1) || RealTime(type);
}

bool InsideLimits(const ParticleType* type, float distance)
{
    if (IgnoresLimits(type))
        return true;
    // Distances equal to a limit count as inside, and a far distance of zero means no far limit.
    return !(distance < type->nearDistance || (type->farDistance != 0.0f && distance > type->farDistance));
}

bool GroupMatches(const ParticleEmitter& e)
{
    // Zero on either side means no group, which matches everything.
    return !(F.groupFilter != 0 && e.group != 0 && e.group != F.groupFilter);
}

bool ViewMatches(const ParticleEmitter& e)
{
    // Only the low eight bits count, and an emitter with none of them set matches no view.
    return (uint8_t(e.viewMask) & uint8_t(F.viewMask)) != 0;
}

void QueueSwitch(int32_t number, uint8_t value)
{
    // Works as a ring: queued keeps counting past the size, and the newest writes replace the
    // oldest.
    F.queue[F.queued % PARTICLE_SWITCH_QUEUE] = {number, value};
    ++F.queued;
}

// A one-burst emitter starts its burst at the game clock.
void RestartBurst(ParticleEmitter& e, const ParticleType* type)
{
    const float clock = ClockFor(type);
    if (type->burstRange == 0.0f && type->gapRange == 0.0f) {
        // With fixed lengths the start is snapped to the cycle: burst 1 and gap 2 make a cycle of
        // 3, so clock 7.5 gives a start of 6.
        const float cycle = type->gapBase + type->burstBase;
        e.nextBurstStart = cycle > 0.0f ? std::floor(clock / cycle) * cycle : clock;
        if (type->kind == PARTICLE_KIND_SMALL && type->gapBase == 0.0f)
            e.emitCounters[0] = e.emitCounters[1] = 0;
    } else {
        e.nextBurstStart = clock;
    }
    e.burstEnd = e.nextBurstStart + type->burstBase + Random() * type->burstRange;
    e.burstStart = -10.0f;
    e.hidden = 0;
    // Moves both ends by the same amount, so the burst starts now and keeps its length: 6 to 7 at
    // clock 7.5 becomes 7.5 to 8.5.
    const float shift = M.clocks[0] - e.nextBurstStart;
    e.nextBurstStart += shift;
    e.burstEnd += shift;
    e.lastEmissionTime = M.clocks[0];
}

void UpdateEmitter(ParticleEmitter& e, const ParticleType* type)
{
    const float clock = ClockFor(type);
    if (type->activation == 0)
        e.state = PARTICLE_EMITTER_OFF;
    else if (type->activation == 2)
        e.state = PARTICLE_EMITTER_ON;
    // The emitter's own setting comes after the type's and so wins over it. Values other than 0
    // and 2 leave the state alone, which lets a burst started by a switch carry on.
    if (e.stateAtInit == 0)
        e.state = PARTICLE_EMITTER_OFF;
    else if (e.stateAtInit == 2)
        e.state = PARTICLE_EMITTER_ON;
    if (e.hidden)
        return;

    const float distance = ParticleEmitter_CameraDistance(&e);
    e.cameraDistance = distance;
    if (e.state != PARTICLE_EMITTER_OFF &&
        (!InsideLimits(type, distance) || !GroupMatches(e) || !ViewMatches(e)))
        e.state = PARTICLE_EMITTER_OFF;

    const float range = ParticleType_SoundRange(type);
    bool inRange = false;
    float volume = 1.0f;
    if (range > distance) {
        inRange = true;
        MarkNeeded(type);
        // Falls off in a straight line: range 20 at distance 5 gives 0.75. At the range itself the
        // emitter is already silent.
        volume = (range - distance) / range;
    }
    // Evaluated again at each use, because the burst loop can turn the emitter off or clear its
    // sounds partway through.
    auto audible = [&]() { return e.soundsEnabled && e.state != PARTICLE_EMITTER_OFF && inRange; };
    if (audible())
        PlaySounds(e, type, PARTICLE_SOUND_CONTINUOUS, volume);

    const int32_t c = type->emissionCount;
    const float rate = Particles_EffectiveDivisor(type, float(c));

    // Has to come before the emission loop, which spawns nothing while the emitter holds no
    // blocks.
    if (e.state != PARTICLE_EMITTER_OFF)
        ParticleEmitter_SizeBlocks(&e, type, rate);

    // A running emitter's particles are kept relative to it (the drawing
    // places them at its position), so they start at the drift alone.
    for (int i = 0; i < 3; ++i) {
        e.displacement[i] = e.velocity[i] * (clock - e.startTime);
        e.spawnOrigin[i] = e.displacement[i];
    }

    // The divisor stretches the time between particles: a count of 30 with divisor 1.5 gives 0.05.
    const float period = c > 0 && rate != 0.0f ? rate / float(c) : 0.0f;
    float next = e.lastEmissionTime + period;
    int32_t transitions = 0;
    bool first = true;
    bool ended = false;
    // Catches up on every step due since the last call, up to a fixed number; steps left over stay
    // due, since lastEmissionTime only moves as far as the loop got.
    for (int32_t n = 0; n < PARTICLE_FRAME_STEPS && !ended && clock + F.timeOffset > next; ++n) {
        float gap = 0.0f;
        // Runs the burst cycle up to this step, ending and starting bursts in turn. For a burst
        // from 0 to 1 with a gap of 2, step 1 ends it and sets the next start to 3; step 3 then
        // begins the burst lasting to 4.
        while (!ended && transitions < PARTICLE_FRAME_STEPS && next >= e.burstEnd && next >= e.nextBurstStart) {
            ++transitions;
            if (e.nextBurstStart < e.burstEnd) {
                e.burstStart = e.nextBurstStart;
                gap = type->gapBase + Random() * type->gapRange;
                e.nextBurstStart = e.burstEnd + gap;
                if (e.state == PARTICLE_EMITTER_ONE_BURST)
                    e.state = PARTICLE_EMITTER_OFF;
                // Positive lives count burst ends down to the emitter's release, negative ones
                // count up to switching it off for good, and zero sets no limit.
                if (e.lives > 0) {
                    if (--e.lives == 0) {
                        Particles_ReleaseEmitter(&e.effectHandle);
                        e.soundsEnabled = 0;
                        // Its last burst is over: nothing more is emitted.
                        next += 99999.0f;
                        ended = true;
                    }
                } else if (e.lives < 0) {
                    if (++e.lives == 0) {
                        e.stateAtInit = PARTICLE_EMITTER_OFF;
                        e.state = PARTICLE_EMITTER_OFF;
                    }
                }
                // Comes after the state changes above, so an emitter they turned off plays no end
                // sound.
                if (audible())
                    PlaySounds(e, type, PARTICLE_SOUND_BURST_END, volume);
            } else {
                e.burstEnd = e.nextBurstStart + type->burstBase + Random() * type->burstRange;
                if (audible())
                    PlaySounds(e, type, PARTICLE_SOUND_BURST_START, volume);
                gap = 0.0f;
            }
        }
        if (ended) {
            e.lastEmissionTime = next;
            break;
        }
        if (gap != 0.0f) {
            // Jumps over the gap: the period added below puts the next step exactly on the new
            // burst's start.
            next = e.nextBurstStart - period;
        } else if (e.blockCount && e.state != PARTICLE_EMITTER_OFF) {
            RyPart* p = e.emit ? e.emit(&e, type, next) : nullptr;
            if (first && p && type->setupFirst && F.setupParticle)
                F.setupParticle(&e, type, p);
            first = false;
            if (audible())
                PlaySounds(e, type, PARTICLE_SOUND_EACH, volume);
        }
        // Moves on even when nothing was spawned, so an emitter turned on later does not release a
        // backlog of old steps.
        e.lastEmissionTime = next;
        next += period;
    }

    if (e.state != PARTICLE_EMITTER_OFF)
        return;
    // An emitter that was only out of limits is turned on here for the next update. One that is
    // held off, or is run by a switch, drops its block target, so ParticleEmitter_SizeBlocks works
    // out a new one when it runs again.
    if (e.stateAtInit != 0 && e.switchNumber == -1 && InsideLimits(type, distance) && GroupMatches(e) &&
        ViewMatches(e)) {
        e.state = PARTICLE_EMITTER_ON;
    } else if (e.wantedBlocks) {
        e.wantedBlocks = 0;
        e.finalCapacity = 0;
        if (e.blockCount == 0)
            e.capacity = 0;
    }
}

} // namespace

float ParticleType_SoundRange(const ParticleType* type)
{
    // Uses the second range, then the first, then the far distance. If all are zero the result is
    // zero, and no distance is below that, so the type is silent.
    if (!type)
        return 0.0f;
    if (type->soundRange[1] != 0.0f)
        return type->soundRange[1];
    if (type->soundRange[0] != 0.0f)
        return type->soundRange[0];
    return type->farDistance;
}

void ParticleEmitter_SizeBlocks(ParticleEmitter* e, const ParticleType* type, float divisor)
{
    if (!e || !type)
        return;
    // The target is worked out once and kept; a new divisor has no effect until the target is
    // cleared to zero.
    if (e->wantedBlocks == 0) {
        int32_t particles = 0;
        if (type->emissionCount > 0 && type->particleCount != 0 && divisor != 0.0f) {
            // A divisor read from a file may be tiny or odd: the count is
            // taken within range before the block cap applies.
            const float wanted = float(type->particleCount) / divisor;
            particles = wanted >= 65536.0f ? 65536 : wanted > 0.0f ? int32_t(wanted) : 0;
        }
        const bool small = type->kind == PARTICLE_KIND_SMALL;
        const int32_t per = small ? PARTICLE_SMALL_BLOCK_PARTICLES : RY_PART_BLOCK_PARTICLES;
        int32_t batches = particles > 0 ? (particles + per - 1) / per : 0;
        if (batches > PARTICLE_MAX_BATCHES) {
            batches = PARTICLE_MAX_BATCHES;
            particles = PARTICLE_MAX_BATCHES * per;
        }
        e->wantedBlocks = uint16_t(batches);
        e->finalCapacity = uint16_t(batches ? particles : 0);
    }
    // Capacity changes only when the blocks held match the target, so it never promises slots
    // without blocks behind them.
    if (e->wantedBlocks == e->blockCount)
        e->capacity = e->finalCapacity;
    if (e->wantedBlocks > 0 && e->blockCount == 0)
        Particles_ResizeEmitterBlocks(e);
}

float ParticleEmitter_CameraDistance(const ParticleEmitter* e)
{
    return e ? Particles_CameraDistance(e->position) : 0.0f;
}

void ParticleEmitters_ApplySwitches()
{
    F.queued = 0;
    size_t guard = 0;
    const size_t limit = size_t(1) << 16; // a broken list cannot loop for ever
    for (ParticleEmitter* e = F.emitters; e && guard < limit; e = e->nextEmitter, ++guard) {
        // An emitter still in its single burst ignores its switch until that burst is over.
        if (e->switchKind != 1 || e->switchNumber < 0 || e->switchNumber >= PARTICLE_SWITCHES ||
            e->state == PARTICLE_EMITTER_ONE_BURST)
            continue;
        const uint8_t value = F.switches[e->switchNumber];
        if (value > 4)
            continue;
        const ParticleType* type = TypeOf(*e);
        bool burst = false;
        switch (value) {
        case 0: e->state = PARTICLE_EMITTER_OFF; break;
        case 1: e->state = PARTICLE_EMITTER_ON; break;
        // A 2 starts one burst and then steps through 3 back to 0, taking two passes; a 4 returns
        // to 0 after one. The writes are queued so that all emitters on the same switch see the
        // same value in this pass.
        case 2: burst = true; QueueSwitch(e->switchNumber, 3); break;
        case 3: QueueSwitch(e->switchNumber, 0); break;
        case 4: burst = true; QueueSwitch(e->switchNumber, 0); break;
        }
        if (!burst || !type)
            continue;
        e->state = PARTICLE_EMITTER_ONE_BURST;
        RestartBurst(*e, type);
        if (e->soundsEnabled) {
            const float distance = ParticleEmitter_CameraDistance(e);
            e->cameraDistance = distance;
            const float range = ParticleType_SoundRange(type);
            if (range > distance) {
                MarkNeeded(type);
                PlaySounds(*e, type, PARTICLE_SOUND_BURST_START, (range - distance) / range);
            }
        }
    }
    // Applies the kept writes from oldest to newest, so the last one for a switch wins. If two
    // more were queued than fit, reading starts at slot 2.
    const int32_t count = F.queued < PARTICLE_SWITCH_QUEUE ? F.queued : PARTICLE_SWITCH_QUEUE;
    for (int32_t i = 0; i < count; ++i) {
        const ParticleSwitchWrite& w = F.queue[(F.queued - count + i) % PARTICLE_SWITCH_QUEUE];
        if (w.number >= 0 && w.number < PARTICLE_SWITCHES)
            F.switches[w.number] = w.value;
    }
    F.queued = 0;
}

void ParticleEmitters_Update()
{
    size_t guard = 0;
    const size_t limit = size_t(1) << 16; // a broken list cannot loop for ever
    // The link is read after the update, which may release the emitter, so a release has to leave
    // nextEmitter usable.
    for (ParticleEmitter* e = F.emitters; e && guard < limit; e = e->nextEmitter, ++guard)
        if (const ParticleType* type = TypeOf(*e))
            UpdateEmitter(*e, type);
}
