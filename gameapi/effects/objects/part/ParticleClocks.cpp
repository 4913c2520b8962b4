/*
 * Advances the two particle clocks and, once one passes a limit, pulls it back by a fixed amount,
 * which keeps float times from losing resolution. Each clock has a mark that moves with it; a
 * check lowers the mark, and the next check finds the gap and rebases the clock to it. A rebase
 * shifts the events, births and emitter times on that clock alike, so ages and waits stay
 * unchanged. Trails keep their own ring of timed samples and are shifted separately.
 */
#include "gameapi/effects/objects/part/ParticleClocks.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"

ParticleClockMarks particleClockMarks;

namespace {

ParticleModule& M = particleModule;

int32_t LayerClock(const ParticleType* type)
{
    return type && (type->layer == 4 || type->layer == 5) ? 1 : 0;
}

// The clock an emitter's own timing runs on.
int32_t TimingClock(const ParticleType* type)
{
    return type && (type->timingKind == 4 || type->timingKind == 5) ? 1 : 0;
}

const ParticleType* TypeOf(uint16_t index)
{
    return index < M.types.size() ? M.types[index] : nullptr;
}

// Free and returned particles carry marker times, not clock times.
void ShiftParticles(RyPartBlock* block, float delta)
{
    for (RyPart& p : block->particles)
        if (p.birthTime != PARTICLE_FREE_TIME && p.birthTime < PARTICLE_RESET_TIME)
            p.birthTime -= delta;
}

} // namespace

void ParticleClock_Advance(float frameTime)
{
    for (int i = 0; i < 2; ++i) {
        M.clocks[i] += frameTime;
        particleClockMarks.mark[i] += frameTime;
    }
}

void ParticleClock_Check()
{
    for (int32_t i = 0; i < 2; ++i) {
        float& mark = particleClockMarks.mark[i];
        if (M.clocks[i] - 1.0f > mark)
            ParticleClock_Rebase(i);
        else if (M.clocks[i] > PARTICLE_CLOCK_LIMIT)
            mark -= PARTICLE_CLOCK_REBASE;
    }
}

void ParticleClock_Rebase(int32_t clock)
{
    if (clock < 0 || clock > 1)
        return;
    const float d = PARTICLE_CLOCK_REBASE;
    Particles_Lock();
    // The times below drop by d, so the mark has to lie d under the clock, or ages would jump.
    M.clocks[clock] = particleClockMarks.mark[clock];
    // One equal shift keeps the queue in order.
    for (ParticleEvent* node = M.queues[clock]; node; node = node->next)
        node->time -= d;
    if (M.emitters) {
        for (int32_t i = 0; i < M.emitterCount; ++i) {
            ParticleEmitter& e = M.emitters[i];
            if (!e.inUse)
                continue;
            const ParticleType* type = TypeOf(e.type);
            // An emitter can draw on one clock and time its bursts on the other, so the two are
            // tested apart.
            if (LayerClock(type) == clock)
                for (int32_t b = 0; b < e.blockCount && b < RY_PART_MAX_BLOCKS; ++b)
                    if (e.blocks[b])
                        ShiftParticles(e.blocks[b], d);
            if (TimingClock(type) == clock) {
                e.burstStart -= d;
                e.nextBurstStart -= d;
                e.burstEnd -= d;
                e.startTime -= d;
                e.lastEmissionTime -= d;
                e.ringStart[0] -= d;
                e.ringStart[1] -= d;
            }
        }
    }
    // Released chains still drawn without their emitter.
    const size_t limit = M.normal.blocks.size() + M.small.blocks.size();
    for (ParticleDrawEntry& r : M.drawRecords) {
        // Chains with an emitter were shifted through it above; a second shift would count twice.
        if (!r.firstBlock || r.emitter || LayerClock(r.type) != clock)
            continue;
        size_t n = 0;
        // The tag decides whether next is followed, and the limit stops a chain that loops.
        for (RyPartBlock* b = r.firstBlock; b && n < limit; b = b->tag == RY_PART_BLOCK_NEXT ? b->next : nullptr, ++n)
            ShiftParticles(b, d);
    }
    Particles_Unlock();
}

void EffectTrail_Record(const EffectTrailSample* sample, float time, float duration, EffectTrail* trail,
                        bool restart)
{
    if (!sample || !trail || !trail->entries || trail->length == 0)
        return;
    if (time < trail->nextTime)
        return;
    if (trail->hold >= 1) {
        --trail->hold;
        return;
    }
    if (trail->write >= trail->length)
        trail->write = 0;
    EffectTrailEntry& e = trail->entries[trail->write];
    for (int i = 0; i < 3; ++i) {
        e.position[i] = sample->position[i] + trail->offset[i];
        e.words[i] = sample->words[i];
    }
    e.time = time;
    trail->write = uint16_t(trail->write + 1 == trail->length ? 0 : trail->write + 1);
    // After writing slot 2 the next index is 3, so the next three due calls record nothing.
    if (restart)
        trail->hold = trail->write;
    // A duration of 2 over 8 entries gives one sample each 0.25.
    trail->nextTime = time + duration / float(trail->length);
}

// Adds delta, so following a rebase takes a negative value; nextTime moves too, or recording would
// stall.
void EffectTrail_Shift(EffectTrail* trail, float delta)
{
    if (!trail || !trail->entries)
        return;
    for (uint16_t i = 0; i < trail->length; ++i)
        trail->entries[i].time += delta;
    trail->nextTime += delta;
}
