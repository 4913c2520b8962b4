/*
 * Checks the pool's memory layout, list handling, animation timing and drawing. Build lays a pool
 * in a byte arena owned by the fixture, and Add starts ripples with fixed colours so that expected
 * bytes can be worked out. The tests then step Ripples_UpdatePool by hand, or draw and read the
 * ripples back out of the dynamic vertex buffer. Calling Build again in a test overwrites the
 * earlier pool, as both lie in the same arena.
 */
#include "game/levels/Ripples.h"

#include "game/gizmos/RippleEffects.h"

#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A pool built in an arena of its own, with the game's scratch list given back.
// Drawn through the engine's own primitive batches.
class RipplePoolTest : public ry::test::PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        // Ripples_InitPool points gRippleScratch into arena_, which dies with the fixture, so the
        // old pointer must be put back.
        savedScratch_ = gRippleScratch;
    }
    void TearDown() override
    {
        gRippleScratch = savedScratch_;
        PrimBatchTest::TearDown();
    }
    RipplePool* Build(int32_t capacity)
    {
        // Room for 64 ripples with the header, the padding and the scratch list. The 0xEE fill
        // shows up fields that the build leaves unset, and starting one byte in makes it do its
        // own aligning.
        arena_.assign(sizeof(Ripple) * 70 + 1024, 0xEE);
        uint8_t* cursor = arena_.data() + 1;
        RipplePool* pool = nullptr;
        EXPECT_TRUE(Ripples_InitPool(&pool, &cursor, arena_.data() + arena_.size(), capacity));
        cursor_ = cursor;
        return pool;
    }
    void Add(RipplePool* pool, float life, float delay = 0.0f, uint16_t flags = 0, float startRadius = 0.0f)
    {
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const uint8_t start[4] = {64, 64, 64, 200};
        const uint8_t end[4] = {0, 0, 0, 0};
        Ripple_Add(pool, identity, startRadius, 1.0f, life, delay, start, end, flags, &material_, nullptr);
    }
    std::vector<uint8_t> arena_;
    uint8_t* cursor_ = nullptr;
    Ripple** savedScratch_ = nullptr;
};

TEST_F(RipplePoolTest, ThePoolTakesItsRegionAlignedAndStartsFree)
{
    RipplePool* pool = Build(64);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool) % alignof(RipplePool), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool->ripples) % 128, 0u);
    EXPECT_GE(cursor_, reinterpret_cast<uint8_t*>(pool->ripples + 64));
    EXPECT_EQ(pool->capacity, 64);
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->freeHead, pool->ripples);
    EXPECT_EQ(pool->ripples[63].next, pool->ripples);
    EXPECT_EQ(pool->ripples[0].previous, &pool->ripples[63]);
    EXPECT_EQ(Build(100)->capacity, 64);

    // No room: nothing taken.
    std::vector<uint8_t> small(64);
    // 64 bytes can't hold 64 ripples, so the size check fails before the cursor moves.
    uint8_t* cursor = small.data();
    RipplePool* none = nullptr;
    EXPECT_FALSE(Ripples_InitPool(&none, &cursor, small.data() + small.size(), 64));
    EXPECT_EQ(cursor, small.data());
}

TEST_F(RipplePoolTest, AnEmptyPoolNeverHoldsARipple)
{
    // -3 is clamped to 0. With no capacity, Ripple_Add goes to its full-pool branch, finds no
    // oldest ripple and returns.
    for (int32_t capacity : {0, -3}) {
        RipplePool* pool = Build(capacity);
        Add(pool, 1.0f);
        EXPECT_EQ(pool->activeCount, 0);
        EXPECT_EQ(pool->activeHead, nullptr);
        Ripples_UpdatePool(pool, 0.1f);
    }
}

TEST_F(RipplePoolTest, AFullPoolRestartsItsOldestRipple)
{
    RipplePool* pool = Build(64);
    // The start radius numbers the ripples by age, so the checks below can tell which one was
    // restarted.
    for (int32_t i = 0; i < 64; ++i)
        Add(pool, 1.0f + i, 0.0f, 0, float(i));
    EXPECT_EQ(pool->activeCount, 64);
    EXPECT_EQ(pool->freeHead, nullptr);
    Ripple* oldest = pool->oldest;
    EXPECT_FLOAT_EQ(oldest->startRadius, 0.0f);
    Add(pool, 5.0f, 0.0f, 0, 99.0f);
    EXPECT_EQ(pool->activeCount, 64);
    EXPECT_EQ(pool->activeHead, oldest);
    EXPECT_FLOAT_EQ(oldest->startRadius, 99.0f);
    EXPECT_FLOAT_EQ(pool->oldest->startRadius, 1.0f); // the next-oldest
    // A ripple without a material is not started.
    Ripple_Add(pool, nullptr, 0, 1, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(pool->activeHead->startRadius, 99.0f);
}

TEST_F(RipplePoolTest, ARippleAnimatesUntilItsLifeAndReturnsOnTheNextUpdate)
{
    RipplePool* pool = Build(4);
    // The life of 0.1 is raised to 0.4, and the four updates below find elapsed at about 0, 0.1,
    // 0.2 and 0.3.
    Add(pool, 0.1f, 0.0f, kRippleGrows | kRippleFades | kRippleBlendsColour);
    Ripple* r = pool->activeHead;
    EXPECT_FLOAT_EQ(r->life, kRippleMinLife);
    Ripples_UpdatePool(pool, 0.1f); // elapsed 0: the start
    EXPECT_FLOAT_EQ(r->radius, 0.0f);
    EXPECT_EQ(r->colour[3], 0);
    Ripples_UpdatePool(pool, 0.1f); // elapsed 0.1: half way in
    EXPECT_EQ(r->colour[3], 100);
    Ripples_UpdatePool(pool, 0.1f);
    Ripples_UpdatePool(pool, 0.1f);
    // Set outright because adding 0.1 repeatedly need not land on the life exactly.
    r->elapsed = r->life; // exactly its life: still animated, t = 1
    Ripples_UpdatePool(pool, 0.1f);
    EXPECT_FLOAT_EQ(r->radius, 1.0f);
    EXPECT_EQ(r->colour[0], 0);
    EXPECT_EQ(r->colour[3], 0);
    EXPECT_EQ(pool->activeCount, 1);
    // Elapsed is now 0.5, above the life of 0.4, so this update releases the ripple instead of
    // animating it.
    Ripples_UpdatePool(pool, 0.1f);
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->activeHead, nullptr);
    EXPECT_EQ(pool->freeHead, r);
}

TEST_F(RipplePoolTest, ADelayAsLongAsTheLifeKeepsTheStartValues)
{
    RipplePool* pool = Build(4);
    Add(pool, 0.5f, 0.5f, kRippleGrows | kRippleMoves, 0.25f);
    Add(pool, 0.5f, 0.0f, 0, 0.5f);
    // On a circle of two, the newest ripple's next is the older one.
    Ripple* delayed = pool->activeHead->next;
    Ripple* plain = pool->activeHead;
    // About 0.1 of the delay is still left before the fifth update, so all five only count it down
    // and leave the radius alone.
    for (int32_t i = 0; i < 5; ++i)
        Ripples_UpdatePool(pool, 0.1f);
    EXPECT_FLOAT_EQ(delayed->radius, 0.25f);
    EXPECT_FLOAT_EQ(plain->radius, 0.5f); // flags 0: start values kept
    EXPECT_EQ(plain->colour[3], 200);
    // An update that finds elapsed at exactly 0.5 still keeps the ripple, so three updates leave
    // time for the expiry.
    for (int32_t i = 0; i < 3; ++i)
        Ripples_UpdatePool(pool, 0.1f);
    EXPECT_EQ(pool->activeCount, 0);

    Add(pool, 1.0f);
    Ripples_Reset(pool);
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->freeHead, pool->ripples);
}

// The strips drawn so far: each ripple's first vertex, the diamond's top at its radius.
struct DrawnRipple {
    float radius;
    uint32_t colour;
};
std::vector<DrawnRipple> Drawn()
{
    constexpr uint32_t kStripFormat = 37; // the engine's strip batches
    constexpr uint32_t kCorners = 4;
    const PrimVertexFormat& f = g_PrimVertexFormats[kStripFormat];
    std::vector<DrawnRipple> out;
    for (uint32_t at = 0; at + kCorners * f.stride <= ryDynamicVertexBuffer.used; at += kCorners * f.stride) {
        const uint8_t* b = ryDynamicVertexBuffer.base + at;
        DrawnRipple d{};
        // One float past the position is y, which equals the radius because the ripple's matrix is
        // the identity.
        std::memcpy(&d.radius, b + f.position + sizeof(float), sizeof d.radius);
        std::memcpy(&d.colour, b + f.colour, sizeof d.colour);
        out.push_back(d);
    }
    return out;
}

TEST_F(RipplePoolTest, ThePoolDrawsItsActiveRipplesNewestFirst)
{
    RippleEffects_Draw(nullptr);
    RipplePool* pool = Build(4);
    RippleEffects_Draw(pool);
    EXPECT_TRUE(Drawn().empty());
    Add(pool, 1.0f, 0.0f, 0, 0.5f);
    Add(pool, 1.0f, 0.0f, 0, 2.0f);
    RippleEffects_Draw(pool);
    const std::vector<DrawnRipple> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].radius, 2.0f);
    // Alpha 200 is 0xC8 in the top byte and each 64 is 0x40, as a little-endian word reads them.
    EXPECT_EQ(drawn[0].colour, 0xC8404040u) << "the bytes from low to high";
    EXPECT_FLOAT_EQ(drawn[1].radius, 0.5f);
}

} // namespace
