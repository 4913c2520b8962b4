// Clock rebasing over the real block pools and event queues, and the trail
// history ring.
#include "gameapi/effects/objects/part/ParticleClocks.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

ParticleModule& M = particleModule;

// The module is global, so the fixture gives it one type per clock: index 0 follows clock 0, and
// index 1, with timing kind 4, follows clock 1.
class ParticleClocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particles_Configure(8, 4, 1);
        arena_.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena_.data();
        Particles_InitBuffers(&cursor);
        game_.layer = 1;
        game_.lifetime = 50.0f;
        real_.layer = 4;
        real_.timingKind = 4;
        real_.lifetime = 50.0f;
        M.types = {&game_, &real_};
        std::memset(emitters_, 0, sizeof emitters_);
        M.emitters = emitters_;
        M.emitterCount = 3;
        particleClockMarks = {};
    }
    void TearDown() override
    {
        // The emitters and types are members that die with the fixture, so the module must drop
        // its pointers to them here.
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
    }
    ParticleEmitter& Start(int handle, uint16_t type, uint16_t blocks)
    {
        ParticleEmitter& e = emitters_[handle];
        e.inUse = 1;
        e.type = type;
        e.wantedBlocks = blocks;
        e.finalCapacity = uint16_t(blocks * 32);
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        Particles_ResizeEmitterBlocks(&e);
        EXPECT_EQ(e.blockCount, blocks);
        return e;
    }
    std::vector<uint8_t> arena_;
    ParticleType game_{}, real_{};
    ParticleEmitter emitters_[3];
};

TEST_F(ParticleClocksTest, AClockPastTheLimitMovesBackWithEveryTimeOfItsKind)
{
    ParticleClock_Advance(900.5f);
    ParticleEmitter& e = Start(0, 0, 2);
    // The times sit in different blocks and slots, so a shift that stopped at the first block or
    // the first slot would fail below.
    e.blocks[0]->particles[0].birthTime = 850.0f;
    e.blocks[1]->particles[3].birthTime = 899.0f;
    e.nextBurstStart = 901.0f;
    e.burstEnd = 902.0f;
    e.lastEmissionTime = 900.0f;
    ParticleEmitter& r = Start(1, 1, 1);
    r.blocks[0]->particles[0].birthTime = 870.0f;
    r.lastEmissionTime = 880.0f;
    // A released chain of the game clock, still drawn without its emitter.
    ParticleEmitter& gone = Start(2, 0, 2);
    gone.blocks[1]->particles[1].birthTime = 860.0f;
    RyPartBlock* goneBlock = gone.blocks[1];
    int16_t h = 2;
    Particles_ReleaseEmitter(&h);
    ASSERT_NE(M.queues[0], nullptr);
    // The due time of the queued event is read here and not assumed; later it must be exactly 800
    // s lower.
    const float queued = M.queues[0]->time;

    ParticleClock_Check();
    // The clock still equals its mark, 900.5, so this check only lowers the mark to 900.5 - 800 =
    // 100.5. The clock and the stored times wait for the next check.
    EXPECT_EQ(M.clocks[0], 900.5f);
    EXPECT_EQ(particleClockMarks.mark[0], 100.5f);
    EXPECT_EQ(M.clocks[1], 900.5f);
    EXPECT_EQ(particleClockMarks.mark[1], 100.5f);
    EXPECT_EQ(e.blocks[0]->particles[0].birthTime, 850.0f);

    ParticleClock_Check();
    // Now clock and mark differ, so the clock takes 100.5 and the stored times lose 800: 850
    // becomes 50, and the burst times still ahead, 901 and 902, become 101 and 102.
    EXPECT_EQ(M.clocks[0], 100.5f);
    EXPECT_EQ(M.clocks[1], 100.5f);
    EXPECT_EQ(e.blocks[0]->particles[0].birthTime, 50.0f);
    EXPECT_EQ(e.blocks[1]->particles[3].birthTime, 99.0f);
    // A free slot holds a marker and not a time; if it were shifted, it would no longer compare as
    // free.
    EXPECT_EQ(e.blocks[0]->particles[1].birthTime, PARTICLE_FREE_TIME);
    EXPECT_EQ(e.nextBurstStart, 101.0f);
    EXPECT_EQ(e.burstEnd, 102.0f);
    EXPECT_EQ(e.lastEmissionTime, 100.0f);
    EXPECT_EQ(goneBlock->particles[1].birthTime, 60.0f);
    EXPECT_EQ(M.queues[0]->time, queued - 800.0f);
    // The real-time emitter moved with its own clock, once.
    EXPECT_EQ(r.blocks[0]->particles[0].birthTime, 70.0f);
    // One shift gives 880 - 800 = 80; a second one for the other clock would give -720.
    EXPECT_EQ(r.lastEmissionTime, 80.0f);

    ParticleClock_Check(); // nothing more until the limit again
    EXPECT_EQ(M.clocks[0], 100.5f);
    EXPECT_EQ(particleClockMarks.mark[0], 100.5f);
    EXPECT_EQ(M.lock.load(), 0u);
}

TEST_F(ParticleClocksTest, ClocksBelowTheLimitAreLeftAlone)
{
    for (float t : {0.0f, 899.0f, 900.0f}) {
        M.clocks[0] = M.clocks[1] = t;
        // Mark and clock must agree here, since a difference between them is what makes the check
        // rebase the clock.
        particleClockMarks = {{t, t}};
        ParticleClock_Check();
        EXPECT_EQ(M.clocks[0], t);
        EXPECT_EQ(particleClockMarks.mark[0], t);
    }
}

TEST(EffectTrail, RecordsAtMostOneEntryPerStepAndTheNinthOverwritesTheFirst)
{
    EffectTrailEntry entries[8]{};
    EffectTrail trail{entries, 8, 0, 0, 0.0f, {0.0f, 10.0f, 0.0f}};
    EffectTrailSample s{{1.0f, 2.0f, 3.0f}, {7, 8, 9}};
    int recorded = 0;
    // The step is 1 / 8 = 0.125 s from the last recorded time, so the eighth entry falls at 0.91
    // and the next is due at 1.035, after the last frame at 1.00.
    for (int i = 0; i <= 100; ++i) {
        const float t = float(i) * 0.01f;
        const uint16_t before = trail.write;
        s.position[0] = t;
        EffectTrail_Record(&s, t, 1.0f, &trail, false);
        recorded += trail.write != before;
    }
    EXPECT_EQ(recorded, 8); // 0, 0.13, 0.26, ... at 0.125 s steps on a 0.01 s frame
    EXPECT_EQ(trail.write, 0);
    EXPECT_EQ(entries[0].time, 0.0f);
    // The trail's offset is added to the sample's position: 2 + 10 = 12.
    EXPECT_EQ(entries[0].position[1], 12.0f);
    EXPECT_EQ(entries[0].words[2], 9u);
    EffectTrail_Record(&s, 5.0f, 1.0f, &trail, false);
    EXPECT_EQ(entries[0].time, 5.0f);
    EXPECT_EQ(trail.write, 1);
    EXPECT_FLOAT_EQ(trail.nextTime, 5.125f);
}

TEST(EffectTrail, ARestartHoldsOffAsManySamplesAsTheNewIndex)
{
    EffectTrailEntry entries[8]{};
    EffectTrail trail{entries, 8, 2, 0, 0.0f, {}};
    EffectTrailSample s{};
    EffectTrail_Record(&s, 1.0f, 1.0f, &trail, true);
    EXPECT_EQ(trail.write, 3);
    EXPECT_EQ(trail.hold, 3);
    // These samples are 1 s apart, far more than the 0.125 s step, so the hold count alone stops
    // them as it runs from 3 to 0.
    for (int i = 0; i < 3; ++i)
        EffectTrail_Record(&s, 2.0f + float(i), 1.0f, &trail, false);
    EXPECT_EQ(trail.write, 3);
    EXPECT_EQ(trail.hold, 0);
    EffectTrail_Record(&s, 9.0f, 1.0f, &trail, false);
    EXPECT_EQ(trail.write, 4);
    EXPECT_EQ(entries[3].time, 9.0f);
}

} // namespace
