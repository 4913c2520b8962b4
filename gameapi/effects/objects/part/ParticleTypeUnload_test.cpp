// Unloading particle types over the real block pools, event queues and
// emitter records, with the busy words taken across threads.
#include "gameapi/effects/objects/part/ParticleTypeUnload.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

ParticleModule& M = particleModule;

// The table has an unused entry 0, spark at 1, a hole at 2, smoke at 3 and other at 4, so
// loadedTypes starts at 3. The module is global, so SetUp rewrites each field that the tests
// check.
class ParticleTypeUnloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particles_Configure(8, 4, 1);
        // The block buffers are laid out in this member, which therefore has to live as long as
        // the test uses them.
        arena_.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena_.data();
        Particles_InitBuffers(&cursor);
        for (ParticleType* t : {&null_, &spark_, &smoke_, &other_}) {
            *t = ParticleType{};
            t->layer = 1;
            t->lifetime = 1.0f;
        }
        std::strcpy(spark_.name, "spark");
        std::strcpy(smoke_.name, "smoke");
        std::strcpy(other_.name, "other");
        M.types = {&null_, &spark_, nullptr, &smoke_, &other_};
        M.loadedTypes = 3;
        M.markedTypes = 0;
        std::memset(emitters_, 0, sizeof emitters_);
        M.emitters = emitters_;
        M.emitterCount = 6;
        for (ParticleEffectRecord& r : M.effectRecords)
            r = {-1, -1, 0};
        M.activeEffectRecords = 0;
        M.currentEffectRecord = -1;
        for (auto& b : M.typeBusy)
            b.store(0);
        // 7 is just a value other than 0, so that a cleared group can be told from an untouched
        // one.
        for (auto& g : M.groupEntries)
            g[0] = g[1] = g[2] = 7;
    }
    // Takes the fixture's own arrays out of the global module, which would otherwise point at a
    // destroyed fixture.
    void TearDown() override
    {
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
    }
    // A live emitter of the type; handle -1: no effect holds it.
    ParticleEmitter& Start(int index, uint16_t type, int16_t handle = -1, uint32_t owner = 0)
    {
        ParticleEmitter& e = emitters_[index];
        e.inUse = 1;
        e.type = type;
        e.wantedBlocks = 1;
        e.finalCapacity = 32;
        e.layerListFlag = 1;
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        e.effectHandle = handle;
        e.owner = owner;
        Particles_ResizeEmitterBlocks(&e);
        EXPECT_EQ(e.blockCount, 1);
        return e;
    }
    // Counts every record it writes, even one with emitter -1; a test that adds a free record has
    // to take one off again.
    void Record(int slot, int32_t type, int32_t emitter, int8_t group = 0)
    {
        M.effectRecords[slot] = {type, emitter, group};
        ++M.activeEffectRecords;
    }
    bool AnyBusy() const
    {
        for (const auto& b : M.typeBusy)
            if (b.load())
                return true;
        return false;
    }

    std::vector<uint8_t> arena_;
    ParticleType null_{}, spark_{}, smoke_{}, other_{};
    ParticleEmitter emitters_[6];
};

// Crosses held or not with marked or not. Both counters start above the expected result, so a type
// that stays must leave them at 3 and 2, and a marked type that goes must bring them to 2 and 1.
TEST_F(ParticleTypeUnloadTest, ATypeStaysLoadedWhileAnEffectHoldsOneOfItsEmitters)
{
    struct Case {
        const char* what;
        int16_t handle; // of the type's second emitter
        char mark;
        bool stays;
    } cases[] = {
        {"no effect holds an emitter", -1, 0, false},
        {"marked type goes", -1, PARTICLE_TYPE_MARK, false},
        {"an effect holds one", 3, 0, true},
        {"marked type held", 3, PARTICLE_TYPE_MARK, true},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once; running it again gives each case a fresh
        // table, pools and counters.
        SetUp();
        spark_.mark = c.mark;
        M.markedTypes = 2;
        Start(0, 1);
        Start(1, 1, c.handle);
        ParticleEmitter& keep = Start(2, 4);
        ParticleTypes_UnloadType(1);
        EXPECT_EQ(M.types[1] != nullptr, c.stays) << c.what;
        EXPECT_EQ(M.loadedTypes, c.stays ? 3 : 2) << c.what;
        EXPECT_EQ(M.markedTypes, !c.stays && c.mark ? 1 : 2) << c.what;
        // Every emitter of the type lets go of its blocks either way.
        EXPECT_EQ(emitters_[0].inUse, 0) << c.what;
        // This emitter is released even in the held cases: effectHandle decides whether the table
        // entry stays, not whether the emitter does.
        EXPECT_EQ(emitters_[1].inUse, 0) << c.what;
        EXPECT_EQ(keep.inUse, 1) << c.what;
        EXPECT_EQ(M.types[4], &other_) << c.what;
        EXPECT_FALSE(AnyBusy()) << c.what;
        // Zero means the module's lock was given back on every path taken.
        EXPECT_EQ(M.lock.load(), 0u) << c.what;
        TearDown();
    }
}

TEST_F(ParticleTypeUnloadTest, IndicesWithoutATypeAreIgnored)
{
    Start(0, 1);
    // In turn: the reserved entry, the hole, one past the last entry, a negative index, the first
    // index without a busy word, and one far outside.
    for (int32_t index : {0, 2, 5, -1, PARTICLE_TYPE_SLOTS, 100000}) {
        ParticleTypes_UnloadType(index);
        EXPECT_EQ(M.loadedTypes, 3) << index;
        EXPECT_EQ(emitters_[0].inUse, 1) << index;
    }
    EXPECT_EQ(M.types[0], &null_);
    EXPECT_FALSE(AnyBusy());
}

TEST_F(ParticleTypeUnloadTest, EffectsOfTheTypeAreReleasedAndFreed)
{
    Start(0, 1);
    Start(1, 3);
    Record(0, 1, 0);
    Record(1, 1, PARTICLE_EFFECT_RELEASED);
    Record(2, 3, 1);
    Record(3, 1, -1);
    --M.activeEffectRecords; // a free record is not counted
    M.currentEffectRecord = 2;
    // Three records count as active here (four written, one taken off). Records 0 and 1 are of
    // type 1 and are freed, which leaves 1; record 1 was already marked released, so it is freed
    // without a second release.
    ParticleTypes_UnloadType(1);
    EXPECT_EQ(M.effectRecords[0].emitter, -1);
    EXPECT_EQ(M.effectRecords[1].emitter, -1);
    EXPECT_EQ(M.effectRecords[2].emitter, 1);
    EXPECT_EQ(M.effectRecords[3].emitter, -1);
    EXPECT_EQ(M.activeEffectRecords, 1);
    EXPECT_EQ(M.currentEffectRecord, 2); // another type's
    EXPECT_EQ(emitters_[1].inUse, 1);

    M.currentEffectRecord = 2;
    // Record 2 is of type 3 and is also the current one, so this time the current index is reset.
    // The active count goes from 1 to 0 and the loaded types from 2 to 1.
    ParticleTypes_UnloadType(3);
    EXPECT_EQ(M.currentEffectRecord, -1);
    EXPECT_EQ(emitters_[1].inUse, 0);
    EXPECT_EQ(M.activeEffectRecords, 0);
    EXPECT_EQ(M.loadedTypes, 1);
}

// The unloaded type has no emitter or record of its own; all three records are of type 4. Record 0
// alone passes both tests: emitter 1 has another owner and emitter 2 has an effect handle.
TEST_F(ParticleTypeUnloadTest, AGroupOwnerTypeReleasesTheOwnersUnheldEffects)
{
    spark_.groupOwner = 0x55;
    Start(0, 4, -1, 0x55); // the owner's, another type
    Start(1, 4, -1, 0x66); // another owner's
    Start(2, 4, 2, 0x55);  // the owner's, held
    Record(0, 4, 0);
    Record(1, 4, 1);
    Record(2, 4, 2);
    ParticleTypes_UnloadType(1);
    EXPECT_EQ(M.effectRecords[0].emitter, PARTICLE_EFFECT_RELEASED);
    EXPECT_EQ(emitters_[0].inUse, 0);
    EXPECT_EQ(M.effectRecords[1].emitter, 1);
    EXPECT_EQ(emitters_[1].inUse, 1);
    EXPECT_EQ(M.effectRecords[2].emitter, 2);
    EXPECT_EQ(emitters_[2].inUse, 1);
    // Record 0 is marked released, not freed, so all three still count.
    EXPECT_EQ(M.activeEffectRecords, 3);
    // The held emitter 2 is of type 4, so it does not keep type 1 in the table.
    EXPECT_EQ(M.types[1], nullptr);
}

TEST_F(ParticleTypeUnloadTest, UnloadingGroupZeroEmptiesTheTable)
{
    spark_.mark = PARTICLE_TYPE_MARK;
    spark_.resourceHandle = 17;
    M.markedTypes = 1;
    Start(0, 1, 4); // held emitters go too
    Start(1, 3);
    // The handle stack is not reset by the fixture, so the test compares with its size beforehand.
    const size_t stacked = M.handleStack.size();
    ParticleTypes_UnloadGroup(0);
    for (size_t i = 1; i < M.types.size(); ++i)
        EXPECT_EQ(M.types[i], nullptr) << i;
    EXPECT_EQ(M.types[0], &null_);
    EXPECT_EQ(M.loadedTypes, 0);
    EXPECT_EQ(M.markedTypes, 0);
    EXPECT_EQ(emitters_[0].inUse, 0);
    EXPECT_EQ(emitters_[1].inUse, 0);
    // An assert, since back() on an empty stack would be undefined.
    ASSERT_EQ(M.handleStack.size(), stacked + 1);
    EXPECT_EQ(M.handleStack.back(), 17);
    EXPECT_EQ(spark_.resourceHandle, PARTICLE_NO_HANDLE);
    EXPECT_EQ(M.groupEntries[0][0], 0);
    EXPECT_EQ(M.groupEntries[1][0], 7);
    EXPECT_FALSE(AnyBusy());
}

// Group 3 owns records 0 and 2; group 2 and group -3 must be left alone. Four active records less
// the two freed leave 2.
TEST_F(ParticleTypeUnloadTest, UnloadingAGroupReleasesItsEffectsOnly)
{
    Start(0, 1);
    Start(1, 1);
    Start(2, 3);
    Record(0, 1, 0, 3);
    Record(1, 1, 1, 2);
    Record(2, 3, PARTICLE_EFFECT_RELEASED, 3);
    Record(3, 3, 2, -3);
    ParticleTypes_UnloadGroup(3);
    EXPECT_EQ(M.effectRecords[0].emitter, -1);
    EXPECT_EQ(emitters_[0].inUse, 0);
    EXPECT_EQ(M.effectRecords[1].emitter, 1);
    EXPECT_EQ(M.effectRecords[2].emitter, -1);
    EXPECT_EQ(M.effectRecords[3].emitter, 2);
    EXPECT_EQ(M.activeEffectRecords, 2);
    EXPECT_EQ(M.loadedTypes, 3);
    EXPECT_EQ(M.types[1], &spark_);
    // Only the row of the unloaded group is zeroed; the other rows keep their 7.
    for (int g = 0; g < PARTICLE_TYPE_GROUPS; ++g)
        EXPECT_EQ(M.groupEntries[g][2], g == 3 ? 0 : 7) << g;
}

// Emitter 1 has an effect handle and is released all the same.
TEST_F(ParticleTypeUnloadTest, ReleasingAllLeavesTheTypesLoaded)
{
    Start(0, 1);
    Start(1, 3, 2);
    Start(2, 4);
    ParticleTypes_ReleaseAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(emitters_[i].inUse, 0) << i;
    EXPECT_EQ(M.types[1], &spark_);
    EXPECT_EQ(M.types[3], &smoke_);
    EXPECT_EQ(M.loadedTypes, 3);
    EXPECT_FALSE(AnyBusy());
}

TEST_F(ParticleTypeUnloadTest, DestroyingADefinitionUnloadsItsIndex)
{
    ParticleType stranger{};
    ParticleTypes_DestroyDefinition(&stranger);
    ParticleTypes_DestroyDefinition(nullptr);
    // The search starts at index 1, so the definition in entry 0 is not found.
    ParticleTypes_DestroyDefinition(&null_); // entry 0 is never a type
    EXPECT_EQ(M.loadedTypes, 3);
    EXPECT_EQ(M.types[0], &null_);
    ParticleTypes_DestroyDefinition(&smoke_);
    EXPECT_EQ(M.types[3], nullptr);
    EXPECT_EQ(M.loadedTypes, 2);
    // The class helper's delete takes the same way.
    EdClassInterface* helper = PtlTypeHelper_Get();
    helper->DestroyObject(&stranger, 0, 0, 0);
    EXPECT_EQ(M.loadedTypes, 2);
    helper->DestroyObject(&other_, 0, 0, 0);
    EXPECT_EQ(M.types[4], nullptr);
    EXPECT_EQ(M.loadedTypes, 1);
    // A table of a single entry ignores every definition.
    M.types = {&null_};
    ParticleTypes_DestroyDefinition(&null_);
    EXPECT_EQ(M.types[0], &null_);
    EXPECT_EQ(M.loadedTypes, 1);
}

// The test thread holds the busy word itself, so the unload on the second thread cannot get past
// its first step until the word is cleared.
TEST_F(ParticleTypeUnloadTest, UnloadingWaitsForTheTypesBusyWord)
{
    Start(0, 1);
    ASSERT_TRUE(ParticleType_TakeBusy(1));
    std::atomic<bool> done{false};
    std::atomic<pid_t> unloaderId{0};
    std::thread unloader([&] {
        unloaderId = gettid();
        ParticleTypes_UnloadType(1);
        done = true;
    });
    // Asleep between its tries for the busy word.
    EXPECT_TRUE(ry::test::WaitUntilBlocked(unloaderId));
    EXPECT_FALSE(done.load());
    // The entry can be read here without a race because the other thread is still waiting for the
    // word.
    EXPECT_EQ(M.types[1], &spark_);
    // Has to come before the join: the unloader cannot finish while the word is taken, and the
    // join would wait forever.
    ParticleType_ClearBusy(1);
    unloader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(M.types[1], nullptr);
    EXPECT_FALSE(AnyBusy());
}

} // namespace
