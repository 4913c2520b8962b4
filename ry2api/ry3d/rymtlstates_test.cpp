/*
 * Checks which render states RyMtlApplyDepthAlphaCull sends, by putting a recording device in
 * place of ryDevice and reading back the last value or the number of calls per state. Table cases
 * run SetUp again for each row, so that globals, material and recording start fresh. The state
 * cache is off unless a case turns it on, since a cached state would not reach the recording.
 */
#include "ry2api/ry3d/rymtlstates.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class MtlDepthAlphaCull : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryDevice = &device_;
        device_.Clear();
        // The tables read every state sent; the cache cases switch it on.
        ryStateCacheEnabled = 0;
        // Values remembered from an earlier test could otherwise hold back states once a case
        // enables the cache.
        RyStateCacheReset();
        ryBlendPresetId = -1;
        ryAlphaRefScaling = 0;
        ryCullReversal = 0;
        ryCurrentRenderTarget = 0;
        // Zeroing also clears both alpha-test flag bytes, so the mode bits decide unless a row
        // sets a flag.
        std::memset(static_cast<void*>(&m_), 0, sizeof m_);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer must not outlive it.
        ryDevice = nullptr;
        ryStateCacheEnabled = 0;
    }
    void Set(uint32_t depth, uint32_t alphaMode, uint32_t cull, uint32_t alphaRef)
    {
        // Both words are overwritten, so extra bits must be added after this call. Depth 1, alpha
        // mode 5 and cull 0 give 0x50400000.
        m_.stateA = (depth << 22) | (alphaMode << 28) | (cull << 20);
        m_.stateB = alphaRef;
    }
    rytest::RecordingDevice device_;
    RYMTL m_;
};

TEST_F(MtlDepthAlphaCull, DepthModesSetEnableWriteAndFunction)
{
    struct Case {
        uint32_t mode;
        // The members are 64 bits wide so that ~0ull, expected where a state was not sent, cannot
        // equal a real 32-bit value.
        uint64_t enable, write, func;
    } cases[] = {{0, 1, 1, 4}, {1, 1, 0, 4}, {2, 1, 1, 8}, {3, 0, ~0ull, ~0ull}};
    for (const Case& c : cases) {
        SetUp();
        Set(c.mode, 0, 3, 0);
        RyMtlApplyDepthAlphaCull(&m_);
        EXPECT_EQ(device_.LastRenderState(D3DRS_ZENABLE), c.enable) << c.mode;
        EXPECT_EQ(device_.LastRenderState(D3DRS_ZWRITEENABLE), c.write) << c.mode;
        EXPECT_EQ(device_.LastRenderState(D3DRS_ZFUNC), c.func) << c.mode;
        EXPECT_EQ(ryCurrentDepthMode, c.mode);
    }
}

TEST_F(MtlDepthAlphaCull, AlphaTestByModeFlagsAndReferenceScaling)
{
    struct Case {
        uint32_t mode, alpha;
        uint8_t flag1, flag2;
        uint8_t scaling;
        uint64_t enable, ref, func;
    } cases[] = {
        {0, 50, 0, 0, 0, 0, ~0ull, ~0ull},
        {1, 50, 0, 0, 0, 0, ~0ull, ~0ull},
        {3, 50, 0, 0, 0, 1, 100, 4},
        {5, 50, 0, 0, 0, 1, 100, 7},
        {5, 50, 0, 0, 1, 1, 110, 7},   // 100 x 1.1
        {5, 200, 0, 0, 0, 1, 255, 7},  // clamped
        {3, 200, 0, 0, 1, 1, 255, 4},  // clamped after scaling too
        {2, 50, 0, 0, 0, 1, 0, 5},
        {7, 50, 0, 0, 0, 1, 0, 5},
        {0, 50, 0x08, 0, 0, 1, 128, 7},
        {0, 50, 0x08, 0x10, 0, 1, 2, 5}, // the second flag wins
    };
    for (const Case& c : cases) {
        SetUp();
        Set(0, c.mode, 3, c.alpha);
        // The flag rows use mode 0, which alone would disable the test, so their results show that
        // the flags are looked at before the mode.
        m_.bytes2[0] = c.flag1;
        m_.bytes2[1] = c.flag2;
        ryAlphaRefScaling = c.scaling;
        RyMtlApplyDepthAlphaCull(&m_);
        EXPECT_EQ(device_.LastRenderState(D3DRS_ALPHATESTENABLE), c.enable) << c.mode << " " << c.alpha;
        EXPECT_EQ(device_.LastRenderState(D3DRS_ALPHAREF), c.ref) << c.mode << " " << c.alpha;
        EXPECT_EQ(device_.LastRenderState(D3DRS_ALPHAFUNC), c.func) << c.mode << " " << c.alpha;
    }
}

TEST_F(MtlDepthAlphaCull, ScalingIsOffForRenderTargetMode5)
{
    // Alpha 50 doubles to 100. With scaling applied it would be 110, so the expected 100 shows
    // that target mode 5 suppresses it.
    Set(0, 5, 3, 50);
    ryAlphaRefScaling = 1;
    ryCurrentRenderTarget = 5;
    RyMtlApplyDepthAlphaCull(&m_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_ALPHAREF), 100u);
}

TEST_F(MtlDepthAlphaCull, CullingByModeAndReversal)
{
    // Mode 2 gives no culling with or without reversal, while modes 0 and 1 exchange the values 3
    // and 2.
    struct Case {
        uint32_t mode;
        int32_t reversal;
        uint64_t cull;
    } cases[] = {{2, 0, 1}, {2, 1, 1}, {0, 0, 3}, {0, 1, 2}, {1, 0, 2}, {1, 1, 3}};
    for (const Case& c : cases) {
        SetUp();
        ryCullReversal = c.reversal;
        Set(0, 0, c.mode, 0);
        RyMtlApplyDepthAlphaCull(&m_);
        EXPECT_EQ(device_.LastRenderState(D3DRS_CULLMODE), c.cull) << c.mode << " " << c.reversal;
    }
}

TEST_F(MtlDepthAlphaCull, CullMode3LeavesThePreviousCulling)
{
    ryStateCacheEnabled = 1;
    Set(0, 0, 1, 0);
    RyMtlApplyDepthAlphaCull(&m_);
    Set(0, 0, 3, 0);
    // The first apply has sent a culling state; clearing the recording makes the count cover only
    // the second one.
    device_.Clear();
    RyMtlApplyDepthAlphaCull(&m_);
    EXPECT_EQ(device_.Count("SetRenderState", D3DRS_CULLMODE), 0u);
    // Without the cache too.
    ryStateCacheEnabled = 0;
    device_.Clear();
    RyMtlApplyDepthAlphaCull(&m_);
    EXPECT_EQ(device_.Count("SetRenderState", D3DRS_CULLMODE), 0u);
}

TEST_F(MtlDepthAlphaCull, SecondApplyWithTheCacheSendsOnlyReferenceAndFunction)
{
    ryStateCacheEnabled = 1;
    Set(1, 5, 0, 40);
    // Puts 1 into the blend field at bits 8 to 11, so the count below also shows that repeating a
    // blend mode sends nothing.
    m_.stateA |= 1u << 8; // alpha blending
    RyMtlApplyDepthAlphaCull(&m_);
    device_.Clear();
    RyMtlApplyDepthAlphaCull(&m_);
    // Depth, alpha-test enable and culling repeat their values and are held back. The alpha
    // reference and function are expected to go out even when unchanged.
    ASSERT_EQ(device_.Count("SetRenderState"), 2u);
    EXPECT_EQ(device_.Count("SetRenderState", D3DRS_ALPHAREF), 1u);
    EXPECT_EQ(device_.Count("SetRenderState", D3DRS_ALPHAFUNC), 1u);

    // With the cache off every state goes out again.
    ryStateCacheEnabled = 0;
    device_.Clear();
    RyMtlApplyDepthAlphaCull(&m_);
    // Three depth, three alpha-test and one culling state already make seven, before any that
    // blending adds.
    EXPECT_GT(device_.Count("SetRenderState"), 6u);
}

} // namespace
