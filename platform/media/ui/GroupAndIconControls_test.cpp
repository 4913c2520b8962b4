/*
 * Tests icons, icon panes, group boxes, chasing arrows and the help button against a real toolkit
 * window. The drawing tests plot into a small cairo image and read one row of pixels back, so
 * positions and colours are checked as numbers. The group box test goes through the toolkit
 * instead, with a synthesized click on the title. Tests that change shared state, such as the view
 * class registry or the framework function table, put it back before they end.
 */
#include "platform/media/ui/CChasingArrows.h"
#include "platform/media/ui/CGroupBox.h"
#include "platform/media/ui/CHelpButton.h"
#include "platform/media/ui/CIconPane.h"

#include "host/system/Gestalt.h"
#include "host/ui/Icons.h"
#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"
#include "tools/testmain/TestSupport.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace host::ui;

namespace {

// Gives each test a fresh document window and a temporary directory. A failed assertion in SetUp
// keeps the test body from running, so tests may use the window without checking it.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &window), noErr);
    }
    void TearDown() override { DisposeWindow(window); }
    // A 10 x 10 picture, red, written as a PNG file.
    std::string RedSquare()
    {
        const std::string path = (temp.path() / "red.png").string();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        // The context goes first, so that drawing is finished and nothing else holds the surface
        // when it is written out.
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        return path;
    }
    WindowRef window = nullptr;
    ry::test::TempDir temp;
};

std::vector<UInt32> Row(cairo_surface_t* surface, int y)
{
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes and may exceed the width, so it is divided by 4 to step in whole
    // pixels. The row is returned as a copy and outlives the surface.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    return std::vector<UInt32>(pixels + y * stride, pixels + y * stride + cairo_image_surface_get_width(surface));
}

// Where the icon lands in a row: first and one past the last red pixel.
std::pair<int, int> RedSpan(const std::vector<UInt32>& row)
{
    // Both stay -1 when the row has no fully opaque red pixel. Red at 10 to 29 gives {10, 30}; a
    // gap inside the span would not show.
    int first = -1, last = -1;
    for (int x = 0; x < int(row.size()); ++x)
        if (row[x] == 0xFFFF0000u) {
            if (first < 0)
                first = x;
            last = x + 1;
        }
    return {first, last};
}

TEST_F(ControlsTest, IconsLoadFromPictureFilesOnly)
{
    const std::string text = (temp.path() / "notes.txt").string();
    std::ofstream(text) << "not a picture";
    struct Case {
        std::string path;
        OSStatus status;
    };
    for (const Case& c : {Case{RedSquare(), noErr}, Case{text, -50}, Case{(temp.path() / "none.png").string(), -43},
                          Case{"", -43}}) {
        // Starts as a non-null dummy, so the check below proves that a failed load clears the
        // result and doesn't merely leave it alone.
        IconRef icon = reinterpret_cast<IconRef>(1);
        EXPECT_EQ(GetIconRefFromFile(c.path, &icon), c.status) << c.path;
        EXPECT_EQ(icon != nullptr, c.status == noErr) << c.path;
        if (icon != nullptr) {
            int width = 0, height = 0;
            EXPECT_TRUE(GetIconSize(icon, &width, &height));
            EXPECT_EQ(width, 10);
            EXPECT_EQ(height, 10);
            EXPECT_EQ(ReleaseIconRef(icon), noErr);
            EXPECT_FALSE(IsValidIconRef(icon));
            EXPECT_EQ(ReleaseIconRef(icon), -50); // a released icon is refused, not freed twice
        }
    }
    EXPECT_EQ(GetIconRef(-32768, FourCharCodeOf("macs"), FourCharCodeOf("zzzz"), nullptr), -50);
}

TEST_F(ControlsTest, IconsAreScaledToFitAndAligned)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromFile(RedSquare(), &icon), noErr);
    struct Case {
        SInt16 alignment;
        std::pair<int, int> span;
    };
    // A 40 x 20 rectangle: the icon is drawn 20 x 20.
    for (const Case& c : {Case{kAlignNone, {10, 30}}, Case{kAlignLeft, {0, 20}}, Case{kAlignRight, {20, 40}},
                          Case{kAlignTop, {10, 30}}}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
        cairo_t* cr = cairo_create(surface);
        // Rect lists top, left, bottom, right, so this one is 40 wide and 20 high. The 10 x 10
        // icon can grow by the smaller of 40 / 10 and 20 / 10, which is 2. That leaves 20 pixels
        // across: 10 on each side when centred, all on the right for left alignment. Top alignment
        // moves nothing sideways, so its span equals the centred one.
        EXPECT_EQ(PlotIconRef(cr, Rect{0, 0, 20, 40}, c.alignment, kTransformNone, icon), noErr);
        cairo_destroy(cr);
        EXPECT_EQ(RedSpan(Row(surface, 10)), c.span) << c.alignment;
        cairo_surface_destroy(surface);
    }
    // Disabled: half strength.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cairo_t* cr = cairo_create(surface);
    EXPECT_EQ(PlotIconRef(cr, Rect{0, 0, 20, 40}, kAlignNone, kTransformDisabled, icon), noErr);
    EXPECT_EQ(PlotIconRef(nullptr, Rect{0, 0, 20, 40}, kAlignNone, kTransformNone, icon), -50);
    cairo_destroy(cr);
    // RedSpan is no use here because it matches only opaque red. Column 20 lies inside the centred
    // span of 10 to 30, and its alpha should be about half of 255; the tolerance of 2 allows for
    // rounding.
    const UInt32 pixel = Row(surface, 10)[20];
    EXPECT_NEAR(int(pixel >> 24), 128, 2);
    // Column 0 is left of the centred icon and must stay untouched.
    EXPECT_EQ(Row(surface, 10)[0], 0u);
    cairo_surface_destroy(surface);
    ReleaseIconRef(icon);
}

TEST_F(ControlsTest, AnIconPaneKeepsItsOwnReference)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromFile(RedSquare(), &icon), noErr);
    auto* pane = new CIconPane(window, CRect(10, 10, 50, 30), icon, kAlignLeft);
    // Gives up the test's own reference, so from here on the icon lives only through the pane.
    ReleaseIconRef(icon);
    ASSERT_TRUE(IsValidIconRef(icon)); // the pane's reference
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cairo_t* cr = cairo_create(surface);
    // Blue is laid down first because a fresh surface is already transparent, and then a pane that
    // failed to erase would go unnoticed.
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr); // what was there before the pane drew
    pane->DrawContent(cr);
    cairo_destroy(cr);
    const std::vector<UInt32> row = Row(surface, 10);
    EXPECT_EQ(RedSpan(row), (std::pair<int, int>{0, 20}));
    EXPECT_EQ(row[30], 0u); // erased
    cairo_surface_destroy(surface);
    // Disposing of the control also ends the pane and its reference, the last one, which is why
    // the icon is no longer valid afterwards.
    DisposeControl(pane->GetControlRef());
    EXPECT_FALSE(IsValidIconRef(icon));

    // A pane without an icon must still draw without failing, and must leave no red.
    auto* empty = new CIconPane(window, CRect(10, 10, 50, 30), nullptr);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cr = cairo_create(surface);
    empty->DrawContent(cr);
    cairo_destroy(cr);
    EXPECT_EQ(RedSpan(Row(surface, 10)).first, -1);
    cairo_surface_destroy(surface);
    DisposeControl(empty->GetControlRef());
}

// The centre of the check box that titles a check group box, in the window.
void TitleCentre(ControlRef group, int* x, int* y)
{
    GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(GetControlWidget(group)));
    GtkAllocation allocation{};
    gtk_widget_get_allocation(title, &allocation);
    // The 12 is measured from the title's left edge and doesn't depend on how long the title is.
    // The allocation means something only after the window has been shown and laid out, so the
    // caller runs the toolkit first.
    gtk_widget_translate_coordinates(title, gtk_widget_get_toplevel(title), 12, allocation.height / 2, x, y);
}

class RecordingGroup : public CGroupBox {
public:
    using CGroupBox::CGroupBox;
    OSStatus HandleControlHit(CCarbonEvent& event) override
    {
        hits.push_back(event.GetDirectObjectControl());
        // Reports the hit as not handled, so recording it doesn't stop the event's normal course.
        return host::events::kEventNotHandledErr;
    }
    std::vector<ControlRef> hits;
};

TEST_F(ControlsTest, ACheckGroupBoxIsItsTitlesCheckBox)
{
    auto* plain = new CGroupBox(window, CRect(10, 10, 290, 110), "Display", false);
    ASSERT_NE(plain->GetControlRef(), nullptr);
    EXPECT_FALSE(plain->HasCheckBox());
    auto* inside = new CCheckBox(window, CRect(20, 40, 200, 60), "Inside", 0);
    plain->AddSubview(inside);
    EXPECT_EQ(GetControlSuperview(inside->GetControlRef()), plain->GetControlRef());
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyControlTitleAsCFString(plain->GetControlRef(), &title), noErr);
    EXPECT_STREQ(CString(title, false).GetUTF8(), "Display");
    // The title came from a Copy call, so the test owns it and releases it.
    CFRelease(title);

    auto* checked = new RecordingGroup(window, CRect(10, 150, 290, 250), "Use the desktop's mode", true);
    ASSERT_NE(checked->GetControlRef(), nullptr);
    EXPECT_TRUE(checked->HasCheckBox());
    EXPECT_EQ(checked->GetValue(), 1);
    checked->SetValue(0);
    EXPECT_EQ(checked->GetValue(), 0);
    checked->SetTitle("Renamed");
    // The check box is the label widget of the GTK frame. Reading it directly shows that SetValue
    // and SetTitle reached the widget and not just the wrapper.
    GtkWidget* box = gtk_frame_get_label_widget(GTK_FRAME(GetControlWidget(checked->GetControlRef())));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(box)), "Renamed");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box)));

    // A real click on the title's box ticks the group box itself.
    ShowWindow(window);
    RunToolkitFor(0.3);
    ASSERT_TRUE(CanSynthesizeInput());
    int x = 0, y = 0;
    TitleCentre(checked->GetControlRef(), &x, &y);
    // The value was set to 0 above, so one click must bring it to 1.
    SynthesizeClick(window, x, y);
    RunToolkitFor(0.2);
    EXPECT_EQ(checked->GetValue(), 1);
    // Exactly one hit, and it names the group box, not the check box inside its title.
    EXPECT_EQ(checked->hits, std::vector<ControlRef>{checked->GetControlRef()});
}

TEST_F(ControlsTest, TheHelpButtonNeedsTheRoundButtonCall)
{
    auto* arrows = new CChasingArrows(window, CRect(10, 10, 26, 26));
    ControlKind kind{};
    ASSERT_EQ(GetControlKind(arrows->GetControlRef(), &kind), noErr);
    EXPECT_EQ(kind.kind, kControlKindChasingArrows);

    // Forgets any earlier lookup, so the next help button has to find the call itself.
    CHelpButton::ResetForTesting();
    auto* help = new CHelpButton(window, CRect(10, 40, 30, 60));
    ASSERT_NE(help->GetControlRef(), nullptr);
    ASSERT_EQ(GetControlKind(help->GetControlRef(), &kind), noErr);
    EXPECT_EQ(kind.kind, kControlKindRoundButton);

    // The call is looked up once: taking it away later changes nothing until
    // the lookup is made again.
    const host::system::FrameworkFunction call =
        host::system::FindFrameworkFunction("Carbon.framework", "CreateRoundButtonControl");
    // Registering null takes the call away. It was saved just before, so that it can be restored
    // at the end.
    host::system::RegisterFrameworkFunction("Carbon.framework", "CreateRoundButtonControl", nullptr);
    auto* remembered = new CHelpButton(window, CRect(10, 70, 30, 90)); // goes with its control
    EXPECT_NE(remembered->GetControlRef(), nullptr);
    CHelpButton::ResetForTesting();
    auto* missing = new CHelpButton(window, CRect(10, 100, 30, 120));
    EXPECT_EQ(missing->GetControlRef(), nullptr);
    // No control was made, so there is none to take the wrapper with it, and the test deletes it.
    delete missing;
    // Restores the call and clears the remembered failure; otherwise help buttons made later would
    // still get no control.
    host::system::RegisterFrameworkFunction("Carbon.framework", "CreateRoundButtonControl", call);
    CHelpButton::ResetForTesting();
}

} // namespace

#include "platform/foundation/services/ViewClasses.h"

namespace {

TEST_F(ControlsTest, TheToolkitsGroupsAndArrowsAreWrappedInTheirClasses)
{
    // Must come before WrapView, which finds the wrapper class through these registrations.
    RegisterFrameworkViewClasses();
    ControlRef plain = nullptr, checked = nullptr, arrows = nullptr;
    ASSERT_EQ(CreateGroupBoxControl(window, Rect{10, 10, 100, 200}, CFSTR("Plain"), true, &plain), noErr);
    ASSERT_EQ(CreateCheckGroupBoxControl(window, Rect{110, 10, 200, 200}, CFSTR("Checked"), 1, true, true, &checked),
              noErr);
    ASSERT_EQ(CreateChasingArrowsControl(window, Rect{210, 10, 226, 26}, &arrows), noErr);
    // The factory passes only the control to CGroupBox, so HasCheckBox has to get its answer from
    // the wrapped control itself.
    auto* plainBox = dynamic_cast<CGroupBox*>(CHIView::WrapView(plain, true));
    auto* checkedBox = dynamic_cast<CGroupBox*>(CHIView::WrapView(checked, true));
    ASSERT_NE(plainBox, nullptr);
    ASSERT_NE(checkedBox, nullptr);
    EXPECT_FALSE(plainBox->HasCheckBox());
    EXPECT_TRUE(checkedBox->HasCheckBox());
    EXPECT_NE(dynamic_cast<CChasingArrows*>(CHIView::WrapView(arrows, true)), nullptr);
    ResetViewClasses();
}

} // namespace
