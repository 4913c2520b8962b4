// The bone-map pool's release and sphere casts through a real physics scene.
#include "gameapi/charsys/BoneMapPool.h"
#include "gameapi/kine/PhysicsSphereCast.h"
#include "gameapi/framework/PointPool.h"

#include "physics/ConvexGeom.h"
#include "physics/KineScene.h"
#include "physics/Entity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

BoneMapPool PoolOf(std::vector<std::pair<int, int>> slots)
{
    // Each pair is a start and a length. Byte b of slot i holds 10 * i + b, so slot 2 begins with
    // 20 and a moved map can be told apart from its neighbours. The used size is the sum of the
    // lengths, which fits the buffer only if the caller lists the maps end to end from 0.
    BoneMapPool pool;
    int next = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        pool.slots[i] = {int16_t(slots[i].first), uint16_t(slots[i].second)};
        for (int b = 0; b < slots[i].second; ++b)
            pool.bytes[slots[i].first + b] = uint8_t(10 * i + b);
        next += slots[i].second;
    }
    pool.used = uint32_t(next);
    return pool;
}

TEST(BoneMaps, ReleasingASlotPacksTheMapsAfterIt)
{
    // The maps cover bytes 0 to 7, 8 to 15 and 16 to 27. Releasing slot 1 moves slot 2 down by 8,
    // so it starts at 8 and the used size goes from 28 to 20.
    BoneMapPool pool = PoolOf({{0, 8}, {8, 8}, {16, 12}});
    ASSERT_TRUE(BoneMapPool_Release(&pool, 1));
    EXPECT_EQ(pool.slots[0].start, 0);
    EXPECT_EQ(pool.slots[1].length, 0);
    EXPECT_EQ(pool.slots[2].start, 8);
    EXPECT_EQ(pool.used, 20u);
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(pool.bytes[8 + b], uint8_t(20 + b)) << b;
    // The map in front of the released one has to keep its bytes.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(pool.bytes[b], uint8_t(b));

    // The last map of the buffer: nothing moves.
    BoneMapPool last = PoolOf({{0, 8}, {8, 8}});
    ASSERT_TRUE(BoneMapPool_Release(&last, 1));
    EXPECT_EQ(last.slots[0].start, 0);
    // The first byte of the released map is still 10 * 1 + 0: a release leaves the freed bytes as
    // they were.
    EXPECT_EQ(last.bytes[8], 10);
    EXPECT_EQ(last.used, 8u);

    // Free slots and slots beyond the table change nothing.
    EXPECT_FALSE(BoneMapPool_Release(&last, 1));
    EXPECT_FALSE(BoneMapPool_Release(&last, 8));
    EXPECT_FALSE(BoneMapPool_Release(&last, -1));
    EXPECT_EQ(last.used, 8u);
}

TEST(BoneMaps, CorruptStartsNeverMoveBytesOutsideTheBuffer)
{
    BoneMapPool pool = PoolOf({{0, 8}});
    pool.slots[1] = {60, 30}; // runs past the end
    ASSERT_TRUE(BoneMapPool_Release(&pool, 0));
    // The start still drops by the released length, 60 - 8 = 52, although the map's end at 90 lies
    // past the buffer.
    EXPECT_EQ(pool.slots[1].start, 52);
}

// Puts a fixed box at x = 5 into a scene of its own. The box reaches 1 unit to each side, so the
// face towards the origin is at x = 4.
class SphereCasts : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = new KineScene(64);
        box = new RigidBody(MOTION_FIXED);
        box->SetGeom(new BoxGeom(KineVec(1, 1, 1)));
        box->SetPosition(KineVec(5, 0, 0));
        scene->AddEntity(box);
        gSphereCast.scene = scene;
        gSphereCast.filter[0] = 0xFFFF;
        gSphereCast.filter[1] = 0;
    }
    void TearDown() override
    {
        // The cast state is global, so its scene pointer has to go before the scene does, or a
        // later test would cast into freed memory. The box leaves the scene before it is deleted
        // for the same reason.
        gSphereCast.scene = nullptr;
        scene->RemoveEntity(box);
        delete box;
        delete scene;
    }
    KineScene* scene = nullptr;
    RigidBody* box = nullptr;
};

TEST_F(SphereCasts, HitsMissesAndStartsInside)
{
    struct Case {
        float start[3], end[3];
        int32_t answer;
    };
    // With radius 0.5, the second sphere passes at y = 5, far above the box top at 1. The third
    // starts at x = 3.8 and reaches 4.3, already past the face at 4, and that start gives 17
    // instead of 1.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 1},
        {{0, 5, 0}, {10, 5, 0}, 0},
        {{3.8f, 0, 0}, {10, 0, 0}, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Physics_SphereCast(c.start, c.end, 0.5f, 0, 0), c.answer) << c.start[0] << "," << c.start[1];
    const float start[3] = {0, 0, 0}, end[3] = {10, 0, 0};
    ASSERT_EQ(Physics_SphereCast(start, end, 0.5f, 0, 0), 1);
    // The stored hit is the contact point on the face, not the sphere's centre, which would be at
    // 3.5.
    EXPECT_NEAR(gSphereCast.lastHit[0], 4.0f, 1e-4f);
    gSphereCast.scene = nullptr;
    EXPECT_EQ(Physics_SphereCast(start, end, 0.5f, 0, 0), 0);
}

TEST(PointPools, FreeRecordsAreHandedOutBeforeNewOnes)
{
    PointPool pool;
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    // The counter is global and may have been raised by other tests, so the checks compare with
    // this value.
    const uint32_t before = gPointRecordsAllocated;
    PointRecord* first = PointPool_Get(&pool, a, 0.5f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gPointRecordsAllocated, before + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    PointPool_Put(&pool, first);
    PointRecord* again = PointPool_Get(&pool, b, 2.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(gPointRecordsAllocated, before + 1);
    EXPECT_EQ(std::vector<float>(again->value, again->value + 4), std::vector<float>(b, b + 4));
    EXPECT_EQ(again->weight, 2.0f);
    EXPECT_EQ(pool.firstFree, nullptr);
    // Put back first, so the pool holds the record again when it is freed.
    PointPool_Put(&pool, again);
    PointPool_Free(&pool);
    EXPECT_EQ(pool.firstFree, nullptr);
}

} // namespace
