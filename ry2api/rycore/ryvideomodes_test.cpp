/*
 * Checks how a mode list is built from an adapter, how the chosen index moves through it, and how
 * apply and revert carry it into the shared settings. The fixture points the options at a fake
 * adapter, so a test fills the adapter's list and the global settings, runs the choice, then steps
 * or applies and reads back the index. The choice has to run before any step, because it builds
 * the list the steps walk. The value tests at the end need no adapter and pass hand-built options.
 */
#include "ry2api/rycore/ryvideomodes.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An adapter that offers a fixed list of modes.
class ModeAdapter : public Tevra::IDirect3D9 {
public:
    // Tests may replace this between two choices; the next choice enumerates the new list.
    std::vector<D3DDISPLAYMODE> modes;
    HRESULT RegisterSoftwareDevice(void*) override { return 0; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return 0; }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return UINT(modes.size()); }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT i, D3DDISPLAYMODE* out) override
    {
        // An index past the end fails with a negative result and leaves the output untouched, as a
        // real enumeration call would.
        if (i >= modes.size())
            return -1;
        *out = modes[i];
        return 0;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return 0; }
    HRESULT CheckDeviceType(UINT, DWORD, D3DFORMAT, D3DFORMAT, BOOL) override { return 0; }
    HRESULT CheckDeviceFormat(UINT, DWORD, D3DFORMAT, DWORD, DWORD, D3DFORMAT) override { return 0; }
    HRESULT CheckDeviceMultiSampleType(UINT, DWORD, D3DFORMAT, BOOL, DWORD, DWORD*) override { return 0; }
    HRESULT CheckDepthStencilMatch(UINT, DWORD, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return 0; }
    HRESULT CheckDeviceFormatConversion(UINT, DWORD, D3DFORMAT, D3DFORMAT) override { return 0; }
    HRESULT GetDeviceCaps(UINT, DWORD, D3DCAPS9*) override { return 0; }
    HANDLE GetAdapterMonitor(UINT) override { return nullptr; }
    HRESULT CreateDevice(UINT, DWORD, HWND, DWORD, D3DPRESENT_PARAMETERS*, Tevra::IDirect3DDevice9**) override
    {
        // A negative HRESULT is a failure, so no test can obtain a device through this adapter.
        return -1;
    }
};

D3DDISPLAYMODE Mode(uint32_t w, uint32_t h, uint32_t hz)
{
    // The rate goes in packed, shifted left by eight bits: 60 becomes 0x3C00, which RyRefreshHertz
    // turns back into 60. Passing plain 60 here would read as less than one hertz.
    return D3DDISPLAYMODE{w, h, hz << 8, D3DFORMAT(22)};
}

// Copies the built list into nested vectors so that a single comparison covers its count, order
// and values. The rates come out in whole hertz, unlike the packed words the adapter hands in.
std::vector<std::vector<uint32_t>> ListOf(const RyVideoOptions& o)
{
    std::vector<std::vector<uint32_t>> out;
    for (int32_t i = 0; i < o.modeCount; ++i)
        out.push_back({o.modes[i].Width, o.modes[i].Height, o.modes[i].RefreshRate});
    return out;
}

class VideoModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole structure is saved because the choice itself writes the screen size back into
        // these globals, and apply changes them too.
        saved = RyEngineSettings;
        // The shadow method affects which modes are kept, so it starts at 0 to leave small modes
        // in the list unless a test asks otherwise.
        RyEngineSettings.shadowMethod = 0;
        RyEngineSettings.dynamicLightQuality = 0;
        RyEngineSettings.screenRefreshRate = 0;
        // Zeroing also leaves the revert point invalid, which the apply test relies on for its
        // first revert.
        options = RyVideoOptions{};
        options.d3d = &adapter;
    }
    void TearDown() override { RyEngineSettings = saved; }
    RySettings saved;
    ModeAdapter adapter;
    RyVideoOptions options;
};

TEST_F(VideoModes, ListKeepsOfferedRatesSortedAndChoosesTheNearestSize)
{
    // Given out of order on purpose. The 100 and 140 hertz entries do not survive, and the other
    // three come out ordered by size and then by rate.
    adapter.modes = {Mode(1920, 1200, 100), Mode(1024, 768, 140), Mode(1024, 768, 75), Mode(1920, 1200, 60),
                     Mode(1024, 768, 60)};
    RyEngineSettings.screenWidth = 1900;
    RyEngineSettings.screenHeight = 1000;
    RyVideoModesChoose(&options);
    EXPECT_EQ(ListOf(options),
              (std::vector<std::vector<uint32_t>>{{1024, 768, 60}, {1024, 768, 75}, {1920, 1200, 60}}));
    // 1900x1000 lies 20 from 1920 in width but 876 from 1024, so the last entry wins.
    EXPECT_EQ(options.currentIndex, 2);
}

TEST_F(VideoModes, ConfiguredSizeBetweenModesTakesTheNearest)
{
    adapter.modes = {Mode(800, 600, 60), Mode(1024, 768, 60)};
    RyEngineSettings.screenWidth = 1000;
    RyEngineSettings.screenHeight = 700;
    options.windowed = 1;
    RyVideoModesChoose(&options);
    // 1000 is 24 away from 1024 and 200 away from 800, hence index 1.
    ASSERT_EQ(options.currentIndex, 1);
    // The choice replaces the configured 1000x700 with the size of the mode it took, even when
    // windowed.
    EXPECT_EQ(RyEngineSettings.screenWidth, 1024);
    EXPECT_EQ(RyEngineSettings.screenHeight, 768);
}

TEST_F(VideoModes, LargeShadowsDropTheSmallestMode)
{
    adapter.modes = {Mode(640, 480, 60), Mode(800, 600, 60)};
    RyVideoModesChoose(&options);
    EXPECT_EQ(options.modeCount, 2);
    // The same adapter list is chosen from again; with this setting 640x480 is left out and the
    // count falls from 2 to 1.
    RyEngineSettings.shadowMethod = 2;
    RyVideoModesChoose(&options);
    EXPECT_EQ(ListOf(options), (std::vector<std::vector<uint32_t>>{{800, 600, 60}}));
}

TEST_F(VideoModes, EmptyListKeepsTheAppliedIndex)
{
    // A value other than 0 shows that the current index is copied from the applied one and not
    // merely left at its initial zero.
    options.appliedIndex = 3;
    RyVideoModesChoose(&options);
    EXPECT_EQ(options.modeCount, 0);
    EXPECT_EQ(options.currentIndex, 3);
    // With no modes the steps must return without touching the list or the index.
    RyVideoModeNextSize(&options);
    RyVideoModeNextRefresh(&options);
    EXPECT_EQ(options.currentIndex, 3);
}

TEST_F(VideoModes, SizeAndRefreshSteps)
{
    adapter.modes = {Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(1024, 768, 85)};
    RyEngineSettings.screenWidth = 1024;
    RyEngineSettings.screenHeight = 768;
    RyEngineSettings.screenRefreshRate = 60;
    RyVideoModesChoose(&options);
    ASSERT_EQ(options.currentIndex, 0);
    // All three modes share one size, so a size step has nowhere to go and keeps the index.
    RyVideoModeNextSize(&options);
    EXPECT_EQ(options.currentIndex, 0);
    RyVideoModeNextRefresh(&options);
    EXPECT_EQ(options.currentIndex, 1);
    // From index 1 these two steps go to 2 and then wrap to 0; the step back below wraps from 0 to
    // 2.
    RyVideoModeNextRefresh(&options);
    RyVideoModeNextRefresh(&options);
    EXPECT_EQ(options.currentIndex, 0);
    RyVideoModePrevRefresh(&options);
    EXPECT_EQ(options.currentIndex, 2);

    // Two sizes with the same two rates each, so a size step can be seen to carry the 75 hertz
    // choice from index 1 to 3 and back.
    adapter.modes = {Mode(800, 600, 60), Mode(800, 600, 75), Mode(1024, 768, 60), Mode(1024, 768, 75)};
    RyEngineSettings.screenWidth = 800;
    RyEngineSettings.screenHeight = 600;
    RyEngineSettings.screenRefreshRate = 75;
    RyVideoModesChoose(&options);
    ASSERT_EQ(options.currentIndex, 1);
    RyVideoModeNextSize(&options);
    EXPECT_EQ(options.currentIndex, 3); // the same rate in the new size
    RyVideoModePrevSize(&options);
    EXPECT_EQ(options.currentIndex, 1);
}

TEST_F(VideoModes, ApplyRecordsTheRevertPointAndRevertBringsItBack)
{
    RyEngineSettings.noFile = 1;
    RyEngineSettings.screenWidth = 640;
    RyEngineSettings.screenHeight = 480;
    RyEngineSettings.fsaa = 0;
    RyEngineSettings.aspectRatio = 1;
    adapter.modes = {Mode(640, 480, 60), Mode(800, 600, 60), Mode(1024, 768, 75)};
    D3DPRESENT_PARAMETERS present{};
    options.presentParameters = &present;
    RyVideoModesChoose(&options);
    // No apply has run yet, so the index in force is set by hand; the later revert must return to
    // it.
    options.appliedIndex = options.currentIndex;
    const int32_t before = options.currentIndex;
    RyDisplayRevert(&options); // no revert point yet: nothing
    EXPECT_EQ(options.currentIndex, before);

    RyVideoModeNextSize(&options);
    options.pendingFsaa = 2;
    // The aspect ratio has no pending field: it is changed in the settings and compared with the
    // value taken at the mode choice, here 1.
    RyEngineSettings.aspectRatio = 2;
    ASSERT_EQ(RyVideoOptionsChanged(&options), 1);
    RyDisplayApply(&options, 1);
    EXPECT_EQ(options.appliedIndex, options.currentIndex);
    EXPECT_EQ(options.appliedFsaa, 2);
    EXPECT_EQ(RyEngineSettings.screenWidth, 800);
    EXPECT_EQ(ryDisplaySettings.width, 800u);
    EXPECT_EQ(ryDisplaySettings.switches[1], 2u);

    // Restores all three changes together: mode 800x600 to 640x480, fsaa 2 to 0 and aspect ratio 2
    // to 1, in the options as well as in the settings and display record.
    RyDisplayRevert(&options);
    EXPECT_EQ(options.appliedIndex, before);
    EXPECT_EQ(options.appliedFsaa, 0);
    EXPECT_EQ(RyEngineSettings.screenWidth, 640);
    EXPECT_EQ(RyEngineSettings.aspectRatio, 1);
    EXPECT_EQ(ryDisplaySettings.width, 640u);
    // The list built by the choice is a memory manager block, so it goes back through RyMemFree
    // and not through delete.
    if (options.modes)
        RyMemFree(0, options.modes);
}

TEST(VideoModeValues, RefreshWordsAndCompare)
{
    // Bits 8 to 23 hold the whole hertz. The low byte is a fraction that is dropped (0x3C80 is
    // 60.5 and gives 60), the top byte is ignored, and a set bit 23 marks a negative rate, which
    // gives 0.
    EXPECT_EQ(RyRefreshHertz(0x00003C00u), 60u);
    EXPECT_EQ(RyRefreshHertz(0x00003C80u), 60u);
    EXPECT_EQ(RyRefreshHertz(0xAB003C00u), 60u);
    EXPECT_EQ(RyRefreshHertz(0x00800000u), 0u); // negative
    const D3DDISPLAYMODE zero{}, a{640, 480, 60, D3DFORMAT(22)}, b{640, 480, 75, D3DFORMAT(22)};
    // A zeroed entry compares greater than a real one, so sorting moves such entries behind the
    // usable modes.
    EXPECT_EQ(RyVideoModeCompare(&zero, &a), 1);
    EXPECT_EQ(RyVideoModeCompare(&a, &zero), -1);
    EXPECT_EQ(RyVideoModeCompare(&a, &b), -1);
    EXPECT_EQ(RyVideoModeCompare(&b, &b), 0);
}

TEST(VideoModeValues, OptionsChangedAndAspectRatio)
{
    D3DPRESENT_PARAMETERS present{};
    present.Windowed = 1;
    RyVideoOptions o{};
    o.presentParameters = &present;
    o.windowed = 1;
    // The window mode is held in both the options and the present parameters; the two agree here,
    // so nothing counts as changed.
    EXPECT_EQ(RyVideoOptionsChanged(&o), 0);
    o.pendingFsaa = 2;
    EXPECT_EQ(RyVideoOptionsChanged(&o), 1);
    const int32_t saved = RyEngineSettings.aspectRatio;
    RyEngineSettings.aspectRatio = 1;
    // Setting 1 is 16:9, 2 is 16:10 and 0 is 4:3.
    EXPECT_FLOAT_EQ(RyGetAspectRatio(), 1.7777778f);
    RyEngineSettings.aspectRatio = 2;
    EXPECT_FLOAT_EQ(RyGetAspectRatio(), 1.6f);
    RyEngineSettings.aspectRatio = 0;
    EXPECT_FLOAT_EQ(RyGetAspectRatio(), 1.3333334f);
    RyEngineSettings.aspectRatio = saved;
}

TEST(VideoModeValues, FindModeNarrowsByWidthThenHeightThenRefresh)
{
    std::vector<D3DDISPLAYMODE> modes = {{800, 600, 60, D3DFORMAT(22)},  {1024, 600, 60, D3DFORMAT(22)},
                                         {1024, 768, 60, D3DFORMAT(22)}, {1024, 768, 75, D3DFORMAT(22)},
                                         {1280, 720, 60, D3DFORMAT(22)}, {1280, 1024, 85, D3DFORMAT(22)}};
    RyVideoOptions o{};
    o.modes = modes.data();
    o.modeCount = int32_t(modes.size());
    struct Case {
        uint32_t w, h, r;
        int32_t index;
    };
    // For 1000x10, width 1024 is nearest, and of its heights 600 and 768 the first is closer to
    // 10, giving index 1. For 5000x700, width 1280 is nearest and height 720 is only 20 away,
    // giving index 4.
    const Case cases[] = {
        {1024, 768, 0, 3},   // exact size, no rate asked: the last
        {1024, 768, 72, 3},  // nearest rate
        {1000, 10, 0, 1},    // nearest width first, then the nearest height among its modes
        {1280, 1024, 60, 5}, // the rate never overrides the size
        {5000, 700, 0, 4},   // beyond the list
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RyDisplayFindMode(&o, c.w, c.h, c.r);
        EXPECT_EQ(o.currentIndex, c.index) << c.w << "x" << c.h << "@" << c.r;
    }
    EXPECT_EQ(modes[5].Width, 1280u); // full screen keeps the list

    // For 1000x700 the nearest width is 1024 and the nearest height 768; indices 2 and 3 tie
    // without a rate, so 3 wins. Its entry in the list is then overwritten with the requested
    // size.
    o.windowed = 1;
    RyDisplayFindMode(&o, 1000, 700, 0);
    EXPECT_EQ(o.currentIndex, 3);
    EXPECT_EQ(modes[3].Width, 1000u);
    EXPECT_EQ(modes[3].Height, 700u);

    RyVideoOptions empty{};
    // An empty list must leave even an out-of-range index alone, and null options are accepted
    // below without effect.
    empty.currentIndex = 7;
    RyDisplayFindMode(&empty, 640, 480, 60);
    EXPECT_EQ(empty.currentIndex, 7);
    RyDisplayFindMode(nullptr, 640, 480, 60);
}

} // namespace
