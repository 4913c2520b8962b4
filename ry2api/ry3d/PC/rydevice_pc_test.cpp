/*
 * Checks the device record's services with a recording device in place of real hardware: the
 * target layout and lowered methods from RyRenderConfigure, the default bindings, the release of
 * the record and the shutdown step. Most tests work on the fixture's own record and set the global
 * settings and shader level that the code reads. The shutdown test is different, as
 * RyHardwareShutdown works on ryDeviceRecord itself, so it saves and restores that global.
 */
#include "ry2api/ry3d/PC/rydevice_pc.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// RyRenderConfigure writes its results back into RyEngineSettings, so the settings and shader
// level are saved before each test and put back after it. Without that, one test's lowered methods
// would leak into the next.
class DeviceRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSettings_ = RyEngineSettings;
        savedLevel_ = ryShaderLevel;
        // The settings file goes nowhere.
        RyEngineSettings.noFile = 1;
        RyEngineSettings.filePath[0] = 0;
        record_ = RYDEVICE{};
    }
    void TearDown() override
    {
        RyEngineSettings = savedSettings_;
        ryShaderLevel = savedLevel_;
        ryDevice = nullptr;
    }
    RySettings savedSettings_;
    int32_t savedLevel_ = 1;
    RYDEVICE record_;
};

TEST_F(DeviceRecordTest, TargetLayoutFollowsTheSettings)
{
    struct Case {
        const char* name;
        uint8_t hires;
        int32_t level;
        uint32_t multisample;
        D3DFORMAT depthFormat;
        uint32_t a, b;
        std::vector<uint32_t> kinds;
    } cases[] = {
        {"hires off", 0, 6, 0, D3DFMT_D24S8, 1, 33, {0, 3}},
        {"hires on with a depth format", 1, 4, 0, D3DFMT_D24S8, 33, 51, {0, 1, 3}},
        {"hires on without a depth format", 1, 4, 0, 0, 33, 51, {0, 1, 4, 3}},
        {"hires on, low shader level", 1, 3, 0, D3DFMT_D24S8, 1, 33, {0, 3}},
        {"hires on, multisampling", 1, 6, 2, D3DFMT_D24S8, 1, 33, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record_ = RYDEVICE{};
        RyEngineSettings.useHires = c.hires;
        RyEngineSettings.desiredShadowMethod = 2;
        RyEngineSettings.desiredDynamicLightQuality = 2;
        ryShaderLevel = c.level;
        record_.multisampleLevel = c.multisample;
        record_.depthTextureFormats[0] = c.depthFormat;
        RyRenderConfigure(&record_);
        // The mask 0x21 keeps bits 1 and 32, the part set by shadow method and light quality. The
        // feature bytes add other bits, such as 0x100 from byte 9 when hires is on.
        EXPECT_EQ(record_.featureBitsA & 0x21, c.a);
        // Bit 16 comes from the feature bytes and not from the case, so it is masked out.
        EXPECT_EQ(record_.featureBitsB & ~(1u << 16), c.b);
        std::vector<uint32_t> kinds;
        for (int i = 0; i < record_.targetCount; ++i)
            kinds.push_back(record_.targetKinds[i]);
        // Kind 4 is appended after kind 3 in the record's order of tests.
        std::sort(kinds.begin(), kinds.end());
        std::vector<uint32_t> expected = c.kinds;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kinds, expected);
    }
}

TEST_F(DeviceRecordTest, WorkingMethodsAreLoweredStepByStep)
{
    RyEngineSettings.useHires = 0;
    RyEngineSettings.desiredShadowMethod = 2;
    RyEngineSettings.desiredDynamicLightQuality = 2;
    ryShaderLevel = 6;
    RyRenderConfigure(&record_);
    EXPECT_EQ(RyEngineSettings.shadowMethod, 1);
    EXPECT_EQ(RyEngineSettings.dynamicLightQuality, 1);

    // With hires on both methods start at 2 and level 6 keeps them there; multisampling then takes
    // the shadow method to 0 but the light quality only to 1. A level of 1 is enough, since the
    // code tests for nonzero.
    RyEngineSettings.useHires = 1;
    record_.multisampleLevel = 1;
    RyRenderConfigure(&record_);
    EXPECT_EQ(RyEngineSettings.shadowMethod, 0);
    EXPECT_EQ(RyEngineSettings.dynamicLightQuality, 1);
}

TEST_F(DeviceRecordTest, MultisamplingBindsTheBackBufferAndTheDevicesOwnDepth)
{
    rytest::RecordingDevice device;
    // Made-up addresses that only need to differ: the function under test compares them and hands
    // them to the device without reading through them.
    auto* back = reinterpret_cast<Tevra::IDirect3DSurface9*>(uintptr_t(0x100));
    auto* own = reinterpret_cast<Tevra::IDirect3DSurface9*>(uintptr_t(0x200));
    auto* depth = reinterpret_cast<Tevra::IDirect3DSurface9*>(uintptr_t(0x300));
    ryShaderLevel = 6;
    record_.device = &device;
    record_.backBuffer = back;
    record_.depthStencilSurface = own;
    record_.depthSurface = depth;
    record_.backBufferWidth = 640;
    record_.backBufferHeight = 480;

    // Multisampling rules out the shortcut that skips slot 0, and the fresh record's null binding
    // differs from the back buffer, so one SetRenderTarget is expected.
    record_.multisampleLevel = 2;
    RyRenderTargetsBindDefault(&record_);
    ASSERT_EQ(device.Count("SetRenderTarget"), 1u);
    EXPECT_EQ(device.Named("SetRenderTarget")[0].args[1].u, uint64_t(uintptr_t(back)));
    ASSERT_EQ(device.Count("SetDepthStencilSurface"), 1u);
    EXPECT_EQ(device.Named("SetDepthStencilSurface")[0].args[0].u, uint64_t(uintptr_t(own)));
    EXPECT_EQ(record_.boundDepthSurface, own);
    EXPECT_EQ(ryScreenWidth, 640);
    EXPECT_EQ(ryScreenHalfHeight, 240);
    auto viewports = device.Named("SetViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(record_.viewport.Width, 640u);
    EXPECT_EQ(record_.viewport.MaxZ, 1.0f);

    // Without multisampling and nothing bound the colour slot is left alone
    // and the depth texture's surface is bound.
    device.Clear();
    // The shader level is still 6 from above, and a fresh record has multisampling off and
    // boundTargetCount 0, which are the conditions for leaving slot 0 alone.
    record_ = RYDEVICE{};
    record_.device = &device;
    record_.backBuffer = back;
    record_.depthStencilSurface = own;
    record_.depthSurface = depth;
    RyRenderTargetsBindDefault(&record_);
    EXPECT_EQ(device.Count("SetRenderTarget"), 0u);
    EXPECT_EQ(device.Named("SetDepthStencilSurface")[0].args[0].u, uint64_t(uintptr_t(depth)));
    EXPECT_EQ(record_.currentColourSurface, back);
    // The device is a local of this test while the record belongs to the fixture, so the pointer
    // is dropped before the device goes away.
    record_.device = nullptr;
}

TEST_F(DeviceRecordTest, ReleaseClearsTheObjectsAndSetsTheVendorStatus)
{
    rytest::RecordingDevice device;
    device.AddRef(); // the record's reference
    record_.device = &device;
    record_.gpuVendorId = RY_GPU_VENDOR_NVIDIA;
    // Allocated with malloc because RyDeviceRelease hands the buffer to std::free.
    record_.buffer = std::malloc(16);
    // Zeroed so that the -3 expected below can only come from this release.
    ryDeviceStatusWord = 0;
    RyDeviceRelease(&record_);
    EXPECT_EQ(record_.device, nullptr);
    EXPECT_EQ(record_.buffer, nullptr);
    EXPECT_EQ(record_.boundDepthSurface, kRyDeviceSurfaceUnset);
    EXPECT_EQ(ryDeviceStatusWord, -3);
}

TEST_F(DeviceRecordTest, ShutdownReleasesTheEnginesInput)
{
    const RYDEVICE savedRecord = ryDeviceRecord;
    RyPadInputContext* const savedInput = RyPadContext;
    ryDeviceRecord = RYDEVICE{};
    // The test owns the context, so it can still read directInput after the shutdown has cleared
    // the global pointer.
    auto input = std::make_unique<RyPadInputContext>();
    RyPadContext = input.get();
    RyHardwareShutdown();
    EXPECT_EQ(RyPadContext, nullptr);
    EXPECT_EQ(input->directInput, nullptr);
    RyHardwareShutdown(); // nothing left to release
    ryDeviceRecord = savedRecord;
    RyPadContext = savedInput;
}

} // namespace
