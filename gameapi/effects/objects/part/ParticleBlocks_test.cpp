// Particle block pools, the release and bounce event queues, draw-record
// layer lists and the scene-special lookup.
#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests read and set the module's shared pools, queues and clocks directly. That state
// outlives a test, so the fixture configures it anew in SetUp.
ParticleModule& M = particleModule;

ParticleType TypeOf(uint8_t kind, uint8_t layer, float lifetime, int32_t count, float interval, float gravity)
{
    ParticleType t{};
    t.kind = kind;
    t.layer = layer;
    t.lifetime = lifetime;
    t.trailCopies = int8_t(count);
    t.trailStep = interval;
    t.gravity = gravity;
    return t;
}

class ParticleBlocksTest : public ::testing::Test {
protected:
    // Growth must leave at least one block free, so with four normal blocks an emitter can take
    // three at most.
    void SetUp() override { Init(4, 3); }
    void Init(int normal, int small)
    {
        Particles_Configure(normal, small, 1);
        // The 32 spare bytes leave room to align the blocks to 16, since the vector's storage need
        // not start on such a boundary.
        arena.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena.data();
        Particles_InitBuffers(&cursor);
        normalType = TypeOf(0, 1, 2.0f, 10, 0.1f, -5.0f);
        smallType = TypeOf(PARTICLE_KIND_SMALL, 4, 1.0f, 0, 0.0f, 0.0f);
        // An emitter's type number indexes this list: 0 is normal, 1 is small. The module holds
        // pointers to the fixture's members, so a test can change normalType after Init and still
        // affect a release or bounce.
        M.types = {&normalType, &smallType};
    }
    ParticleEmitter MakeEmitter(uint16_t type, uint16_t wanted)
    {
        ParticleEmitter e{};
        e.type = type;
        e.wantedBlocks = wanted;
        // Blocks hold 32 particles. Two blocks give 2 x 32 - 5 = 59, not 64, which shows that the
        // capacity is taken from this field and not worked out from the block count.
        e.finalCapacity = uint16_t(wanted * 32 - 5);
        e.layerListFlag = 1;
        e.sortKey = 10;
        e.handles[0] = 3;
        e.handles[1] = PARTICLE_NO_HANDLE;
        e.matrix[0] = 7.0f;
        return e;
    }
    // Advances clock c to t and handles its events.
    void RunTo(int c, float t)
    {
        M.clocks[c] = t;
        Particles_ProcessEvents(c);
    }

    std::vector<uint8_t> arena;
    ParticleType normalType{}, smallType{};
};

TEST_F(ParticleBlocksTest, InitBuffersLaysOutAlignedBlocksOnceAndReusesThem)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(M.base) % 16, 0u);
    for (RyPartBlock* b : M.normal.blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        EXPECT_EQ(b->tag, RY_PART_BLOCK_LAST);
        EXPECT_EQ(b->next, nullptr);
        EXPECT_EQ(b->particles[31].keyRate, 128.0f);
        EXPECT_EQ(b->particles[0].birthTime, -1.0f);
    }
    EXPECT_LE(M.base + M.baseSize, arena.data() + arena.size());
    RyPartBlock* first = M.normal.blocks[0];
    uint8_t* cursor = nullptr; // later calls need no cursor
    // Pretends two blocks are taken, so that the second call's reset to 0 can be seen.
    M.normal.used = 2;
    Particles_InitBuffers(&cursor);
    EXPECT_EQ(M.normal.blocks[0], first);
    EXPECT_EQ(M.normal.used, 0);
    EXPECT_EQ(M.elementPtrs[1] - M.elementPtrs[0], 44);
}

TEST_F(ParticleBlocksTest, GrowingTakesPoolBlocksChainsThemAndListsTheRecord)
{
    ParticleEmitter e = MakeEmitter(0, 2);
    Particles_ResizeEmitterBlocks(&e);
    ASSERT_EQ(e.blockCount, 2);
    EXPECT_EQ(M.normal.used, 2);
    EXPECT_EQ(e.capacity, e.finalCapacity);
    EXPECT_EQ(e.blocks[0]->tag, RY_PART_BLOCK_NEXT);
    EXPECT_EQ(e.blocks[0]->next, e.blocks[1]);
    EXPECT_EQ(e.blocks[1]->tag, RY_PART_BLOCK_LAST);
    EXPECT_EQ(e.blocks[1]->particles[5].birthTime, PARTICLE_FREE_TIME);
    // Draw records are found by the first block of a chain; asking for a later block gives null.
    ParticleDrawEntry* r = Particles_FindDrawRecord(e.blocks[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->emitter, &e);
    EXPECT_EQ(M.layers[1], r);
}

TEST_F(ParticleBlocksTest, GrowingPastThePoolChangesNothing)
{
    // 4 normal blocks: taking them all would reach the limit.
    for (uint16_t wanted : {uint16_t(4), uint16_t(9)}) {
        ParticleEmitter e = MakeEmitter(0, wanted);
        Particles_ResizeEmitterBlocks(&e);
        // A request that cannot be met in full takes nothing: no blocks, no used count and no draw
        // record.
        EXPECT_EQ(e.blockCount, 0) << wanted;
        EXPECT_EQ(M.normal.used, 0);
        EXPECT_EQ(M.layers[1], nullptr);
    }
    ParticleEmitter e = MakeEmitter(0, 3);
    Particles_ResizeEmitterBlocks(&e);
    EXPECT_EQ(e.blockCount, 3);
}

TEST_F(ParticleBlocksTest, ShrinkingToZeroQueuesEveryBlockAndTheyReturnTwoTenthsLater)
{
    ParticleEmitter e = MakeEmitter(0, 3);
    Particles_ResizeEmitterBlocks(&e);
    RyPartBlock* blocks[3] = {e.blocks[0], e.blocks[1], e.blocks[2]};
    // A clock other than 0 shows that the release time is counted from now: 2 + 1 + 1 = 4.
    M.clocks[0] = 1.0f;
    e.wantedBlocks = 0;
    e.finalCapacity = 0;
    Particles_ResizeEmitterBlocks(&e);
    EXPECT_EQ(e.blockCount, 0);
    for (RyPartBlock* b : e.blocks)
        EXPECT_EQ(b, nullptr);
    // lifetime 2 + clock 1 + 10 x 0.1
    float release = 2.0f + 1.0f + 10 * 0.1f;
    int queued = 0;
    for (ParticleEvent* n = M.queues[0]; n; n = n->next, ++queued) {
        EXPECT_EQ(n->kind, PARTICLE_EVENT_RELEASED);
        EXPECT_FLOAT_EQ(n->time, release);
    }
    EXPECT_EQ(queued, 3);
    // The released chain is still drawn, without an emitter.
    ParticleDrawEntry* r = Particles_FindDrawRecord(blocks[0]);
    ASSERT_NE(r, nullptr);
    // The record no longer points to the emitter, whose memory may go away, so it has to carry its
    // own copy of the matrix.
    EXPECT_EQ(r->emitter, nullptr);
    EXPECT_EQ(r->matrix[0], 7.0f);
    EXPECT_EQ(blocks[0]->next, blocks[1]);

    struct Stage {
        float at;
        // Kind expected at the head of the queue after the run; -1 stands for an empty queue.
        int32_t kind;
        int32_t used;
    };
    // With the release at 4.0, the unchain step is due at 4.1 and the return at 4.2. The times sit
    // close to these edges, and the used count falls from 3 to 0 only at the last one.
    const Stage stages[] = {
        {release - 0.01f, PARTICLE_EVENT_RELEASED, 3},
        {release, PARTICLE_EVENT_UNCHAIN, 3},
        {release + 0.1001f, PARTICLE_EVENT_RETURN, 3},
        {release + 0.1999f, PARTICLE_EVENT_RETURN, 3},
        {release + 0.2001f, -1, 0},
    };
    for (const Stage& s : stages) {
        RunTo(0, s.at);
        EXPECT_EQ(M.normal.used, s.used) << s.at;
        if (s.kind >= 0) {
            ASSERT_NE(M.queues[0], nullptr);
            EXPECT_EQ(M.queues[0]->kind, s.kind) << s.at;
        } else {
            EXPECT_EQ(M.queues[0], nullptr);
        }
    }
    EXPECT_EQ(Particles_FindDrawRecord(blocks[0]), nullptr);
    EXPECT_EQ(M.layers[1], nullptr);
    EXPECT_EQ(M.nodesInUse, 0);
    EXPECT_EQ(blocks[0]->tag, RY_PART_BLOCK_LAST);
    EXPECT_EQ(blocks[0]->particles[0].birthTime, PARTICLE_RESET_TIME);
    // The pool's free entries are exactly the three blocks again.
    std::set<RyPartBlock*> free(M.normal.blocks.begin(), M.normal.blocks.end());
    // A set drops duplicates, so a block put back twice, or overwritten in the list, would leave
    // fewer than four.
    EXPECT_EQ(free.size(), 4u);
}

TEST_F(ParticleBlocksTest, ReturnedBlocksGoBackToTheFreeEndOfThePool)
{
    // A keeps the first two blocks; B's block is released and returned: the
    // next emitter must get B's block, never one of A's.
    ParticleEmitter a = MakeEmitter(0, 2);
    Particles_ResizeEmitterBlocks(&a);
    ParticleEmitter b = MakeEmitter(0, 1);
    Particles_ResizeEmitterBlocks(&b);
    RyPartBlock* bBlock = b.blocks[0];
    b.wantedBlocks = 0;
    Particles_ResizeEmitterBlocks(&b);
    // Takes the clock far past all release stages, so B's block is back in the pool after the last
    // run.
    RunTo(0, 100.0f);
    RunTo(0, 101.0f);
    RunTo(0, 102.0f);
    EXPECT_EQ(M.normal.used, 2);
    ParticleEmitter c = MakeEmitter(0, 1);
    Particles_ResizeEmitterBlocks(&c);
    EXPECT_EQ(c.blocks[0], bBlock);
    EXPECT_NE(c.blocks[0], a.blocks[0]);
    EXPECT_NE(c.blocks[0], a.blocks[1]);
}

// Going from three blocks to one splits the chain: the first stays with the emitter, the other two
// form a released chain with a record of its own.
TEST_F(ParticleBlocksTest, PartialShrinkKeepsTheRestChainedAndDrawsTheReleasedOnes)
{
    ParticleEmitter e = MakeEmitter(0, 3);
    Particles_ResizeEmitterBlocks(&e);
    RyPartBlock* third = e.blocks[2];
    e.wantedBlocks = 1;
    e.finalCapacity = 20;
    Particles_ResizeEmitterBlocks(&e);
    EXPECT_EQ(e.blockCount, 1);
    EXPECT_EQ(e.capacity, 20);
    // Without the new end tag, drawing the emitter would run on into the released blocks.
    EXPECT_EQ(e.blocks[0]->tag, RY_PART_BLOCK_LAST);
    ParticleDrawEntry* own = Particles_FindDrawRecord(e.blocks[0]);
    ParticleDrawEntry* released = Particles_FindDrawRecord(third);
    EXPECT_EQ(released, nullptr); // the released chain starts at the second block
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->emitter, &e);
    int listed = 0;
    for (ParticleDrawEntry* r = M.layers[1]; r; r = r->next)
        ++listed;
    EXPECT_EQ(listed, 2);
}

TEST_F(ParticleBlocksTest, SmallBlocksTravelThroughKindsSevenNineAndEight)
{
    ParticleEmitter e = MakeEmitter(1, 3);
    Particles_ResizeEmitterBlocks(&e);
    EXPECT_EQ(M.small.used, 0); // all 3 would reach the limit
    e.wantedBlocks = 1;
    Particles_ResizeEmitterBlocks(&e);
    ASSERT_EQ(M.small.used, 1);
    e.wantedBlocks = 0;
    M.clocks[1] = 5.0f;
    Particles_ResizeEmitterBlocks(&e);
    EXPECT_EQ(M.queues[0], nullptr); // layer 4 runs on the second clock
    ASSERT_NE(M.queues[1], nullptr);
    EXPECT_EQ(M.queues[1]->kind, PARTICLE_EVENT_RELEASED_SMALL);
    // Clock 5 plus lifetime 1; with no trail copies nothing is added.
    EXPECT_FLOAT_EQ(M.queues[1]->time, 6.0f);
    RunTo(1, 6.0f);
    EXPECT_EQ(M.queues[1]->kind, PARTICLE_EVENT_UNCHAIN_SMALL);
    RunTo(1, 6.1f);
    EXPECT_EQ(M.queues[1]->kind, PARTICLE_EVENT_RETURN_SMALL);
    RunTo(1, 6.25f);
    EXPECT_EQ(M.small.used, 0);
    EXPECT_EQ(M.nodesInUse, 0);
}

TEST_F(ParticleBlocksTest, DetachingTheLastBlockFreesTheEmitterRecordAndHandles)
{
    ParticleEmitter e = MakeEmitter(0, 2);
    Particles_ResizeEmitterBlocks(&e);
    RyPartBlock* first = e.blocks[0];
    RyPartBlock* second = e.blocks[1];
    // One detach event per block, both at the same time. Equal times run last queued first, so the
    // second block leaves before the first.
    for (RyPartBlock* b : {first, second}) {
        ParticleEvent* n = Particles_TakeNode();
        n->kind = PARTICLE_EVENT_DETACH;
        n->block = b;
        n->emitter = &e;
        n->time = 1.0f;
        Particles_QueueEvent(0, n);
    }
    RunTo(0, 1.0f);
    EXPECT_EQ(e.blockCount, 0);
    EXPECT_EQ(e.capacity, 0);
    EXPECT_EQ(e.handles[0], PARTICLE_NO_HANDLE);
    // Just handle 3 comes back; the empty slot must not reach the stack, or it could be given out
    // later.
    ASSERT_EQ(M.handleStack.size(), 1u);
    EXPECT_EQ(M.handleStack[0], 3);
    EXPECT_EQ(M.layers[1], nullptr);
    EXPECT_EQ(Particles_FindDrawRecord(first), nullptr);
    RunTo(0, 1.15f);
    RunTo(0, 1.25f);
    EXPECT_EQ(M.normal.used, 0);
}

// A new node goes in front of nodes with the same time. Nothing is processed here, so the kinds 98
// and 99 serve only to tell the two apart.
TEST_F(ParticleBlocksTest, EqualTimesAreHandledLastQueuedFirst)
{
    M.clocks[0] = 0.0f;
    ParticleEvent* first = Particles_TakeNode();
    first->time = 2.0f;
    first->kind = 99;
    Particles_QueueEvent(0, first);
    ParticleEvent* second = Particles_TakeNode();
    second->time = 2.0f;
    second->kind = 98;
    Particles_QueueEvent(0, second);
    ParticleEvent* early = Particles_TakeNode();
    early->time = 1.0f;
    Particles_QueueEvent(0, early);
    EXPECT_EQ(M.queues[0], early);
    EXPECT_EQ(early->next, second);
    EXPECT_EQ(second->next, first);
}

// A particle at rest on the ground level at t bounces with speed 10 up.
struct BounceCase {
    const char* name;
    float gravity;
    float vy;
    float elasticity;
    float lifetime;
    bool queuedAgain;
    float nextTime; // particle time of the next contact
};

class ParticleBounceTest : public ParticleBlocksTest, public ::testing::WithParamInterface<BounceCase> {};

// A particle stores where it started, not where it is: height at age t is p + v t + g t^2 and
// speed is v + 2 g t. A bounce therefore has to rewrite both start values, so that the height at t
// stays the same while the speed turns round.
TEST_P(ParticleBounceTest, BouncesKeepThePositionAndPredictTheNextContact)
{
    const BounceCase& c = GetParam();
    normalType.gravity = c.gravity;
    normalType.lifetime = c.lifetime;
    ParticleEmitter e = MakeEmitter(0, 1);
    Particles_ResizeEmitterBlocks(&e);
    RyPart& p = e.blocks[0]->particles[4];
    const float t = 1.0f;
    p.velocity[1] = c.vy;
    p.position[1] = -(c.vy * t + c.gravity * t * t); // height 0 at t
    float before = p.position[1] + p.velocity[1] * t + c.gravity * t * t;
    ParticleEvent* n = Particles_TakeNode();
    n->kind = PARTICLE_EVENT_BOUNCE;
    n->block = e.blocks[0];
    n->particle = 4;
    // Age is 1 while the queue time is 3, so the checks below can tell whether both move on by the
    // same flight time.
    n->particleTime = t;
    n->time = 3.0f;
    n->elasticity = c.elasticity;
    n->groundLevel = 0.0f;
    Particles_QueueEvent(0, n);
    RunTo(0, 3.0f);
    float after = p.position[1] + p.velocity[1] * t + c.gravity * t * t;
    EXPECT_NEAR(after, before, 1e-4f);
    float speedBefore = c.vy + 2 * c.gravity * t;
    EXPECT_NEAR(p.velocity[1] + 2 * c.gravity * t, -c.elasticity * speedBefore, 1e-4f);
    if (c.queuedAgain) {
        // The same node is queued again, so a bouncing particle needs no second one.
        ASSERT_EQ(M.queues[0], n) << c.name;
        // From height 0 at speed 5, 5s - 5s^2 is 0 again at s = 1, so the half case lands at age 2
        // and queue time 4. The beyond_lifetime case would land at age 3, past its lifetime of
        // 2.5.
        EXPECT_NEAR(n->particleTime, c.nextTime, 1e-4f);
        EXPECT_NEAR(n->time, 3.0f + (c.nextTime - t), 1e-4f);
    } else {
        EXPECT_EQ(M.queues[0], nullptr) << c.name;
        EXPECT_EQ(M.nodesInUse, 0);
    }
}

// Downward speed -10 at t = 1 (vy = -10 - 2 g t); after the bounce the speed
// is 10 e up and the flight lasts -v / g.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleBounceTest,
                         ::testing::Values(BounceCase{"full", -5.0f, 0.0f, 1.0f, 10.0f, true, 3.0f},
                                           BounceCase{"half", -5.0f, 0.0f, 0.5f, 10.0f, true, 2.0f},
                                           BounceCase{"beyond_lifetime", -5.0f, 0.0f, 1.0f, 2.5f, false, 0.0f},
                                           // 10 e / 5 = 0.01 s: not rescheduled.
                                           BounceCase{"within_two_hundredths", -5.0f, 0.0f, 0.005f, 10.0f, false, 0.0f},
                                           BounceCase{"just_over", -5.0f, 0.0f, 0.0125f, 10.0f, true, 1.025f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sideways motion has no gravity term, so position is p + v t. The hit is at x = 1 + 3 x 0.5 =
// 2.5; with velocity -1.5 the start has to move to 3.25 to keep it there.
TEST_F(ParticleBlocksTest, WallBounceReflectsTheHorizontalVelocityInPlace)
{
    ParticleEmitter e = MakeEmitter(0, 1);
    Particles_ResizeEmitterBlocks(&e);
    RyPart& p = e.blocks[0]->particles[0];
    p.position[0] = 1.0f;
    p.position[2] = 2.0f;
    p.velocity[0] = 3.0f;
    p.velocity[2] = 4.0f;
    const float t = 0.5f;
    float x = p.position[0] + p.velocity[0] * t;
    float z = p.position[2] + p.velocity[2] * t;
    ParticleEvent* n = Particles_TakeNode();
    n->kind = PARTICLE_EVENT_WALL;
    n->block = e.blocks[0];
    n->particleTime = t;
    n->wallAngle = 0; // normal +X
    n->elasticity = 0.5f;
    Particles_QueueEvent(0, n);
    RunTo(0, 0.0f);
    EXPECT_FLOAT_EQ(p.velocity[0], -1.5f);
    EXPECT_FLOAT_EQ(p.velocity[2], 4.0f);
    EXPECT_FLOAT_EQ(p.position[0] + p.velocity[0] * t, x);
    EXPECT_FLOAT_EQ(p.position[2] + p.velocity[2] * t, z);
}

TEST_F(ParticleBlocksTest, LayerListsKeepKeyHighToLowThenTypeLowToHigh)
{
    // The two types are equal in content, so only their addresses set them apart, types[0] being
    // the lower.
    ParticleType types[2] = {normalType, normalType};
    ParticleDrawEntry recs[4]{};
    const struct {
        uint16_t key;
        int type;
    } order[] = {{5, 1}, {9, 0}, {5, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        recs[i].list = -1;
        recs[i].sortKey = order[i].key;
        recs[i].type = &types[order[i].type];
        Particles_LinkDrawRecord(&recs[i]);
    }
    std::vector<ParticleDrawEntry*> got;
    for (ParticleDrawEntry* r = M.layers[1]; r; r = r->next)
        got.push_back(r);
    // As key and type: 9/0, 5/0, 5/1, 1/0.
    std::vector<ParticleDrawEntry*> want = {&recs[1], &recs[2], &recs[0], &recs[3]};
    EXPECT_EQ(got, want);
    // Removing the head has to move the layer's list head on and clear the new head's back link.
    Particles_UnlinkDrawRecord(&recs[1]);
    EXPECT_EQ(M.layers[1], &recs[2]);
    EXPECT_EQ(recs[2].prev, nullptr);
}

TEST_F(ParticleBlocksTest, TwoThreadsTakingAndReturningNodesUnderTheLockLoseNone)
{
    Init(64, 0);
    const int rounds = 2000;
    auto worker = [rounds]() {
        for (int i = 0; i < rounds; ++i) {
            // Taking and queueing happen under one lock, so the other thread cannot change the
            // free list or the queue halfway.
            Particles_Lock();
            ParticleEvent* n = Particles_TakeNode();
            if (n) {
                n->time = -1.0f;
                n->kind = 99; // handled by dropping the node
                Particles_QueueEvent(0, n);
            }
            Particles_Unlock();
            Particles_ProcessEvents(0);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(M.nodesInUse, 0);
    EXPECT_EQ(M.queues[0], nullptr);
    std::set<ParticleEvent*> distinct(M.freeNodes.begin(), M.freeNodes.end());
    // A node lost or freed twice leaves fewer distinct free nodes than there are nodes.
    EXPECT_EQ(distinct.size(), M.nodes.size());
}

TEST_F(ParticleBlocksTest, BlocksTakenOnOneThreadAndReturnedOnAnotherAreNeverLost)
{
    Init(64, 0);
    normalType.lifetime = -1.0f; // released blocks are due at once
    normalType.trailCopies = 0;
    // The clock stands still from here on. Blocks are released at -1 + 1000 = 999, and the two
    // steps of a tenth after that also lie before 1000.
    M.clocks[0] = 1000.0f;
    std::atomic<bool> done{false};
    std::thread effects([&done]() {
        while (!done.load())
            Particles_ProcessEvents(0);
    });
    ParticleEmitter e = MakeEmitter(0, 0);
    int grown = 0;
    for (int i = 0; i < 500; ++i) {
        e.wantedBlocks = 3;
        Particles_ResizeEmitterBlocks(&e);
        // Growth may be refused while earlier blocks are still on their way back, so successes are
        // counted and only one is required.
        grown += e.blockCount == 3;
        e.wantedBlocks = 0;
        Particles_ResizeEmitterBlocks(&e);
    }
    // Has to come before join, or the loop would never end.
    done.store(true);
    effects.join();
    // Handles what was queued after the thread's last pass.
    Particles_ProcessEvents(0);
    EXPECT_GT(grown, 0);
    EXPECT_EQ(M.normal.used, 0);
    EXPECT_EQ(M.nodesInUse, 0);
    std::set<RyPartBlock*> free(M.normal.blocks.begin(), M.normal.blocks.end());
    EXPECT_EQ(free.size(), 64u);
    for (ParticleDrawEntry* head : M.layers)
        EXPECT_EQ(head, nullptr);
}

TEST(ParticleSpecialLookup, NamesAndCodes)
{
    RySpecial specials[3]{};
    specials[0].namePtr = "Torch";
    specials[1].namePtr = "ALongSpecialName_A";
    specials[2].namePtr = "torch2";
    RySceneDisplay display{};
    display.specialCount = 3;
    display.specials = specials;
    RyGScene scene;
    scene.displayRecord = &display;
    RyGScene empty;
    // A result of -1 means no match. The name "NULL instance" gives 9999 even without a scene, so
    // it has to be handled before the scene is looked at; case matters for it and for the
    // specials.
    const struct {
        const char* name;
        const RyGScene* scene;
        int32_t want;
    } cases[] = {
        {"", &scene, -1},
        {nullptr, &scene, -1},
        {"NULL instance", nullptr, 9999},
        {"NULL instance", &scene, 9999},
        {"null instance", &scene, -1},
        {"Torch", &scene, 0},
        {"torch", &scene, -1},
        {"torch2", &scene, 2},
        {"ALongSpecialName_B", &scene, 1}, // 16 characters compared
        {"Torch", nullptr, -1},
        {"Torch", &empty, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Particles_FindSpecialByName(c.name, c.scene), c.want) << (c.name ? c.name : "(null)");
}

} // namespace
