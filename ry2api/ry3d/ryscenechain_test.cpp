/*
 * Checks that counting linked scenes gives 0 for null, 1 for a lone scene, and still ends when the
 * chain loops.
 */
#include "ry2api/rycore/ryaccessors2.h"

#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneChain, CountsTheLinkedScenes)
{
    EXPECT_EQ(RyChainCount(nullptr), 0);
    RyGScene a, b, c;
    EXPECT_EQ(RyChainCount(&a), 1);
    a.nextSkeleton = &b;
    b.nextSkeleton = &c;
    EXPECT_EQ(RyChainCount(&a), 3);
    c.nextSkeleton = &a; // a loop is counted once round
    EXPECT_EQ(RyChainCount(&a), 3);
    c.nextSkeleton = nullptr;
}

} // namespace
