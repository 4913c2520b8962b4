/*
 * Exercises the antinode pool through its public functions: capacity, refusal without side
 * effects, reach by shape, clamping to the grid and list upkeep on removal. Each test gets a fresh
 * fixture with its own world and buffer, and builds its pool there when it needs one.
 */
#include "game/levels/GameAntinode.h"

#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AntinodeTest : ::testing::Test {
    WorldInfo world;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(64 * 1024);
    // One byte past the start, so that creation has an address to round up in the usual case of an
    // aligned vector.
    uint8_t* cursor = buffer.data() + 1; // rounded up by the pool
    uint8_t* end = buffer.data() + buffer.size();

    AntinodeTest()
    {
        // A 64 x 64 grid of 1-unit cells from (-32, -32).
        world.sceneBounds[0] = -32.0f;
        world.sceneBounds[2] = -32.0f;
        world.sceneBounds[3] = 32.0f;
        world.sceneBounds[5] = 32.0f;
    }
};

TEST_F(AntinodeTest, APoolOfCapacityNTakesExactlyNAntinodes)
{
    GameAntinodeSys* sys = GameAntinode_CreateSys(&world, &cursor, &end, 3);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sys) % 16, 0u);
    // The cursor ends right behind the last node, so the next user of the buffer cannot overlap
    // the pool.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(sys->nodes + 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(GameAntinode_Add(sys, nullptr, 1.0f, 0, 0, uint16_t(i), 0, 0), nullptr) << i;
    EXPECT_EQ(sys->activeCount, 3);
    EXPECT_EQ(GameAntinode_Add(sys, nullptr, 1.0f, 0, 0, 9, 0, 0), nullptr);
    EXPECT_EQ(GameAntinode_Add(nullptr, nullptr, 1.0f, 0, 0, 9, 0, 0), nullptr);
}

TEST_F(AntinodeTest, APoolThatDoesNotFitOrHasNoNodesTakesNothing)
{
    uint8_t* const before = cursor;
    EXPECT_EQ(GameAntinode_CreateSys(&world, &cursor, &end, 0), nullptr);
    // Four nodes alone need more than these 64 bytes, as each holds eight floats.
    uint8_t* shortEnd = buffer.data() + 64;
    EXPECT_EQ(GameAntinode_CreateSys(&world, &cursor, &shortEnd, 4), nullptr);
    EXPECT_EQ(cursor, before);
}

TEST_F(AntinodeTest, AddStoresTheNodeAndItsReachByShape)
{
    GameAntinodeSys* sys = GameAntinode_CreateSys(&world, &cursor, &end, 4);
    const float at[3] = {0.5f, 2.0f, -0.5f};
    struct Case {
        uint8_t shape;
        float radius, a, b, reach;
    };
    // Round keeps the given 1.5, the rectangle takes the larger size, the ellipse the root of the
    // summed squares, and zero sizes give no reach.
    const Case cases[] = {{0, 1.5f, 3, 4, 1.5f}, {1, 1.5f, 3, 4, 4.0f}, {2, 1.5f, 3, 4, 5.0f}, {2, 1.5f, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        GameAntinode* n = GameAntinode_Add(sys, at, c.radius, c.a, c.b, 7, c.shape, 0xABCD);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->radius, c.reach) << int(c.shape);
        EXPECT_FLOAT_EQ(n->bottom, 1.8f);
        EXPECT_FLOAT_EQ(n->top, 2.2f);
        EXPECT_EQ(n->user, 0xABCDu);
        EXPECT_EQ(n->id, 7);
        // 32.5 is the offset of x 0.5 from the minimum -32; with reach 5 the cells run from 27 to
        // 37.
        EXPECT_EQ(n->cellXMin, uint8_t(32.5f - c.reach));
        EXPECT_EQ(n->cellXMax, uint8_t(32.5f + c.reach));
        EXPECT_EQ(n->cellZMin, uint8_t(31.5f - c.reach));
        EXPECT_EQ(n->cellZMax, uint8_t(31.5f + c.reach));
        EXPECT_EQ(sys->active, n); // pushed at the front
    }
}

TEST_F(AntinodeTest, CellsStayOnTheGrid)
{
    struct Case {
        float x, z;
        uint8_t cellX, cellZ;
    };
    // Offsets -68 and 132 clamp to 0 and 63, while 63.9 truncates to 63 and 0.5 to 0.
    const Case cases[] = {{-100, -100, 0, 0}, {100, 100, 63, 63}, {-32, 31.9f, 0, 63}, {0.0f, -31.5f, 32, 0}};
    for (const Case& c : cases) {
        GameAntinode n{};
        n.pos[0] = c.x;
        n.pos[2] = c.z;
        // 99 is no valid cell, so an output left unwritten would show.
        uint8_t x = 99, z = 99;
        GameAntinode_CellRange(&world, &n, 0.0f, 0.0f, &x, &z, nullptr, nullptr);
        EXPECT_EQ(x, c.cellX) << c.x;
        EXPECT_EQ(z, c.cellZ) << c.z;
    }
    // The offset of the lower edge is 40 here; dividing it by the zero cell size would give
    // infinity and clamp to 63, so 0 proves the early return.
    world.sceneBounds[3] = world.sceneBounds[0]; // no width
    GameAntinode n{};
    n.pos[0] = 10.0f;
    uint8_t x = 99, xMax = 99;
    GameAntinode_CellRange(&world, &n, 2.0f, 2.0f, &x, nullptr, &xMax, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(xMax, 0);
}

TEST_F(AntinodeTest, RemovingTwiceOrAStrangerLeavesTheCount)
{
    GameAntinodeSys* sys = GameAntinode_CreateSys(&world, &cursor, &end, 3);
    GameAntinode* a = GameAntinode_Add(sys, nullptr, 1, 0, 0, 1, 0, 0);
    GameAntinode* b = GameAntinode_Add(sys, nullptr, 1, 0, 0, 2, 0, 0);
    GameAntinode* c = GameAntinode_Add(sys, nullptr, 1, 0, 0, 3, 0, 0);
    // Adding pushes at the front, so the list runs c, b, a and b has a neighbour on both sides.
    GameAntinode_Remove(sys, b); // from the middle
    EXPECT_EQ(sys->activeCount, 2);
    EXPECT_EQ(sys->active, c);
    EXPECT_EQ(c->next, a);
    // b is on the free list now; linking it in again would corrupt that list, so the search must
    // fail and change nothing.
    GameAntinode_Remove(sys, b);
    EXPECT_EQ(sys->activeCount, 2);
    GameAntinode stranger{};
    GameAntinode_Remove(sys, &stranger);
    GameAntinode_Remove(sys, nullptr);
    EXPECT_EQ(sys->activeCount, 2);
    GameAntinode_Remove(sys, c); // the head
    GameAntinode_Remove(sys, a);
    EXPECT_EQ(sys->activeCount, 0);
    EXPECT_EQ(sys->active, nullptr);
    GameAntinode_Remove(sys, a); // empty list
    EXPECT_EQ(sys->activeCount, 0);
    // Every node is free again and can be taken once more.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(GameAntinode_Add(sys, nullptr, 1, 0, 0, 0, 0, 0), nullptr);
    // A fourth success would mean that a repeated removal had put a node on the free list twice.
    EXPECT_EQ(GameAntinode_Add(sys, nullptr, 1, 0, 0, 0, 0, 0), nullptr);
}

} // namespace
