// The emitter passes over real block pools: switches, activity by distance,
// view mask and group, bursts and gaps, emission pacing, and the sounds
// played through the real sound-effect player.
#include "gameapi/effects/objects/part/ParticleEmitterUpdate.h"

#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The tests work on the program's own module state, so whatever a test sets here stays until Done
// clears it.
ParticleModule& M = particleModule;

struct Emitted {
    std::vector<float> times;
};
// The emit hook is a plain function pointer with no context argument, so the recorder is reached
// through this global. It is null before Init and after Done, when Emit records nothing.
Emitted* gEmitted = nullptr;
RyPart gParticle{};

// Leaves the emitter untouched, so the lastEmissionTime that the tests check is moved on by the
// update pass itself. The result is one shared dummy particle, never null.
RyPart* Emit(ParticleEmitter*, const ParticleType*, float time)
{
    if (gEmitted)
        gEmitted->times.push_back(time);
    return &gParticle;
}

class ParticleEmitters {
public:
    // Also runs in the middle of a test, after Done, to give each row of a table fresh state.
    // Emitters and camera both start at the origin, so the distance is 0 until a test moves the
    // camera.
    void Init()
    {
        Particles_Configure(16, 8, 1);
        arena_.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena_.data();
        Particles_InitBuffers(&cursor);
        type_ = ParticleType{};
        type_.layer = 1;
        type_.lifetime = 1.0f;
        type_.particleCount = 64;
        type_.emissionCount = 10;
        type_.maxRate = 60.0f;
        // A burst of 100 s outlasts the 90 s that the longest test reaches, so burst timing
        // matters only where a test sets its own.
        type_.burstBase = 100.0f;
        type_.activation = 1;
        type_.farDistance = 50.0f;
        // Any sample number but -1 and PARTICLE_SOUND_NONE counts as a sample, 0 included, so an
        // unused slot needs the -1.
        for (ParticleSound& s : type_.sounds)
            s = {-1, 0, {0, 0}, 0};
        M.types = {&type_};
        std::memset(emitters_, 0, sizeof emitters_);
        M.emitters = emitters_;
        M.emitterCount = 4;
        particleFrame = ParticleFrameState{};
        particleFrame.cameraCount = 1;
        M.clocks[0] = M.clocks[1] = 0.0f;
        emitted_.times.clear();
        gEmitted = &emitted_;
    }
    // The globals point into this object, so they must let go of it before it is destroyed.
    void Done()
    {
        gEmitted = nullptr;
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
        particleFrame = ParticleFrameState{};
    }
    // An emitter that is on, listed and emitting through the recorder.
    ParticleEmitter& Add(int i)
    {
        ParticleEmitter& e = emitters_[i];
        e.inUse = 1;
        e.state = PARTICLE_EMITTER_ON;
        e.stateAtInit = 1;
        e.viewMask = -1;
        e.switchNumber = -1;
        e.effectHandle = -1;
        e.emit = &Emit;
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        e.nextEmitter = particleFrame.emitters;
        particleFrame.emitters = &e;
        return e;
    }
    // Takes an absolute time, not a step, and sets both clocks alike, so it does not matter which
    // one the type follows. Switches go first, so that a state they set already holds for this
    // frame's update.
    void Frame(float clock)
    {
        M.clocks[0] = M.clocks[1] = clock;
        ParticleEmitters_ApplySwitches();
        ParticleEmitters_Update();
    }

    std::vector<uint8_t> arena_;
    ParticleType type_{};
    ParticleEmitter emitters_[4];
    Emitted emitted_;
};

class ParticleUpdateTest : public ::testing::Test, public ParticleEmitters {
protected:
    void SetUp() override { Init(); }
    void TearDown() override { Done(); }
};

TEST_F(ParticleUpdateTest, AnEmitterOnSizesItsBlocksAndEmitsAtItsPeriod)
{
    ParticleEmitter& e = Add(0);
    // Ten particles against a rate of 60: the rate becomes 10 / 4 and the
    // period 0.25 s; 64 / 2.5 particles fit one block.
    Frame(1.0f);
    EXPECT_EQ(e.wantedBlocks, 1);
    // The divisor here is 2.5: 64 / 2.5 = 25.6 is cut to 25 particles, and 10 / 2.5 = 4 particles
    // a second gives the 0.25 s period.
    EXPECT_EQ(e.finalCapacity, 25);
    EXPECT_EQ(e.blockCount, 1);
    EXPECT_EQ(e.capacity, 25);
    // The particle due at 1.0 is not among them: a frame emits up to its clock, not at it.
    EXPECT_EQ(emitted_.times, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(e.lastEmissionTime, 0.75f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_ON);
    // A long pause emits at most a hundred particles in one frame.
    emitted_.times.clear();
    Frame(90.0f);
    // From 1.0 to 89.75 there are 356 emission times 0.25 s apart; PARTICLE_FRAME_STEPS ends the
    // frame after 100.
    EXPECT_EQ(emitted_.times.size(), 100u);
}

TEST_F(ParticleUpdateTest, EmissionCountZeroEmitsNothingAndSetsNoBatches)
{
    type_.emissionCount = 0;
    ParticleEmitter& e = Add(0);
    Frame(1.0f);
    Frame(2.0f);
    EXPECT_TRUE(emitted_.times.empty());
    EXPECT_EQ(e.wantedBlocks, 0);
    EXPECT_EQ(e.blockCount, 0);
}

TEST_F(ParticleUpdateTest, TheBatchesStopAtThirtyTwoBlocks)
{
    // 64000 / 2.5 = 25600 particles would need 800 blocks of 32, and the limit leaves 32 * 32 =
    // 1024. Small blocks hold 12, so the limit gives 384 there, while 60 / 2.5 = 24 fills two
    // blocks exactly and asks for no third.
    struct Case {
        uint8_t kind;
        uint16_t count;
        uint16_t batches;
        uint16_t particles;
    } cases[] = {{0, 64000, 32, 1024}, {PARTICLE_KIND_SMALL, 64000, 32, 384}, {PARTICLE_KIND_SMALL, 60, 2, 24}};
    for (const Case& c : cases) {
        Done();
        Init();
        type_.kind = c.kind;
        type_.particleCount = c.count;
        ParticleEmitter& e = Add(0);
        Frame(0.1f);
        // The wanted counts are checked, not the blocks held: Init configures the pools with only
        // 16 and 8 blocks.
        EXPECT_EQ(e.wantedBlocks, c.batches) << c.count;
        EXPECT_EQ(e.finalCapacity, c.particles) << c.count;
    }
}

TEST_F(ParticleUpdateTest, ActivityFollowsDistanceGroupAndViewMask)
{
    // The limits are 2 and 50. Timing kind 4 lifts the far one, kind 5 the near one, flag 1 both.
    // Group 0 passes any filter, and mask 0x02 shares no bit with the frame's 0x01.
    struct Case {
        const char* what;
        float distance;
        uint8_t timingKind;
        uint8_t flags;
        uint16_t filter;
        uint16_t group;
        int8_t mask;
        bool on;
    } cases[] = {
        {"inside", 10.0f, 0, 0, 0, 0, -1, true},
        {"too far", 60.0f, 0, 0, 0, 0, -1, false},
        {"too near", 1.0f, 0, 0, 0, 0, -1, false},
        {"timing kind 4 at any distance", 100000.0f, 4, 0, 0, 0, -1, true},
        {"timing kind 5 too near", 1.0f, 5, 0, 0, 0, -1, true},
        {"no limits flag", 100000.0f, 0, 1, 0, 0, -1, true},
        {"group filtered", 10.0f, 0, 0, 3, 2, -1, false},
        {"group matches", 10.0f, 0, 0, 3, 3, -1, true},
        {"no group", 10.0f, 0, 0, 3, 0, -1, true},
        {"outside the view mask", 10.0f, 0, 0, 0, 0, 0x02, false},
    };
    for (const Case& c : cases) {
        Done();
        Init();
        type_.nearDistance = 2.0f;
        type_.timingKind = c.timingKind;
        type_.flags = c.flags;
        particleFrame.groupFilter = c.filter;
        particleFrame.viewMask = 0x01;
        ParticleEmitter& e = Add(0);
        e.group = c.group;
        e.viewMask = c.mask;
        e.switchNumber = 5; // does not come back on by itself
        particleFrame.cameras[0][0] = c.distance;
        Frame(1.0f);
        EXPECT_EQ(e.state != PARTICLE_EMITTER_OFF, c.on) << c.what;
        EXPECT_EQ(!emitted_.times.empty(), c.on) << c.what;
        EXPECT_FLOAT_EQ(e.cameraDistance, c.distance) << c.what;
    }
}

TEST_F(ParticleUpdateTest, StatesForcedByTypeAndInitAndTheWayBackOn)
{
    ParticleEmitter& e = Add(0);
    // With activation 1, a stateAtInit of 0 turns the emitter off before it emits, although Add
    // left it on.
    e.stateAtInit = 0;
    Frame(1.0f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_OFF);
    EXPECT_TRUE(emitted_.times.empty());
    // Off, but with a state at init and within every limit: on again for
    // the next frame.
    e.stateAtInit = 1;
    type_.activation = 0;
    Frame(2.0f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_ON);
    type_.activation = 2;
    e.state = PARTICLE_EMITTER_OFF;
    Frame(3.0f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_ON);
    EXPECT_FALSE(emitted_.times.empty());
    // A hidden emitter is not run at all.
    emitted_.times.clear();
    e.hidden = 1;
    Frame(4.0f);
    EXPECT_TRUE(emitted_.times.empty());
}

TEST_F(ParticleUpdateTest, SwitchValuesTurnEmittersAndBurstOnce)
{
    // Values 2 and 3 form a chain: a pass that finds 2 starts one burst and leaves 3, and a pass
    // that finds 3 turns the emitter on and leaves 0. Value 4 starts one burst and goes straight
    // to 0.
    struct Case {
        uint8_t value;
        uint8_t state;  // after the switch pass
        uint8_t leaves; // the switch afterwards
    } cases[] = {
        {0, PARTICLE_EMITTER_OFF, 0},        {1, PARTICLE_EMITTER_ON, 1},
        {2, PARTICLE_EMITTER_ONE_BURST, 3},  {3, PARTICLE_EMITTER_ON, 0},
        {4, PARTICLE_EMITTER_ONE_BURST, 0},  {5, PARTICLE_EMITTER_ON, 5},
    };
    for (const Case& c : cases) {
        Done();
        Init();
        ParticleEmitter& e = Add(0);
        e.switchKind = 1;
        e.switchNumber = 7;
        particleFrame.switches[7] = c.value;
        M.clocks[0] = 3.0f;
        ParticleEmitters_ApplySwitches();
        EXPECT_EQ(e.state, c.state) << int(c.value);
        EXPECT_EQ(particleFrame.switches[7], c.leaves) << int(c.value);
    }
}

TEST_F(ParticleUpdateTest, OneBurstRunsItsBurstThenTurnsOff)
{
    type_.burstBase = 1.0f;
    type_.gapBase = 2.0f;
    ParticleEmitter& e = Add(0);
    e.switchKind = 1;
    e.switchNumber = 7;
    particleFrame.switches[7] = 4;
    M.clocks[0] = 10.0f;
    ParticleEmitters_ApplySwitches();
    EXPECT_EQ(e.nextBurstStart, 10.0f);
    EXPECT_EQ(e.burstEnd, 11.0f);
    EXPECT_EQ(e.burstStart, -10.0f);
    EXPECT_EQ(e.lastEmissionTime, 10.0f);
    // The switch is 0 now: the emitter stays off after its burst.
    Frame(10.6f);
    // Frame has run the switch pass again with the switch at 0, and that does not cut a burst
    // short once it is running.
    EXPECT_EQ(e.state, PARTICLE_EMITTER_ONE_BURST);
    Frame(12.0f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_OFF);
    // One burst of a second at 0.25 s steps.
    EXPECT_EQ(emitted_.times, (std::vector<float>{10.25f, 10.5f, 10.75f}));
    // The next burst would start one full cycle after the last: 10 + 1 s of burst + 2 s of gap.
    EXPECT_EQ(e.nextBurstStart, 13.0f);
}

TEST_F(ParticleUpdateTest, BurstsAndGapsAlternateAndLivesCountThem)
{
    type_.burstBase = 1.0f;
    type_.gapBase = 1.0f;
    ParticleEmitter& e = Add(0);
    e.lives = 2;
    for (float t = 0.1f; t < 6.0f; t += 0.1f)
        Frame(t);
    // Bursts [0, 1) and [2, 3); the second gap ends the emitter.
    for (float t : emitted_.times)
        EXPECT_TRUE((t > 0.0f && t < 1.0f) || (t >= 2.0f && t < 3.0f)) << t;
    // Three particles in the first burst, at 0.25, 0.5 and 0.75, and four in the second.
    EXPECT_EQ(emitted_.times.size(), 7u);
    EXPECT_EQ(e.lives, 0);
    EXPECT_EQ(e.soundsEnabled, 0);

    Done();
    Init();
    type_.burstBase = 1.0f;
    type_.gapBase = 1.0f;
    ParticleEmitter& f = Add(0);
    f.lives = -1;
    for (float t = 0.1f; t < 4.0f; t += 0.1f)
        Frame(t);
    EXPECT_EQ(f.lives, 0);
    // A negative count clears stateAtInit as well, so the emitter does not come back on by itself
    // after its end.
    EXPECT_EQ(f.stateAtInit, 0);
    EXPECT_EQ(f.state, PARTICLE_EMITTER_OFF);
}

using ParticleSoundTest = ry::test::SoundPlayerTest;

class ParticleSounds : public ParticleSoundTest, public ParticleEmitters {
protected:
    // The sound player is set up before the emitters that play through it, and TearDown undoes the
    // two in the opposite order.
    void SetUp() override
    {
        ParticleSoundTest::SetUp();
        Init();
        Listen();
    }
    void TearDown() override
    {
        Done();
        ParticleSoundTest::TearDown();
    }
    void Sound(int i, const char* name, int32_t trigger)
    {
        type_.sounds[i].sample = Index(name);
        type_.sounds[i].trigger = trigger;
    }
    bool Needed(const char* name)
    {
        // The needed marks are kept 16 to a word: handle 35 is bit 3 of word 2.
        const uint32_t h = Sample(name).Handle();
        return (sound_->needed[h / 16] >> (h % 16)) & 1;
    }
};

TEST_F(ParticleSounds, AContinuousSoundPlaysOnceAndIsRefreshedWhileInRange)
{
    type_.soundRange[0] = 20.0f;
    Sound(0, "flat", PARTICLE_SOUND_CONTINUOUS);
    ParticleEmitter& e = Add(0);
    e.soundsEnabled = 1;
    particleFrame.cameras[0][0] = 5.0f;
    Frame(0.1f);
    EXPECT_EQ(Busy(), 1);
    EXPECT_TRUE(Needed("flat"));
    const uint32_t voice = type_.sounds[0].voice;
    Frame(0.2f);
    EXPECT_EQ(Busy(), 1);
    // An unchanged voice shows that the second frame kept the running sound; a restart would be a
    // second play call on the same slot.
    EXPECT_EQ(type_.sounds[0].voice, voice);
}

TEST_F(ParticleSounds, AnEmitterOutsideEveryViewMaskIsOffAndSilent)
{
    type_.soundRange[0] = 20.0f;
    Sound(0, "flat", PARTICLE_SOUND_CONTINUOUS);
    Sound(1, "hit", PARTICLE_SOUND_BURST_START);
    Sound(2, "wobble", PARTICLE_SOUND_EACH);
    ParticleEmitter& e = Add(0);
    e.soundsEnabled = 1;
    e.viewMask = 0x04;
    particleFrame.viewMask = 0x03;
    Frame(0.5f);
    Frame(1.0f);
    EXPECT_EQ(e.state, PARTICLE_EMITTER_OFF);
    EXPECT_EQ(Busy(), 0);
    EXPECT_TRUE(emitted_.times.empty());
}

TEST_F(ParticleSounds, BurstStartsAndParticlesPlayTheirSoundsOnlyInRangeAndEnabled)
{
    struct Case {
        bool enabled;
        float distance;
        int32_t voices;
    } cases[] = {{true, 5.0f, 2}, {false, 5.0f, 0}, {true, 25.0f, 0}};
    for (const Case& c : cases) {
        Done();
        Init();
        // Done and Init do not touch the sound player, so voices from earlier rows may still be
        // busy and only the difference counts.
        const int32_t before = Busy();
        type_.soundRange[1] = 20.0f;
        type_.emissionCount = 1;
        // A far distance of 0 sets no far limit, so the emitter at 25 still emits and only its
        // sounds are out of their range of 20.
        type_.farDistance = 0.0f;
        Sound(0, "hit", PARTICLE_SOUND_BURST_START);
        Sound(1, "flat", PARTICLE_SOUND_EACH);
        ParticleEmitter& e = Add(0);
        e.soundsEnabled = c.enabled;
        particleFrame.cameras[0][0] = c.distance;
        Frame(1.5f); // the burst begins and one particle leaves at 1.0
        EXPECT_EQ(emitted_.times.size(), 1u) << c.distance;
        EXPECT_EQ(Busy() - before, c.voices) << c.enabled << " " << c.distance;
    }
}

TEST_F(ParticleSounds, AOneBurstSwitchPlaysTheBurstStartSoundsAtOnce)
{
    type_.soundRange[0] = 20.0f;
    Sound(0, "flat", PARTICLE_SOUND_BURST_START);
    ParticleEmitter& e = Add(0);
    e.soundsEnabled = 1;
    e.switchKind = 1;
    e.switchNumber = 1;
    particleFrame.switches[1] = 2;
    particleFrame.cameras[0][0] = 10.0f;
    // No update runs in this test, so the voice can only come from the switch pass.
    ParticleEmitters_ApplySwitches();
    EXPECT_EQ(Busy(), 1);
    EXPECT_EQ(particleFrame.switches[1], 3);
}

} // namespace
