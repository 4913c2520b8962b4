/*
 * Checks the level-instance pool through its free functions: taking until it is full, reusing a
 * released index, and refusing bad indices and kinds. The pool is shared global state, so the
 * fixture empties it after each test.
 */
#include "gameapi/framework/LevelInstances.h"

#include <gtest/gtest.h>

namespace {

class LevelInstancesTest : public ::testing::Test {
protected:
    void TearDown() override { LevelInstances_Reset(0); }
};

TEST_F(LevelInstancesTest, TakeUntilFullThenReuseReleased)
{
    EXPECT_EQ(LevelInstance_Take(), -1); // no scene
    LevelInstances_Reset(2);
    EXPECT_EQ(LevelInstance_Take(), 0);
    EXPECT_EQ(LevelInstance_Take(), 1);
    EXPECT_EQ(LevelInstance_Take(), -1);
    LevelInstance_Release(0);
    EXPECT_EQ(LevelInstance_Take(), 0);
    // Index 7 lies beyond the two instances; the call only has to return.
    LevelInstance_Release(7);
}

TEST_F(LevelInstancesTest, KindAndVisibilityRefuseBadIndicesAndKinds)
{
    LevelInstances_Reset(2);
    const int32_t i = LevelInstance_Take();
    struct Case {
        // Only i is taken, so index 1 is in range yet refused like -1 and 5. Kinds 0 and 10 lie
        // just outside 1-9.
        int32_t index, kind, result;
    } cases[] = {{i, 2, 1}, {i, 9, 1}, {i, 0, 0}, {i, 10, 0}, {1, 2, 0}, {-1, 2, 0}, {5, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelInstance_SetKind(c.index, c.kind), c.result) << c.index << " " << c.kind;
    EXPECT_EQ(LevelInstance_GetKind(i), 9);
    EXPECT_EQ(LevelInstance_SetVisible(i, 0), 1);
    EXPECT_EQ(LevelInstance_SetVisible(i, 1), 0);
    EXPECT_EQ(LevelInstance_SetVisible(1, 0), 0); // not taken
    EXPECT_EQ(LevelInstance_SetVisible(-3, 0), 0);
}

} // namespace
