#include "CoreBindings/Bindings/CBControlBinding.h"

#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::ui;

namespace {

std::string Text(CFStringRef text)
{
    char buffer[256] = {0};
    if (text != nullptr)
        CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

CFStringRef MakeCF(const char* text)
{
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Records the keys announced by a store.
class KeyRecorder : public CBKeyValueObserver {
public:
    void ValueDidChange(CBKeyValueStore*, const CBString& key) override { keys.push_back(key.GetCString()); }
    std::vector<std::string> keys;
};

// A key press as the toolkit delivers it to the window, which passes it to
// the focused widget (or moves the focus on Tab).
void PressKey(WindowRef window, guint keyval)
{
    auto* toplevel = static_cast<GtkWidget*>(GetWindowWidget(window));
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        g_free(keys);
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk_widget_event(toplevel, event);
    gdk_event_free(event);
    PumpToolkit();
}

void Type(WindowRef window, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        PressKey(window, gdk_unicode_to_keyval(static_cast<guint32>(*c)));
}

class ControlBindingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &window), noErr);
        ShowWindow(window);
        PumpToolkit();
    }
    void TearDown() override
    {
        DisposeWindow(window);
        PumpToolkit();
    }

    WindowRef window = nullptr;
};

TEST_F(ControlBindingTest, ASliderIsReadWithTheRightTypesAndNothingPushedBack)
{
    ControlRef slider = nullptr;
    ASSERT_EQ(CreateSliderControl(window, Rect{10, 10, 30, 210}, 30, 5, 90, &slider), noErr);
    CFStringRef title = MakeCF("Volume");
    SetControlTitleWithCFString(slider, title);
    CFRelease(title);

    auto* binding = new CBControlBinding(slider);
    EXPECT_EQ(binding->GetValue("value").GetType(), CBValue::kTypeUInt32);
    EXPECT_EQ(binding->GetValue("value").GetUInt32(), 30u);
    EXPECT_EQ(binding->GetValue("minimum").GetType(), CBValue::kTypeUInt32);
    EXPECT_EQ(binding->GetValue("minimum").GetUInt32(), 5u);
    EXPECT_EQ(binding->GetValue("maximum").GetUInt32(), 90u);
    EXPECT_EQ(binding->GetValue("enabled").GetType(), CBValue::kTypeBoolean);
    EXPECT_TRUE(binding->GetValue("enabled").GetBoolean());
    EXPECT_EQ(binding->GetValue("visible").GetType(), CBValue::kTypeBoolean);
    EXPECT_EQ(binding->GetValue("title").GetType(), CBValue::kTypeString);
    EXPECT_EQ(Text(binding->GetValue("title").GetString()), "Volume");
    EXPECT_EQ(GetControl32BitValue(slider), 30);

    KeyRecorder observer;
    binding->AddObserver("value", &observer);
    binding->AddObserver("minimum", &observer);
    binding->AddObserver("maximum", &observer);
    // The user drags: every step of the toolkit's slider announces "value".
    auto* range = GTK_RANGE(GetControlWidget(slider));
    gtk_range_set_value(range, 40);
    gtk_range_set_value(range, 41);
    EXPECT_EQ(observer.keys, (std::vector<std::string>{"value", "value"}));
    EXPECT_EQ(binding->GetValue("value").GetUInt32(), 41u);

    // A value event with nothing new announces nothing; with both ends of
    // the range changed, only "minimum" is read.
    observer.keys.clear();
    SetControl32BitMaximum(slider, 95);
    EXPECT_EQ(observer.keys, (std::vector<std::string>{"maximum"}));
    observer.keys.clear();
    binding->SetValueForKeyPath("minimum", [] {
        CBValue v;
        v.SetUInt32(10);
        return v;
    }());
    EXPECT_EQ(GetControl32BitMinimum(slider), 10);
    // The control's own change event is read back (writes off) inside the
    // store's announcement, so "minimum" may be heard twice, nothing else.
    ASSERT_FALSE(observer.keys.empty());
    for (const std::string& key : observer.keys)
        EXPECT_EQ(key, "minimum");
    EXPECT_EQ(binding->GetValue("minimum").GetUInt32(), 10u);

    DisposeControl(slider);
}

TEST_F(ControlBindingTest, SettingKeysPushesIntoTheControlAndOtherKeysTouchNothing)
{
    ControlRef box = nullptr;
    CFStringRef title = MakeCF("Shadows");
    ASSERT_EQ(CreateCheckBoxControl(window, Rect{40, 10, 60, 200}, title, 0, &box), noErr);
    CFRelease(title);
    auto* binding = new CBControlBinding(box);

    CBValue no;
    no.SetBoolean(false);
    binding->SetValueForKeyPath("enabled", no);
    EXPECT_FALSE(IsControlEnabled(box));
    EXPECT_FALSE(binding->GetValue("enabled").GetBoolean());
    binding->SetValueForKeyPath("visible", no);
    EXPECT_FALSE(IsControlVisible(box));

    CBValue one;
    one.SetUInt32(1);
    binding->SetValueForKeyPath("value", one);
    EXPECT_EQ(GetControl32BitValue(box), 1);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(GetControlWidget(box))));

    CBValue caption;
    CFStringRef renamed = MakeCF("Soft shadows");
    caption.SetString(renamed, true);
    binding->SetValueForKeyPath("title", caption);
    EXPECT_EQ(Text(binding->GetValue("title").GetString()), "Soft shadows");
    CFStringRef read = nullptr;
    ASSERT_EQ(CopyControlTitleAsCFString(box, &read), noErr);
    EXPECT_EQ(Text(read), "Soft shadows");
    CFRelease(read);

    CBValue other;
    other.SetUInt32(0);
    binding->SetValueForKeyPath("foo", other);
    EXPECT_EQ(GetControl32BitValue(box), 1);
    EXPECT_TRUE(binding->GetValue("foo").IsValid());

    // Clicking the box is read back as its value.
    gtk_button_clicked(GTK_BUTTON(GetControlWidget(box)));
    EXPECT_EQ(binding->GetValue("value").GetUInt32(), 0u);
    DisposeControl(box);
}

TEST_F(ControlBindingTest, AnEditFieldCommitsOnlyOnReturnEnterOrTab)
{
    ControlRef field = nullptr;
    ControlRef next = nullptr;
    CFStringRef initial = MakeCF("");
    ASSERT_EQ(CreateEditUnicodeTextControl(window, Rect{70, 10, 92, 200}, initial, false, &field), noErr);
    ASSERT_EQ(CreateEditUnicodeTextControl(window, Rect{100, 10, 122, 200}, initial, false, &next), noErr);
    CFRelease(initial);
    auto* binding = new CBControlBinding(field);
    EXPECT_EQ(binding->GetValue("value").GetType(), CBValue::kTypeString);

    KeyRecorder observer;
    binding->AddObserver("value", &observer);
    ASSERT_EQ(SetKeyboardFocus(window, field, kControlEditTextPart), noErr);
    Type(window, "abc");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(GetControlWidget(field))), "abc");
    EXPECT_TRUE(observer.keys.empty());
    EXPECT_EQ(Text(binding->GetValue("value").GetString()), "");

    struct Case {
        guint keyval;
        const char* typed;
        bool keepsFocus;
    };
    const Case cases[] = {{GDK_KEY_Return, "d", true}, {GDK_KEY_KP_Enter, "e", true}, {GDK_KEY_Tab, "f", false}};
    std::string expected = "abc";
    for (const Case& c : cases) {
        ASSERT_EQ(SetKeyboardFocus(window, field, kControlEditTextPart), noErr);
        gtk_editable_set_position(GTK_EDITABLE(GetControlWidget(field)), -1);
        Type(window, c.typed);
        expected += c.typed;
        observer.keys.clear();
        PressKey(window, c.keyval);
        EXPECT_EQ(observer.keys, (std::vector<std::string>{"value"})) << c.typed;
        EXPECT_EQ(Text(binding->GetValue("value").GetString()), expected);
        ControlRef focus = nullptr;
        GetKeyboardFocus(window, &focus);
        EXPECT_EQ(focus == field, c.keepsFocus) << c.typed;
    }
    DisposeControl(field);
    DisposeControl(next);
}

TEST_F(ControlBindingTest, AStaticTextValueIsItsText)
{
    ControlRef label = nullptr;
    CFStringRef text = MakeCF("Resolution");
    ASSERT_EQ(CreateStaticTextControl(window, Rect{130, 10, 150, 200}, text, &label), noErr);
    CFRelease(text);
    auto* binding = new CBControlBinding(label);
    ASSERT_EQ(binding->GetValue("value").GetType(), CBValue::kTypeString);
    EXPECT_EQ(Text(binding->GetValue("value").GetString()), "Resolution");

    CBValue shown;
    CFStringRef changed = MakeCF("1024 x 768");
    shown.SetString(changed, true);
    binding->SetValueForKeyPath("value", shown);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GetControlWidget(label))), "1024 x 768");
    DisposeControl(label);
}

// Notes its own destruction.
class WatchedBinding : public CBControlBinding {
public:
    WatchedBinding(ControlRef control, bool* gone) : CBControlBinding(control), gone_(gone) {}
    ~WatchedBinding() override { *gone_ = true; }

private:
    bool* gone_;
};

TEST_F(ControlBindingTest, DisposingTheControlDestroysItsBindingAndUnbindsItsPairs)
{
    ControlRef slider = nullptr;
    ASSERT_EQ(CreateSliderControl(window, Rect{10, 10, 30, 210}, 3, 0, 10, &slider), noErr);
    bool gone = false;
    auto* binding = new WatchedBinding(slider, &gone);
    CBKeyValueBinding setting;
    ASSERT_EQ(setting.Bind("volume", binding, "value"), noErr);
    EXPECT_EQ(setting.GetValue("volume").GetUInt32(), 3u);

    CBValue seven;
    seven.SetUInt32(7);
    setting.SetValueForKeyPath("volume", seven);
    EXPECT_EQ(GetControl32BitValue(slider), 7);
    gtk_range_set_value(GTK_RANGE(GetControlWidget(slider)), 2);
    EXPECT_EQ(setting.GetValue("volume").GetUInt32(), 2u);

    DisposeControl(slider);
    EXPECT_TRUE(gone);
    for (const auto& [key, entries] : setting.GetBindings())
        EXPECT_TRUE(entries.empty()) << key.GetCString();
    setting.SetValueForKeyPath("volume", seven);
}

TEST_F(ControlBindingTest, DescriptionNamesTheControl)
{
    ControlRef slider = nullptr;
    ASSERT_EQ(CreateSliderControl(window, Rect{10, 10, 30, 210}, 3, 0, 10, &slider), noErr);
    SetControlID(slider, ControlID{FourCharCodeOf("volu"), 7});
    auto* binding = new CBControlBinding(slider);
    char expected[96];
    std::snprintf(expected, sizeof expected, "[ControlRef 0x%.8lX, 'volu', 7]", (unsigned long)(uintptr_t)slider);
    EXPECT_STREQ(binding->GetDescription().GetCString(), expected);
    DisposeControl(slider);

    CBControlBinding detached;
    EXPECT_STREQ(detached.GetDescription().GetCString(), "[ControlRef 0x00000000, '', 0]");
}

} // namespace
