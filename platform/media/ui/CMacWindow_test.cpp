/*
 * Tests the window class against the running toolkit: layout on resize, bounds, positioning,
 * attributes, properties, sheets, modal loops and fading, and then a frameless window definition.
 * The fixture prepares the display and toolkit before a test and clears the event clock after it.
 * Small helpers catch a command, end a modal loop from a timer, or stand in for the clock and
 * record alpha changes in globals.
 */
#include "platform/media/ui/CMacWindow.h"

#include "host/ui/Toolkit.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace host::ui;
namespace ev = host::events;

namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no window is
        // created without a display.
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
    }
    // Clears the clock hook even when a test stops at a failed assertion before its own reset.
    void TearDown() override { ev::SetEventClock(nullptr); }
};

TEST_F(WindowTest, ResizingLaysTheContentOutAndMovingDoesNot)
{
    CMacWindow window(kDocumentWindowClass, 0, CRect(100, 100, 500, 400));
    ControlRef pane = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window.GetWindowRef(), Rect{10, 10, 50, 110}, &pane), noErr);
    auto* wide = new CHIView(pane);
    // The pane starts 100 wide with its top at 10. Stretching adds the window's change in width to
    // the pane's width; keeping to the bottom adds the change in height to its top.
    wide->SetLayout(0, kLayoutStretchHorizontal | kLayoutBottom, CRect());

    struct Case {
        // Rect lists top, left, bottom, right, while CRect takes left, top, right, bottom.
        Rect bounds;
        SInt16 width;
        SInt16 top;
    };
    const Case cases[] = {
        {Rect{100, 100, 400, 530}, 130, 10}, // 30 wider
        {Rect{150, 160, 450, 590}, 130, 10}, // moved only
        {Rect{150, 160, 470, 590}, 130, 30}, // 20 taller
    };
    // The cases build on one another. The width goes from 400 to 430, so the pane becomes 130
    // wide; the move keeps 430 by 300 and changes nothing; the height then goes from 300 to 320,
    // which takes the top from 10 to 30.
    for (const Case& c : cases) {
        ASSERT_EQ(SetWindowBounds(window.GetWindowRef(), kWindowContentRgn, c.bounds), noErr);
        EXPECT_EQ(wide->GetBounds().Width(), c.width);
        EXPECT_EQ(wide->GetBounds().top, c.top);
    }
}

TEST_F(WindowTest, AnimatedBoundsOfTheContentGiveThatContent)
{
    CMacWindow window(kDocumentWindowClass, 0, CRect(100, 100, 500, 400));
    // The method widens the content by the frame and the toolkit takes the frame off again, so a
    // wrong sign on one edge would show in the bounds read back.
    ASSERT_EQ(window.SetBoundsAnimated(CRect(50, 60, 450, 360), kWindowContentRgn, 0), noErr);
    CRect content = window.GetBounds(kWindowContentRgn);
    EXPECT_EQ(content.left, 50);
    EXPECT_EQ(content.top, 60);
    EXPECT_EQ(content.right, 450);
    EXPECT_EQ(content.bottom, 360);
}

TEST_F(WindowTest, RepositioningKeepsTheSizeAndAttributesChangeBitByBit)
{
    Rect screen{};
    ASSERT_EQ(GetAvailableWindowPositioningBounds(&screen), noErr);
    CMacWindow parent(kDocumentWindowClass, 0, CRect(100, 100, 500, 400));
    CMacWindow window(kMovableModalWindowClass, 0x11, CRect(0, 0, 200, 100));
    // Positions are worked out from the structure, frame included, so this size is used below and
    // not the 200 by 100 content.
    const CRect before = window.GetBounds(kWindowStructureRgn);

    ASSERT_EQ(window.Reposition(nullptr, kWindowCenterOnMainScreen), noErr);
    CRect placed = window.GetBounds(kWindowStructureRgn);
    EXPECT_EQ(placed.Width(), before.Width());
    EXPECT_EQ(placed.Height(), before.Height());
    EXPECT_EQ(placed.left, screen.left + ((screen.right - screen.left) - before.Width()) / 2);
    EXPECT_EQ(placed.top, screen.top + ((screen.bottom - screen.top) - before.Height()) / 2);

    const CRect frame = parent.GetBounds(kWindowStructureRgn);
    ASSERT_EQ(window.Reposition(parent.GetWindowRef(), kWindowCenterOnParentWindow), noErr);
    placed = window.GetBounds(kWindowStructureRgn);
    EXPECT_EQ(placed.left, frame.left + (frame.Width() - before.Width()) / 2);
    EXPECT_EQ(placed.top, frame.top + (frame.Height() - before.Height()) / 2);
    ASSERT_EQ(window.Reposition(parent.GetWindowRef(), kWindowAlertPositionOnParentWindow), noErr);
    // The alert position leaves a third of the spare height above the window, not half: with 300
    // spare that is 100, where centering gives 150.
    EXPECT_EQ(window.GetBounds(kWindowStructureRgn).top, frame.top + (frame.Height() - before.Height()) / 3);
    ASSERT_EQ(window.Reposition(parent.GetWindowRef(), kWindowCascadeOnParentWindow), noErr);
    EXPECT_EQ(window.GetBounds(kWindowStructureRgn).left, frame.left + 20);

    // A method that needs a parent fails with a window error when given none; method numbers 0 and
    // 10 are parameter errors.
    EXPECT_EQ(window.Reposition(nullptr, kWindowCenterOnParentWindow), errInvalidWindowRef);
    EXPECT_EQ(window.Reposition(nullptr, 0), paramErr);
    EXPECT_EQ(window.Reposition(nullptr, 10), paramErr);

    // The window object adds bits of its own to those it was made with.
    UInt32 made = 0, attributes = 0;
    ASSERT_EQ(GetWindowAttributes(window.GetWindowRef(), &made), noErr);
    // Only the low five bits are compared, because the constructor sets the async drag bit higher
    // up.
    EXPECT_EQ(made & 0x1Fu, 0x11u);
    EXPECT_EQ(window.ChangeAttributes(0x6, 0x1), noErr);
    GetWindowAttributes(window.GetWindowRef(), &attributes);
    // In the low bits, 0x11 with 0x6 set and 0x1 cleared gives 0x16; the higher bits must stay as
    // they were.
    EXPECT_EQ(attributes, (made | 0x6u) & ~0x1u);
    // Asking to set and clear the same bit is refused, and the attributes must come out unchanged.
    EXPECT_EQ(window.ChangeAttributes(0x2, 0x2), paramErr);
    UInt32 unchanged = 0;
    GetWindowAttributes(window.GetWindowRef(), &unchanged);
    EXPECT_EQ(unchanged, attributes);
}

TEST_F(WindowTest, PropertiesAndSheets)
{
    CMacWindow window(kDocumentWindowClass, 0, CRect(100, 100, 500, 400));
    // A property that was never set reads as 0.
    EXPECT_EQ(window.GetProperty(FourCharCodeOf("PriD")), 0u);
    window.SetProperty(FourCharCodeOf("PriD"), 77);
    EXPECT_EQ(window.GetProperty(FourCharCodeOf("PriD")), 77u);

    CMacWindow sheet(kSheetWindowClass, 0, CRect(0, 0, 200, 100));
    EXPECT_EQ(window.HideSheet(), noErr); // nothing to hide
    ASSERT_EQ(window.ShowSheet(&sheet), noErr);
    EXPECT_EQ(window.GetSheet(), &sheet);
    // The flag changes only in the sheet event handlers, so this check and the one after hiding
    // also prove that both events reach the window.
    EXPECT_TRUE(window.IsSheetOpening());
    EXPECT_TRUE(IsWindowVisible(sheet.GetWindowRef()));
    EXPECT_EQ(window.HideSheet(), noErr);
    EXPECT_EQ(window.GetSheet(), nullptr);
    EXPECT_FALSE(window.IsSheetOpening());
    EXPECT_FALSE(IsWindowVisible(sheet.GetWindowRef()));
}

// Answers the standard sheet's command.
class CommandCatcher : public CCarbonEventHandler {
public:
    CommandCatcher() { AddEventType(kEventClassCommand, kEventCommandProcess); }
    OSStatus HandleCommandProcess(CCarbonEvent& event) override
    {
        commands.push_back(event.GetCommand().commandID);
        // Returning noErr claims the command, so it is not passed on.
        return noErr;
    }
    std::vector<UInt32> commands;
};

TEST_F(WindowTest, AStandardSheetSendsTheButtonAsACommand)
{
    CMacWindow window(kDocumentWindowClass, 0, CRect(100, 100, 500, 400));
    window.Show(true);
    CommandCatcher catcher;
    // The null target given below falls back to this window's event target, which is how the
    // command reaches the catcher.
    catcher.InstallOnWindow(window.GetWindowRef());
    ASSERT_EQ(window.ShowStandardSheet(kAlertCautionAlert, "Quit?", "Unsaved changes", "", "Cancel", "", nullptr),
              noErr);
    ShownAlert shown;
    ASSERT_TRUE(GetShownAlert(&shown));
    EXPECT_EQ(shown.message, "Quit?");
    // The empty default text shows as the standard OK, and the empty third text means there is no
    // button 3 to press.
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK", "Cancel", ""}));
    EXPECT_FALSE(PressShownAlertButton(3)); // no other button
    ASSERT_TRUE(PressShownAlertButton(2));
    EXPECT_EQ(catcher.commands, std::vector<UInt32>{kHICommandCancel});
    // Pressing a button ends the alert, so none is left to report.
    EXPECT_FALSE(GetShownAlert(nullptr));
}

class QuitTask : public CTimerTask {
public:
    explicit QuitTask(CMacWindow* window) : window_(window) {}
    void Fire() override
    {
        fired++;
        // The third firing is the only way out of the loop: if timers were held up while it runs,
        // RunModal would not return and the test would hang.
        if (fired == 3)
            window_->QuitModal();
    }
    int fired = 0;

private:
    CMacWindow* window_;
};

TEST_F(WindowTest, TimerTasksKeepFiringInAModalLoop)
{
    CMacWindow window(kMovableModalWindowClass, 0, CRect(100, 100, 300, 200));
    window.Show(true);
    QuitTask task(&window);
    ASSERT_EQ(task.Install(0.01, 0.01), noErr);
    EXPECT_EQ(window.RunModal(), noErr);
    EXPECT_EQ(task.fired, 3);
}

// The clock hook is a plain function and cannot carry state, so it shares these globals with the
// test, which sets all three before installing it.
std::vector<std::pair<double, float>> gSteps;
WindowRef gFaded = nullptr;
double gNow = 0.0;
double SteppingClock()
{
    // Each poll moves time on by a millisecond; every change of alpha is
    // noted with the time it was seen.
    gNow += 0.001;
    // The value -1 lies outside the alpha range, so a failed read would show up as a step of its
    // own.
    float alpha = -1.0f;
    GetWindowAlpha(gFaded, &alpha);
    if (gSteps.empty() || gSteps.back().second != alpha)
        gSteps.emplace_back(gNow, alpha);
    return gNow;
}

TEST_F(WindowTest, FadingStepsTheAlphaEveryFiftiethOfTheDuration)
{
    CMacWindow window(kDocumentWindowClass, 0, CRect(100, 100, 300, 200));
    gFaded = window.GetWindowRef();
    gSteps.clear();
    // Starting away from zero shows that the steps are timed from the first poll.
    gNow = 10.0;
    ev::SetEventClock(SteppingClock);
    FadeWindowAlpha(window.GetWindowRef(), 1.0, 0.0f, 1.0f);
    // The clock reads gFaded at each poll, so it is taken out while that window still exists.
    ev::SetEventClock(nullptr);
    float last = -1.0f;
    GetWindowAlpha(window.GetWindowRef(), &last);
    EXPECT_EQ(last, 1.0f);
    // The first poll is the start; each later step is seen by the first poll
    // after its time. The last step (0.95) is replaced by the end value at
    // once, at 0.95 of the duration.
    ASSERT_EQ(gSteps.size(), 19u);
    const double start = gSteps.front().first;
    EXPECT_EQ(gSteps.front().second, 0.0f);
    for (size_t i = 1; i < 19; ++i) {
        EXPECT_NEAR(gSteps[i].second, 0.05f * float(i), 1e-6) << i;
        // Polls are 1 ms apart. A step is set at the first poll at or after its due time and seen
        // one poll later, so it can appear up to about 2 ms late.
        EXPECT_NEAR(gSteps[i].first - start, 0.05 * double(i), 0.0025) << i;
    }
    EXPECT_NEAR(gNow - start, 0.95, 0.0025);
}

} // namespace

#include "platform/media/ui/CustomWindowDefinition.h"

namespace {

// Calls the frameless procedure directly, message by message, and then checks through the toolkit
// that the window it defines has no frame. Results come back through a pointer passed as the
// integer parameter.
TEST_F(WindowTest, TheFramelessDefinitionGivesTheContentForItsRegions)
{
    using namespace host::ui;
    WindowRef window = nullptr;
    ASSERT_EQ(CreateCustomWindow(GetCustomWindowDefSpec(), kDocumentWindowClass, 0, Rect{100, 50, 300, 450}, &window),
              noErr);
    EXPECT_EQ(GetWindowDefProc(window), &FramelessWindowDefProc);

    UInt32 features = 0;
    EXPECT_EQ(FramelessWindowDefProc(0, window, kWindowMsgGetFeatures, reinterpret_cast<intptr_t>(&features)), 1);
    EXPECT_EQ(features, kWindowDefSupportsColorGrafPort | kWindowCanGetWindowRegion | kWindowCanDrawInCurrentPort |
                            kWindowCanSetupProxyDragImage | kWindowIsOpaque);
    struct Case {
        UInt32 code;
        Rect expected;
    };
    for (const Case& c : {Case{kWindowStructureRgn, Rect{100, 50, 300, 450}}, Case{kWindowContentRgn, Rect{100, 50, 300, 450}},
                          Case{kWindowOpaqueRgn, Rect{100, 50, 300, 450}}, Case{34, Rect{0, 0, 0, 0}},
                          Case{0, Rect{0, 0, 0, 0}}}) {
        // The region starts as a non-empty rectangle, so an answer that was never written cannot
        // pass for the empty one expected for codes 34 and 0.
        QDRegion region{Rect{1, 1, 2, 2}};
        GetWindowRegionRec request{&region, c.code};
        EXPECT_EQ(FramelessWindowDefProc(0, window, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&request)), 0);
        EXPECT_EQ(std::memcmp(&region.bounds, &c.expected, sizeof(Rect)), 0) << c.code;
    }
    // With no request record, the procedure must return 0 without following the null pointer.
    EXPECT_EQ(FramelessWindowDefProc(0, window, kWindowMsgGetRegion, 0), 0);
    EXPECT_EQ(FramelessWindowDefProc(0, window, kWindowMsgHitTest, 0), wInContent);
    // An unknown message also gives 0.
    EXPECT_EQ(FramelessWindowDefProc(0, window, 99, 0), 0);

    // The window's structure is its content: no title bar.
    Rect structure{};
    ASSERT_EQ(GetWindowBounds(window, kWindowStructureRgn, &structure), noErr);
    EXPECT_EQ(structure.top, 100);
    EXPECT_EQ(structure.left, 50);
    // Structure bounds set are the content.
    ASSERT_EQ(SetWindowBounds(window, kWindowStructureRgn, Rect{120, 60, 220, 260}), noErr);
    Rect content{};
    ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.top, 120);
    DisposeWindow(window);

    // A definition without a procedure is refused. The variable still holds the disposed window at
    // this point, so the null check proves that the failing call resets it.
    const WindowDefSpec none{kWindowDefProcPtr, nullptr};
    EXPECT_EQ(CreateCustomWindow(&none, kDocumentWindowClass, 0, Rect{0, 0, 10, 10}, &window), paramErr);
    EXPECT_EQ(window, nullptr);
}

} // namespace
