/*
 * Drives the static display manager and a CDMModuleCG module against a backend held in memory, so
 * that mode choice, capture, fades and gamma can be checked without touching a real screen. The
 * fixture installs the backend, registers one module and initialises the manager with it; a test
 * then changes the backend's public fields, calls the manager or the module, and reads the
 * backend's counters and lists back. Time comes from two hand-set clocks, one read by the module
 * and one by the event timers. The last test leaves the fixture out and exercises the SDL backend
 * directly.
 */
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/ChooseDisplayMode.h"
#include "platform/media/display/DisplayManager.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/system/CMsgBroadcaster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using host::display::GammaRamp;
using host::display::Mode;

namespace {

// A table of modes standing in for the system's display services.
class TableBackend : public host::display::DisplayBackend {
public:
    std::vector<uint32_t> GetDisplays() override { return {1}; }
    bool GetBounds(uint32_t display, Rect& bounds) override
    {
        if (display != 1)
            return false;
        // Rect is in QuickDraw order (top, left, bottom, right), so this is 1024 wide and 768
        // high, matching the preset current mode.
        bounds = Rect{0, 0, 768, 1024};
        return true;
    }
    std::vector<Mode> GetModes(uint32_t) override { return modes; }
    bool GetCurrentMode(uint32_t, Mode& mode) override
    {
        mode = current;
        return true;
    }
    bool Capture(uint32_t, bool all) override
    {
        ++captures;
        captureAll = all;
        return true;
    }
    void ReleaseAll() override { ++releases; }
    // Only records the request: current stays as it was, so GetCurrentMode goes on reporting the
    // desktop mode after a switch.
    bool SwitchToMode(uint32_t, const Mode& mode) override
    {
        switched.push_back(mode);
        return true;
    }
    // The ramp is filled even when gammaError is set, so an empty table after an error must come
    // from the layers above.
    int GetGamma(uint32_t, GammaRamp& ramp) override
    {
        ramp = gamma;
        return gammaError;
    }
    int SetGamma(uint32_t, const GammaRamp& ramp) override
    {
        gamma = ramp;
        ++gammaWrites;
        return 0;
    }
    // Keeps only the target of each fade: 0 is the fully visible screen, anything above it heads
    // towards the fade colour.
    bool Fade(double, float, float to, bool) override
    {
        fades.push_back(to);
        return fadeWorks;
    }

    std::vector<Mode> modes;
    // The 75 Hz rate matters: tests that request no rate expect the 75 Hz mode to win because the
    // desktop runs at it.
    Mode current{1024, 768, 32, 75};
    int captures = 0, releases = 0, gammaWrites = 0, gammaError = 0;
    bool captureAll = false, fadeWorks = true;
    std::vector<Mode> switched;
    std::vector<float> fades;
    GammaRamp gamma{};
};

// The module with its clock under the test's control.
class TestModule : public CDMModuleCG {
public:
    uint32_t NowMilliseconds() const override { return now; }
    uint32_t now = 100000;
};

// The event timers' clock, in seconds. It is separate from TestModule::now, which counts
// milliseconds, so a test that needs both to move must advance both.
double g_eventTime = 0;
double EventTime()
{
    return g_eventTime;
}

// Stands in for the string list. The list ID is ignored, and indices without a case, such as 45
// and 49 of the fixture's seven, give an empty string.
CString Texts(int16_t, int16_t index)
{
    switch (index) {
    case 46:
        return CString("%d x %d");
    case 47:
        return CString("%s Hz");
    case 48:
        return CString("stretched");
    case 50:
        return CString("Thousands");
    case 51:
        return CString("Millions");
    default:
        return CString();
    }
}

// Keeps broadcast messages in order of arrival, so tests can check both their sequence and that
// repeated calls send nothing more.
class Recorder : public CMsgListener {
public:
    void ListenToMessage(UInt32 message, void*) override { messages.push_back(message); }
    std::vector<UInt32> messages;
};

class DisplayManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend has to be in place before Initialise, which builds the mode list from it.
        // The reset comes before AddModule because the manager's state is static and would
        // otherwise carry over from the previous test.
        host::display::SetBackend(&backend);
        CDisplayManager::ResetForTesting();
        CDisplayManager::SetStringLookup(Texts);
        // The pointer is kept after the hand-over so that tests can set the module's clock and
        // call it directly; the fixture never deletes it.
        module = new TestModule();
        CDisplayManager::AddModule(2, module);
        const int16_t indices[7] = {45, 46, 47, 48, 49, 50, 51};
        CDisplayManager::GetBroadcaster()->AddListener(&recorder);
        backend.modes = {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 16, 60}, {640, 480, 8, 60}};
        ASSERT_EQ(CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 1008, indices), 0);
    }
    void TearDown() override
    {
        // The recorder and the backend are members of the fixture and die with it, while the
        // broadcaster and the backend setting outlive it. Both must be unhooked here, or the next
        // test would reach destroyed objects.
        CDisplayManager::GetBroadcaster()->RemoveListener(&recorder);
        CDisplayManager::ResetForTesting();
        host::display::SetBackend(nullptr);
    }

    TableBackend backend;
    TestModule* module = nullptr;
    Recorder recorder;
};

TEST_F(DisplayManagerTest, ModuleKeysFollowTheSystemVersion)
{
    // No module was added under key 1, so selection fails and the module chosen before stays
    // current.
    EXPECT_FALSE(CDisplayManager::SetCurrentModule(1));
    EXPECT_EQ(CDisplayManager::GetCurrentModule(), module);
    EXPECT_EQ(GetCurrentDisplay().GetDisplayID(), 1u);
    EXPECT_TRUE(GetCurrentDisplay().IsMainDisplay());
    EXPECT_EQ(GetCurrentDisplay().GetWidth(), 1024);
    EXPECT_EQ(GetCurrentDisplay().GetDepth(), 32);

    // Without a module under the current key everything answers "no module".
    CDisplayManager::ResetForTesting();
    CDisplayManager::AddModule(3, new TestModule());
    EXPECT_TRUE(CDisplayManager::SetCurrentModule(3));
    CDisplayManager::ResetForTesting();
    EXPECT_EQ(CDisplayManager::GetCurrentModule(), nullptr);
    EXPECT_TRUE(GetCurrentDisplay().IsNull());
    EXPECT_EQ(CDisplayManager::SetDisplay(CDisplayRef::MainDisplay()), kDisplayNoModuleErr);
    // The count has no room for an error code, so a missing module reads as zero modes here, while
    // the calls returning OSStatus give kDisplayNoModuleErr.
    EXPECT_EQ(CDisplayManager::GetModeCount(), 0u);
    DisplayModeRecord record;
    EXPECT_EQ(CDisplayManager::GetCurrentMode(record), kDisplayNoModuleErr);
    EXPECT_EQ(CDisplayManager::EnterFullScreen(CDisplayRef(), 1, 1, 32, 0, 0, 0, 0), kDisplayNoModuleErr);
}

TEST_F(DisplayManagerTest, ChoosingAModeKeepsTheDisplaysShape)
{
    // A 5:4 display: 1024 x 768 (4:3) becomes the 5:4 mode of depth 32 whose
    // pixel count is nearest to 786,432; the nearer 16-bit mode never counts.
    backend.current = Mode{1280, 1024, 32, 60};
    // Against 786,432 pixels, 960 x 768 has 737,280 (49,152 away) and 1280 x 1024 has 1,310,720
    // (524,288 away). 1000 x 800 is only 13,568 away but has the wrong depth, and 1024 x 768 has
    // the wrong shape.
    backend.modes = {{1280, 1024, 32, 60}, {1000, 800, 16, 60}, {960, 768, 32, 60}, {1024, 768, 32, 60}};
    // SetUp already built the list from other modes, so it must be rebuilt before the new table
    // counts.
    module->BuildModeList();
    uint32_t width = 1024, height = 768;
    EXPECT_TRUE(ChooseDisplayMode(width, height, 32, 800, 600));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 768u);

    // Already of the display's shape: nothing changes.
    width = 1000;
    height = 800;
    EXPECT_FALSE(ChooseDisplayMode(width, height, 32, 800, 600));
    EXPECT_EQ(width, 1000u);
    EXPECT_EQ(height, 800u);

    // Below the minimum size nothing qualifies.
    width = 1024;
    height = 768;
    EXPECT_FALSE(ChooseDisplayMode(width, height, 32, 1300, 1100));
    EXPECT_EQ(width, 1024u);
}

TEST_F(DisplayManagerTest, ModeListKeepsSixteenAndThirtyTwoBitsSorted)
{
    // Four modes go in and three come out, because the 8-bit one is dropped.
    ASSERT_EQ(CDisplayManager::GetModeCount(), 3u);
    DisplayModeRecord r;
    ASSERT_TRUE(CDisplayManager::GetMode(0, r));
    EXPECT_EQ(r.width, 800);
    ASSERT_TRUE(CDisplayManager::GetMode(2, r));
    EXPECT_EQ(r.refresh, 75.0f);
    // The name is a Pascal string: byte 0 holds the length, here 20, and the text starts at byte 1
    // with no reliance on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.name + 1), r.name[0]), "1024 x 768 75 Hz, 32");
    // A marker value: a failed GetMode must leave the caller's record untouched.
    r.width = 7;
    EXPECT_FALSE(CDisplayManager::GetMode(3, r));
    EXPECT_EQ(r.width, 7);

    // Two modes with one description give one entry.
    backend.modes = {{640, 480, 16, 60, false, true}, {640, 480, 16, 60}};
    // Initialising again replaces the list rather than adding to it, otherwise the three earlier
    // entries would still be counted.
    module->Initialise(CDisplayRef::MainDisplay());
    EXPECT_EQ(CDisplayManager::GetModeCount(), 1u);
}

TEST_F(DisplayManagerTest, DescribesModes)
{
    EXPECT_EQ(std::string(CDisplayManager::DescribeMode(1024, 768, 32, CDisplayManager::PackRefreshCode(85.0f, 0)).GetUTF8()),
              "1024 x 768 85 Hz, 32");
    // A depth of 0 leaves out the depth part, the rate is shown to one decimal at most (59.94
    // gives 59.9), and flag bit 0 adds the word for stretched.
    EXPECT_EQ(std::string(CDisplayManager::DescribeMode(640, 480, 0, CDisplayManager::PackRefreshCode(59.94f, 1)).GetUTF8()),
              "640 x 480 59.9 Hz stretched");
    // Without a size only the depth is named, in words instead of a number.
    EXPECT_EQ(std::string(CDisplayManager::DescribeMode(0, 0, 16, 0).GetUTF8()), "Thousands");
    EXPECT_EQ(std::string(CDisplayManager::DescribeMode(0, 0, 32, 0).GetUTF8()), "Millions");
    float rate;
    uint32_t flags;
    // 75.5 has an exact binary fraction, so it survives the fixed-point code unchanged and can be
    // compared for equality.
    CDisplayManager::UnpackRefreshCode(CDisplayManager::PackRefreshCode(75.5f, 3), rate, flags);
    EXPECT_EQ(rate, 75.5f);
    EXPECT_EQ(flags, 3u);
}

TEST_F(DisplayManagerTest, BestModeForARequest)
{
    struct Case {
        std::vector<Mode> modes;
        float refresh;
        int depth;
        int width;
        float expected; // refresh of the winner; 0 for none
    };
    // In its case this mode matches both the requested and the desktop rate, yet the 60 Hz mode
    // must win, which shows that the hardware flag outranks refresh.
    Mode unsafe75{1024, 768, 32, 75};
    unsafe75.safeForHardware = false;
    const Case cases[] = {
        {{{1024, 768, 32, 60}, {1024, 768, 32, 75}}, 0, 32, 1024, 75},  // the desktop's 75 Hz
        {{{1024, 768, 32, 60}, {1024, 768, 32, 75}}, 85, 32, 1024, 75}, // highest inexact rate
        {{{1024, 768, 32, 60}, unsafe75}, 75, 32, 1024, 60},            // safe beats refresh
        {{{1024, 768, 16, 70}}, 0, 48, 1024, 70},                        // 48 matches 16 and 32
        {{{1024, 768, 32, 60}}, 0, 32, 1280, 0},                         // no such size
    };
    for (const Case& c : cases) {
        backend.modes = c.modes;
        DisplayModeRecord request, current;
        request.refresh = c.refresh;
        request.depth = c.depth;
        request.width = c.width;
        request.height = 768;
        // The backend's current mode is not changed between cases, so each one is judged against a
        // 1024 x 768, 32-bit, 75 Hz desktop.
        module->GetCurrentMode(current);
        Mode best;
        const bool found = CDMModuleCG::FindBestMode(1, request, current, best);
        EXPECT_EQ(found, c.expected != 0);
        if (found) {
            EXPECT_EQ(best.refreshRate, c.expected);
        }
    }
    backend.modes = {{1024, 768, 32, 60}};
    EXPECT_EQ(CDisplayManager::EnterFullScreen(CDisplayRef::MainDisplay(), 1280, 1024, 32, 0, 1, 1, 0), kDisplayNoModeErr);
    // The mode is looked up before the display is captured, so a request that cannot be met leaves
    // the screen alone.
    EXPECT_EQ(backend.captures, 0);
    EXPECT_FALSE(IsDisplayFullScreen());
}

TEST_F(DisplayManagerTest, SelectionRoundTripsThroughSpecs)
{
    DisplayModeSpec spec;
    spec.width = 1024;
    spec.height = 768;
    spec.depth = 32;
    // Deliberately not the desktop's 75 Hz, so the round trip cannot succeed by falling back to
    // the current mode.
    spec.refresh = 60u << 16;
    CDisplayManager::SelectMode(spec);
    DisplayModeSpec back;
    CDisplayManager::GetSelectedMode(back);
    EXPECT_TRUE(back == spec);

    DisplayModeSpec current;
    current.useCurrentSize = 1;
    current.useCurrentDepth = 1;
    CDisplayManager::SelectMode(current);
    CDisplayManager::GetSelectedMode(back);
    EXPECT_EQ(back.useCurrentSize, 1);
    EXPECT_EQ(back.width, 1024u);
    // The request left size, depth and rate at 0; they come back filled from the current mode,
    // with 75 Hz as 75 x 65,536 = 4,915,200, while the use-current flag stays set.
    EXPECT_EQ(back.refresh, 75u << 16);
    EXPECT_EQ(back.depth, 32u);
}

TEST_F(DisplayManagerTest, FullScreenSuspendAndResumeBroadcast)
{
    ASSERT_EQ(CDisplayManager::EnterFullScreen(CDisplayRef::MainDisplay(), 1024, 768, 32, 0, 1, 1, 0), 0);
    EXPECT_TRUE(IsDisplayFullScreen());
    EXPECT_TRUE(CDisplayManager::IsCapturedForDrawing());
    EXPECT_TRUE(backend.captureAll);
    ASSERT_EQ(backend.switched.size(), 1u);
    // The refresh code was 0, so the rate follows the desktop.
    EXPECT_EQ(backend.switched[0].refreshRate, 75);

    CDisplayManager::Suspend();
    // Suspending twice, like resuming twice below, must broadcast once, so listeners can pair the
    // two messages.
    CDisplayManager::Suspend();
    EXPECT_EQ(recorder.messages, (std::vector<UInt32>{kMsgDisplaySuspended}));
    CDisplayManager::Resume();
    CDisplayManager::Resume();
    EXPECT_EQ(recorder.messages, (std::vector<UInt32>{kMsgDisplaySuspended, kMsgDisplayResumed}));

    recorder.messages.clear();
    backend.fades.clear();
    CDisplayManager::LeaveFullScreen(0);
    EXPECT_FALSE(IsDisplayFullScreen());
    // Resume does not fade in, so the screen was still black: only the fade back runs.
    EXPECT_EQ(backend.fades, (std::vector<float>{0.0f}));
    EXPECT_EQ(recorder.messages, (std::vector<UInt32>{kMsgDisplaySuspended}));
    // Still suspended: the next entry recaptures and announces it.
    ASSERT_EQ(CDisplayManager::EnterFullScreen(CDisplayRef::MainDisplay(), 1024, 768, 32, 0, 0, 1, 0), 0);
    EXPECT_EQ(recorder.messages.back(), kMsgDisplayResumed);
    EXPECT_TRUE(CDisplayManager::SwitchOut());

    // Fading twice fades once; fading in without a fade does nothing.
    module->FadeIn();
    backend.fades.clear();
    module->FadeIn();
    module->FadeOut(nullptr);
    module->FadeOut(nullptr);
    EXPECT_EQ(backend.fades.size(), 1u);
}

TEST_F(DisplayManagerTest, GammaIsAppliedAgainAfterAModeSwitch)
{
    host::events::SetEventClock(EventTime);
    g_eventTime = 1000;
    ASSERT_EQ(CDisplayManager::EnterFullScreen(CDisplayRef::MainDisplay(), 1024, 768, 32, 0, 0, 0, 0), 0);
    EXPECT_EQ(CDMModuleCG::LastSwitchTime(), module->now);
    module->now += 1000;
    ASSERT_EQ(CDisplayManager::SetGamma(GetCurrentDisplay(), 2.0f), 0);
    EXPECT_EQ(backend.gammaWrites, 1);
    // With exponent 2, entry 128 is about (128 / 255) squared, or 0.252, within the tolerance of
    // 0.25.
    EXPECT_NEAR(backend.gamma.red[128], 0.25f, 0.01f);
    ASSERT_TRUE(module->GetGammaTimer().IsInstalled());
    EXPECT_DOUBLE_EQ(module->GetGammaTimer().GetDelay(), 2.0);
    // Just short of the two-second delay, so nothing may fire yet; the further 0.2 below takes it
    // to 2.1 seconds.
    g_eventTime += 1.9;
    host::events::FireDueTimers();
    EXPECT_EQ(backend.gammaWrites, 1);
    // Spoils the stored ramp, so the check after the timer proves that the table was really
    // written again.
    backend.gamma.red[128] = 0;
    g_eventTime += 0.2;
    host::events::FireDueTimers();
    // Applied again, once: the timer's application schedules no other.
    EXPECT_EQ(backend.gammaWrites, 2);
    EXPECT_NEAR(backend.gamma.red[128], 0.25f, 0.01f);
    EXPECT_FALSE(module->GetGammaTimer().IsInstalled());

    // Four seconds after the switch, or outside full screen: once.
    module->now += 3000;
    CDisplayManager::SetGamma(GetCurrentDisplay(), 1.0f);
    EXPECT_FALSE(module->GetGammaTimer().IsInstalled());
    CDisplayManager::LeaveFullScreen(0);
    // Only ten milliseconds after the last switch, so time alone would allow a timer; being
    // outside full screen is what rules it out.
    module->now = CDMModuleCG::LastSwitchTime() + 10;
    CDisplayManager::SetGamma(GetCurrentDisplay(), 1.0f);
    EXPECT_FALSE(module->GetGammaTimer().IsInstalled());
    host::events::SetEventClock(nullptr);

    GammaTable table;
    EXPECT_EQ(CDisplayManager::GetGammaTable(GetCurrentDisplay(), table), 0);
    EXPECT_EQ(table.count, 256u);
    backend.gammaError = 5;
    EXPECT_EQ(CDisplayManager::GetGammaTable(GetCurrentDisplay(), table), 5);
    // The backend's error code is passed through, and the count drops to 0 to mark the table as
    // unusable.
    EXPECT_EQ(table.count, 0u);
}

TEST_F(DisplayManagerTest, MemoryAndCapabilities)
{
    // The recorded figure comes from the renderer or the 1 GiB default.
    EXPECT_GT(GetDisplayVideoMemory(GetCurrentDisplay()), 7864320u);
    EXPECT_LE(GetDisplayVideoMemory(GetCurrentDisplay()), 0x7FFFFFFFu);
    EXPECT_TRUE(CDisplayManager::HasVideoMemoryFor(1024, 768, 32, 0));
    // At four bytes a pixel one such screen takes 4,294,705,156 bytes, and the extra brings it to
    // 6,442,188,803, more than 32 bits can hold, so the answer must not come from a wrapped sum.
    EXPECT_FALSE(CDisplayManager::HasVideoMemoryFor(32767, 32767, 32, 0x7FFFFFFF));
    EXPECT_EQ(GetDisplayVideoMemory(CDisplayRef()), 0u);
    EXPECT_FALSE(DisplayHasRadeonX1000Renderer(GetCurrentDisplay()));

    // Static because the test is installed as a plain function pointer, and a lambda converts to
    // one only without captures.
    static std::vector<uint32_t> asked;
    SetDisplayGLFeatureTest([](const CDisplayRef&, uint32_t index) {
        asked.push_back(index);
        return index == 1;
    });
    EXPECT_TRUE(CDisplayManager::HasCapability(1));
    EXPECT_TRUE(CDisplayManager::HasCapability(1));
    EXPECT_FALSE(CDisplayManager::HasCapability(0));
    // Index 1 was queried twice but asked once: the first answer is remembered.
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 0}));
    SetDisplayGLFeatureTest(nullptr);

    DisplayGPUInfo info;
    info.vendorID = 99;
    GetDisplayGPUInfo(GetCurrentDisplay(), info);
    EXPECT_FALSE(info.name.empty());
    EXPECT_EQ(CDisplayManager::RefreshScreenList(), 1u);
    EXPECT_EQ(CDisplayManager::GetDisplayAtPoint(Point{10, 10}).GetDisplayID(), 1u);
    EXPECT_TRUE(CDisplayManager::GetDisplayAtPoint(Point{-5, -5}).IsNull());
}

// The SDL backend under the offscreen driver: one display with the modes SDL reports.
TEST(DisplayBackendTest, OffscreenDriverOffersOneDisplay)
{
    auto backend = host::display::MakeSDLBackend();
    const std::vector<uint32_t> displays = backend->GetDisplays();
    ASSERT_EQ(displays.size(), 1u);
    Rect bounds;
    EXPECT_TRUE(backend->GetBounds(1, bounds));
    Mode current;
    EXPECT_TRUE(backend->GetCurrentMode(1, current));
    EXPECT_GT(current.width, 0);
    EXPECT_FALSE(backend->GetBounds(2, bounds));
    GammaRamp ramp;
    EXPECT_EQ(backend->GetGamma(1, ramp), 0);
    // Display 2 does not exist, so the calls naming it must fail instead of acting on display 1.
    EXPECT_EQ(backend->SetGamma(2, ramp), -1);
    EXPECT_FALSE(backend->Capture(2, false));

    // Capture, switch to the current mode, fade briefly and let go.
    ASSERT_TRUE(backend->Capture(1, false));
    EXPECT_TRUE(backend->SwitchToMode(1, current));
    EXPECT_TRUE(backend->Fade(0.01, 0.0f, 1.0f, true));
    EXPECT_TRUE(backend->Fade(0.01, 1.0f, 0.0f, false));
    // Puts back the ramp read at the start, so the display ends with the gamma it had.
    backend->SetGamma(1, ramp);
    backend->ReleaseAll();
    // A second release, with nothing left captured, must be accepted as well.
    backend->ReleaseAll();
}

} // namespace
