/*
 * Checks the setters that feed the render state: after a call the tests compare the component
 * counters, the state's serial and the stored values. The fixture clears ryRenderState before each
 * of its tests. The later tests cover the coordinate-mode stacks, the switch bytes with their
 * getters, and the post-effect and aspect settings in ryFrameState, which are put back by hand.
 */
#include "ry2api/ry3d/ryrenderstate.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct RenderStateTest : ::testing::Test {
    // Zeroed counters and serial let the tests expect exact counts. The override globals,
    // ryLightSetCopy and ryFrameState lie outside this record and keep what an earlier test left.
    void SetUp() override { std::memset(&ryRenderState, 0, sizeof ryRenderState); }
};

TEST_F(RenderStateTest, OverrideBracket)
{
    RyRndrBeginOverride(4);
    RyRndrBeginOverride(5);
    EXPECT_EQ(ryRenderState.serial, 2u);
    EXPECT_EQ(ryRenderState.counters[RY_RS_OVERRIDE], 2);
    EXPECT_EQ(ryRndrOverrideFlag, 1u);
    EXPECT_EQ(ryRenderState.overrideWord, 1u);
    // A single end closes both begins, so the bracket is a flag and not a nesting count. The mode
    // set by the last begin, 5, stays behind.
    RyRndrEndOverride();
    EXPECT_EQ(ryRndrOverrideFlag, 0u);
    EXPECT_EQ(ryRenderState.overrideWord, 0u);
    EXPECT_EQ(ryRndrOverrideMode, 5u);
    EXPECT_EQ(ryRenderState.serial, 3u);
}

TEST_F(RenderStateTest, FogAndLightCounters)
{
    RyRndrSetFog(10.0f, 90.0f, 0xFF112233u, 1, 2, 3, 7, 8, 9);
    EXPECT_EQ(ryRenderState.counters[RY_RS_FOG], 2);
    EXPECT_EQ(ryRenderState.counters[RY_RS_CAMERA], 1);
    EXPECT_EQ(ryRenderState.serial, 1u);
    EXPECT_EQ(ryRenderState.fogEnable, 1);
    EXPECT_EQ(ryRenderState.fogEnd, 90.0f);
    EXPECT_EQ(ryRenderState.fogWords[2], 9u);

    // The camera turned a quarter about y: world x is view -z.
    float* v = ryFrameState.currentCamera.view;
    const float quarter[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(v, quarter, sizeof quarter);
    float block[8][4] = {};
    block[1][0] = 1.0f;        // direction of light 0
    block[4][1] = 0.5f;        // colour of light 0
    block[7][2] = 0.25f;       // ambient
    // The row-vector product takes world (1, 0, 0) to the matrix's first row, (0, 0, -1). The
    // render state keeps that view direction, while ryLightSetCopy keeps the world one.
    RyLightSetFromBlock(block);
    EXPECT_EQ(ryRenderState.counters[RY_RS_LIGHTS], 2);
    EXPECT_EQ(ryRenderState.serial, 3u);
    EXPECT_EQ(ryRenderState.lightDirections[0][2], -1.0f);
    EXPECT_EQ(ryLightSetCopy.directions[0][0], 1.0f);
    EXPECT_EQ(ryRenderState.lightColours[0][1], 0.5f);
    EXPECT_EQ(ryRenderState.ambient[2], 0.25f);
    EXPECT_EQ(ryLightSetCopy.ambient[2], 0.25f);
    std::memset(v, 0, sizeof quarter);
}

TEST_F(RenderStateTest, ProviderFillsTheBlock)
{
    struct Provider : RyLightProvider {
        uint32_t key = 0;
        void FillLightSet(uint32_t k, float block[8][4]) override
        {
            key = k;
            std::memset(block, 0, sizeof(float) * 32);
            const uint8_t first = 7;
            std::memcpy(&block[0][0], &first, 1);
        }
    } provider;
    RyLightProviderHolder holder{};
    holder.embedded = &provider;
    float block[8][4];
    // The result is the block's first byte, which is why the provider writes its 7 there as a
    // single byte and not as a float.
    EXPECT_EQ(RyLightSetFromProvider(&holder, 42, block), 7);
    EXPECT_EQ(provider.key, 42u);
    EXPECT_EQ(ryRenderState.counters[RY_RS_LIGHTS], 2);
}

TEST(CoordModes, PushPopAndDeepStacks)
{
    ryPrimCoordModes[0] = RyPrimCoordModeStack{};
    EXPECT_EQ(RyPrimCoordModeTop(0), 0);
    RyPrimCoordModePush(1, 0);
    RyPrim2DModePush(2, 0);
    EXPECT_EQ(RyPrimCoordModeTop(0), 2);
    RyPrimCoordModePop(0);
    EXPECT_EQ(RyPrimCoordModeTop(0), 1);
    RyPrimCoordModePop(0);
    RyPrim2DModePop(0);
    EXPECT_EQ(ryPrimCoordModes[0].count, 0);
    // Past its seven entries the stack keeps counting, so pops stay balanced.
    for (int i = 1; i <= 9; ++i) RyPrimCoordModePush(i % 3, 0);
    // The seventh push stored 7 % 3 = 1, so this 0 does not come from the last entry that fits.
    EXPECT_EQ(RyPrimCoordModeTop(0), 0);
    for (int i = 0; i < 9; ++i) RyPrimCoordModePop(0);
    EXPECT_EQ(ryPrimCoordModes[0].count, 0);
    EXPECT_EQ(RyPrimCoordModeTop(7), 0);
}

TEST(RenderSwitches, BytesAndTheirGetters)
{
    // The setter hands back the byte it replaces; the second call therefore both checks the 0 and
    // restores the starting 1.
    EXPECT_EQ(RyRenderSetFlagByte(0), 1); // 1 at start
    EXPECT_EQ(RyRenderSetFlagByte(1), 0);
    RyRenderSetModeByte(4);
    EXPECT_EQ(RyRenderGetModeByte(), 4);
    RyRenderSetModeOff(1);
    EXPECT_EQ(RyRenderGetModeByte(), 0);
    RyRenderSetModeOff(0);
    RyRenderSetModeByte(0);
    RyRenderSetOptionSource(1);
    EXPECT_EQ(RyRenderGetOptionByte(), 1);
    RyRenderSetOptionSource(0);
}

} // namespace

namespace {

TEST(PostEffectSwitches, MasterSwitchAndAllowedBytes)
{
    RySettings s{};
    s.bloomAllowed = 1;
    ryFrameState.postEffects.bloomEnabled = 1;
    ryFrameState.postEffectsAvailable = 0;
    EXPECT_EQ(RyRenderBloomEnabled(&s), 0);
    ryFrameState.postEffectsAvailable = 1;
    EXPECT_EQ(RyRenderBloomEnabled(&s), 1);
    s.bloomAllowed = 0;
    EXPECT_EQ(RyRenderBloomEnabled(&s), 0);
    RyRenderSetMotionBlur(0, 1);
    EXPECT_EQ(ryFrameState.postEffects.motionBlurMirror, 1);
    s.motionBlurAllowed = 1;
    EXPECT_EQ(RyRenderMotionBlurEnabled(&s), 1);
    RyRenderSetEdgeAA(0, 1);
    EXPECT_EQ(RyRenderGetEdgeAA(), 1);
    // The getter reports the switch alone, while this query also takes the settings, and s allows
    // only motion blur by now.
    EXPECT_EQ(RyRenderEdgeAAEnabled(&s), 0);
    ryFrameState.postEffects = RyPostEffectSwitches{};
    ryFrameState.postEffectsAvailable = 0;

    const RySettings saved = RyEngineSettings;
    RySettingsHw.aspectClass = 2;
    RySettingsSetAspectRatio(&RyEngineSettings, 3);
    // Ratio 3 takes on the hardware's aspect class, here 2, while ratio 1 gives mode 1 with that
    // class unchanged.
    EXPECT_EQ(ryFrameState.aspectMode, 2);
    RySettingsSetAspectRatio(&RyEngineSettings, 1);
    EXPECT_EQ(ryFrameState.aspectMode, 1);
    RyEngineSettings = saved;
    RySettingsHw.aspectClass = 0;
    ryFrameState.aspectMode = 0;
}

} // namespace
