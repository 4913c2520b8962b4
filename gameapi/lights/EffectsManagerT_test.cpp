// The post-effect blend and the level's post-effect manager thing.

#include "gameapi/lights/EffectsManagerT.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>

namespace {

RyPostEffectSet Object(int32_t type, float x, float inner, float outer)
{
    RyPostEffectSet o;
    o.type = type;
    o.enabled = 1;
    o.position[0] = x;
    o.innerRadius = inner;
    o.outerRadius = outer;
    o.bloom.SetDefaults();
    o.bloom.head.enabled = 1;
    o.fog.SetDefaults();
    o.fog.head.enabled = 1;
    return o;
}

TEST(PostEffectsBlend, WeightFallsLinearlyFromTheInnerToTheOuterRadius)
{
    struct Case {
        float x;
        float inner, outer;
        int32_t enabled;
        float weight;
    } cases[] = {
        {0, 10, 20, 1, 1.0f},  {10, 10, 20, 1, 1.0f},   {15, 10, 20, 1, 0.5f}, {20, 10, 20, 1, 0.0f},
        {25, 10, 20, 1, 0.0f}, {5, 10, 20, 0, 0.0f},    {11, 10, 10, 1, 0.0f}, {10, 10, 10, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in " << c.inner << "-" << c.outer);
        RyPostEffectSet o = Object(0, 0, c.inner, c.outer);
        o.enabled = c.enabled;
        const float p[3] = {c.x, 0, 0};
        EXPECT_FLOAT_EQ(RyPostEffectWeight(o, p), c.weight);
    }
}

TEST(PostEffectsBlend, OneObjectInsideItsInnerRadiusGivesItsBlockUnchanged)
{
    RyPostEffectSet objects[3] = {Object(0, 0, 5, 10), Object(0, 100, 5, 10), Object(6, 0, 5, 10)};
    objects[0].bloom.threshold = 0.37f;
    objects[0].bloom.hideOriginal = 3;
    objects[1].bloom.threshold = 0.9f;
    const float camera[3] = {1, 0, 0};
    RyPostEffectSet out;
    const uint32_t types = RyPostEffectsBlend(objects, 3, camera, &out);
    EXPECT_EQ(types, (1u << 0) | (1u << 6));
    EXPECT_FLOAT_EQ(out.bloom.threshold, 0.37f);
    EXPECT_EQ(out.bloom.hideOriginal, 3);
    EXPECT_FLOAT_EQ(out.bloom.startAngle, objects[0].bloom.startAngle);
    EXPECT_FLOAT_EQ(out.bloom.intensity, objects[0].bloom.intensity);
    EXPECT_EQ(out.bloom.head.enabled, 1);
    EXPECT_FLOAT_EQ(out.fog.fogNear, objects[2].fog.fogNear);
    EXPECT_FLOAT_EQ(out.fog.density, objects[2].fog.density);
    EXPECT_EQ(out.fog.colour, objects[2].fog.colour | 0xFF000000u);
    EXPECT_EQ(out.dof.head.enabled, 0) << "no object of the type: switched off";
}

TEST(PostEffectsBlend, PartialAndOverlappingObjectsAverageTheirFloatsAndColours)
{
    RyPostEffectSet a = Object(6, 0, 0, 20), b = Object(6, 20, 0, 20);
    a.fog.fogNear = 100.0f;
    b.fog.fogNear = 300.0f;
    a.fog.colour = 0xFF0000FFu;
    b.fog.colour = 0xFFFF0000u;
    a.fog.multiplier = 1.0f;
    RyPostEffectSet objects[2] = {a, b};
    RyPostEffectSet out;
    // Half way between: weights 0.5 and 0.5.
    const float middle[3] = {10, 0, 0};
    RyPostEffectsBlend(objects, 2, middle, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 200.0f);
    EXPECT_EQ(out.fog.colour, 0xFF7F007Fu);
    // Only the first reaches, at a quarter: averaged fields keep its value.
    const float near[3] = {-15, 0, 0};
    RyPostEffectsBlend(objects, 2, near, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 100.0f);
    // Both at full weight average rather than add.
    objects[0].innerRadius = objects[1].innerRadius = 50.0f;
    objects[0].outerRadius = objects[1].outerRadius = 60.0f;
    RyPostEffectsBlend(objects, 2, middle, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 200.0f);
    // No objects: everything off.
    EXPECT_EQ(RyPostEffectsBlend(nullptr, 5, middle, &out), 0u);
    EXPECT_EQ(out.fog.head.enabled, 0);
}

class EffectsManager : public testing::Test {
protected:
    void SetUp() override
    {
        savedView_ = ryViewTable[0];
        savedCurrent_ = ryCurrentView;
        savedCamera_ = ryFrameState.currentCamera;
        savedState_ = ryRenderState;
        savedRing_ = ryRingEffectParams;
        ryCurrentView = 0;
        ryViewTable[0].dof.head.enabled = 1;
        std::memset(ryFrameState.currentCamera.world, 0, sizeof ryFrameState.currentCamera.world);
        ryFrameState.currentCamera.world[12] = 2.0f;
    }
    void TearDown() override
    {
        ryViewTable[0] = savedView_;
        ryCurrentView = savedCurrent_;
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = savedState_;
        ryRingEffectParams = savedRing_;
    }
    RYVIEW savedView_;
    int32_t savedCurrent_ = 0;
    RYCAMERA savedCamera_;
    RyRenderState savedState_;
    RyRingEffectParams savedRing_;
};

// A ring block that reaches the camera sets the engine's ring-effect
// parameters (its glass scroll speed excepted); without one they stay.
TEST_F(EffectsManager, TheRingBlockReachesTheEnginesRingEffect)
{
    std::unique_ptr<EffectsManagerT> manager(new EffectsManagerT());
    ASSERT_NE(manager, nullptr);
    RyPostEffectSet ring = Object(5, 0, 5, 10);
    ring.ring.SetDefaults();
    ring.ring.head.enabled = 1;
    ring.ring.glassMapScale = 0.9f;
    ring.ring.glassScrollSpeed = 0.5f;
    ring.ring.colourScaleMax = 3.0f;
    ring.ring.numAccumTextures = 3;
    manager->objects = &ring;
    manager->objectCount = 1;
    const float scroll = ryRingEffectParams.glassScrollSpeed;
    const int32_t update = kEffectsManagerUpdateCode, render = kEffectsManagerRenderCode;
    manager->Update(nullptr, &update, 0);
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassMapScale, 0.9f);
    EXPECT_FLOAT_EQ(ryRingEffectParams.colourScaleMax, 3.0f);
    EXPECT_EQ(ryRingEffectParams.numAccumTextures, 3);
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassScrollSpeed, scroll);

    manager->objectCount = 0;
    manager->Update(nullptr, &update, 0);
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassMapScale, 0.9f);
}

TEST_F(EffectsManager, ActsOnlyOnItsTwoPassCodes)
{
    std::unique_ptr<EffectsManagerT> manager(new EffectsManagerT());
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetName(), "EffectsManager");
    EXPECT_EQ(manager->HandleThingEvent(0, nullptr), 1);
    RyPostEffectSet objects[2] = {Object(0, 0, 5, 10), Object(6, 0, 5, 10)};
    objects[0].bloom.threshold = 0.25f;
    objects[1].fog.fogFar = 77.0f;
    manager->objects = objects;
    manager->objectCount = 2;

    const int32_t other = 24, update = kEffectsManagerUpdateCode, render = kEffectsManagerRenderCode;
    manager->Update(nullptr, &other, 0);
    manager->Update(nullptr, nullptr, 0);
    EXPECT_NE(ryViewTable[0].bloom.threshold, 0.25f);
    EXPECT_EQ(ryViewTable[0].dof.head.enabled, 1);

    manager->Update(nullptr, &update, 0);
    EXPECT_FLOAT_EQ(ryViewTable[0].bloom.threshold, 0.25f);
    EXPECT_EQ(ryViewTable[0].bloom.head.enabled, 1);
    EXPECT_EQ(ryViewTable[0].dof.head.enabled, 0) << "no depth-of-field object reaches the camera";

    manager->Render(nullptr, &update, 0);
    EXPECT_FLOAT_EQ(manager->fog.fogFar, RYFOGPARAMS().fogFar) << "the update code does nothing at render time";
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(manager->fog.fogFar, 77.0f);
    // The chosen fog reaches the engine.
    EXPECT_EQ(ryRenderState.fogEnable, 1);
    EXPECT_FLOAT_EQ(ryRenderState.fogEnd, 77.0f);
    EXPECT_FLOAT_EQ(ryRenderState.fogStart, objects[1].fog.fogNear);
    EXPECT_EQ(ryRenderState.fogColour, objects[1].fog.colour | 0xFF000000u);
    EXPECT_EQ(ryRenderState.fogWords[0], std::bit_cast<uint32_t>(objects[1].fog.density));
    EXPECT_EQ(ryRenderState.fogWords[2], std::bit_cast<uint32_t>(objects[1].fog.multiplier));
    RYFOGPARAMS override;
    override.fogFar = 5.0f;
    override.head.enabled = 1;
    manager->fogOverride = &override;
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(manager->fog.fogFar, 5.0f);
    EXPECT_FLOAT_EQ(ryRenderState.fogEnd, 5.0f);
    // A disabled fog zeroes the engine's.
    override.head.enabled = 0;
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(ryRenderState.fogEnd, 0.0f);
    EXPECT_EQ(ryRenderState.fogColour, 0u);

    // The next view drawn gets the same blend.
    ryCurrentView = 1;
    const RYVIEW savedSecond = ryViewTable[1];
    manager->Render(nullptr, &render, 0);
    EXPECT_FLOAT_EQ(ryViewTable[1].bloom.threshold, 0.25f);
    ryViewTable[1] = savedSecond;
}

} // namespace
