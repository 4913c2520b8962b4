#include "platform/media/ui/CControl.h"
#include "platform/media/ui/CHIView.h"
#include "platform/media/ui/CPushButton.h"

#include "host/ui/Dialogs.h"
#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"
#include "platform/foundation/services/ViewClasses.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <new>
#include <vector>

using namespace host::ui;
namespace ev = host::events;

namespace {

double gClock = 100.0;
double TestClock()
{
    return gClock;
}

class ViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
        ASSERT_EQ(GetRootControl(window, &root), noErr);
    }
    void TearDown() override
    {
        DisposeWindow(window);
        ResetViewClasses();
        ev::SetEventClock(nullptr);
    }

    ControlRef Pane(const Rect& bounds, ControlRef parent = nullptr)
    {
        ControlRef pane = nullptr;
        EXPECT_EQ(CreateControl(window, parent, bounds, ControlKind{kControlKindSignatureApple, kControlKindUserPane},
                                "com.apple.HIUserPane", nullptr, 0, 0, 0, &pane),
                  noErr);
        return pane;
    }

    WindowRef window = nullptr;
    ControlRef root = nullptr;
};

TEST(PlaceRect, MovesOrStretchesByTheFlags)
{
    const CRect parent(0, 0, 100, 100);
    const CRect small(20, 30, 30, 40);
    struct Case {
        UInt32 flags;
        CRect expected;
    };
    const Case cases[] = {
        {0, CRect(20, 30, 30, 40)},   {27, CRect(0, 0, 100, 100)}, {36, CRect(45, 45, 55, 55)},
        {1, CRect(0, 30, 10, 40)},    {2, CRect(90, 30, 100, 40)}, {3, CRect(0, 30, 100, 40)},
        {8, CRect(20, 0, 30, 10)},    {16, CRect(20, 90, 30, 100)}, {24, CRect(20, 0, 30, 100)},
        {11, CRect(0, 0, 100, 10)},
    };
    for (const Case& c : cases) {
        CRect out;
        PlaceRect(out, small, c.flags, parent);
        EXPECT_EQ(out.left, c.expected.left) << c.flags;
        EXPECT_EQ(out.top, c.expected.top) << c.flags;
        EXPECT_EQ(out.right, c.expected.right) << c.flags;
        EXPECT_EQ(out.bottom, c.expected.bottom) << c.flags;
    }
    // Centring rounds the half difference toward zero.
    CRect out;
    PlaceRect(out, CRect(0, 0, 10, 10), 36, CRect(0, 0, 15, 15));
    EXPECT_EQ(out.left, 2);
}

TEST_F(ViewTest, LayoutFollowsTheFlagsAndFlagsZeroStopsTheWalk)
{
    auto* moving = new CHIView(Pane(Rect{10, 10, 30, 60}));
    auto* widening = new CHIView(Pane(Rect{40, 10, 60, 60}));
    auto* still = new CHIView(Pane(Rect{70, 10, 90, 60}));
    auto* inner = new CHIView(Pane(Rect{0, 0, 10, 10}, still->GetHIViewRef()));
    moving->SetLayout(0, kLayoutRight, CRect());
    widening->SetLayout(0, kLayoutStretchHorizontal, CRect());
    inner->SetLayout(0, kLayoutRight, CRect());
    auto* rootView = new CHIView(root);
    rootView->SetLayout(0, 27, CRect());

    rootView->Layout(CRect(0, 0, 40, 0));
    EXPECT_EQ(moving->GetBounds().left, 50);
    EXPECT_EQ(moving->GetBounds().Width(), 50);
    EXPECT_EQ(widening->GetBounds().left, 10);
    EXPECT_EQ(widening->GetBounds().Width(), 90);
    EXPECT_EQ(still->GetBounds().left, 10);
    EXPECT_EQ(still->GetBounds().Width(), 50);
    EXPECT_EQ(inner->GetBounds().left, 10); // not visited below a view with flags 0
    EXPECT_EQ(rootView->GetBounds().Width(), 340);
}

TEST_F(ViewTest, SetLayoutPlacesWithinTheSuperviewLessTheInsets)
{
    auto* rootView = new CHIView(root);
    (void)rootView;
    auto* view = new CHIView(Pane(Rect{0, 0, 20, 20}));
    view->SetLayout(27, 27, 10, 5, 10, 5);
    CRect bounds = view->GetBounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 290);
    EXPECT_EQ(bounds.bottom, 195);
    EXPECT_EQ(view->GetLayoutFlags(), 27u);

    // A view outside any window has nowhere to go: it keeps its bounds.
    ControlRef alone = nullptr;
    ASSERT_EQ(CreateUserPaneControl(nullptr, Rect{5, 5, 25, 45}, 0, &alone), noErr);
    auto* lone = new CHIView(alone);
    lone->SetLayout(27, 27, 10, 10, 10, 10);
    EXPECT_EQ(lone->GetLayoutFlags(), 27u);
    bounds = lone->GetBounds();
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.Width(), 40);
    EXPECT_EQ(bounds.Height(), 20);
    DisposeControl(alone);
}

TEST_F(ViewTest, SetOriginClampsToTheContent)
{
    auto* view = new CHIView(Pane(Rect{0, 0, 100, 100}));
    view->SetOrigin(HIPoint{50, 50}, false);
    EXPECT_EQ(view->GetOrigin().x, 0.0f);
    EXPECT_EQ(view->GetOrigin().y, 0.0f);

    view->SetContentSize(HISize{300, 150});
    view->SetOrigin(HIPoint{500, -20}, true);
    EXPECT_EQ(view->GetOrigin().x, 200.0f);
    EXPECT_EQ(view->GetOrigin().y, 0.0f);
    view->SetOrigin(HIPoint{20.5f, 49}, false);
    EXPECT_EQ(view->GetOrigin().x, 20.5f);
    EXPECT_EQ(view->GetOrigin().y, 49.0f);
    view->SetOrigin(HIPoint{0, 80}, false);
    EXPECT_EQ(view->GetOrigin().y, 50.0f);
}

TEST_F(ViewTest, SetOriginScrollsTheNamedSubviews)
{
    ControlRef scroller = Pane(Rect{20, 10, 120, 110});
    auto* view = new CHIView(scroller);
    view->SetContentSize(HISize{400, 400});
    // Frames of subcontrols are in their parent's coordinates.
    ControlRef canvas = Pane(Rect{0, 0, 400, 400}, scroller);
    ControlRef other = Pane(Rect{0, 0, 400, 400}, scroller);
    ControlRef item = Pane(Rect{50, 50, 60, 60}, canvas);
    // Only the first subview scrolls.
    const UInt32 scrolled = 1;
    ASSERT_EQ(SetControlProperty(scroller, kViewPropertyCreator, kViewPropertyScrollingSubviews, sizeof scrolled,
                                 &scrolled),
              noErr);
    view->SetOrigin(HIPoint{30, 40}, false);
    EXPECT_EQ(HIViewGetBoundsOrigin(canvas).x, 30.0f);
    EXPECT_EQ(HIViewGetBoundsOrigin(canvas).y, 40.0f);
    EXPECT_EQ(HIViewGetBoundsOrigin(other).x, 0.0f);
    Rect shown{};
    GetControlBounds(item, &shown);
    EXPECT_EQ(shown.left, 10 + 50 - 30);
    EXPECT_EQ(shown.top, 20 + 50 - 40);
    // The canvas itself stays where it is.
    GetControlBounds(canvas, &shown);
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.top, 20);
    // Placing a control in window coordinates takes the scroll into account.
    SetControlBounds(item, Rect{25, 15, 35, 25});
    GetControlBounds(item, &shown);
    EXPECT_EQ(shown.left, 15);
    EXPECT_EQ(shown.top, 25);
}

TEST_F(ViewTest, FittingTheWindowKeepsItsResizeLimits)
{
    auto* view = new CHIView(Pane(Rect{0, 0, 100, 100}));
    view->SetContentSize(HISize{600, 20});
    HISize minimum{150, 120}, maximum{400, 300};
    ASSERT_EQ(SetWindowResizeLimits(window, &minimum, &maximum), noErr);
    view->FitWindowToContent(0);
    Rect content{};
    ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.right - content.left, 400); // 600 wanted
    EXPECT_EQ(content.bottom - content.top, 120); // 20 wanted
    // Reasons 2 and 3 leave the window alone.
    view->SetContentSize(HISize{200, 200});
    view->FitWindowToContent(2);
    ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.right - content.left, 400);
}

TEST_F(ViewTest, ClicksCloseInTimeAndPlaceCountTwo)
{
    ev::SetEventClock(TestClock);
    auto* view = new CHIView(Pane(Rect{0, 0, 100, 100}));
    view->AddEventType(kEventClassControl, kEventControlTrack);
    auto click = [&](float x, float y) {
        CCarbonEvent event(kEventClassControl, kEventControlTrack);
        event.SetDirectObjectControl(view->GetHIViewRef());
        event.SetHIPoint(ev::kEventParamMouseLocation, HIPoint{x, y});
        event.SendToControl(view->GetHIViewRef());
        return event.GetClickCount();
    };
    struct Case {
        double pause;
        float dx;
        UInt32 expected;
    };
    const Case cases[] = {{0.1, 2.0f, 2}, {0.1, 4.0f, 1}, {5.0, 0.0f, 1}};
    for (const Case& c : cases) {
        gClock += 10.0;
        EXPECT_EQ(click(20.0f, 20.0f), 1u);
        gClock += c.pause;
        EXPECT_EQ(click(20.0f + c.dx, 20.0f), c.expected) << c.pause << " " << c.dx;
    }
}

TEST_F(ViewTest, AViewTracksOnlyClicksOnItself)
{
    ASSERT_TRUE(CanSynthesizeInput());
    ev::SetEventClock(TestClock);
    auto* outer = new CHIView(Pane(Rect{0, 0, 150, 150}));
    outer->AddEventType(kEventClassControl, kEventControlTrack);
    // A pane with no object of its own: its clicks come up through the outer view's target.
    ControlRef inner = Pane(Rect{20, 20, 60, 60}, outer->GetHIViewRef());
    struct Tracked {
        OSStatus status;
        UInt32 clicks;
    };
    auto click = [](ControlRef on) {
        CCarbonEvent event(kEventClassControl, kEventControlTrack);
        event.SetDirectObjectControl(on);
        event.SetHIPoint(ev::kEventParamMouseLocation, HIPoint{20.0f, 20.0f});
        OSStatus status = event.SendToControl(on);
        return Tracked{status, event.GetClickCount()};
    };

    gClock += 10.0;
    Tracked nested = click(inner);
    EXPECT_EQ(nested.status, ev::kEventNotHandledErr);
    EXPECT_EQ(nested.clicks, 0u); // not counted by the outer view
    gClock += 0.1;
    EXPECT_EQ(click(outer->GetHIViewRef()).clicks, 1u); // nor taken as its last click
    gClock += 0.1;
    EXPECT_EQ(click(outer->GetHIViewRef()).clicks, 2u);

    // The same through the toolkit: a real press on the inner pane, at its centre (20, 20).
    ShowWindow(window);
    RunToolkitFor(0.3);
    gClock += 10.0;
    SynthesizeControlClick(inner);
    RunToolkitFor(0.1);
    gClock += 0.1;
    EXPECT_EQ(click(outer->GetHIViewRef()).clicks, 1u);
}

// Where the toolkit shows a control: its origin in another control's widget.
Rect ShownWithin(ControlRef control, ControlRef container)
{
    auto* widget = static_cast<GtkWidget*>(GetControlWidget(control));
    auto* within = static_cast<GtkWidget*>(GetControlWidget(container));
    int x = -1;
    int y = -1;
    if (!widget || !within || !gtk_widget_translate_coordinates(widget, within, 0, 0, &x, &y))
        return Rect{-1, -1, -1, -1};
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    return Rect{SInt16(y), SInt16(x), SInt16(y + allocation.height), SInt16(x + allocation.width)};
}

TEST_F(ViewTest, ControlsAreLaidOutInsideTheirPanelWhereverThePanelIs)
{
    // A panel inside another one, neither at the window's origin.
    auto* outer = new CHIView(Pane(Rect{20, 30, 180, 270}));
    auto* panel = new CHIView(Pane(Rect{0, 0, 100, 200}, outer->GetHIViewRef()));
    panel->SetLayout(kLayoutLeft | kLayoutTop, kLayoutStretchHorizontal | kLayoutStretchVertical, 15, 25, 0, 0);
    ASSERT_EQ(panel->GetFrame().origin.x, 15.0f);
    ASSERT_EQ(panel->GetFrame().origin.y, 25.0f);
    outer->SetLayout(0, 27, CRect());

    struct Case {
        UInt32 flags;
        CRect insets;
        Rect placed; // in the panel
        Rect grown;  // after the window grew by 40 x 30
    };
    const Case cases[] = {
        {kLayoutLeft | kLayoutTop, CRect(10, 5, 0, 0), Rect{5, 10, 25, 50}, Rect{5, 10, 25, 50}},
        {kLayoutRight | kLayoutBottom, CRect(0, 0, 10, 5), Rect{75, 150, 95, 190}, Rect{105, 190, 125, 230}},
        {27, CRect(10, 5, 10, 5), Rect{5, 10, 95, 190}, Rect{5, 10, 125, 230}},
        {36, CRect(), Rect{40, 80, 60, 120}, Rect{55, 100, 75, 140}},
    };
    std::vector<CHIView*> views;
    for (const Case& c : cases) {
        auto* view = new CHIView(Pane(Rect{0, 0, 20, 40}, panel->GetHIViewRef()));
        view->SetLayout(c.flags, c.flags, c.insets);
        views.push_back(view);
    }
    // A standard control placed the same way: the toolkit may make it taller, not move it.
    auto* button = new CPushButton(window, CRect(0, 0, 60, 20), "OK");
    panel->AddSubview(button);
    button->SetLayout(kLayoutRight | kLayoutTop, kLayoutRight | kLayoutTop, 0, 8, 12, 0);
    ShowWindow(window);
    RunToolkitFor(0.3);

    auto check = [&](bool grown) {
        const CRect area = panel->GetBounds();
        EXPECT_EQ(area.left, 45);
        EXPECT_EQ(area.top, 45);
        for (size_t i = 0; i < views.size(); ++i) {
            const Rect want = grown ? cases[i].grown : cases[i].placed;
            const HIRect frame = views[i]->GetFrame();
            EXPECT_EQ(frame.origin.x, want.left) << i << " " << grown;
            EXPECT_EQ(frame.origin.y, want.top) << i << " " << grown;
            const CRect bounds = views[i]->GetBounds();
            EXPECT_EQ(bounds.left, area.left + want.left) << i << " " << grown;
            EXPECT_EQ(bounds.top, area.top + want.top) << i << " " << grown;
            const Rect shown = ShownWithin(views[i]->GetHIViewRef(), panel->GetHIViewRef());
            EXPECT_EQ(shown.left, want.left) << i << " " << grown;
            EXPECT_EQ(shown.top, want.top) << i << " " << grown;
            EXPECT_EQ(shown.right, want.right) << i << " " << grown;
            EXPECT_EQ(shown.bottom, want.bottom) << i << " " << grown;
        }
        const Rect shown = ShownWithin(button->GetControlRef(), panel->GetHIViewRef());
        EXPECT_EQ(shown.left, panel->GetBounds().Width() - 12 - 60) << grown;
        EXPECT_EQ(shown.top, 8) << grown;
    };
    check(false);

    auto* rootView = new CHIView(root);
    rootView->SetLayout(0, 27, CRect());
    rootView->Layout(CRect(0, 0, 40, 30));
    RunToolkitFor(0.2);
    EXPECT_EQ(panel->GetBounds().Width(), 240);
    EXPECT_EQ(panel->GetBounds().Height(), 130);
    check(true);
}

TEST_F(ViewTest, ValueTextIsTheDecimalValue)
{
    ControlRef slider = nullptr;
    ASSERT_EQ(CreateSliderControl(window, Rect{0, 0, 20, 100}, 0, -10, 10, &slider), noErr);
    auto* control = new CControl(slider);
    control->SetValue(-5);
    EXPECT_STREQ(control->GetValueText().GetUTF8(), "-5");
    control->SetValueText("7");
    EXPECT_EQ(control->GetValue(), 7);
    control->SetValueText("x");
    EXPECT_EQ(control->GetValue(), 0);
    EXPECT_EQ(control->GetBinding(), nullptr); // wrapped controls get none
}

struct Counts {
    int made = 0;
    int gone = 0;
};
Counts gFirst;
Counts gSecond;

template <Counts* C>
class CountedView : public CHIView {
public:
    explicit CountedView(ControlRef view) : CHIView(view) { C->made++; }
    ~CountedView() override { C->gone++; }
};

template <Counts* C>
OSStatus MakeCounted(ViewObjectRef view, void** out)
{
    auto* object = new (std::nothrow) CountedView<C>(reinterpret_cast<ControlRef>(view));
    *out = static_cast<CHIObject*>(object);
    return object != nullptr ? noErr : memFullErr;
}

TEST_F(ViewTest, WrapViewFindsTheLatestRegisteredClassOnceAndDisposeDeletesIt)
{
    gFirst = Counts{};
    gSecond = Counts{};
    RegisterViewClass(nullptr, CFSTR("com.apple.HIStaticTextView"), MakeCounted<&gFirst>);
    RegisterViewClass(nullptr, CFSTR("com.apple.HIStaticTextView"), MakeCounted<&gSecond>);
    ControlRef text = nullptr;
    // The class identifier differs in case from the registration.
    ASSERT_EQ(CreateControl(window, nullptr, Rect{0, 0, 20, 100},
                            ControlKind{kControlKindSignatureApple, kControlKindStaticText},
                            "com.apple.histatictextview", CFSTR("Label"), 0, 0, 0, &text),
              noErr);
    CHIView* wrapper = CHIView::WrapView(text, true);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(gFirst.made, 0);
    EXPECT_EQ(gSecond.made, 1);
    EXPECT_EQ(CHIView::WrapView(text, true), wrapper);
    EXPECT_EQ(CHIView::WrapView(root, true)->GetSubview(1), wrapper);
    EXPECT_EQ(gSecond.made, 1);
    EXPECT_EQ(CControl::FromControlRef(text), nullptr); // a view, not a control

    DisposeControl(text);
    EXPECT_EQ(gSecond.gone, 1);
    EXPECT_EQ(CHIView::WrapView(text, false), nullptr);
}

TEST_F(ViewTest, EventsOfASubviewWithoutAnObjectAreLeftToIt)
{
    gFirst = Counts{};
    auto* outer = new CountedView<&gFirst>(Pane(Rect{0, 0, 100, 100}));
    const ControlRef outerRef = outer->GetHIViewRef();
    outer->AddEventType(kEventClassControl, 3); // hit test
    ControlRef inner = Pane(Rect{10, 10, 30, 40}, outerRef);

    // Questions about the subview come up through the outer view's target.
    CCarbonEvent hit(kEventClassControl, 3);
    hit.SetDirectObjectControl(inner);
    EXPECT_EQ(hit.SendToControl(inner), ev::kEventNotHandledErr);
    CCarbonEvent size(kEventClassControl, 105);
    size.SetDirectObjectControl(inner);
    EXPECT_EQ(size.SendToControl(inner), ev::kEventNotHandledErr);
    CCarbonEvent own(kEventClassControl, 105);
    own.SetDirectObjectControl(outerRef);
    EXPECT_EQ(own.SendToControl(outerRef), noErr);

    // Disposing of the subview leaves the outer view its object.
    DisposeControl(inner);
    EXPECT_EQ(gFirst.gone, 0);
    EXPECT_EQ(CHIView::WrapView(outerRef, false), outer);
    DisposeControl(outerRef);
    EXPECT_EQ(gFirst.gone, 1);
}

TEST_F(ViewTest, UnregisteredViewsGetAPlainWrapperOnlyWhenAsked)
{
    ControlRef pane = Pane(Rect{0, 0, 10, 10});
    EXPECT_EQ(CHIView::WrapView(pane, false), nullptr);
    CHIView* wrapper = CHIView::WrapView(pane, true);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(CHIView::WrapView(pane, false), wrapper);
    EXPECT_EQ(CHIView::WrapView(nullptr, true), nullptr);
    // A view that is not a control gives way to a control object.
    auto* rootControl = new CControl(root);
    CControl* sub = rootControl->GetSubControl(1);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetControlRef(), pane);
    EXPECT_EQ(CControl::FromControlRef(pane), sub);
}

TEST_F(ViewTest, DataAndPropertiesAreReadOnlyWithinWhatWasStored)
{
    auto* view = new CHIView(Pane(Rect{0, 0, 10, 10}));
    const UInt8 three[3] = {1, 2, 3};
    ASSERT_EQ(view->SetData(0, FourCharCodeOf("abcd"), sizeof three, three), noErr);
    UInt8 four[4] = {9, 9, 9, 9};
    size_t actual = 0;
    EXPECT_EQ(GetControlData(view->GetHIViewRef(), 0, FourCharCodeOf("abcd"), sizeof four, four, &actual),
              errDataSizeMismatch);
    EXPECT_EQ(actual, 3u);
    EXPECT_EQ(four[0], 9); // nothing copied
    EXPECT_EQ(view->GetDataBytes(0, FourCharCodeOf("abcd")), (std::vector<UInt8>{1, 2, 3}));
    EXPECT_TRUE(view->GetDataBytes(0, FourCharCodeOf("none")).empty());
    EXPECT_TRUE(view->GetDataCFString(0, FourCharCodeOf("abcd")).IsEmpty()); // not a 4-byte reference

    // A property of an odd size and no terminator reads as its whole units.
    const UniChar text[2] = {'O', 'K'};
    ASSERT_EQ(SetControlProperty(view->GetHIViewRef(), FourCharCodeOf("test"), FourCharCodeOf("name"), 3, text),
              noErr);
    CString out("old");
    EXPECT_EQ(view->GetPropertyString(FourCharCodeOf("test"), FourCharCodeOf("name"), out), noErr);
    EXPECT_STREQ(out.GetUTF8(), "O");
    EXPECT_NE(view->GetPropertyString(FourCharCodeOf("test"), FourCharCodeOf("none"), out), noErr);
    EXPECT_TRUE(out.IsEmpty());
    bool flag = true;
    EXPECT_FALSE(view->GetPropertyBoolean(FourCharCodeOf("test"), FourCharCodeOf("none"), &flag));
    EXPECT_FALSE(flag);
}

TEST_F(ViewTest, ADockedPaletteMovesTheAvailableArea)
{
    Rect screen{};
    ASSERT_EQ(GetAvailableWindowPositioningBounds(&screen), noErr);
    WindowFrameInsets frame = GetWindowFrameInsets(window);
    HIRect plain = GetAvailableWindowBounds(window);
    EXPECT_EQ(plain.origin.x, screen.left + 3 + frame.left);
    EXPECT_EQ(plain.origin.y, screen.top + 3 + frame.top);

    struct Case {
        SInt16 left;
        bool moves;
    };
    for (const Case& c : {Case{SInt16(screen.left), true}, Case{SInt16(screen.left + 30), false}}) {
        WindowRef palette = nullptr;
        ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, 0,
                                  Rect{SInt16(screen.top + 50), c.left, SInt16(screen.top + 250), SInt16(c.left + 120)},
                                  &palette),
                  noErr);
        ShowWindow(palette);
        HIRect area = GetAvailableWindowBounds(window);
        if (c.moves)
            EXPECT_EQ(area.origin.x, c.left + 120 + 5 + frame.left);
        else
            EXPECT_EQ(area.origin.x, plain.origin.x);
        // A hidden palette counts for nothing.
        HideWindow(palette);
        EXPECT_EQ(GetAvailableWindowBounds(window).origin.x, plain.origin.x);
        DisposeWindow(palette);
    }
}

} // namespace
