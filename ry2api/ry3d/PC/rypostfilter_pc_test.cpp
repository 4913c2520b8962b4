// The post-filter framework, the target modes and presets, and the packed
// sampler helpers: on a recording device where the calls themselves are the
// result, on the emulated device where textures are made.

#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/ryframestate.h"

#include "ry2api/ry3d/PC/RyPostTestSupport_test.h"
#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryview.h"

#include "ry2api/rycore/rystartuparena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rytest::RecordingDevice;

// Recorded arguments are 64 bits wide. The low 32 bits are copied as raw bytes, because a float
// render value travels as its bit pattern and a numeric cast would change it.
float FloatOf(uint64_t bits)
{
    const uint32_t b = uint32_t(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Puts a recording device behind the global device pointers, with an empty state cache that is
// switched on, pass mode 0 and shader level 6. Tests that need every call to arrive switch the
// cache off themselves.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCache_ = ryStateCacheEnabled;
        ryDevice = &device_;
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = &device_;
        RyStateCacheReset();
        ryStateCacheEnabled = 1;
        ryPassMode = 0;
        ryShaderLevel = 6;
    }
    // The globals point at the device_ member, so they must be cleared before the fixture object
    // goes away.
    void TearDown() override
    {
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        RyStateCacheReset();
        ryStateCacheEnabled = savedCache_;
        ryPassMode = 0;
    }
    // The values sent for one sampler state of a stage, in order.
    std::vector<uint64_t> Sampler(DWORD stage, DWORD type) const
    {
        std::vector<uint64_t> out;
        // SetSamplerState records stage, type and value in that order. An empty result means the
        // state was never sent, for example because the cache already held it.
        for (const rytest::Call& c : device_.Named("SetSamplerState"))
            if (c.args[0].u == stage && c.args[1].u == type)
                out.push_back(c.args[2].u);
        return out;
    }
    RecordingDevice device_;
    uint8_t savedCache_ = 1;
};

TEST(PostFramework, BlurWeightsAreTheNineTapBinomialLikeTableSummingToOne)
{
    // Zero sides make PostTexture return null, yet the weight loop still runs. The end weight is 1
    // / 21.3125 = 0.046921, and each step towards the centre multiplies it by 1.5.
    RyPostTexturesCreate(0, 0); // no device: only the weights are made
    const float expected[9] = {0.046921f, 0.070381f, 0.105572f, 0.158358f, 0.237537f,
                               0.158358f, 0.105572f,  0.070381f, 0.046921f};
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(ryPostBlurWeights[i], expected[i], 1e-6f) << i;
        sum += ryPostBlurWeights[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST(PostFramework, ScreenQuadGroupFollowsTheSquareViewportsSizeClass)
{
    // For square viewports the expected group is 12 minus the whole part of log2 of the side, and
    // never below 1: 512 gives 12 - 9 = 3, 255 gives 12 - 7 = 5, and 4096 stops at 1. Viewports
    // that are not square expect 0, and an empty one expects -1.
    struct Case {
        uint32_t w, h;
        int32_t group;
    } cases[] = {{512, 512, 3}, {1280, 720, 0}, {1, 1, 12}, {2048, 2048, 1}, {4096, 4096, 1}, {2047, 2047, 2},
                 {256, 256, 4}, {255, 255, 5}, {3, 3, 11},     {2, 2, 11},     {0, 0, -1},      {64, 32, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RyScreenQuadGroup(c.w, c.h), c.group) << c.w << " x " << c.h;
}

TEST_F(RecordingTest, PackedWordSetsTheNineStatesAndTheMipBiasFromItsLowNibbles)
{
    // In these cases the bias is -10 where the two lowest nibbles are equal (0x00 and 0x33) and 0
    // where they differ (0xD0 and 0x31).
    struct Case {
        uint32_t word;
        float bias;
    } cases[] = {{0x00000000u, -10.0f}, {0x012449D0u, 0.0f}, {0x00000033u, -10.0f}, {0x00000031u, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Each case starts from an empty cache, otherwise states shared with the previous word
        // would be held back.
        RyStateCacheReset();
        device_.Clear();
        const uint32_t pair[2] = {c.word, 0xFF112233u};
        RyTexApplySamplerState(2, pair);
        const std::vector<uint64_t> bias = Sampler(2, D3DSAMP_MIPMAPLODBIAS);
        ASSERT_LE(bias.size(), 1u);
        // A cleared cache holds 0 (the bits of 0.0): a bias of 0.0 is already there.
        EXPECT_EQ(bias.empty() ? 0.0f : FloatOf(bias[0]), c.bias);
        // The second word of the pair is passed on unchanged as the border colour.
        EXPECT_EQ(Sampler(2, D3DSAMP_BORDERCOLOR), std::vector<uint64_t>{0xFF112233u});
        EXPECT_EQ(ryDeviceCache.packedSamplers[2][0], c.word);
    }
    // 0x012449D0: wrap (1) in U, V and W, linear (2) filters, maximum mip level 0.
    RyStateCacheReset();
    // With the cache off, values of 0 are sent as well. The maximum mip level of 0 would otherwise
    // match the cleared cache and never show up in the recording.
    ryStateCacheEnabled = 0;
    device_.Clear();
    const uint32_t pair[2] = {0x012449D0u, 0};
    RyTexApplySamplerState(1, pair);
    EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSU), std::vector<uint64_t>{1});
    EXPECT_EQ(Sampler(1, RY_SAMP_ADDRESSV), std::vector<uint64_t>{1});
    EXPECT_EQ(Sampler(1, RY_SAMP_ADDRESSW), std::vector<uint64_t>{1});
    EXPECT_EQ(Sampler(1, D3DSAMP_MAGFILTER), std::vector<uint64_t>{2});
    EXPECT_EQ(Sampler(1, D3DSAMP_MINFILTER), std::vector<uint64_t>{2});
    EXPECT_EQ(Sampler(1, D3DSAMP_MIPFILTER), std::vector<uint64_t>{2});
    EXPECT_EQ(Sampler(1, D3DSAMP_MAXMIPLEVEL), std::vector<uint64_t>{0});
}

// The first apply fills the cache for stage 3. The second finds the sampler states there already,
// but the border colour goes out each time.
TEST_F(RecordingTest, TheSamePairTwiceWithTheCacheOnSendsOnlyTheBorderColour)
{
    const uint32_t pair[2] = {RY_SAMPLER_DEFAULT_CLAMP, 0x80808080u};
    RyTexApplySamplerState(3, pair);
    device_.Clear();
    RyTexApplySamplerState(3, pair);
    ASSERT_EQ(device_.Count("SetSamplerState"), 1u);
    EXPECT_EQ(device_.Named("SetSamplerState")[0].args[1].u, uint64_t(D3DSAMP_BORDERCOLOR));
    // The compare-first form skips the helper altogether.
    device_.Clear();
    // The earlier apply left this pair in packedSamplers[3], so both words compare equal and no
    // call is made, not even for the border colour.
    RySamplerPairApply(3, pair);
    EXPECT_EQ(device_.Count("SetSamplerState"), 0u);
}

TEST_F(RecordingTest, MaterialFilterModesAndTheClampedBias)
{
    // Filter values are Direct3D's: 1 point, 2 linear, 3 anisotropic. Mode 3 becomes anisotropic
    // only at shader level 6 and only for the filters the capability bits allow: 0x00000400 alone
    // raises just the minifying filter, and the same bits at level 5 leave both linear.
    struct Case {
        uint32_t mode;
        int32_t level;
        uint32_t caps;
        uint64_t min, mag, mip;
    } modes[] = {{0, 6, 0, 1, 1, 1},
                 {1, 6, 0, 2, 2, 1},
                 {2, 6, 0, 2, 2, 2},
                 {3, 6, 0, 2, 2, 2},
                 {3, 6, 0x04000400u, 3, 3, 2},
                 {3, 5, 0x04000400u, 2, 2, 2},
                 {3, 6, 0x00000400u, 3, 2, 2}};
    // Several rows expect the same values as the row before them, so the cache has to be off for
    // each call to be recorded.
    ryStateCacheEnabled = 0;
    for (const Case& c : modes) {
        SCOPED_TRACE(testing::Message() << c.mode << " level " << c.level << " caps " << c.caps);
        device_.Clear();
        ryShaderLevel = c.level;
        ryTextureFilterCaps = c.caps;
        RyMtlApplySamplerState(0, c.mode, 0.0f);
        EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), std::vector<uint64_t>{c.min});
        EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), std::vector<uint64_t>{c.mag});
        EXPECT_EQ(Sampler(0, D3DSAMP_MIPFILTER), std::vector<uint64_t>{c.mip});
    }
    // The fixture does not restore the filter capabilities or the global mip bias, so the test
    // puts both back to 0 itself.
    ryTextureFilterCaps = 0;
    struct Bias {
        // The sent bias is material plus global, held between 0 and 15.96875: -2 + 0.5 = -1.5
        // becomes 0, 1 + 0.5 stays 1.5, and 20 is cut to the upper limit. NaN must become 0 too,
        // and since it fails every ordered comparison, the form of the clamp matters.
        float material, global, sent;
    } biases[] = {{-2.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 1.5f}, {20.0f, 0.0f, 15.96875f}, {NAN, 0.0f, 0.0f}};
    for (const Bias& b : biases) {
        device_.Clear();
        ryGlobalMipBias = b.global;
        RyMtlApplySamplerState(0, 2, b.material);
        const std::vector<uint64_t> sent = Sampler(0, D3DSAMP_MIPMAPLODBIAS);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(FloatOf(sent[0]), b.sent) << b.material << " + " << b.global;
    }
    ryGlobalMipBias = 0.0f;
}

TEST_F(RecordingTest, PresetsSetTheirColumnsAndLeaveTheOthers)
{
    // With the cache off, the recorded list is exactly what the preset writes, including values
    // the device already had.
    ryStateCacheEnabled = 0;
    // States are listed in the order they are sent. A state that is missing from a row must be
    // left alone: preset 4 does not touch depth writes, and presets 3 and 7 send nothing.
    struct Case {
        int32_t preset;
        std::vector<std::pair<DWORD, DWORD>> states;
    } cases[] = {
        {0, {{D3DRS_CULLMODE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_ZENABLE, 0},
             {D3DRS_STENCILENABLE, 0}}},
        {1, {{D3DRS_CULLMODE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_ZENABLE, 1},
             {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ZFUNC, 8}}},
        {2, {{D3DRS_CULLMODE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_ZENABLE, 1},
             {D3DRS_ZWRITEENABLE, 0}, {D3DRS_ZFUNC, 4}}},
        {3, {}},
        {4, {{D3DRS_CULLMODE, 1}, {D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_ZENABLE, 1},
             {D3DRS_ZFUNC, 4}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        device_.Clear();
        RyRenderStatePreset(c.preset);
        const std::vector<rytest::Call> sent = device_.Named("SetRenderState");
        // An exact count catches extra states, and stopping here keeps the loop below from reading
        // past the shorter list.
        ASSERT_EQ(sent.size(), c.states.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].args[0].u, c.states[i].first);
            EXPECT_EQ(sent[i].args[1].u, c.states[i].second);
        }
    }
}

TEST_F(RecordingTest, ScissorFromFractionsOfTheCurrentTarget)
{
    // The fractions are x, y, width and height, while the result is left, top, right and bottom.
    // On 1280 x 720 the right edge is (0.25 + 0.5) * 1280 = 960 and the bottom edge is 0.75 * 720
    // = 540.
    ryDeviceRecord.backBufferWidth = 1280;
    ryDeviceRecord.backBufferHeight = 720;
    ryPassMode = 4;
    int32_t r[4];
    RyScissorRect(0.25f, 0.25f, 0.5f, 0.5f, r);
    EXPECT_EQ(r[0], 320);
    EXPECT_EQ(r[1], 180);
    EXPECT_EQ(r[2], 960);
    EXPECT_EQ(r[3], 540);
    RyScissorSet(0.25f, 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(device_.LastRenderState(D3DRS_SCISSORTESTENABLE), 1u);
    EXPECT_EQ(device_.Count("SetScissorRect"), 1u);
    EXPECT_EQ(ryTargetOutput.scissorActive, 1);
    // Mode 7 yields no target size here, so the right and bottom edges come out as 0.
    ryPassMode = 7;
    RyScissorRect(0.25f, 0.25f, 0.5f, 0.5f, r);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);
    // RyScissorSet marked the scissor as active in this global, which the fixture's TearDown does
    // not reset.
    ryTargetOutput = RyTargetOutput{};
}

TEST_F(RecordingTest, StaleTargetStepClearsTheExtraSlotsAndTheDepthSurface)
{
    EXPECT_EQ(RyNvidiaFrameStep(), D3D_OK);
    // Three slots are cleared and none of them is slot 0, so the main colour target stays bound.
    EXPECT_EQ(device_.Count("SetRenderTarget"), 3u);
    EXPECT_EQ(device_.Count("SetRenderTarget", 0), 0u);
    EXPECT_EQ(device_.Count("SetDepthStencilSurface"), 1u);
}

// The constants of the last call of a constant setter to a register.
std::vector<float> ConstantAt(const RecordingDevice& device, const char* setter, uint64_t reg)
{
    std::vector<float> out;
    // Later calls overwrite earlier ones, so the last value wins. The result is empty if the
    // register was never set.
    for (const rytest::Call& c : device.Named(setter))
        if (c.args[0].u == reg)
            out = c.floats;
    return out;
}

// Drives the main filter's steps directly, without the framework, so the filter's component flags
// and the per-view exposure values must be set up by hand first.
TEST_F(RecordingTest, ExposureAloneCompositesThroughTheCopyProgramAtTheAdaptedHdrRange)
{
    RyMainFilter filter;
    filter.changed[RY_MAIN_COMPONENT_EXPOSURE] = 1;
    filter.componentCount = 1;
    // The exposure value and scale are kept per view, and the checks read entry 0, so the current
    // view has to be 0.
    ryCurrentView = 0;
    ryExposureValue[0] = 1.0f;
    ryExposureScale[0] = 1.0f;
    ryRenderFrame.frameTimeStep = 1.0f / 60.0f;
    ryPostRenderState.frameRepeat = 0;
    filter.ExposureAdapt(); // nothing measured yet: E only clamps, the HDR range becomes 2
    EXPECT_EQ(ryExposureScale[0], 2.0f);
    EXPECT_EQ(filter.CompositeIndex(), 0);
    device_.Clear();
    filter.Composite(nullptr);
    // The third component carries the exposure scale that ExposureAdapt has just set to 2.
    EXPECT_EQ(ConstantAt(device_, "SetVertexShaderConstantF", 160), (std::vector<float>{0, 0, 2.0f, 0}));
    EXPECT_EQ(ConstantAt(device_, "SetVertexShaderConstantF", 173), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(ConstantAt(device_, "SetPixelShaderConstantF", 30), (std::vector<float>{1, 1, 1, 1}));
    // No exposure: E 1, the range 2 with bloom and 1 without.
    filter.ExposureInactive(true);
    EXPECT_EQ(ryExposureValue[0], 1.0f);
    EXPECT_EQ(ryExposureScale[0], 2.0f);
    filter.ExposureInactive(false);
    EXPECT_EQ(ryExposureScale[0], 1.0f);
    // Going inactive also leaves the last measured luminance at 0.5.
    EXPECT_EQ(ryLastMeasuredLuminance, 0.5f);
}

TEST_F(RecordingTest, WaterConstantsFollowTheSixSecondCycle)
{
    // The scales are in thousandths: 1000 to 4000 come out as factors 1 to 4 in the four
    // components, which also shows that no two of them are swapped.
    RyMainFilter filter;
    filter.water.sinScaleX = 1000.0f;
    filter.water.sinScaleY = 2000.0f;
    filter.water.cosScaleX = 3000.0f;
    filter.water.cosScaleY = 4000.0f;
    // 6283 ms is about 2 pi seconds, one full cycle. At 1571 ms the angle is 1.571, where the sine
    // is near 1 and the cosine near 0. The last case, 7854 ms, wraps to 1571 and must give the
    // same constants.
    for (uint32_t ms : {0u, 1571u, 6283u + 1571u}) {
        device_.Clear();
        filter.WaterDraw(ms);
        const float a = float(ms % 6283u) * 0.001f;
        const std::vector<float> c20 = ConstantAt(device_, "SetVertexShaderConstantF", 20);
        ASSERT_EQ(c20.size(), 4u);
        EXPECT_FLOAT_EQ(c20[0], std::sin(a));
        EXPECT_FLOAT_EQ(c20[1], 2.0f * std::sin(a));
        EXPECT_FLOAT_EQ(c20[2], 3.0f * std::cos(a));
        EXPECT_FLOAT_EQ(c20[3], 4.0f * std::cos(a));
    }
}

// ---------------------------------------------------------------------------
// On the emulated device.

// A filter that records what the framework asks of it.
struct Log {
    std::vector<std::string> calls;
};
// Global because the filters are built through plain function pointers that carry no test context.
// The fixture empties it before each test.
Log gLog;

// Kind is only a label that gives each instance its own class, name and maker function. It is not
// a RyPostFilterKind: label 0 is placed in the speed blur slot. EndFrame is not overridden, so the
// base version clears the active flag after a render.
template <int Kind>
class RecordingFilter : public RyPostFilter {
public:
    void CreateShaders() override { gLog.calls.push_back(Name() + ".CreateShaders"); }
    void Create(int32_t w, int32_t h, void*) override
    {
        gLog.calls.push_back(Name() + ".Create " + std::to_string(w) + "x" + std::to_string(h));
    }
    void Resize(int32_t, int32_t) override { gLog.calls.push_back(Name() + ".Resize"); }
    void Render() override
    {
        // The pass mode is logged at render time to show that the framework selected it
        // beforehand. The clear colour's low byte differs per label: 0x40, 0x80 and 0xC0.
        gLog.calls.push_back(Name() + ".Render mode " + std::to_string(ryPassMode));
        // Draw something the next filter can see: a clear of the back buffer.
        if (ryDevice)
            ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | uint32_t(0x40 * (Kind + 1)), 1.0f, 0);
    }
    static std::string Name() { return "filter" + std::to_string(Kind); }
    static RyPostFilter* Make(void* block) { return new (block) RecordingFilter<Kind>(); }
};

// Runs the framework on the emulated device. The maker table and the filter inputs are globals
// that the tests change, so they are saved or reset around each test.
class PostFrameworkDevice : public ry::test::TexDeviceTest {
protected:
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        savedCache_ = ryStateCacheEnabled;
        // Copies the whole maker table, because OnlyRecordingFilters overwrites it and later tests
        // need the real makers.
        saved_ = std::vector<RyPostFilterMaker>(ryPostFilterMakers, ryPostFilterMakers + RY_POSTFILTER_KINDS);
        gLog.calls.clear();
        ryPostFilterInputs = RyPostFilterInputs{};
        ryShaderLevel = 6;
        RyShaderProgramsReset();
    }
    void TearDown() override
    {
        {
            // Releasing textures and programs needs the OpenGL context. The inner block ends this
            // section before the base TearDown takes the device down.
            RyGLContextSection section;
            RyPostFiltersDestroy();
            ry::test::ReleasePrograms();
            RyShaderPairForget();
        }
        for (int i = 0; i < RY_POSTFILTER_KINDS; ++i)
            ryPostFilterMakers[i] = saved_[size_t(i)];
        ryPostFilterInputs = RyPostFilterInputs{};
        RyD3D.caps.TextureCaps = 0;
        ryTargetOutput = RyTargetOutput{};
        RyStateCacheReset();
        ryStateCacheEnabled = savedCache_;
        TexDeviceTest::TearDown();
    }
    void OnlyRecordingFilters()
    {
        // Every entry is blanked first, so a mask bit can only select one of the recording filters
        // placed below.
        for (RyPostFilterMaker& m : ryPostFilterMakers)
            m = RyPostFilterMaker{};
        // Labels 0, 1 and 2 stand for speed blur, SSAO and motion accumulation. These differ from
        // the creation order, so the log shows which order the framework really used.
        ryPostFilterMakers[RY_POSTFILTER_SPEED_BLUR] = {sizeof(RecordingFilter<0>), 8, &RecordingFilter<0>::Make,
                                                       nullptr};
        ryPostFilterMakers[RY_POSTFILTER_SSAO] = {sizeof(RecordingFilter<1>), 8, &RecordingFilter<1>::Make, nullptr};
        ryPostFilterMakers[RY_POSTFILTER_MOTION_ACCUM] = {sizeof(RecordingFilter<2>), 8, &RecordingFilter<2>::Make,
                                                         nullptr};
    }
    std::vector<RyPostFilterMaker> saved_;
    uint8_t savedCache_ = 1;
};

TEST_F(PostFrameworkDevice, AMaskOfZeroCreatesNothingAndTheRunOnlyAppliesThePresets)
{
    RyPostFiltersCreate(0);
    for (RyPostFilter* f : ryPostFilters)
        EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ryMainFilter, nullptr);
    RyGLContextSection section;
    // The cleared cache holds 0 for alpha blending, so the 1 read after the run can only come from
    // the run itself.
    RyStateCacheReset();
    ryStateCacheEnabled = 1;
    RyPostFiltersRun(true);
    // Preset 4 last: blending and alpha test on.
    const uint32_t alphaBlend = ryDeviceCache.renderStates[RyRenderStateSlot(D3DRS_ALPHABLENDENABLE)];
    EXPECT_EQ(alphaBlend, 1u);
    // The frame counter goes up even when no filter ran.
    EXPECT_EQ(ryPostFilterFrameCount > 0, true);
}

// The views' post effects are available exactly while a filter exists to draw them.
TEST_F(PostFrameworkDevice, PostEffectsAreAvailableWhileAFilterExists)
{
    // Water is one of the main filter's bits and so creates a filter, while 0 creates none.
    // Destroying must clear the flag in both cases.
    for (const uint32_t mask : {uint32_t(RY_POSTMASK_WATER), 0u}) {
        SCOPED_TRACE(mask);
        RyPostFiltersCreate(mask);
        EXPECT_EQ(ryFrameState.postEffectsAvailable, mask ? 1 : 0);
        RyPostFiltersDestroy();
        EXPECT_EQ(ryFrameState.postEffectsAvailable, 0);
    }
}

TEST_F(PostFrameworkDevice, WaterAloneStillCreatesTheWholeMainFilter)
{
    RyPostFiltersCreate(RY_POSTMASK_WATER);
    ASSERT_NE(ryMainFilter, nullptr);
    EXPECT_EQ(ryPostFilters[RY_POSTFILTER_MAIN], ryMainFilter);
    // Kind 0 is the main filter, so the loop starts at 1 to check that the others stay empty.
    for (int kind = 1; kind < RY_POSTFILTER_KINDS; ++kind)
        EXPECT_EQ(ryPostFilters[kind], nullptr);
    // Six levels fill entries 0 to 5 of the chain, and entry 6 must still be null.
    EXPECT_EQ(ryMainFilter->bloomLevels, 6);
    EXPECT_NE(ryMainFilter->bloomChain[5], nullptr);
    EXPECT_EQ(ryMainFilter->bloomChain[6], nullptr);
    ASSERT_NE(ryMainFilter->bloomTexture, nullptr);
    EXPECT_EQ(ryMainFilter->bloomTexture->width, 256);
    ASSERT_NE(ryMainFilter->noiseTexture, nullptr);
    EXPECT_EQ(ryMainFilter->noiseTexture->format, 7u);
    ASSERT_NE(ryMainFilter->colourTable, nullptr);
    EXPECT_EQ(ryMainFilter->colourTable->width, 64);
    EXPECT_EQ(ryMainFilter->grainRegister, 28);
    // Creating a filter does not activate it; that takes inputs for a view.
    EXPECT_FALSE(ryMainFilter->IsActive());
}

TEST_F(PostFrameworkDevice, SmallPostTexturesAreCappedAt512AndPowersOfTwoWhereTheDeviceNeedsThem)
{
    // The cap applies to each side separately, so 1280 x 720 becomes 512 x 512 and the aspect
    // ratio is not kept. With either capability bit, 500 and 300 both round down to 256, while 64
    // is already a power of two.
    struct Case {
        int32_t w, h;
        uint32_t caps;
        int32_t sw, sh;
    } cases[] = {{1280, 720, 0, 512, 512}, {500, 300, 0x2, 256, 256}, {500, 300, 0, 500, 300},
                 {500, 300, 0x100, 256, 256}, {64, 64, 0x2, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " caps " << c.caps);
        RyD3D.caps.TextureCaps = c.caps;
        RyPostTexturesCreate(c.w, c.h);
        EXPECT_EQ(ryPostTextures.width, c.sw);
        EXPECT_EQ(ryPostTextures.height, c.sh);
        ASSERT_NE(ryPostTextures.smallTarget, nullptr);
        EXPECT_EQ(ryPostTextures.smallTarget->width, c.sw);
        EXPECT_EQ(ryPostTextures.smallTarget->usage, 17u);
        EXPECT_EQ(ryPostTextures.smallTarget->hardwareRecord->samplerPair[0], RY_SAMPLER_DEFAULT);
        ASSERT_NE(ryPostTextures.smallWork, nullptr);
        EXPECT_EQ(ryPostTextures.smallWork->width, c.sw);
        ASSERT_NE(ryPostTextures.fullCopy, nullptr);
        EXPECT_EQ(ryPostTextures.fullCopy->hardwareRecord->samplerPair[0], RY_SAMPLER_DEFAULT_CLAMP);
        // RyPostTexturesCreate assigns the three pointers anew, so each round destroys its own
        // textures before the next case.
        for (RyTexture** t : {&ryPostTextures.smallTarget, &ryPostTextures.smallWork, &ryPostTextures.fullCopy}) {
            RyTexDestroy(*t);
            *t = nullptr;
        }
    }
}

TEST_F(PostFrameworkDevice, FiltersAreMadeInOrderAndResizeSkipsMotionAccumulation)
{
    OnlyRecordingFilters();
    RyPostFiltersCreate(RY_POSTMASK_SPEED_BLUR | RY_POSTMASK_SSAO | RY_POSTMASK_MOTION_ACCUM);
    // The kinds are visited as motion accumulation, speed blur, SSAO, which are labels 2, 0 and 1.
    // Every Create comes before the first CreateShaders.
    const std::vector<std::string> created = {
        "filter2.Create 64x64", "filter0.Create 64x64", "filter1.Create 64x64",
        "filter2.CreateShaders", "filter0.CreateShaders", "filter1.CreateShaders"};
    EXPECT_EQ(gLog.calls, created);
    gLog.calls.clear();
    RyPostFiltersResize();
    // Label 2 is missing because the resize list has no motion accumulation entry.
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"filter0.Resize", "filter1.Resize"}));
}

TEST_F(PostFrameworkDevice, TwoActiveFiltersChainThroughTheSceneColourCopy)
{
    OnlyRecordingFilters();
    RyPostFiltersCreate(RY_POSTMASK_SPEED_BLUR | RY_POSTMASK_SSAO | RY_POSTMASK_MOTION_ACCUM);
    RyGLContextSection section;
    // A scene colour texture the size of the back buffer.
    RyTexture* scene = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    ASSERT_NE(scene, nullptr);
    // The run reads this slot as its scene colour texture. If it were null, the copy between the
    // filters would be skipped.
    ryDeviceRecord.targetTextures[0] = scene;
    // GetBackBuffer adds a reference, which the Release at the end of the test gives back.
    ASSERT_EQ(device_.device->GetBackBuffer(0, 0, 0, &ryDeviceRecord.backBuffer), D3D_OK);
    ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
    ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
    gLog.calls.clear();
    // These indices follow the run order, unlike the RY_POSTFILTER kinds used to look up the
    // filters below.
    ryPostFilterInputs.run[RY_FILTER_SPEED_BLUR] = 1;
    ryPostFilterInputs.run[RY_FILTER_SSAO] = 1;
    RyPostFiltersRun(true);
    // The first draws into the back buffer in mode 4; its picture is copied
    // to the scene colour texture, then the second draws, with no copy after it.
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"filter0.Render mode 4", "filter1.Render mode 4"}));
    // EndFrame cleared the flag and the run cleared the activation byte. Both must be 0, or the
    // second run below would draw the filters again.
    EXPECT_EQ(ryPostFilters[RY_POSTFILTER_SPEED_BLUR]->active, 0);
    EXPECT_EQ(ryPostFilterInputs.run[RY_FILTER_SSAO], 0);
    // Nothing active: nothing renders.
    gLog.calls.clear();
    RyPostFiltersRun(true);
    EXPECT_TRUE(gLog.calls.empty());
    // The slot is emptied before the texture is destroyed, so the device record never points at a
    // dead texture.
    ryDeviceRecord.targetTextures[0] = nullptr;
    RyTexDestroy(scene);
    ryDeviceRecord.backBuffer->Release();
    ryDeviceRecord.backBuffer = nullptr;
}

TEST_F(PostFrameworkDevice, DepthOnlyTargetDisablesColourWritesUntilAHolderIsBound)
{
    RyGLContextSection section;
    RyStateCacheReset();
    // The write mask is read back from the device itself, so the cache must not hold any call
    // back.
    ryStateCacheEnabled = 0;
    RyTexture* depth = RyTexCreate(114, 32, 32, 0, 1, false, false, 1, nullptr, nullptr);
    RyTexture* colour = RyTexCreate(103, 32, 32, 0, 1, false, false, 1, nullptr, nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(device_.device->GetBackBuffer(0, 0, 0, &ryDeviceRecord.backBuffer), D3D_OK);
    RyRenderTargetSet(nullptr, depth, 0, 0);
    // An impossible start value, so the check fails if GetRenderState leaves the variable
    // untouched.
    DWORD writes = 99;
    device_.device->GetRenderState(D3DRS_COLORWRITEENABLE, &writes);
    EXPECT_EQ(writes, 0u);
    EXPECT_EQ(ryPassMode, 5);
    RyRenderTargetSet(colour, nullptr, 0, 0);
    device_.device->GetRenderState(D3DRS_COLORWRITEENABLE, &writes);
    // 15 enables all four colour channels again, now that a colour texture is bound.
    EXPECT_EQ(writes, 15u);
    EXPECT_EQ(ryTargetOutput.width, 32);
    EXPECT_EQ(ryDeviceViewport.Width, 32u);
    // Mode 4 returns to the back buffer, whose width here is 64, so the output size must no longer
    // be the texture's 32.
    RyRenderTargetModeSet(4);
    EXPECT_EQ(ryPassMode, 4);
    EXPECT_EQ(ryTargetOutput.width, 64);
    // Both holders let go of their surfaces before the textures behind them are destroyed.
    RyEffectSurfaceSet(&ryEngineEffectSurfaces[0], nullptr, 0, 0, 0);
    RyEffectSurfaceSet(&ryEngineEffectSurfaces[1], nullptr, 0, 0, 0);
    // Only the colour texture is asserted to exist, so the depth texture may be null here.
    if (depth)
        RyTexDestroy(depth);
    RyTexDestroy(colour);
    ryDeviceRecord.backBuffer->Release();
    ryDeviceRecord.backBuffer = nullptr;
}

// While the start-up arena is active the filters are carved from it; one
// that does not fit stays null, and destroying them frees nothing.
TEST_F(PostFrameworkDevice, FiltersComeFromTheStartupArenaWhileItIsActive)
{
    OnlyRecordingFilters();
    // Rounds the object size up to a multiple of 8, the alignment given in the makers, so that two
    // objects take exactly 2 * one bytes.
    const size_t one = (sizeof(RecordingFilter<0>) + 7) & ~size_t(7);
    std::vector<uint8_t> region(2 * one + 8);
    // Moves up to the next address divisible by 8: a remainder of 3 adds 5, and a remainder of 0
    // adds nothing because of the outer % 8. The 8 spare bytes in the region leave room for this
    // shift.
    uint8_t* begin = region.data() + (8 - reinterpret_cast<uintptr_t>(region.data()) % 8) % 8;
    // The arena is a begin and end pair with room for exactly two filters, so the third request
    // has to fail.
    RyStartupArena = {begin, begin + 2 * one};
    RyPostFiltersCreate(RY_POSTMASK_SPEED_BLUR | RY_POSTMASK_SSAO | RY_POSTMASK_MOTION_ACCUM);
    // Switches the arena off again. Each filter's origin was recorded at creation, so destroying
    // them later does not depend on the arena still being active.
    RyStartupArena = {nullptr, nullptr};
    // Made in the order motion accumulation, speed blur, SSAO: the third does not fit.
    RyPostFilter* inArena[] = {ryPostFilters[RY_POSTFILTER_MOTION_ACCUM], ryPostFilters[RY_POSTFILTER_SPEED_BLUR]};
    for (RyPostFilter* f : inArena) {
        ASSERT_NE(f, nullptr);
        const auto* p = reinterpret_cast<const uint8_t*>(f);
        EXPECT_TRUE(p >= begin && p < begin + 2 * one);
    }
    EXPECT_EQ(ryPostFilters[RY_POSTFILTER_SSAO], nullptr);
    {
        RyGLContextSection section;
        // This has to happen inside the test, because the region is a local vector and would be
        // gone by the time TearDown destroys the filters.
        RyPostFiltersDestroy(); // a heap free of arena memory would stop the sanitizer run
    }
    for (RyPostFilter* f : ryPostFilters)
        EXPECT_EQ(f, nullptr);
    // Without the arena the heap serves them again.
    RyPostFiltersCreate(RY_POSTMASK_SSAO);
    // SSAO is the filter that did not fit before, so this shows that the earlier failure left its
    // slot usable. TearDown destroys this one.
    EXPECT_NE(ryPostFilters[RY_POSTFILTER_SSAO], nullptr);
}

} // namespace
