// The game's particle start-up: capacities kept across start-ups, the block
// memory on a range (aligned, checked against its end) or on heap 0, the
// renderer's base matrix, the clock callback run by the engine's frame
// update, and the kind-5 start motion of new particles.
#include "gameapi/effects/objects/part/ParticleStartUp.h"
#include "gameapi/effects/objects/part/ParticleClocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace ptltest;

// The tests start the system and read the outcome straight from these program-wide globals, so
// whatever a test changes in them stays visible to later tests unless the fixture or the test
// itself puts it back.
ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;

// Hand-driven time in microseconds, matching the 1000000 ticks per second below: adding 20000 to
// it makes a 20 ms frame.
int64_t gNow;
int64_t Ticks() { return gNow; }
int64_t Frequency() { return 1000000; }
// Sleeping moves the clock instead of waiting, so code that sleeps until a time is reached still
// gets there. Widening before the multiplication keeps long sleeps from wrapping at 32 bits.
void SleepFor(uint32_t ms) { gNow += int64_t(ms) * 1000; }

class ParticleStartUpTest : public ::testing::Test {
protected:
    // The hook and start-up state are copied before the scope is built, so they hold what was
    // there before this test touched anything.
    void SetUp() override
    {
        savedHook_ = RySystem.frameHook;
        savedStartUp_ = particleStartUp;
        scope_ = std::make_unique<ParticleSystemScope>();
        Forget();
    }
    void TearDown() override
    {
        // The scope goes first, so the hook and start-up state restored below are the last ones
        // written.
        scope_.reset();
        RySetFrameHook(savedHook_);
        // The heap block stays with the system for the next start-up.
        uint8_t* heap = particleStartUp.heapBlocks;
        const uint32_t heapBytes = particleStartUp.heapBytes;
        // Copying the whole state back would also bring back the old heap pointer and lose a block
        // allocated during the test, hence the two fields carried around this assignment.
        particleStartUp = savedStartUp_;
        particleStartUp.heapBlocks = heap;
        particleStartUp.heapBytes = heapBytes;
    }
    // No block memory recorded: the next start-up lays it out afresh.
    static void Forget() { Particles_Configure(0, 0, 0); }
    static uint8_t* FirstBlock() { return reinterpret_cast<uint8_t*>(M.normal.blocks.at(0)); }

    std::unique_ptr<ParticleSystemScope> scope_;
    void (*savedHook_)() = nullptr;
    ParticleStartUpState savedStartUp_;
};

TEST_F(ParticleStartUpTest, BlocksGoOnTheRangeAlignedAndTheFirstCapacitiesStay)
{
    const size_t bytes = 4u << 20;
    std::vector<uint8_t> memory(bytes + 64);
    // Rounds up to a multiple of 16 by adding 15 and clearing the low four bits. That skips at
    // most 15 bytes, which the 64 spare ones cover.
    uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory.data()) + 15u) & ~uintptr_t(15));
    // Starting 8 bytes off alignment forces the layout to pad: the first block must land at base +
    // 16, not base + 8.
    uint8_t* cursor = base + 8;
    uint8_t* end = base + bytes;
    ASSERT_TRUE(Particles_Init(&cursor, end, nullptr, nullptr, "stuff\\particle", 300, 40, 256, 400));
    EXPECT_EQ(FirstBlock(), base + 16);
    EXPECT_EQ(M.normal.limit, 300);
    EXPECT_EQ(M.small.limit, 40);
    // One draw record for each block of both pools: 300 + 40.
    EXPECT_EQ(M.drawRecords.size(), 340u);
    EXPECT_EQ(cursor, base + 16 + Particles_BufferBytes());
    EXPECT_EQ(particleStartUp.initialised, 1u);
    EXPECT_EQ(S.ready, 1);
    EXPECT_STREQ(particleStartUp.folder, "stuff\\particle");
    EXPECT_EQ(M.loadedTypes, 1);
    EXPECT_STREQ(Particles_TypeAt(0)->name, "null");

    // A second start-up keeps the capacities and the memory of the first.
    uint8_t* const after = cursor;
    // The smaller capacities 64 and 8 must be ignored, and the cursor must not move, because the
    // blocks already lie in the range.
    ASSERT_TRUE(Particles_Init(&cursor, end, nullptr, nullptr, "stuff\\particle", 64, 8, 256, 400));
    EXPECT_EQ(M.normal.limit, 300);
    EXPECT_EQ(M.small.limit, 40);
    EXPECT_EQ(particleStartUp.firstBlocks, 300);
    EXPECT_EQ(FirstBlock(), base + 16);
    EXPECT_EQ(cursor, after);

    // Capacities beyond the fixed pools are held to them.
    ASSERT_TRUE(Particles_Init(&cursor, end, nullptr, nullptr, "", 300, 40, 1000, -3));
    // The request for 1000 emitters is cut to the pool's 256, and the -3 types are raised to 0.
    EXPECT_EQ(particleStartUp.emitterCapacity, PARTICLE_EMITTER_POOL);
    EXPECT_EQ(particleStartUp.typeCapacity, 0);
}

TEST_F(ParticleStartUpTest, ARangeTooSmallFailsWithNothingWritten)
{
    std::vector<uint8_t> memory(4096, 0);
    uint8_t* cursor = memory.data();
    // 4096 bytes shared by 512 + 32 blocks would leave under 8 bytes each, while a single particle
    // takes 32.
    EXPECT_FALSE(Particles_Init(&cursor, memory.data() + memory.size(), nullptr, nullptr, "stuff\\particle", 512, 32,
                                256, 400));
    EXPECT_EQ(cursor, memory.data());
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(S.ready, 0);
    EXPECT_EQ(particleStartUp.initialised, 0u);
    EXPECT_EQ(S.on, 0); // without blocks nothing emits
    // A cursor past its end is no range either.
    uint8_t* past = memory.data() + 8;
    // The room left here is -8 bytes. Read as an unsigned size it would look enormous, so even one
    // block of each kind has to be refused.
    EXPECT_FALSE(Particles_Init(&past, memory.data(), nullptr, nullptr, "", 1, 1, 1, 1));
    EXPECT_EQ(past, memory.data() + 8);
}

TEST_F(ParticleStartUpTest, TheSecondRangeTakesTheBlocksAndThePermanentStartUpPassesItsRangeTwice)
{
    std::vector<uint8_t> first(64, 0), second((2u << 20) + 32, 0);
    uint8_t* a = first.data();
    uint8_t* b = second.data();
    // The first range has only 64 bytes, so success already shows that the blocks went to the
    // second; the first cursor must stay where it was.
    ASSERT_TRUE(Particles_Init(&a, first.data() + first.size(), &b, second.data() + second.size(), "x", 256, 32, 256,
                               400));
    EXPECT_EQ(a, first.data());
    EXPECT_GE(FirstBlock(), second.data());
    EXPECT_LT(FirstBlock(), second.data() + second.size());

    // Without this the permanent start-up would keep the 256 blocks already laid out in the second
    // range and never use its own.
    Forget();
    std::vector<uint8_t> perm((2u << 20) + 32, 0);
    uint8_t* p = perm.data();
    ASSERT_TRUE(Particles_InitPerm(&p, perm.data() + perm.size(), "stuff\\particle", 128, 200, 300));
    EXPECT_EQ(M.normal.limit, 128);
    EXPECT_EQ(M.small.limit, PARTICLE_PERM_SECOND_BLOCKS);
    EXPECT_EQ(particleStartUp.emitterCapacity, 200);
    EXPECT_EQ(particleStartUp.typeCapacity, 300);
    EXPECT_GT(p, perm.data());
    EXPECT_GE(FirstBlock(), perm.data());
    EXPECT_LT(FirstBlock(), perm.data() + perm.size());
    // The permanent start-up filled this table with materials; the entries are nulled so that
    // later tests do not find them.
    for (RYMTL*& entry : S.shaders)
        entry = nullptr;
}

TEST_F(ParticleStartUpTest, WithoutARangeTheBlocksComeFromHeapZeroAndTheBaseMatrixLiesFlat)
{
    // A value that occurs nowhere in the expected matrix, so an element the start-up leaves
    // unwritten shows up.
    std::fill(std::begin(S.quadMatrix), std::end(S.quadMatrix), 7.0f);
    ASSERT_TRUE(Particles_Init(nullptr, nullptr, nullptr, nullptr, "stuff\\particle", 256, 32, 256, 400));
    ASSERT_NE(particleStartUp.heapBlocks, nullptr);
    EXPECT_GE(FirstBlock(), particleStartUp.heapBlocks);
    EXPECT_LT(FirstBlock(), particleStartUp.heapBlocks + particleStartUp.heapBytes);
    // With row vectors, y turns to -z and z turns to y. The comparison is exact, so a tiny
    // remainder from a computed cosine in place of 0 would fail.
    const float rows[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(S.quadMatrix[i], rows[i]) << i;

    // Switched off, no block memory is laid out; the rest still starts.
    Forget();
    // Set after the block memory is forgotten, since the switch only matters to a start-up that
    // still has to lay it out.
    particleStartUp.switchedOff = 1;
    ASSERT_TRUE(Particles_Init(nullptr, nullptr, nullptr, nullptr, "", 256, 32, 256, 400));
    EXPECT_EQ(M.base, nullptr);
    EXPECT_EQ(S.ready, 1);
    EXPECT_EQ(S.on, 0);
    particleStartUp.switchedOff = 0;
}

TEST_F(ParticleStartUpTest, TheEngineFrameUpdateRunsTheClockCallbackOncePerFrame)
{
    ASSERT_TRUE(Particles_Init(nullptr, nullptr, nullptr, nullptr, "", 256, 32, 256, 400));
    ASSERT_EQ(RySystem.frameHook, &ParticleClockCallback);

    const RyFrameClock clock{Ticks, Frequency, SleepFor};
    const RyFrameClock previous = RySetFrameClock(&clock);
    // Taken after the start-up, so this copy still holds the clock callback as its hook; TearDown
    // puts the earlier hook back afterwards.
    const RyFrameTiming savedTiming = RySystem;
    gNow = 1000000;
    // Makes the first update measure 20 ms rather than the gap to a stamp from another clock.
    RySystem.previousStamp = gNow;
    // A clock left 800 s past its mark is rebased at the next check; the
    // check after lowers the mark again.
    M.clocks[0] = 1801.0f;
    particleClockMarks.mark[0] = 1001.0f;
    S.drawClocks[0] = 1801.0f;
    gNow += 20000;
    RyUpdateSystem();
    // The clock drops by 800, from 1801 to 1001, and the mark stays. A second callback run in this
    // frame would already have lowered the mark to 201.
    EXPECT_FLOAT_EQ(M.clocks[0], 1001.0f);
    EXPECT_FLOAT_EQ(S.drawClocks[0], 1001.0f); // moved with its clock
    EXPECT_FLOAT_EQ(particleClockMarks.mark[0], 1001.0f);
    gNow += 20000;
    RyUpdateSystem();
    EXPECT_FLOAT_EQ(M.clocks[0], 1001.0f);
    // Now the mark follows by the same 800, 1001 to 201, while the clock stays: the callback
    // rebases time but does not add the frame's 20 ms.
    EXPECT_FLOAT_EQ(particleClockMarks.mark[0], 201.0f);
    RySystem = savedTiming;
    RySetFrameClock(&previous);
}

class ParticleStartMotionTest : public ::testing::Test {
protected:
    void SetUp() override { scope_ = std::make_unique<ParticleSystemScope>(); }
    void TearDown() override { scope_.reset(); }
    std::unique_ptr<ParticleSystemScope> scope_;
    // The folder the type file is written under and the loader's relative path is resolved
    // against.
    ed::test::DataRoot root_;
};

TEST_F(ParticleStartMotionTest, KindFivePullsTheVelocityBackAndLowersTheStart)
{
    EXPECT_EQ(Particles_StartMotionFn(5), &ParticleStartMotion_Kind5);
    // Covers the neighbours of 5 and both sides of the valid range 0 to 6; a kind outside it must
    // give null rather than index past a table.
    for (int32_t k : {-1, 0, 1, 4, 6, 7})
        EXPECT_EQ(Particles_StartMotionFn(k), nullptr) << k;

    ParticleType type = ParticleType_Template();
    type.lifetime = 2.0f;
    RyPart p{{1.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f};
    ParticleStartMotion_Kind5(nullptr, &type, &p);
    EXPECT_FLOAT_EQ(p.velocity[0], -0.6f);
    EXPECT_FLOAT_EQ(p.velocity[1], 0.0f);
    EXPECT_FLOAT_EQ(p.velocity[2], 0.0f);
    EXPECT_FLOAT_EQ(p.position[1], -0.4f);
    EXPECT_GT(p.keyRate, 0.0f);
    // RY_PART_KEYS / lifetime runs through the keys in exactly one lifetime of 2 s. The random
    // spread may only slow that down, so the test checks a range instead of a value.
    EXPECT_LE(p.keyRate, float(RY_PART_KEYS) / 2.0f);

    RyPart q{{3.0f, 5.0f, 4.0f}, 0.0f, {1.0f, 2.0f, 1.0f}, 0.0f};
    ParticleStartMotion_Kind5(nullptr, &type, &q);
    // Each horizontal component loses 0.6 of its own offset: 3 gives 1.8 and 4 gives 2.4. The
    // vertical velocity is left as it was.
    EXPECT_FLOAT_EQ(q.velocity[0], 1.0f - 1.8f);
    EXPECT_FLOAT_EQ(q.velocity[1], 2.0f);
    EXPECT_FLOAT_EQ(q.velocity[2], 1.0f - 2.4f);
    EXPECT_FLOAT_EQ(q.position[1], 5.0f - 2.0f); // 0.4 of the horizontal distance 5
    // With no horizontal offset the distance is 0, so the height must stay exactly as given.
    RyPart still{{0.0f, 3.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f};
    ParticleStartMotion_Kind5(nullptr, &type, &still);
    EXPECT_FLOAT_EQ(still.position[1], 3.0f);
}

TEST_F(ParticleStartMotionTest, AnEmitterOfAKindFiveTypeRunsItOnEveryNewParticle)
{
    // Writes a one-type file, loads it and returns the type's index. The file is written as t.ptl
    // but asked for with a backslash and a capital T, so the loader's path handling has to settle
    // both.
    auto load = [&](const char* name, uint8_t shape) {
        TypeFields fields;
        fields.name = name;
        fields.spawnShape = shape;
        std::filesystem::create_directories(root_.root() / "stuff");
        const PtlBytes bytes = File(51, {fields});
        FILE* f = std::fopen((root_.root() / "stuff" / "t.ptl").string().c_str(), "wb");
        std::fwrite(bytes.b.data(), 1, bytes.b.size(), f);
        std::fclose(f);
        Particles_LoadTypeFile("stuff\\T.ptl", 2, nullptr);
        return Particles_FindType(name);
    };
    // Shape 0 runs through the same steps as a control, so any difference in the results comes
    // from the start motion.
    for (uint8_t shape : {uint8_t(5), uint8_t(0)}) {
        const int32_t type = load(shape ? "Five" : "Plain", shape);
        // Slot 0 belongs to the template, so a type that was really loaded has an index above 0.
        ASSERT_GT(type, 0);
        ParticleType* t = Particles_TypeAt(type);
        // Each new particle starts one unit out along x, at rest.
        t->posJitter[0] = t->posJitter[1] = t->posJitter[2] = 0.0f;
        t->speedJitter[0] = t->speedJitter[1] = t->speedJitter[2] = 0.0f;
        t->speedY = 0.0f;
        t->sweepVelocity[0] = t->sweepVelocity[1] = t->sweepVelocity[2] = 0.0f;
        int16_t h = -1;
        Particles_CreateEmitter(&h, type, 0, 0, 0);
        ParticleEmitter* e = Particles_EmitterAt(h);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->shapeFn, shape ? &ParticleStartMotion_Kind5 : nullptr);
        // Must be set before the allocation below, which takes the number of blocks from it.
        e->wantedBlocks = 1;
        e->finalCapacity = 32;
        Particles_AllocEmitterBlocks(e);
        for (float& v : e->emitMatrix)
            v = 0.0f;
        e->emitMatrix[0] = e->emitMatrix[5] = e->emitMatrix[10] = e->emitMatrix[15] = 1.0f;
        e->spawnOrigin[0] = 10.0f; // added after the start motion
        e->spawnOrigin[1] = e->spawnOrigin[2] = 0.0f;
        e->particleVelocity[0] = e->particleVelocity[1] = e->particleVelocity[2] = 0.0f;
        e->cursor = 0;
        // The box shape draws no offset: give the slot's shape one through
        // a jitter-free sweep of one unit per second, one second in.
        t->sweepVelocity[0] = 1.0f;
        // With the burst starting at 0 and the emission at 1.0, the sweep has run for one second
        // and gives an offset of 1 along x.
        e->nextBurstStart = 0.0f;
        RyPart* p = e->emit(e, t, 1.0f);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->position[0], 11.0f);
        // The origin makes x 10 + 1 = 11, yet the pull is 0.6 x 1. Had the motion run after the
        // origin was added, it would be -6.6, and the height -4.4 instead of -0.4.
        EXPECT_FLOAT_EQ(p->velocity[0], shape ? -0.6f : 0.0f) << int(shape);
        EXPECT_FLOAT_EQ(p->position[1], shape ? -0.4f : 0.0f) << int(shape);
        // Ends the emitter and sets the handle back to -1, so the next pass starts with a new one.
        Particles_ReleaseEmitter(&h);
    }
}

} // namespace
