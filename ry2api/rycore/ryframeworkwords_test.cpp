/*
 * Checks the framework words through their public accessors. The state is global and outlives each
 * test, so the tests put back what they change, and the start-value checks hold in whatever order
 * they run.
 */
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameworkWords, EachWordStartsAt0AndReadsBackWhatWasSet)
{
    // Pairs a getter with its setter, so another byte word needs just one more row.
    struct Byte {
        uint8_t (*get)();
        void (*set)(uint8_t);
    };
    const Byte bytes[] = {{RyGetImposed, RySetImposed},
                          {RyGetLevelFreeze, RySetLevelFreeze},
                          {RyGetVisibilityOverride, RySetVisibilityOverride},
                          {RyGetShortBoot, RySetShortBoot},
                          {RyGetRefuseSaves, RySetRefuseSaves}};
    for (const Byte& b : bytes) {
        EXPECT_EQ(b.get(), 0);
        b.set(1);
        EXPECT_EQ(b.get(), 1);
        b.set(0);
    }
    EXPECT_EQ(RyGetParticleTimeStep(), 0.0f);
    RySetParticleTimeStep(0.25f);
    EXPECT_EQ(RyGetParticleTimeStep(), 0.25f);
    RySetParticleTimeStep(0.0f);
    EXPECT_EQ(RyGetTimerResetRequest(), 0u);
    EXPECT_FALSE(RyTakeTimerResetRequest());
    // The first take answers true and leaves the word at 0, which the getter then confirms without
    // changing it.
    RyRequestTimerReset();
    EXPECT_TRUE(RyTakeTimerResetRequest());
    EXPECT_EQ(RyGetTimerResetRequest(), 0u);
}

TEST(FrameworkWords, TheArgumentsAreTheCallersOwnPointers)
{
    int32_t argc = 2;
    char first[] = "game";
    char second[] = "-windowed";
    char* array[] = {first, second};
    char** argv = array;
    RySetArguments(&argc, &argv);
    int32_t* gotCount = nullptr;
    char*** gotArray = nullptr;
    RyGetArguments(&gotCount, &gotArray);
    // Addresses are compared, not values, since a copied count would miss the change made below.
    EXPECT_EQ(gotCount, &argc);
    EXPECT_EQ(gotArray, &argv);
    argc = 1; // a later change is seen through them
    EXPECT_EQ(*gotCount, 1);
    RySetArguments(nullptr, nullptr);
    RyGetArguments(&gotCount, &gotArray);
    EXPECT_EQ(gotCount, nullptr);
    EXPECT_EQ(gotArray, nullptr);
}

TEST(FrameworkWords, LayerBytesStartVisibleAndIndicesOutsideTheTableAreIgnored)
{
    for (int32_t i = 0; i < RY_EDITOR_LAYERS; ++i)
        EXPECT_EQ(RyGetLayerVisible(i), 1) << i;
    RySetLayerVisible(3, 0);
    // -1 and 16 lie just outside the table on either side; without the bound checks they would
    // write to neighbouring memory.
    RySetLayerVisible(-1, 0);
    RySetLayerVisible(RY_EDITOR_LAYERS, 0);
    for (int32_t i = 0; i < RY_EDITOR_LAYERS; ++i)
        EXPECT_EQ(RyGetLayerVisible(i), i == 3 ? 0 : 1) << i;
    EXPECT_EQ(RyGetLayerVisible(RY_EDITOR_LAYERS), 0);
    RySetLayerVisible(3, 1);
}

} // namespace
