/*
 * Tests image and icon push buttons by their pixels and by the toolkit widget behind them. The
 * fixture makes a window, a temporary bundle and a small red picture, and points the process at
 * that bundle until the test ends. Most pixel checks send a draw event with a cairo context of
 * their own and read back one row; the last test has the toolkit paint the widget instead. Colours
 * are compared as premultiplied ARGB words, so opaque red is 0xFFFF0000 and an untouched pixel is
 * 0.
 */
#include "platform/media/ui/CPushButton.h"

#include "host/fs/Process.h"
#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"
#include "tools/testmain/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace host::ui;

namespace {

class ImageButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
        // The bundle path belongs to the whole process, so the old one is kept for TearDown;
        // otherwise later tests would inherit this test's temporary path.
        savedBundle = host::fs::ProcessBundlePath();
        bundle = temp.path() / "Test.app";
        std::filesystem::create_directories(bundle / "Contents" / "Resources");
        host::fs::SetProcessBundlePath(bundle.string());
        // Lies in the bundle's Resources so that it can be found by resource name as well as by
        // path.
        picture = bundle / "Contents" / "Resources" / "Red.png";
        // An 8 x 4 red picture.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, picture.c_str());
        cairo_surface_destroy(surface);
    }
    void TearDown() override
    {
        DisposeWindow(window);
        host::fs::SetProcessBundlePath(savedBundle);
    }

    // The button's draw event over a surface of its size: the status, and
    // the pixels along the middle row.
    OSStatus Draw(CPushButton* button, std::vector<UInt32>& row)
    {
        // The surface has the button's size, for example 40 by 20. Cairo starts it fully
        // transparent, so pixels the handler leaves alone read 0.
        const CRect bounds = button->GetBounds();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.Width(), bounds.Height());
        cairo_t* cr = cairo_create(surface);
        CCarbonEvent draw(kEventClassControl, kEventControlDraw);
        draw.SetDirectObjectControl(button->GetControlRef());
        // The parameter's value is the pointer itself, hence the address and size of cr.
        draw.SetParameter(FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof cr, &cr);
        const OSStatus status = draw.SendToControl(button->GetControlRef());
        cairo_destroy(cr);
        // Pending drawing must reach memory before the pixels are read directly.
        cairo_surface_flush(surface);
        auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
        // Cairo gives the stride in bytes and may pad its rows; divided by the 4 bytes of a pixel,
        // it can step a UInt32 pointer.
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        // For a height of 20 this copies row 10. The copy is made before the surface, which owns
        // the pixels, is destroyed.
        row.assign(pixels + bounds.Height() / 2 * stride, pixels + bounds.Height() / 2 * stride + bounds.Width());
        cairo_surface_destroy(surface);
        return status;
    }

    WindowRef window = nullptr;
    ry::test::TempDir temp;
    std::string savedBundle;
    std::filesystem::path bundle, picture;
};

int CountOf(const std::vector<UInt32>& row, UInt32 pixel)
{
    return int(std::count(row.begin(), row.end(), pixel));
}

TEST_F(ImageButtonTest, ThePictureIsDrawnInsetOrCentred)
{
    auto* button = new CPushButton(window, CRect(10, 10, 50, 30), "OK");
    std::vector<UInt32> row;
    EXPECT_EQ(Draw(button, row), host::events::kEventNotHandledErr); // the standard look
    ASSERT_TRUE(button->SetImageFile(CFile(CString(picture.c_str()), kCFURLPOSIXPathStyle)));
    ASSERT_NE(button->GetImage(), nullptr);

    // first is the column where the picture begins in the middle row, count the number of its
    // pixels there.
    struct Case {
        SInt32 inset;
        bool enabled;
        int first, count;
        UInt32 pixel;
    };
    // The button is 40 wide. Inset 2 stretches the picture from column 2 over 40 - 2 * 2 = 36
    // pixels, and inset 5 from column 5 over 30. Inset 0 keeps the 8-pixel picture at its own
    // size, centred from (40 - 8) / 2 = 16. Disabled, it is drawn at half alpha, and premultiplied
    // red falls to 0x80 with it.
    for (const Case& c : {Case{2, true, 2, 36, 0xFFFF0000u}, Case{0, true, 16, 8, 0xFFFF0000u},
                          Case{5, true, 5, 30, 0xFFFF0000u}, Case{2, false, 2, 36, 0x80800000u}}) {
        button->SetImageInset(c.inset);
        button->SetEnabled(c.enabled);
        EXPECT_EQ(Draw(button, row), noErr);
        EXPECT_EQ(CountOf(row, c.pixel), c.count) << c.inset << c.enabled;
        EXPECT_EQ(row[size_t(c.first)], c.pixel) << c.inset << c.enabled;
        // The pixel just left of the picture must be untouched, which pins its edge to the exact
        // column.
        EXPECT_EQ(row[size_t(c.first - 1)], 0u) << c.inset << c.enabled;
    }

    // A draw event without a drawing context.
    CCarbonEvent bare(kEventClassControl, kEventControlDraw);
    // Sent while the picture is still set: once it is dropped, the button leaves its drawing to
    // the standard look and reports draws as not handled.
    bare.SetDirectObjectControl(button->GetControlRef());
    EXPECT_EQ(bare.SendToControl(button->GetControlRef()), paramErr);

    button->SetContent(ControlButtonContentInfo{kControlContentTextOnly, nullptr});
    EXPECT_EQ(button->GetImage(), nullptr);
    EXPECT_EQ(Draw(button, row), host::events::kEventNotHandledErr);
    DisposeControl(button->GetControlRef());
}

TEST_F(ImageButtonTest, APictureThatDoesNotImportKeepsTheStandardLook)
{
    auto* button = new CPushButton(window, CRect(10, 10, 50, 30), "OK");
    std::filesystem::path text = temp.path() / "notes.txt";
    std::ofstream(text) << "text";
    // One file exists but holds no picture, the other does not exist; both must fail in the same
    // way.
    for (const std::filesystem::path& path : {text, temp.path() / "missing.png"}) {
        EXPECT_FALSE(button->SetImageFile(CFile(CString(path.c_str()), kCFURLPOSIXPathStyle))) << path;
        EXPECT_EQ(button->GetImage(), nullptr);
    }
    std::vector<UInt32> row;
    EXPECT_EQ(Draw(button, row), host::events::kEventNotHandledErr);
    // A good picture, then a bad one: the good one stays.
    ASSERT_TRUE(button->SetImageFile(CFile(CString(picture.c_str()), kCFURLPOSIXPathStyle)));
    EXPECT_FALSE(button->SetImageFile(CFile(CString(text.c_str()), kCFURLPOSIXPathStyle)));
    EXPECT_NE(button->GetImage(), nullptr);
    DisposeControl(button->GetControlRef());
}

TEST_F(ImageButtonTest, AWrappedButtonTakesItsPictureFromItsProperties)
{
    ControlRef control = nullptr;
    // Rect takes top, left, bottom, right, so this is the same 40 by 20 button as CRect(10, 10,
    // 50, 30).
    ASSERT_EQ(CreatePushButtonControl(window, Rect{10, 10, 30, 50}, CFSTR("Go"), &control), noErr);
    const UniChar name[] = {'r', 'e', 'd', '.', 'P', 'N', 'G'}; // resources match without regard to case
    // The name has no terminator; its length comes from the size, 7 characters in 14 bytes.
    ASSERT_EQ(SetControlProperty(control, kPushButtonPropertyCreator, kPushButtonImageProperty, sizeof name, name),
              noErr);
    const Boolean darken = true;
    ASSERT_EQ(SetControlProperty(control, kPushButtonPropertyCreator, kPushButtonDarkenProperty, sizeof darken, &darken),
              noErr);
    // The properties have to be in place by now: the picture and the flag are checked right after
    // construction, with no call between that could load them.
    auto* button = new CPushButton(control);
    EXPECT_NE(button->GetImage(), nullptr);
    EXPECT_TRUE(button->DarkensWhenPressed());

    // Held down, the picture darkens.
    ShowWindow(window);
    RunToolkitFor(0.3);
    ASSERT_TRUE(CanSynthesizeInput());
    std::vector<UInt32> row;
    ASSERT_EQ(Draw(button, row), noErr);
    EXPECT_EQ(row[20], 0xFFFF0000u);
    // The button spans 10 to 50 across and 10 to 30 down, so this point is its centre.
    SynthesizePointerMove(window, 30, 20);
    SynthesizeButton(true);
    RunToolkitFor(0.1);
    ASSERT_EQ(Draw(button, row), noErr);
    // Released before the pixel is checked, so that the pointer button does not stay down for what
    // follows.
    SynthesizeButton(false);
    RunToolkitFor(0.1);
    // Darkening takes red from 255 to 166 (0xA6), about 65 percent, and leaves alpha opaque.
    EXPECT_EQ(row[20], 0xFFA60000u);
    DisposeControl(control);
}

} // namespace

#include <gtk/gtk.h>

namespace {

TEST_F(ImageButtonTest, AnIconButtonShowsItsIconBesideTheTitle)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromFile(picture.string(), &icon), noErr);
    struct Case {
        UInt16 alignment;
        GtkPositionType position;
    };
    for (const Case& c : {Case{kControlPushButtonIconOnLeft, GTK_POS_LEFT}, Case{kControlPushButtonIconOnRight, GTK_POS_RIGHT}}) {
        auto* button = new CPushButton(window, CRect(10, 10, 110, 40), "Print",
                                       ControlButtonContentInfo{kControlContentIconRef, icon}, c.alignment);
        ASSERT_NE(button->GetControlRef(), nullptr);
        auto* widget = GTK_BUTTON(GetControlWidget(button->GetControlRef()));
        EXPECT_NE(gtk_button_get_image(widget), nullptr);
        EXPECT_EQ(gtk_button_get_image_position(widget), c.position);
        EXPECT_STREQ(gtk_button_get_label(widget), "Print");
        std::vector<UInt8> content = button->GetDataBytes(10, FourCharCodeOf("cont"));
        EXPECT_EQ(content.size(), sizeof(ControlButtonContentInfo));
        DisposeControl(button->GetControlRef());
    }
    // Released after both buttons that show it are disposed.
    ReleaseIconRef(icon);
    // A content without an icon is a plain button.
    auto* plain = new CPushButton(window, CRect(10, 10, 110, 40), "Plain",
                                  ControlButtonContentInfo{kControlContentIconRef, nullptr});
    EXPECT_EQ(gtk_button_get_image(GTK_BUTTON(GetControlWidget(plain->GetControlRef()))), nullptr);
    DisposeControl(plain->GetControlRef());
}

} // namespace

namespace {

TEST_F(ImageButtonTest, TheToolkitDrawsThePictureOverTheButton)
{
    // A 60 by 30 button: with the inset of 4 set below, the picture covers columns 4 to 55 and
    // rows 4 to 25.
    auto* button = new CPushButton(window, CRect(10, 10, 70, 40), "");
    ASSERT_TRUE(button->SetImageFile(CFile(CString(picture.c_str()), kCFURLPOSIXPathStyle)));
    button->SetImageInset(4);
    ShowWindow(window);
    RunToolkitFor(0.3);
    GtkWidget* widget = static_cast<GtkWidget*>(GetControlWidget(button->GetControlRef()));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(widget),
                                                          gtk_widget_get_allocated_height(widget));
    cairo_t* cr = cairo_create(surface);
    // Runs the widget's whole drawing, so this also checks that the picture ends up on top of the
    // standard look, which a draw event sent by hand cannot show.
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    EXPECT_EQ(pixels[15 * stride + 30], 0xFFFF0000u); // inside the inset picture
    EXPECT_NE(pixels[1 * stride + 1], 0xFFFF0000u);   // the button's own frame
    cairo_surface_destroy(surface);
    DisposeControl(button->GetControlRef());
}

} // namespace
