/*
 * Checks effect selection and pass planning against hand-set global state. Each test fills the
 * frame's switches, the created mask and a snapshot's settings, calls RyPostEffectsSelect or
 * RyPostEffectsPlan, then reads back the result, the filter inputs, the enabled bytes or the plan.
 * The inputs, frame switches and pass table are globals shared by all the tests, so the fixture
 * clears them before and after each one.
 */
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"

#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderthread.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PostEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Select adds to these inputs rather than starting them afresh, so an activeCount left by
        // an earlier test would spoil the counts checked here.
        ryPostFilterInputs = {};
        ryRenderFrame.postEffects = {};
        snapshot_ = std::make_unique<RyViewSnapshot>();
        for (auto& row : ryPassTable)
            for (auto& p : row)
                p = nullptr;
        ryFrameEdgeAA = 0;
    }
    void TearDown() override
    {
        ryPostFilterInputs = {};
        ryRenderFrame.postEffects = {};
        for (auto& row : ryPassTable)
            for (auto& p : row)
                p = nullptr;
    }
    void EnableAll()
    {
        RYVIEW& s = snapshot_->settings;
        for (uint8_t* b : {&s.dof.head.enabled, &s.bloom.head.enabled, &s.exposure.head.enabled,
                           &s.motionBlur[0].head.enabled, &s.speedBlur.head.enabled, &s.waterDistortion.head.enabled,
                           &s.ssao.head.enabled, &s.lensFilter.head.enabled, &s.processColour.head.enabled})
            *b = 1;
    }
    std::unique_ptr<RyViewSnapshot> snapshot_;
};

TEST_F(PostEffectsTest, MasterOffClearsEveryEnabledByte)
{
    EnableAll();
    // All the filter bits are present and bloom's switch is on, so the zero result can come only
    // from master, which this test leaves off.
    ryPostFilterInputs.createdMask = 0xFFFF;
    ryRenderFrame.postEffects.switches.bloomEnabled = 1;
    EXPECT_EQ(RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1), 0u);
    const RYVIEW& s = snapshot_->settings;
    EXPECT_EQ(s.dof.head.enabled, 0);
    EXPECT_EQ(s.bloom.head.enabled, 0);
    EXPECT_EQ(s.exposure.head.enabled, 0);
    EXPECT_EQ(s.processColour.head.enabled, 0);
    EXPECT_EQ(s.lensFilter.head.enabled, 0);
    EXPECT_EQ(ryPostFilterInputs.activeCount, 0);
}

TEST_F(PostEffectsTest, ExposureOverrideForcesTheBlockOn)
{
    // Neither master nor the block's own enabled byte is set here: the override alone has to turn
    // exposure on.
    ryRenderFrame.postEffects.exposureOverride = 1.5f;
    ryPostFilterInputs.createdMask = RY_FILTERSET_EXPOSURE;
    EXPECT_EQ(RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1), 1u);
    const float expected[6] = {1.5f, 1.5f, 0.3f, 100.0f, 100.0f, 2.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(ryPostFilterInputs.exposure[i], expected[i]) << i;
    EXPECT_EQ(ryPostFilterInputs.subActive[RY_MAIN_EXPOSURE], 1);
    // Without the mask bit the block is forced but nothing is handed over.
    ryPostFilterInputs = {};
    // The first call may have written to the old snapshot. With a new one, the enabled byte
    // checked below must come from the second call.
    snapshot_ = std::make_unique<RyViewSnapshot>();
    EXPECT_EQ(RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1), 0u);
    EXPECT_EQ(snapshot_->settings.exposure.head.enabled, 1);
}

TEST_F(PostEffectsTest, BloomAndAccumulationValuesHandedOver)
{
    ryRenderFrame.postEffects.master = 1;
    ryRenderFrame.postEffects.switches.bloomEnabled = 1;
    ryRenderFrame.postEffects.accumulationMotionBlur = 1;
    ryPostFilterInputs.createdMask = RY_FILTERSET_BLOOM | RY_FILTERSET_ACCUM_MOTION_BLUR;
    RYVIEW& s = snapshot_->settings;
    s.bloom.head.enabled = 1;
    s.bloom.bloomScale = 0.5f;
    s.bloom.fragmentGlowFactor = 25.0f;
    s.motionBlur[0].head.enabled = 1;
    s.motionBlur[0].samplesPerFrame = 1;
    s.motionBlur[0].word = 4;
    EXPECT_EQ(RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1), 1u);
    EXPECT_EQ(ryPostFilterInputs.bloomWords[6], 1.0f);
    // The glow factor is handed over at a tenth: 25 arrives as 2.5.
    EXPECT_FLOAT_EQ(ryPostFilterInputs.bloomEighth, 2.5f);
    EXPECT_EQ(ryPostFilterInputs.accumSamples, 1);
    EXPECT_EQ(ryPostFilterInputs.accumFrames, 4);
    // One sample per frame over 4 frames gives 4 steps; further down, 3 samples with the same 4
    // frames give 3.
    EXPECT_EQ(ryPostFilterInputs.accumSteps, 4);
    EXPECT_EQ(ryPostFilterInputs.run[RY_FILTER_MOTION_ACCUM], 1);
    // Bloom and accumulation both apply, yet the count is 1: accumulation raises its run byte
    // without adding to activeCount.
    EXPECT_EQ(ryPostFilterInputs.activeCount, 1);
    // Marking twice counts once.
    RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1);
    EXPECT_EQ(ryPostFilterInputs.activeCount, 1);
    s.motionBlur[0].samplesPerFrame = 3;
    RyPostEffectsSelect(snapshot_.get(), 0, 6, 1, 1);
    EXPECT_EQ(ryPostFilterInputs.accumSteps, 3);
}

TEST_F(PostEffectsTest, PlansByDeferredLightingAndEffects)
{
    // The record exists but its entry of -1 names no target.
    RyPassRecord pass{-1};
    // No effect, no deferred lighting, no kind-4 result: all back buffer.
    uint32_t plan[9];
    RyPostEffectsPlan(snapshot_.get(), 0, plan);
    for (uint32_t p : plan)
        EXPECT_EQ(p, 4u);
    // Deferred lighting with a shadow-casting light.
    ryPassTable[0][1] = &pass;
    snapshot_->lightCount = 1;
    snapshot_->lightFlags[0] = 1;
    ryPostFilterInputs.createdMask = RY_FILTERSET_DEFERRED;
    RyPostEffectsPlan(snapshot_.get(), 0, plan);
    // Deferred lighting changes kind 0 alone; the other eight kinds still go to the back buffer.
    const uint32_t expected[9] = {1, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(plan[i], expected[i]) << i;
    // An effect in pass kind 6.
    ryPassTable[0][6] = &pass;
    ryRenderFrame.postEffects.master = 1;
    ryRenderFrame.postEffects.switches.lensFilterEnabled = 1;
    ryPostFilterInputs.createdMask |= RY_FILTERSET_LENS;
    snapshot_->settings.lensFilter.head.enabled = 1;
    RyPostEffectsPlan(snapshot_.get(), 0, plan);
    // An effect in kind 6 moves the kinds before it off the back buffer: 1 to 4 become 3 and 5
    // becomes 2, while 6 to 8 stay at 4.
    const uint32_t withEffect[9] = {1, 3, 3, 3, 3, 2, 4, 4, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(plan[i], withEffect[i]) << i;
}

} // namespace
