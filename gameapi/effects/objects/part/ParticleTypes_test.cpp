// Particle types by name, releasing a type's emitters over the real block
// pools and event queues, and attached effect copies.
#include "gameapi/effects/objects/part/AttachedEffect.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

ParticleModule& M = particleModule;

// The struct starts zeroed and the copy stops one short of the field, so the name is always
// terminated.
ParticleType Named(const char* name, uint8_t kind, uint8_t layer, float lifetime)
{
    ParticleType t{};
    std::strncpy(t.name, name, sizeof t.name - 1);
    t.kind = kind;
    t.layer = layer;
    t.lifetime = lifetime;
    return t;
}

// Lists the queue from its head, so tests can check the order of events as well as their number.
std::vector<ParticleEvent*> Queue(int c)
{
    std::vector<ParticleEvent*> nodes;
    for (ParticleEvent* n = M.queues[c]; n; n = n->next)
        nodes.push_back(n);
    return nodes;
}

// Entry 0 shares the name of entry 1, so a search that wrongly began at 0 would show. Smoke is the
// small kind on layer 4 and so uses clock 1 and the small pool; the other types queue on clock 0.
class ParticleTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particles_Configure(8, 4, 1);
        arena_.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena_.data();
        Particles_InitBuffers(&cursor);
        zero_ = Named("Spark", 0, 0, 1.0f);
        spark_ = Named("Spark", 0, 1, 2.0f);
        smoke_ = Named("smoke", PARTICLE_KIND_SMALL, 4, 3.0f);
        other_ = Named("Other", 0, 1, 2.0f);
        M.types = {&zero_, &spark_, nullptr, &smoke_, &other_};
        std::memset(emitters_, 0, sizeof emitters_);
        M.emitters = emitters_;
        M.emitterCount = 4;
    }
    // The module is global and would otherwise keep pointers into a fixture that is gone.
    void TearDown() override
    {
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
    }
    // A live emitter of the type with the given blocks, listed in its layer.
    ParticleEmitter& Start(int handle, uint16_t type, uint16_t blocks)
    {
        ParticleEmitter& e = emitters_[handle];
        e.inUse = 1;
        e.type = type;
        e.wantedBlocks = blocks;
        e.finalCapacity = uint16_t(blocks * 32);
        e.layerListFlag = 1;
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        Particles_ResizeEmitterBlocks(&e);
        EXPECT_EQ(e.blockCount, blocks);
        return e;
    }
    // A cleared record has no first block, so it does not count even if its slot once served the
    // type.
    int RecordsOf(const ParticleType* type)
    {
        int n = 0;
        for (const ParticleDrawEntry& r : M.drawRecords)
            n += r.firstBlock && r.type == type;
        return n;
    }
    // Sets the clock before processing, so events are judged against the new time.
    void RunTo(int c, float t)
    {
        M.clocks[c] = t;
        Particles_ProcessEvents(c);
    }

    std::vector<uint8_t> arena_;
    ParticleType zero_{}, spark_{}, smoke_{}, other_{};
    ParticleEmitter emitters_[4];
};

// "Sparks" must fail although it begins with a known name: the whole name is compared, not a
// prefix.
TEST_F(ParticleTypesTest, FindTypeMatchesCaseInsensitivelyAndNeverAnswersZero)
{
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"spark", 1}, {"SMOKE", 3}, {"Other", 4}, {"", -1}, {nullptr, -1}, {"Sparks", -1}, {"none", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Particles_FindType(c.name), c.index) << (c.name ? c.name : "null");
    // Only index 0 carries this name.
    std::strcpy(zero_.name, "Zero");
    EXPECT_EQ(Particles_FindType("zero"), -1);
    // A table of one entry holds no types, so the search gives up at once.
    M.types = {&zero_};
    EXPECT_EQ(Particles_FindType("Zero"), -1);
}

// The only live emitter belongs to another type; its record and the queue must come through
// unchanged.
TEST_F(ParticleTypesTest, ATypeWithoutEmittersChangesNothingAndFreesTheLock)
{
    Start(0, 4, 2);
    M.clocks[0] = 5.0f;
    const auto before = Queue(0);
    ParticleType_ReleaseEmitters(&spark_);
    EXPECT_EQ(Queue(0), before);
    EXPECT_EQ(RecordsOf(&other_), 1);
    EXPECT_EQ(emitters_[0].inUse, 1);
    EXPECT_EQ(M.lock.load(), 0u);
}

// Three blocks are released at clock 10 with a lifetime of 2. Their events would fall at 12, but
// the first block's is replaced by one at 10, which puts it at the head of the queue.
TEST_F(ParticleTypesTest, ALiveEmitterIsReleasedAndItsBlocksAllReturnToThePool)
{
    ParticleEmitter& e = Start(0, 1, 3);
    ParticleEmitter& keep = Start(1, 4, 1);
    RyPartBlock* first = e.blocks[0];
    M.clocks[0] = 10.0f;
    ParticleType_ReleaseEmitters(&spark_);
    EXPECT_EQ(e.inUse, 0);
    EXPECT_EQ(RecordsOf(&spark_), 0);
    EXPECT_EQ(RecordsOf(&other_), 1);
    EXPECT_EQ(M.layers[1]->type, &other_);
    // The first block's event is stamped with the clock; the others keep
    // their particles' time to finish.
    auto q = Queue(0);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->block, first);
    EXPECT_EQ(q[0]->kind, PARTICLE_EVENT_UNCHAIN);
    EXPECT_EQ(q[0]->time, 10.0f);
    EXPECT_EQ(q[1]->time, 12.0f);
    EXPECT_EQ(M.lock.load(), 0u);
    // Small steps carry the clock past 12, so the two later events come due as well.
    for (float t = 10.0f; t < 13.0f; t += 0.05f)
        RunTo(0, t);
    // The one block still in use belongs to the emitter of the other type.
    EXPECT_EQ(M.normal.used, 1);
    EXPECT_EQ(M.nodesInUse, 0);
    EXPECT_EQ(keep.blockCount, 1);
}

// Smoke is on layer 4, so all of this happens on clock 1. The first release queues the block for 2
// + 3 = 5; releasing the type at clock 3 drops that event and queues one for 3.
TEST_F(ParticleTypesTest, ReleasedBlocksAlreadyQueuedAreReplacedByOneStampedNow)
{
    ParticleEmitter& e = Start(0, 3, 1);
    RyPartBlock* block = e.blocks[0];
    M.clocks[1] = 2.0f;
    int16_t h = 0;
    Particles_ReleaseEmitter(&h); // queued on clock 1 at 2 + 3
    ASSERT_EQ(Queue(1).size(), 1u);
    EXPECT_EQ(Queue(1)[0]->time, 5.0f);
    ASSERT_EQ(RecordsOf(&smoke_), 1);
    M.clocks[1] = 3.0f;
    ParticleType_ReleaseEmitters(&smoke_);
    auto q = Queue(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]->block, block);
    EXPECT_EQ(q[0]->time, 3.0f);
    EXPECT_EQ(q[0]->kind, PARTICLE_EVENT_UNCHAIN_SMALL);
    EXPECT_EQ(RecordsOf(&smoke_), 0);
    // The dropped event's node went back before the new one was taken, so just one is in use.
    EXPECT_EQ(M.nodesInUse, 1);
    for (float t = 3.0f; t < 3.5f; t += 0.05f)
        RunTo(1, t);
    EXPECT_EQ(M.small.used, 0);
}

// Both events end up at time 4. The spark block is first queued for 4 + 2 = 6, then replaced by an
// event at 4, which lands ahead of the one already there.
TEST_F(ParticleTypesTest, ANewEventGoesBeforeEventsOfTheSameTime)
{
    Start(0, 4, 1);
    ParticleEmitter& e = Start(1, 1, 1);
    M.clocks[0] = 4.0f;
    int16_t h = 0;
    Particles_DetachEmitter(&h); // queued at the clock itself
    ASSERT_EQ(Queue(0).size(), 1u);
    RyPartBlock* mine = e.blocks[0];
    ParticleType_ReleaseEmitters(&spark_);
    auto q = Queue(0);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]->block, mine);
    EXPECT_EQ(q[0]->time, q[1]->time);
}

TEST_F(ParticleTypesTest, AnEmitterWithoutAFreeEventNodeKeepsItsBlocksAndLosesItsRecord)
{
    ParticleEmitter& e = Start(0, 1, 2);
    // The node stack counts as used up at this value, so no event can be queued.
    M.nodesInUse = int32_t(M.freeNodes.size()); // none left
    ParticleType_ReleaseEmitters(&spark_);
    EXPECT_EQ(e.blockCount, 2);
    // The record goes although the blocks stay: it still names its emitter, so no event is tried
    // for it, but it is unlinked and cleared like the others.
    EXPECT_EQ(RecordsOf(&spark_), 0);
    EXPECT_EQ(M.layers[1], nullptr);
    EXPECT_EQ(Queue(0).size(), 0u);
    EXPECT_EQ(M.lock.load(), 0u);
}

// The source is filled with values a fresh copy must not take over, such as a running time, the
// started flag, a slot and an owner, beside others it must keep.
class AttachedEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        Particles_ResetEffectSlots();
        params_.time = 7.0f;
        params_.flags = ATTACHED_EFFECT_STARTED | 0x5;
        params_.words[13] = 99;
        for (uint32_t i = 0; i < 9; ++i)
            extra_.words[i] = i + 1;
        source_.word = 0x1234;
        source_.params = &params_;
        source_.active = 1;
        source_.visible = 0;
        source_.slot = 17;
        // Any address other than null will do; the test never uses it as a Placeable.
        source_.owner = reinterpret_cast<Placeable*>(&params_);
    }
    void TearDown() override
    {
        // Frees the copy's own blocks; the source's point at fixture members and must not be
        // freed.
        AttachedEffect_FreeBlocks(&copy_);
        Particles_ResetEffectSlots();
    }
    AttachedEffectParams params_{};
    AttachedEffectExtra extra_{};
    AttachedEffect source_{};
    AttachedEffect copy_{};
};

// Slot 3 names the key but is free, and slots 5 and 9 both match, so the answer must be 5. Key 0
// and a key no slot holds both give -1.
TEST_F(AttachedEffectTest, TheSlotIsTheFirstInUseSlotHoldingTheKey)
{
    particleEffectSlots.slots[3] = {};
    particleEffectSlots.slots[3].key = -1; // free, though it names the key
    particleEffectSlots.slots[3].objectId = 42;
    particleEffectSlots.slots[5].key = 1;
    particleEffectSlots.slots[5].objectId = 42;
    particleEffectSlots.slots[9].key = 1;
    particleEffectSlots.slots[9].objectId = 42;
    struct Case {
        uint32_t key;
        int16_t slot;
    } cases[] = {{42, 5}, {0, -1}, {43, -1}};
    for (const Case& c : cases) {
        source_.key = c.key;
        // Must run before the fill below, which overwrites the pointers to the last copy's blocks.
        // On the first pass the copy is still zeroed.
        AttachedEffect_FreeBlocks(&copy_);
        // The filler shows that the copy sets its fields itself and does not rely on zeroed
        // memory.
        std::memset(&copy_, 0xAB, sizeof copy_);
        AttachedEffect_Copy(&copy_, &source_);
        EXPECT_EQ(copy_.slot, c.slot) << c.key;
        EXPECT_EQ(copy_.key, c.key);
        // The parameters are copied whatever the key.
        ASSERT_NE(copy_.params, nullptr);
        EXPECT_NE(copy_.params, &params_);
    }
}

// A copy begins unlinked, inactive, visible and without an owner. Its parameters are a separate
// block with the time set to -1 and the started flag taken out, while the remaining flags and
// words carry over.
TEST_F(AttachedEffectTest, TheCopyStartsFreshWithPrivateBlocks)
{
    source_.extra = &extra_;
    AttachedEffect_Copy(&copy_, &source_);
    EXPECT_EQ(copy_.next, nullptr);
    EXPECT_EQ(copy_.prev, nullptr);
    EXPECT_EQ(copy_.active, 0);
    EXPECT_EQ(copy_.visible, 1);
    EXPECT_EQ(copy_.owner, nullptr);
    EXPECT_EQ(copy_.word2, 0u);
    EXPECT_EQ(copy_.word, 0x1234u);
    ASSERT_NE(copy_.params, nullptr);
    // Both private blocks must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy_.params) % 16, 0u);
    EXPECT_EQ(copy_.params->time, -1.0f);
    EXPECT_EQ(copy_.params->flags, 0x5u);
    EXPECT_EQ(copy_.params->words[13], 99u);
    EXPECT_EQ(params_.time, 7.0f); // the source keeps its own
    ASSERT_NE(copy_.extra, nullptr);
    EXPECT_NE(copy_.extra, &extra_);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy_.extra) % 16, 0u);
    // The last of the nine words, so the block was copied to its end.
    EXPECT_EQ(copy_.extra->words[8], 9u);

    // Frees the first copy's blocks before the second copy writes over their pointers; a source
    // without an extra block must then give a copy without one.
    AttachedEffect_FreeBlocks(&copy_);
    source_.extra = nullptr;
    AttachedEffect_Copy(&copy_, &source_);
    EXPECT_EQ(copy_.extra, nullptr);
}

} // namespace
