/*
 * Exercises the colour picker, the click-through text sequence and the count indicator against a
 * real window and toolkit. Events are sent straight to the controls, and a timer answers the
 * colour chooser while the click that opened it is still being handled. Drawing is checked by
 * rendering into cairo image surfaces and reading single pixels. The fixture makes a new window
 * for each test and disposes of it afterwards.
 */
#include "platform/media/ui/CColourPicker.h"
#include "platform/media/ui/CCountIndicator.h"
#include "platform/media/ui/CStaticTextSequence.h"

#include "host/ui/Dialogs.h"
#include "host/ui/Toolkit.h"
#include "platform/media/images/CImageBuffer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::ui;
namespace ev = host::events;

namespace {

// Counts colour changes only; other messages are ignored, so the count shows exactly how often a
// new colour was announced.
class Counter : public CMsgListener {
public:
    void ListenToMessage(UInt32 message, void*) override
    {
        if (message == kMsgColourChanged)
            changes++;
    }
    int changes = 0;
};

class SmallControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
    }
    void TearDown() override { DisposeWindow(window); }
    WindowRef window = nullptr;
};

TEST_F(SmallControlsTest, AColourKeepsItsFourBytes)
{
    auto* picker = new CColourPicker(); // goes with its control
    EXPECT_EQ(picker->GetColour(), 0xFFFFFFFFu);
    // The bytes are red, green, blue and alpha from the top, so this is red at about half opacity.
    picker->SetColour(0xFF000080);
    EXPECT_EQ(picker->GetColour(), 0xFF000080u);
    // The control value is signed and this colour has its top bit set, so it is cast back before
    // comparing.
    EXPECT_EQ(UInt32(picker->GetValue()), 0xFF000080u);
    picker->SetValue(SInt32(0x11223344));
    EXPECT_EQ(picker->GetColour(), 0x11223344u);
    DisposeControl(picker->GetControlRef());
}

void AnswerGreen(ev::TimerId, void*)
{
    // The chooser's channels have 16 bits: 65535 comes back as 0xFF in the picker's colour.
    RGBColor green{0, 65535, 0};
    AnswerShownColorChooser(&green);
}

void Cancel(ev::TimerId, void*)
{
    // A null colour stands for the user cancelling.
    AnswerShownColorChooser(nullptr);
}

TEST_F(SmallControlsTest, AConfirmedColourComesBackOpaqueAndIsBroadcast)
{
    auto* picker = new CColourPicker();
    picker->SetColour(0x10203040);
    Counter counter;
    picker->AddListener(&counter);
    // Sends the command event a press of the button would cause and returns the handler's status,
    // which tells handled commands from ignored ones.
    auto click = [&](UInt32 command) {
        CCarbonEvent event(kEventClassCommand, kEventCommandProcess);
        HICommand hc;
        hc.commandID = command;
        event.SetCommand(kEventParamDirectObject, hc);
        return event.SendToControl(picker->GetControlRef());
    };
    ev::TimerId timer = 0;
    // The timer has to run before the click, since the chooser is answered inside that call.
    // Cancelling must leave the colour, its alpha included, as it was and broadcast nothing.
    ASSERT_EQ(ev::InstallTimer(0.05, 0.05, Cancel, nullptr, &timer), noErr);
    EXPECT_EQ(click(kColourPickerCommand), noErr);
    ev::RemoveTimer(timer);
    EXPECT_EQ(picker->GetColour(), 0x10203040u);
    EXPECT_EQ(counter.changes, 0);

    ASSERT_EQ(ev::InstallTimer(0.05, 0.05, AnswerGreen, nullptr, &timer), noErr);
    EXPECT_EQ(click(kColourPickerCommand), noErr);
    ev::RemoveTimer(timer);
    // Green with alpha 0xFF: the old alpha of 0x40 is not kept, as the chooser's answer has no
    // alpha.
    EXPECT_EQ(picker->GetColour(), 0x00FF00FFu);
    EXPECT_EQ(counter.changes, 1);

    // A command that is not the picker's own is left for other handlers.
    EXPECT_EQ(click(FourCharCodeOf("othr")), ev::kEventNotHandledErr);
    // The counter is a local object, so it is taken off the picker before it goes out of scope.
    picker->RemoveListener(&counter);
    DisposeControl(picker->GetControlRef());
}

TEST_F(SmallControlsTest, ATextSequenceCyclesOnAcceptedClicks)
{
    struct Case {
        UInt32 mask;
        UInt32 modifiers;
        std::vector<std::string> shown;
    };
    // With mask 0 a plain click advances. With the option key as mask, a click without it changes
    // nothing and one with it advances. Four clicks on three entries pass the end once, so the
    // last text is "two" again.
    const Case cases[] = {
        {0, 0, {"two", "three", "one", "two"}},
        {ev::optionKey, 0, {"one", "one", "one", "one"}},
        {ev::optionKey, ev::optionKey, {"two", "three", "one", "two"}},
    };
    for (const Case& c : cases) {
        auto* sequence = new CStaticTextSequence(window, CRect(10, 10, 200, 30), {"one", "two", "three"}, c.mask);
        EXPECT_STREQ(sequence->GetValueText().GetUTF8(), "one");
        std::vector<std::string> shown;
        for (int i = 0; i < 4; ++i) {
            CCarbonEvent click(kEventClassControl, 13);
            click.SetModifiers(c.modifiers);
            EXPECT_EQ(click.SendToControl(sequence->GetControlRef()), noErr); // consumed either way
            shown.push_back(sequence->GetValueText().GetUTF8());
        }
        EXPECT_EQ(shown, c.shown) << c.mask << " " << c.modifiers;
        DisposeControl(sequence->GetControlRef());
    }

    // With no entries a click has nothing to advance to, and an index past the end gives an empty
    // text.
    auto* empty = new CStaticTextSequence(window, CRect(10, 10, 200, 30), {}, 0);
    CCarbonEvent click(kEventClassControl, 13);
    click.SendToControl(empty->GetControlRef());
    EXPECT_STREQ(empty->GetValueText().GetUTF8(), "");
    EXPECT_STREQ(empty->GetEntry(3).GetUTF8(), "");

    // Two clicks on two entries make one full round, so the text read at the end comes from the
    // stored list and not just from the display.
    auto* edited = new CStaticTextSequence(window, CRect(10, 40, 200, 60), {"a", "b"}, 0);
    edited->SetValueText("A");
    CCarbonEvent again(kEventClassControl, 13);
    again.SendToControl(edited->GetControlRef());
    again.SendToControl(edited->GetControlRef());
    EXPECT_STREQ(edited->GetValueText().GetUTF8(), "A"); // the replaced entry comes round again
}

CImage* Solid(UInt32 argb)
{
    auto* image = new CImage(16, 8, 32, 1);
    CImageBuffer* buffer = image->GetImageBuffer();
    if (buffer != nullptr) {
        for (UInt32 y = 0; y < buffer->GetHeight(); ++y) {
            // Rows are stepped by the buffer's own row size, which may be larger than width * 4.
            auto* row = reinterpret_cast<UInt32*>(static_cast<UInt8*>(buffer->GetBaseAddress()) + y * buffer->GetRowBytes());
            for (UInt32 x = 0; x < buffer->GetWidth(); ++x)
                row[x] = argb;
        }
    }
    return image;
}

TEST_F(SmallControlsTest, ACountIndicatorDrawsOnImagesThenOffImages)
{
    auto* indicator = new CCountIndicator(window, CRect(10, 10, 110, 18), Solid(0xFFFF0000), Solid(0xFF0000FF));
    ASSERT_NE(indicator->GetControlRef(), nullptr);
    indicator->SetMaximum(5);
    indicator->SetValue(2);
    // The best size follows from the images and the maximum, not from the 100 wide frame: 5 images
    // of 16 pixels make 80, by 8 high.
    CRect best = indicator->GetBestRect();
    EXPECT_EQ(best.Width(), 80);
    EXPECT_EQ(best.Height(), 8);

    struct Case {
        SInt32 value;
        std::string expected;
    };
    // The first value images are "on" (red) and the rest "off" (blue). 7 is above the maximum of
    // 5, so all five are on and no sixth is drawn.
    for (const Case& c : {Case{2, "RRBBB"}, Case{7, "RRRRR"}, Case{0, "BBBBB"}}) {
        indicator->SetMaximum(5);
        indicator->SetValue(c.value);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 8);
        cairo_t* cr = cairo_create(surface);
        indicator->DrawContent(cr);
        cairo_destroy(cr);
        // Cairo needs a flush before the pixel data is read directly.
        cairo_surface_flush(surface);
        std::string seen;
        auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
        int stride = cairo_image_surface_get_stride(surface) / 4;
        for (int i = 0; i < 5; ++i) {
            // Samples the middle of each 16 x 8 image: for i = 2 that is x = 40, y = 4. The stride
            // was divided by 4 to count pixels, not bytes.
            UInt32 p = pixels[4 * stride + i * 16 + 8];
            seen += p == 0xFFFF0000 ? 'R' : p == 0xFF0000FF ? 'B' : '?';
        }
        cairo_surface_destroy(surface);
        EXPECT_EQ(seen, c.expected) << c.value;
    }
}

} // namespace

#include <gtk/gtk.h>

namespace {

TEST_F(SmallControlsTest, TheToolkitDrawsTheColourOverThePickersButton)
{
    auto* picker = new CColourPicker();
    ControlRef root = nullptr;
    ASSERT_EQ(GetRootControl(window, &root), noErr);
    // The picker is created without a window, so it is embedded in the window's root control to be
    // shown and given a size.
    ASSERT_EQ(EmbedControl(picker->GetControlRef(), root), noErr);
    picker->SetColour(0x00FF00FF); // opaque green
    ShowWindow(window);
    // The widget gets its allocation while the toolkit runs; the size read below depends on this.
    RunToolkitFor(0.3);
    GtkWidget* widget = static_cast<GtkWidget*>(GetControlWidget(picker->GetControlRef()));
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    // Makes sure that the sampled points, at most x = 15 and y = 12, lie inside the surface.
    ASSERT_GE(width, 30);
    ASSERT_GE(height, 25);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* pixels = reinterpret_cast<const UInt32*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // The swatch: the control's frame (30 x 25) less 5 on each side.
    EXPECT_EQ(pixels[12 * stride + 15], 0xFF00FF00u);
    // The point (2, 2) is in the 5 pixel border, where the button itself must still show.
    EXPECT_NE(pixels[2 * stride + 2], 0xFF00FF00u);
    cairo_surface_destroy(surface);
    DisposeControl(picker->GetControlRef());
}

} // namespace
