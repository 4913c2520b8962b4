/*
 * Drives the standard controls both through their own methods and through the GTK widgets behind
 * them, and checks that the two sides agree. Messages and callbacks write short codes to one
 * journal, so a test can compare their order as well as their number. Some notifications are
 * posted and arrive only when the toolkit runs, so tests call Settle before they read the journal.
 * The fixture's window is shown first, as keyboard focus and key events need a realized widget.
 */
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CRegistryCheckBox.h"
#include "platform/media/ui/CRootControl.h"
#include "platform/media/ui/CStaticText.h"
#include "platform/media/ui/CTabsControl.h"

#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace host::ui;

namespace {

// Appends each message to a journal owned by the test, which callbacks may share. The onMessage
// hook runs inside the broadcast, so it sees the state of the controls at that moment.
class Recorder : public CMsgListener {
public:
    explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
    void ListenToMessage(UInt32 message, void* parameter) override
    {
        // A message is four characters packed into 32 bits, highest byte first: 0x53546243 becomes
        // "STbC". The closing 0 ends the string.
        char code[5] = {char(message >> 24), char(message >> 16), char(message >> 8), char(message), 0};
        journal_->push_back(code);
        last = parameter;
        if (onMessage)
            onMessage();
    }
    // Kept only for comparing pointers; it is not owned.
    void* last = nullptr;
    std::function<void()> onMessage;

private:
    std::vector<std::string>* journal_;
};

// Builds a key press by hand and delivers it to the top-level widget, which passes it on to
// whichever widget has the focus. The window must be realized and the field focused beforehand.
void PressKey(WindowRef window, guint keyval)
{
    auto* toplevel = static_cast<GtkWidget*>(GetWindowWidget(window));
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event takes a reference of its own;
    // without it the window would lose one that belongs to the widget.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->key.send_event = TRUE;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Adds the hardware keycode that belongs to the key value, if the keymap has one; otherwise
    // the field stays 0.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        g_free(keys);
    }
    // An event made by hand has no device, so it is given the default seat's keyboard as a real
    // key press would have.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(toplevel, event);
    gdk_event_free(event);
}

class StandardControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &window), noErr);
        ShowWindow(window);
        RunToolkitFor(0.05);
    }
    void TearDown() override { DisposeWindow(window); }

    // Lets posted notifications arrive.
    void Settle() { RunToolkitFor(0.05); }

    WindowRef window = nullptr;
};

TEST_F(StandardControlsTest, SelectingATabBroadcastsThenShowsOnlyItsPane)
{
    auto* tabs = new CTabsControl(window, CRect(10, 10, 390, 290));
    std::vector<CControl*> panes;
    for (const char* title : {"Video", "Sound", "Extras"}) {
        ControlRef pane = nullptr;
        // Rect lists top, left, bottom, right, while CRect lists left, top, right, bottom, so each
        // pane is 360 wide and 240 high.
        ASSERT_EQ(CreateUserPaneControl(window, Rect{30, 10, 270, 370}, &pane), noErr);
        auto* wrapper = new CControl(pane);
        panes.push_back(wrapper);
        tabs->AddTab(title, wrapper);
    }
    // The maximum follows the number of tabs added, which makes 1 to 3 the valid selections.
    EXPECT_EQ(tabs->GetMaximum(), 3);
    std::vector<std::string> journal;
    Recorder listener(&journal);
    // At the broadcast the panes still show the old selection.
    std::vector<int> visibleAtBroadcast;
    // The list is rebuilt at each broadcast, so it describes the latest one only.
    listener.onMessage = [&] {
        visibleAtBroadcast.clear();
        for (int i = 0; i < 3; ++i)
            if (panes[i]->IsVisible())
                visibleAtBroadcast.push_back(i + 1);
    };
    tabs->AddListener(&listener);

    struct Case {
        SInt32 asked;
        SInt32 selected;
    };
    // Both 0 and 4 are outside 1 to 3 and select the first tab; 4 is not clamped to the last. Each
    // call must broadcast exactly once.
    for (const Case& c : {Case{2, 2}, Case{0, 1}, Case{3, 3}, Case{4, 1}}) {
        std::vector<int> before = visibleAtBroadcast;
        journal.clear();
        tabs->SelectTab(c.asked);
        EXPECT_EQ(tabs->GetValue(), c.selected) << c.asked;
        EXPECT_EQ(journal, std::vector<std::string>{"STbC"});
        // The message carries the newly selected pane, although that pane is not shown until after
        // the broadcast.
        EXPECT_EQ(listener.last, panes[size_t(c.selected - 1)]);
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            shown += panes[i]->IsVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(panes[size_t(c.selected - 1)]->IsVisible());
    }
    // A click on a tab in the toolkit selects through the control's hit.
    journal.clear();
    // GTK counts pages from 0, so page 1 is tab 2.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(GetControlWidget(tabs->GetControlRef())), 1);
    EXPECT_EQ(tabs->GetValue(), 2);
    EXPECT_EQ(journal, std::vector<std::string>{"STbC"});
    EXPECT_TRUE(panes[1]->IsVisible());
    // The last case above left tab 1 selected, so its pane was the visible one when this broadcast
    // went out.
    EXPECT_EQ(visibleAtBroadcast, std::vector<int>{1});
    tabs->RemoveListener(&listener);
}

TEST_F(StandardControlsTest, ReturnEndsEditingOnlyInASingleLineField)
{
    struct Case {
        bool singleLine;
        guint key;
        std::vector<std::string> expected;
    };
    // Return and keypad Enter in a single-line field cause only the return callback. Any other
    // key, or Return in a field of several lines, changes the text: first the callback runs, then
    // the "txtC" message is broadcast.
    const Case cases[] = {
        {true, GDK_KEY_Return, {"Ttfn"}},
        {true, GDK_KEY_KP_Enter, {"Ttfn"}},
        {false, GDK_KEY_Return, {"Ttfm", "txtC"}},
        {true, GDK_KEY_a, {"Ttfm", "txtC"}},
    };
    for (const Case& c : cases) {
        auto* field = new CEditText(window, CRect(10, 10, 200, c.singleLine ? 32 : 80), "", false, false, c.singleLine);
        std::vector<std::string> journal;
        Recorder listener(&journal);
        field->AddListener(&listener);
        // The callbacks capture nothing and reach the journal through this data pointer, so calls
        // must live as long as the field can still call them.
        struct Calls {
            std::vector<std::string>* journal;
        } calls{&journal};
        field->SetTextChangedCallback([](CEditText*, void* data) { static_cast<Calls*>(data)->journal->push_back("Ttfm"); },
                                      &calls);
        field->SetReturnCallback([](CEditText*, void* data) { static_cast<Calls*>(data)->journal->push_back("Ttfn"); },
                                 &calls);
        // Without the focus the key press would not reach the field.
        field->SetKeyboardFocus(kControlEditTextPart);
        Settle();
        // Drops whatever creating and focusing the field may have posted, so that the journal
        // holds the effects of the key alone.
        journal.clear();
        PressKey(window, c.key);
        Settle();
        EXPECT_EQ(journal, c.expected) << c.singleLine << " " << c.key;
        // Return must not be inserted as text here; the "a" case is left out because it does type
        // a character.
        if (c.singleLine && c.key != GDK_KEY_a) {
            EXPECT_STREQ(field->GetValueText().GetUTF8(), "");
        }
        field->RemoveListener(&listener);
        DisposeControl(field->GetControlRef());
    }
}

TEST_F(StandardControlsTest, TextChangedWithoutTypingIsValidated)
{
    auto* field = new CEditText(window, CRect(10, 10, 200, 32), "", false, false, true);
    std::vector<std::string> journal;
    Recorder listener(&journal);
    field->AddListener(&listener);
    // A paste changes the text without a key.
    gtk_editable_insert_text(GTK_EDITABLE(GetControlWidget(field->GetControlRef())), "pasted", -1,
                             std::array<gint, 1>{0}.data());
    // The message is posted, so the toolkit has to run once more before the journal is read.
    Settle();
    EXPECT_EQ(journal, std::vector<std::string>{"txtC"});
    field->RemoveListener(&listener);
    DisposeControl(field->GetControlRef());
}

TEST_F(StandardControlsTest, EditTextKeepsWholeTextsAndSelections)
{
    auto* field = new CEditText(window, CRect(10, 10, 200, 32), "", false, false, true);
    // Seven characters in eleven UTF-8 bytes, with some of two and three bytes, so a mix-up of
    // bytes and characters would cut the text short.
    CString text("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", -1, kCFStringEncodingUTF8);
    field->SetValueText(text);
    EXPECT_EQ(field->GetValueText(), text);
    // Starts at 7, 7 so that a call that writes nothing can be told from one that reports 0, 0.
    ControlEditTextSelectionRec selection{7, 7};
    field->GetSelection(&selection);
    EXPECT_EQ(selection.selStart, 7); // nothing stored: untouched
    ControlEditTextSelectionRec set{1, 3};
    field->SetSelection(&set);
    field->GetSelection(&selection);
    EXPECT_EQ(selection.selStart, 1);
    EXPECT_EQ(selection.selEnd, 3);
    // A record of another size is not copied.
    UInt8 wrong[6] = {9, 9, 9, 9, 9, 9};
    // These six bytes replace the stored selection but do not match the record's size.
    // GetSelection then leaves kept at 5, 6; it does not fall back to the earlier 1, 3 either.
    field->SetData(0, FourCharCodeOf("sele"), sizeof wrong, wrong);
    ControlEditTextSelectionRec kept{5, 6};
    field->GetSelection(&kept);
    EXPECT_EQ(kept.selStart, 5);
    EXPECT_EQ(kept.selEnd, 6);
    DisposeControl(field->GetControlRef());
}

// Save writes the value in any case; its result tells whether the user's change calls for a
// restart.
TEST_F(StandardControlsTest, RegistryCheckBoxSavesAndAsksForARestartOnlyWhenChanged)
{
    CRegistryKey root(nullptr, "HKCU");
    auto* box = new CRegistryCheckBox(window, CRect(10, 10, 200, 30), "Windowed", &root, "Software\\Game",
                                      "Windowed", true, true);
    EXPECT_EQ(box->GetValue(), 1);
    box->Load(); // the key is missing: the default
    EXPECT_EQ(box->GetValue(), 1);
    // The box still has its default, so nothing counts as changed, yet the save creates the
    // missing key and stores 1.
    EXPECT_FALSE(box->Save());
    CRegistryKey* key = root.FindKeyPath("Software\\Game", '\\');
    ASSERT_NE(key, nullptr); // made by the save
    EXPECT_EQ(key->GetDWORDValue("Windowed", -1), 1);

    // Changed behind the box's back: Load takes over the 0 as the new starting point, so the Save
    // after it reports no change.
    key->SetDWORDValue("Windowed", 0);
    box->Load();
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_FALSE(box->Save());
    // The user clicks the box.
    gtk_button_clicked(GTK_BUTTON(GetControlWidget(box->GetControlRef())));
    EXPECT_TRUE(box->GetCurrent());
    // The click turned the loaded 0 into 1, and this difference makes Save return true.
    EXPECT_TRUE(box->Save());
    EXPECT_EQ(key->GetDWORDValue("Windowed", -1), 1);
    EXPECT_STREQ(box->GetValueName().GetUTF8(), "Windowed");
}

TEST_F(StandardControlsTest, APopupWithoutAMenuGetsAnEmptyOne)
{
    // With kNoMenu the button has to make a menu of its own, so that items can be inserted at
    // once.
    auto* popup = new CPopupButton(window, CRect(10, 10, 200, 32), "Size", CPopupButton::kNoMenu);
    ASSERT_NE(popup->GetMenu(), nullptr);
    EXPECT_EQ(host::menus::GetMenuID(popup->GetMenu()), 300);
    EXPECT_EQ(host::menus::CountMenuItems(popup->GetMenu()), 0);
    EXPECT_EQ(popup->GetMaximum(), 0);
    popup->InsertItem("640 x 480");
    popup->InsertItem("800 x 600");
    // The maximum keeps step with the number of items, so 2 is a valid value below.
    EXPECT_EQ(popup->GetMaximum(), 2);
    popup->SetValue(2);
    EXPECT_STREQ(popup->GetValueText().GetUTF8(), "800 x 600");
    // The user picks the first entry in the toolkit.
    gtk_combo_box_set_active(GTK_COMBO_BOX(GetControlWidget(popup->GetControlRef())), 0);
    // GTK counts entries from 0 and the control from 1, so active entry 0 reads back as value 1.
    EXPECT_EQ(popup->GetValue(), 1);
    popup->RemoveAllItems();
    // Removing the items must empty the menu and lower the maximum together, or a value could
    // point to an item that is gone.
    EXPECT_EQ(popup->GetMaximum(), 0);
    EXPECT_EQ(host::menus::CountMenuItems(popup->GetMenu()), 0);
    DisposeControl(popup->GetControlRef());
}

TEST_F(StandardControlsTest, StaticTextReadsAndWritesItsText)
{
    auto* text = new CStaticText(window, CRect(10, 10, 200, 30), "Gamma");
    EXPECT_STREQ(text->GetValueText().GetUTF8(), "Gamma");
    text->SetValueText("Brightness");
    EXPECT_STREQ(text->GetValueText().GetUTF8(), "Brightness");
    // The binding exposes the text under "value" as a string, not as a number like the control's
    // own value.
    EXPECT_EQ(text->GetBinding()->GetValue("value").GetType(), CBValue::kTypeString);
}

TEST_F(StandardControlsTest, TheRootControlLaysTheContentOutByTheSizeChange)
{
    auto* root = new CRootControl(window);
    // The window's Rect runs from left 100 to right 500, which makes 400.
    EXPECT_EQ(root->GetBounds().Width(), 400);
    auto* field = new CStaticText(window, CRect(10, 10, 200, 30), "x");
    // Only a control with a stretch flag takes part of the size change as extra width.
    field->SetLayout(0, kLayoutStretchHorizontal, CRect());
    // The rectangle holds the change of each edge, not new bounds: the right edge moves by 30, so
    // the field grows from 200 - 10 = 190 to 220.
    root->Layout(CRect(0, 0, 30, 0));
    EXPECT_EQ(field->GetBounds().Width(), 220);
}

} // namespace
