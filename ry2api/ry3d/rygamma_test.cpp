/*
 * Checks the ramp's values on their own, then the path from a gamma setting to the device. A
 * recording device stands in for the real one and notes the ramp, its arguments and the locks held
 * at the moment of the call. The fixture gives each test its own registry file and render lock,
 * and takes the device out of the global record afterwards. The settings tests write "GammaAdjust"
 * through the same registry calls the game uses.
 */
#include "ry2api/ry3d/rygamma.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/shell/CMacGame.h"
#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rypow10.h"
#include "ry2api/rycore/rythread_gen.h"
#include "host/fs/SpecialFolders.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Keeps the ramp it is given and whether the caller held the OpenGL-context section.
class GammaDevice : public rytest::RecordingDevice {
public:
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override
    {
        ++ramps;
        lastSwapChain = swapChain;
        lastFlags = flags;
        last = *ramp;
        heldSection = ryGLContextLock.owner.load() != 0 && ryGLSectionCount > 0;
        // Another thread finds the render lock taken.
        int other = -1;
        // The probe needs a second thread, since the question is whether others are kept out. It
        // gives the lock back if it gets it, and the join makes its answer ready before it is
        // read.
        std::thread([&] {
            other = RyCriticalSectionEnter(ryRenderLockId, 0);
            if (other) RyCriticalSectionLeave(ryRenderLockId);
        }).join();
        // The starting value -1 differs from a refused entry, so only a real 0 from the probe
        // counts as held.
        heldLock = ryRenderLockId > 0 && other == 0;
    }
    int ramps = 0;
    // 99 is neither the expected swap chain nor the expected flags, so a value that was not
    // recorded shows up.
    UINT lastSwapChain = 99;
    DWORD lastFlags = 99;
    D3DGAMMARAMP last = {};
    bool heldSection = false;
    bool heldLock = false;
};

TEST(GammaRamp, EntryZeroIsZeroAndOneIsTheIdentity)
{
    for (float g : {0.0f, 0.5f, 1.0f, 2.2f, -1.0f}) {
        D3DGAMMARAMP ramp;
        RyGammaBuildRamp(g, &ramp);
        EXPECT_EQ(ramp.red[0], 0) << g;
        EXPECT_EQ(std::memcmp(ramp.red, ramp.green, sizeof ramp.red), 0);
        EXPECT_EQ(std::memcmp(ramp.red, ramp.blue, sizeof ramp.red), 0);
    }
    D3DGAMMARAMP ramp;
    RyGammaBuildRamp(1.0f, &ramp);
    // A gamma of 1 gives i / 255 x 65535 = i x 257; the tolerance of 40 leaves room for error in
    // the logarithm and power routines.
    for (int i = 1; i < 256; ++i) EXPECT_NEAR(ramp.red[i], i * 257, 40) << i;
    EXPECT_NEAR(ramp.red[255], 65535, 1);
    RyGammaBuildRamp(0.0f, &ramp);
    // A power of 0 makes each entry after the first full scale.
    for (int i = 1; i < 256; ++i) EXPECT_EQ(ramp.red[i], 65535) << i;
    RyGammaBuildRamp(2.2f, &ramp);
    // Inputs below 1 shrink under a power above 1, so the middle of the ramp falls below the
    // straight line.
    EXPECT_LT(ramp.red[128], 128 * 257);
    for (int i = 2; i < 256; ++i) EXPECT_GE(ramp.red[i], ramp.red[i - 1]);
}

class SetGammaTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        ASSERT_EQ(OpenRegistryFile("Render Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ryDeviceRecord.device = &device_;
        RyThreadInitMain();
        savedLock_ = ryRenderLockId;
        // A fresh section replaces the global lock for the test; the earlier id is put back in
        // TearDown.
        ryRenderLockId = RyCriticalSectionCreate();
    }
    void TearDown() override
    {
        // The record points at a member of this fixture, so it must be cleared before the fixture
        // is destroyed.
        ryDeviceRecord.device = nullptr;
        RyCriticalSectionDestroy(ryRenderLockId);
        ryRenderLockId = savedLock_;
        // Saving is off just for the close and on again after it, because the registry object is
        // shared with later tests.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }
    ry::test::TempDir temp_;
    GammaDevice device_;
    int savedLock_ = 0;
};

TEST_F(SetGammaTest, TheRampReachesTheDeviceInsideTheSection)
{
    RySetGamma(1.25f, 0);
    ASSERT_EQ(device_.ramps, 1);
    EXPECT_EQ(device_.lastSwapChain, 0u);
    EXPECT_EQ(device_.lastFlags, 1u); // calibrate
    EXPECT_TRUE(device_.heldSection);
    EXPECT_TRUE(device_.heldLock);
    D3DGAMMARAMP expected;
    RyGammaBuildRamp((float)(1.25 * 0.81818), &expected); // no application: the default correction
    EXPECT_EQ(std::memcmp(&device_.last, &expected, sizeof expected), 0);
    // The count is back at 0, so each entry into the section was matched by a leave.
    EXPECT_EQ(ryGLSectionCount, 0);

    ryFrameState.gamma = 1.0f;
    RyApplyGamma();
    EXPECT_EQ(device_.ramps, 2);
}

TEST_F(SetGammaTest, GammaAdjustInTheSettingsLeavesTheRampAlone)
{
    CMacGame game;
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, key, "GammaAdjust", 1), 0);
    RySetGamma(1.0f, 0);
    RySetGamma(0.5f, 0);
    EXPECT_EQ(device_.ramps, 0);
    // The value still exists but is now 0, which counts as off. The next call must reach the
    // device, which shows that the setting is read again on each call.
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, key, "GammaAdjust", 0), 0);
    RySetGamma(1.0f, 0);
    EXPECT_EQ(device_.ramps, 1);
}

} // namespace
