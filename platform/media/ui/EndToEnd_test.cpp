// A dialog driven by real input through the X server: clicks, drags and keys
// go through the toolkit's signals, the control events, the handlers, the
// bindings and the broadcasts.

#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CMacWindow.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CSlider.h"
#include "platform/media/ui/CTabsControl.h"

#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace host::ui;
namespace ev = host::events;

namespace {

// A pane that draws a swatch and counts the clicks it is given.
class Swatch : public CControl {
public:
    // The draw event is registered here because HandleControlDraw does the painting of this pane.
    Swatch(WindowRef window, const Rect& bounds)
    {
        ControlRef control = nullptr;
        if (CreateUserPaneControl(window, bounds, &control) == noErr)
            AttachControl(control);
        AddEventType(kEventClassControl, kEventControlDraw);
    }
    OSStatus HandleControlHit(CCarbonEvent& event) override
    {
        // Counts hits on the pane itself, not those coming up from another control. Returning not
        // handled lets the event travel on.
        if (event.GetDirectObjectControl() == GetControlRef())
            hits++;
        return ev::kEventNotHandledErr;
    }
    OSStatus HandleControlDraw(CCarbonEvent& event) override
    {
        cairo_t* cr = nullptr;
        if (event.GetParameter(FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof cr, &cr) != noErr || !cr)
            return ev::kEventNotHandledErr;
        HIRect bounds = GetBoundsHIRect();
        cairo_set_source_rgb(cr, 0.32, 0.54, 0.8);
        // The context is in pane coordinates, so the rectangle starts at 0, 0 wherever the pane
        // lies in the window.
        cairo_rectangle(cr, 0, 0, bounds.size.width, bounds.size.height);
        cairo_fill(cr);
        draws++;
        return noErr;
    }
    int hits = 0;
    int draws = 0;
};

// Records broadcasts in order as readable strings, so that tests can compare whole sequences.
class Journal : public CMsgListener {
public:
    void ListenToMessage(UInt32 message, void*) override
    {
        // Unpacks the four-character code from its high byte down, so kMsgSliderStarted becomes
        // "slst"; the final 0 ends the string.
        char code[5] = {char(message >> 24), char(message >> 16), char(message >> 8), char(message), 0};
        messages.push_back(code);
    }
    int Count(const std::string& code) const { return int(std::count(messages.begin(), messages.end(), code)); }
    std::vector<std::string> messages;
};

// The centre of a tab's label in the window's content.
void TabCentre(ControlRef tabs, int page, int* x, int* y)
{
    // page counts from 0 as GTK does, while the control's tab values count from 1.
    auto* notebook = GTK_NOTEBOOK(GetControlWidget(tabs));
    GtkWidget* label = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, page));
    GtkAllocation allocation{};
    gtk_widget_get_allocation(label, &allocation);
    GtkWidget* toplevel = gtk_widget_get_toplevel(label);
    // The label's middle is given in its own coordinates and translated to the top-level widget's,
    // which the synthesized click needs.
    gtk_widget_translate_coordinates(label, toplevel, allocation.width / 2, allocation.height / 2, x, y);
}

// Follows one dialog from input to settings and back. The steps depend on each other: the slider
// click reuses the end of the drag, and the text field can be clicked once the second tab is
// showing.
TEST(EndToEnd, ADialogFollowsRealInputThroughTheWholePath)
{
    ASSERT_TRUE(EnsureDisplay());
    ASSERT_TRUE(InitToolkit());
    ASSERT_TRUE(CanSynthesizeInput());

    CMacWindow dialog(kDocumentWindowClass, 0, CRect(40, 40, 560, 400));
    dialog.SetTitle("Options");
    WindowRef window = dialog.GetWindowRef();
    auto* tabs = new CTabsControl(window, CRect(10, 10, 510, 350));
    ControlRef first = nullptr;
    ControlRef second = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window, Rect{40, 10, 330, 490}, &first), noErr);
    ASSERT_EQ(CreateUserPaneControl(window, Rect{40, 10, 330, 490}, &second), noErr);
    auto* videoPane = new CControl(first);
    auto* extrasPane = new CControl(second);
    // Added in tab order, because SelectTab finds a pane by its number among the subviews.
    tabs->AddTab("Video", videoPane);
    tabs->AddTab("Extras", extrasPane);

    auto* shadows = new CCheckBox(window, CRect(20, 20, 220, 44), "Shadows", 0);
    auto* vsync = new CCheckBox(window, CRect(20, 50, 220, 74), "Wait for vertical sync", 1);
    auto* size = new CPopupButton(window, CRect(240, 20, 460, 50), "", CPopupButton::kNoMenu);
    size->InsertItem("640 x 480");
    size->InsertItem("1024 x 768");
    size->SetValue(1);
    auto* volume = new CSlider(window, CRect(20, 100, 420, 130), 50, 0, 100);
    for (CControl* control : std::vector<CControl*>{shadows, vsync, size, volume})
        videoPane->AddSubview(control);
    auto* name = new CEditText(window, CRect(20, 20, 300, 48), "", false, false, true);
    auto* swatch = new Swatch(window, Rect{70, 20, 170, 220});
    extrasPane->AddSubview(name);
    extrasPane->AddSubview(swatch);

    // The settings the controls are bound to.
    CBKeyValueBinding settings;
    ASSERT_EQ(settings.Bind("Shadows", shadows->GetBinding(), "value"), noErr);
    ASSERT_EQ(settings.Bind("Volume", volume->GetBinding(), "value"), noErr);
    ASSERT_EQ(settings.Bind("Name", name->GetBinding(), "value"), noErr);
    ASSERT_EQ(settings.Bind("Resolution", size->GetBinding(), "value"), noErr);
    // The key was never set, so the 50 shows that binding takes over the control's present value.
    EXPECT_EQ(settings.GetValue("Volume").GetUInt32(), 50u);

    Journal journal;
    tabs->AddListener(&journal);
    volume->AddListener(&journal);
    name->AddListener(&journal);
    int finished = 0;
    // The lambda captures nothing and so converts to a plain function pointer; the counter reaches
    // it through the void pointer.
    name->SetReturnCallback([](CEditText*, void* count) { ++*static_cast<int*>(count); }, &finished);

    // Hides the second pane before the window appears, as both panes cover the same area.
    tabs->SelectTab(1);
    dialog.Show(true);
    RunToolkitFor(0.3);

    // A click on the check box.
    SynthesizeControlClick(shadows->GetControlRef());
    EXPECT_EQ(shadows->GetValue(), 1);
    EXPECT_EQ(settings.GetValue("Shadows").GetUInt32(), 1u);

    // A drag of the slider's thumb to the right end: one start, changes, one end.
    journal.messages.clear();
    // The slider is 400 wide with a value of 50 out of 0 to 100, so its thumb sits near x 200. The
    // drag ends at 395, close to the right end; the check for more than 80 leaves room for the
    // thumb's width.
    CGPoint start = ConvertControlPointToWindow(volume->GetControlRef(), CGPoint{200, 15});
    CGPoint end = ConvertControlPointToWindow(volume->GetControlRef(), CGPoint{395, 15});
    SynthesizeDrag(window, int(start.x), int(start.y), int(end.x), int(end.y), 8);
    EXPECT_GT(volume->GetValue(), 80);
    EXPECT_EQ(settings.GetValue("Volume").GetUInt32(), UInt32(volume->GetValue()));
    // The least possible record is one start, one change and one end.
    ASSERT_GE(journal.messages.size(), 3u);
    EXPECT_EQ(journal.messages.front(), "slst");
    EXPECT_EQ(journal.messages.back(), "slco");
    EXPECT_EQ(journal.Count("slst"), 1);
    EXPECT_EQ(journal.Count("slco"), 1);
    EXPECT_GE(journal.Count("slch"), 1);

    // A click that does not move the thumb still starts and ends a track.
    journal.messages.clear();
    SInt32 before = volume->GetValue();
    // The thumb was left under this point by the drag, so pressing here does not move it.
    SynthesizeClick(window, int(end.x), int(end.y));
    RunToolkitFor(0.1);
    EXPECT_EQ(volume->GetValue(), before);
    EXPECT_EQ(journal.messages, (std::vector<std::string>{"slst", "slco"}));

    // The popup: a click opens its menu, Down and Return take the next entry.
    SynthesizeControlClick(size->GetControlRef());
    RunToolkitFor(0.2);
    // The menu opens on the present entry, 1, so one step down and Return choose entry 2.
    SynthesizeKey("Down");
    SynthesizeKey("Return");
    RunToolkitFor(0.2);
    EXPECT_EQ(size->GetValue(), 2);
    EXPECT_EQ(settings.GetValue("Resolution").GetUInt32(), 2u);
    EXPECT_STREQ(size->GetValueText().GetUTF8(), "1024 x 768");

    // A click on the second tab.
    journal.messages.clear();
    int x = 0;
    int y = 0;
    // Page 1 is the second tab, hence the value 2 below.
    TabCentre(tabs->GetControlRef(), 1, &x, &y);
    SynthesizeClick(window, x, y);
    EXPECT_EQ(tabs->GetValue(), 2);
    EXPECT_EQ(journal.Count("STbC"), 1);
    EXPECT_FALSE(videoPane->IsVisible());
    EXPECT_TRUE(extrasPane->IsVisible());

    // Typing into the field, then Return.
    SynthesizeControlClick(name->GetControlRef());
    // Cleared after the click that gives the field the focus, so that the count covers the typing
    // alone.
    journal.messages.clear();
    SynthesizeText("Hello");
    RunToolkitFor(0.1);
    // One change message for each of the five letters, although the bound setting waits for
    // Return.
    EXPECT_EQ(journal.Count("txtC"), 5);
    EXPECT_TRUE(CString(settings.GetValue("Name").GetString(), false).IsEmpty()); // not committed yet
    SynthesizeKey("Return");
    RunToolkitFor(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_STREQ(name->GetValueText().GetUTF8(), "Hello");
    CString committed(settings.GetValue("Name").GetString(), false);
    EXPECT_STREQ(committed.GetUTF8(), "Hello");

    // A click on the drawn pane.
    SynthesizeControlClick(swatch->GetControlRef());
    EXPECT_EQ(swatch->hits, 1);
    // The number of redraws is up to the toolkit, so the check asks for at least one.
    EXPECT_GT(swatch->draws, 0);

    // The settings side changes the controls too.
    CBValue off;
    off.SetUInt32(0);
    // This runs the binding the other way: the earlier click left the box at 1, and the setting
    // alone brings it back to 0.
    settings.SetValueForKeyPath("Shadows", off);
    EXPECT_EQ(shadows->GetValue(), 0);

    const std::filesystem::path shot = std::filesystem::current_path() / "EndToEnd_dialog.png";
    ASSERT_TRUE(SaveWindowScreenshot(window, shot.string()));
    // A size check guards against an empty image file; the picture itself is not compared.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    std::printf("screenshot: %s\n", shot.c_str());
    // The journal is declared after the dialog and so is destroyed before it. Its listeners are
    // removed first, so that closing the dialog cannot broadcast to a dead object.
    tabs->RemoveListener(&journal);
    name->RemoveListener(&journal);
    volume->RemoveListener(&journal);
}

} // namespace
