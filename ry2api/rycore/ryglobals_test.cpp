/*
 * Checks the values the load-time initialiser leaves and the helpers beside it. The globals are
 * already built by the time a test runs, so the tests look at the finished state, and use local
 * tables, lists and states where they need a fresh one.
 */
#include "ry2api/rycore/ryglobals.h"

#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(EngineGlobals, DebugColoursAreShuffledOnce)
{
    uint32_t table[RY_DEBUG_COLOURS];
    RyDebugColoursBuild(table);
    EXPECT_EQ(table[0], 0xFF3F3F3Fu);
    EXPECT_EQ(table[63], 0xFFFFFFFFu);
    // Red moves first: entry 1 is 127, 63, 63.
    EXPECT_EQ(table[1], 0xFF7F3F3Fu);
    std::vector<uint32_t> before(table, table + RY_DEBUG_COLOURS);
    RyDebugColoursShuffle(table);
    std::vector<uint32_t> after(table, table + RY_DEBUG_COLOURS);
    EXPECT_NE(before, after);
    EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin()));
    // Holds because the shuffle starts from a fixed seed, so a fresh table ends up equal to the
    // one built at load.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), RyEngineState.debugColours));
}

TEST(EngineGlobals, BuiltAtLoadOnceAndOnlyForTheLoadArguments)
{
    EXPECT_EQ(RyEngineGlobalsBuilt, 1);
    EXPECT_EQ(RyEngineGlobalsInit(1, 0xFFFF), 0); // already built
    EXPECT_EQ(RyEngineGlobalsInit(0, 0xFFFF), 0);
    EXPECT_EQ(RyEngineState.memorySize, 0x500000u);
    EXPECT_EQ(RyEngineState.renderQuality[1], 8);
    EXPECT_FLOAT_EQ(RyEngineState.camera.farClip, 10000.0f);
    EXPECT_EQ(RyEngineState.postEffectSwitches[12], 1);
}

TEST(EngineGlobals, IdListKeepsDistinctIdsUpToEight)
{
    RyIdList list{};
    RyIdListAdd(&list, 5);
    RyIdListAdd(&list, 7);
    RyIdListAdd(&list, 5);
    EXPECT_EQ(list.count, 2);
    // Two ids are held already, so 100 to 105 take the six free places and 106 onwards are
    // dropped.
    for (uint32_t id = 100; id < 120; ++id)
        RyIdListAdd(&list, id);
    EXPECT_EQ(list.count, 8);
    EXPECT_EQ(list.ids[7], 105u);
}

TEST(EngineGlobals, RenderFlagsIgnoreIndicesOutsideTheRow)
{
    RySetRenderFlag(3, 9);
    RySetRenderFlag(16, 9);
    RySetRenderFlag(-1, 9);
    EXPECT_EQ(RyRenderFlags[3], 9);
    RySetRenderFlag(3, 0);
}

TEST(EngineGlobals, Direct3DStateStartsEmpty)
{
    RyD3DState state;
    // Filled with junk first, so a checked field the initialiser failed to write would show up.
    std::memset(&state, 0x5A, sizeof state);
    RyD3DStateInit(&state);
    EXPECT_EQ(state.d3d, nullptr);
    EXPECT_EQ(state.device, nullptr);
    EXPECT_EQ(state.adapter, -1);
    EXPECT_EQ(state.desktopAspectClass, 0);
    EXPECT_EQ(state.aspectClass, 0);
    EXPECT_FLOAT_EQ(state.desktopAspectRatio, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(state.aspectRatio, 4.0f / 3.0f);
}

} // namespace
