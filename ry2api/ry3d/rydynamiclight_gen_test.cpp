/*
 * Checks the values a light starts with, those the editor defaults put in, how shadow ranges turn
 * into cascade counts, and what a copied light takes over. Each test builds its own lights and
 * compares fields directly.
 */
#include "ry2api/ry3d/rydynamiclight_gen.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(DynamicLight, FreshAndEditorDefaults)
{
    RyDynamicLight light;
    EXPECT_EQ(light.GetLightData(), nullptr);
    EXPECT_EQ(light.enabled, 1);
    EXPECT_EQ(light.wordB, 2);
    EXPECT_EQ(light.colour[1], 0.5f);
    EXPECT_EQ(light.range, 2.0f);
    EXPECT_EQ(light.splitSizes[0], 5.0f);
    EXPECT_EQ(light.shadowDistance, FLT_MAX);
    EXPECT_EQ(light.sampleCount, 13);
    int data = 0;
    light.SetLightData(&data);
    EXPECT_EQ(light.GetLightData(), &data);
    // The override set above is still in place here, so the null expected at the end shows that
    // the editor defaults drop it as well.
    RyLightSetEditorDefaults(&light);
    EXPECT_EQ(light.specularIntensity, 0.0f);
    EXPECT_EQ(light.shadowDistance, 110.0f);
    EXPECT_EQ(light.depthBias, 0.0001f);
    EXPECT_EQ(light.terrainShadows, 1);
    EXPECT_EQ(light.GetLightData(), nullptr);
}

TEST(DynamicLight, CascadeNormalisation)
{
    struct Case {
        int32_t kind;
        float ranges[5];
        int32_t cascades;
        float split1;
    } cases[] = {
        {0, {5, 15, 40, 0, 0}, 2, 15},
        {0, {5, 3, 0, 0, 0}, 0, 25},
        {1, {5, 15, 40, 80, 0}, 4, 15},
        {1, {5, 0, 0, 0, 0}, 1, 0},
    };
    // Each case needs a new light because normalising writes the splits back into splitSizes. With
    // kind 0, the ranges 5, 15, 40 give two cascades, while the falling pair 5, 3 gives none and a
    // second split of 25.
    for (const Case& c : cases) {
        RyDynamicLight light;
        light.type = 0;
        light.shadowMode = 1;
        light.shadowKind = c.kind;
        for (int i = 0; i < 5; ++i) light.splitSizes[i] = c.ranges[i];
        RyLightNormaliseCascades(&light, 0.1f);
        for (int v = 0; v < 3; ++v) EXPECT_EQ(light.cascadeCounts[v], c.cascades) << c.kind;
        EXPECT_EQ(light.workingSplits[1], c.split1);
        EXPECT_EQ(light.splitSizes[1], c.split1); // written back
    }
    // The shadow mode is the same as in the cases above, but a point light gets no cascades.
    RyDynamicLight point;
    point.type = 1;
    point.shadowMode = 1;
    RyLightNormaliseCascades(&point, 0.1f);
    EXPECT_EQ(point.cascadeCounts[0], 0);
}

TEST(DynamicLight, CopyLeavesOverrideAndCascadesBehind)
{
    RyDynamicLight source;
    int data = 0;
    source.SetLightData(&data);
    source.colour[0] = 0.9f;
    source.cascadeCounts[1] = 3;
    source.words2[0] = 77;
    RyShadowCascade cascade;
    source.cascades[0] = &cascade;
    RyDynamicLight copy(source);
    EXPECT_EQ(copy.colour[0], 0.9f);
    EXPECT_EQ(copy.GetLightData(), nullptr);
    EXPECT_EQ(copy.cascades[0], nullptr);
    EXPECT_EQ(copy.cascadeCounts[1], 0);
    EXPECT_EQ(copy.words2[0], 0u);
}

} // namespace
