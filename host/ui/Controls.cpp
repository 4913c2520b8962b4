/*
 * Implements Carbon-style windows and controls on top of GTK. Creation builds a record, a fixed
 * container and usually a GTK widget, and links the record's event target to its parent's. User
 * actions arrive as GTK signals, update the record and go out as Carbon events; program changes
 * update the record first and then the widget under a Quiet guard, so they are not taken for user
 * actions. Handlers may dispose of a control while an event is sent, so handles are checked
 * against the live sets before further use.
 */
#include "host/ui/Controls.h"

#include "host/system/Gestalt.h"
#include "host/ui/Icons.h"
#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

using namespace host::events;

// The record behind a window handle. It holds a reference to the GTK window and owns the root
// control with everything below it; the other control and window pointers are plain links that
// must be cleared when their target goes.
struct OpaqueWindowPtr {
    UInt32 windowClass = 0;
    UInt32 attributes = 0;
    GtkWidget* window = nullptr;
    GtkWidget* content = nullptr;
    ControlRef root = nullptr;
    // The focus last set or seen; GetKeyboardFocus brings it up to date from the toolkit.
    ControlRef focus = nullptr;
    // The content area in screen coordinates. The outer frame is not stored but worked out in
    // GetWindowBounds.
    Rect bounds{};
    float alpha = 1.0f;
    bool visible = false;
    WindowRef sheetParent = nullptr;
    // Creation number, larger for newer windows; GetWindowsOfClass sorts by it.
    UInt64 order = 0;
    ControlRef defaultButton = nullptr;
    ControlRef cancelButton = nullptr;
    host::ui::WindowDefProcPtr defProc = nullptr; // of custom windows
};

// The record behind a control handle. A parent owns its children: destroying it destroys them
// first. The GTK side is two-layered, with the holder carrying position, visibility and
// sensitivity, and the widget inside it carrying the look.
struct OpaqueControlRef {
    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    // Direct children in the order they were embedded; callers index them from 1.
    std::vector<ControlRef> children;
    host::ui::ControlKind kind{};
    std::string classID;
    GtkWidget* holder = nullptr; // a fixed container at the frame: the widget and the subcontrols
    GtkWidget* widget = nullptr; // the toolkit's own control, or none
    GtkWidget* text = nullptr;   // the text view of a multi-line field
    // Position within the parent's content, before the parent's boundsOrigin is taken off.
    CGRect frame{};
    CGPoint boundsOrigin{}; // the content point shown at the top left
    // Kept within minimum and maximum. Popups and tabs count from 1 here, while the toolkit counts
    // from 0.
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    // Empty for edit fields after creation, as their text lives in the widget.
    std::string title;
    bool enabled = true;
    bool visible = true;
    bool multiline = false;
    UInt32 commandID = 0;
    host::ui::ControlID id{};
    // Raw bytes by part and tag for whatever SetControlData does not handle itself, including the
    // key filter and validation procedures.
    std::map<std::pair<SInt16, OSType>, std::vector<UInt8>> data;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    // The popup's entries, kept in step with the combo box so they can be read back by number.
    std::vector<std::string> items;
    int quiet = 0; // toolkit signals caused by our own changes are not reported
    bool typing = false; // a passed key is being applied: its text change needs no validation
    host::ui::ControlActionProcPtr action = nullptr;
    bool pressed = false;  // the button is down on the control
    bool tracking = false; // the standard tracking runs
    UInt32 features = 0;   // of user panes: focus on click
};

namespace host::ui {

namespace {

// Every window between creation and disposal. A handle is looked up by address only, so a stale
// one can be tested without reading through it.
std::set<WindowRef>& LiveWindows()
{
    static std::set<WindowRef> windows;
    return windows;
}

// The same for controls. Signal callbacks consult it after sending an event, since a handler may
// have destroyed the control.
std::set<ControlRef>& LiveControls()
{
    static std::set<ControlRef> controls;
    return controls;
}

UInt64 gWindowOrder = 0;

// Converts to UTF-8; a null or unconvertible string gives an empty result.
std::string UTF8(CFStringRef text)
{
    if (text == nullptr)
        return std::string();
    CFIndex length = CFStringGetLength(text);
    // Four bytes for each UTF-16 unit and one for the terminator are always enough: 5 units
    // reserve 21 bytes.
    CFIndex room = length * 4 + 1;
    std::string out(static_cast<size_t>(room), '\0');
    if (!CFStringGetCString(text, out.data(), room, kCFStringEncodingUTF8))
        return std::string();
    // Cuts the spare room off at the terminator.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The caller owns the returned string and has to release it; it is null when the bytes cannot be
// converted.
CFStringRef MakeString(const std::string& text)
{
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Marks changes made by the program for as long as it is in scope. It counts rather than sets a
// flag, so guards may nest, as when SetControlData calls ApplyValue. The control must outlive the
// guard.
struct Quiet {
    explicit Quiet(ControlRef c) : control(c) { control->quiet++; }
    ~Quiet() { control->quiet--; }
    ControlRef control;
};

// Builds an event, lets fill add parameters, sends it to the control's target and releases it. The
// fill argument is a plain function pointer, so lambdas passed here cannot capture and get their
// data through fillData. The control may be gone on return, so callers that go on using it must
// check the live set.
OSStatus SendControlEvent(ControlRef control, UInt32 eventClass, UInt32 kind,
                          void (*fill)(EventRef, void*) = nullptr, void* fillData = nullptr)
{
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), 0, &event) != noErr)
        return kEventInternalErr;
    // Other classes have a different direct object; a command event, for one, gets its HICommand
    // from fill.
    if (eventClass == kEventClassControl)
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    if (fill != nullptr)
        fill(event, fillData);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
    ReleaseEvent(event);
    return status;
}

// A hit, then the command of the control, as a click on it gives.
void SendHitAndCommand(ControlRef control)
{
    if (LiveControls().count(control) == 0)
        return;
    ControlPartCode part = 1;
    SendControlEvent(control, kEventClassControl, kEventControlHit, [](EventRef event, void* data) {
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof(ControlPartCode), data);
    }, &part);
    // A hit handler may close the dialog and destroy this control, so its command ID must not be
    // read unchecked.
    if (LiveControls().count(control) == 0)
        return;
    HICommand command;
    command.commandID = control->commandID;
    // The pair carries both values through the single data pointer of fill.
    std::pair<HICommand, ControlRef> payload{command, control};
    SendControlEvent(control, kEventClassCommand, kEventCommandProcess, [](EventRef event, void* data) {
        auto* p = static_cast<std::pair<HICommand, ControlRef>*>(data);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(HICommand), &p->first);
        SetEventParameter(event, FourCharCodeOf("ctrl"), typeControlRef, sizeof(ControlRef), &p->second);
    }, &payload);
}

// Takes over a value the widget already shows, so ApplyValue is not needed. It sends the value
// event, and during tracking also calls the action procedure.
void ValueChangedByUser(ControlRef control, SInt32 value)
{
    // The inner maximum keeps the upper bound from lying below the lower one, which std::clamp
    // requires. With a range of 0 to 10, 15 becomes 10.
    value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
    // Small slider moves that round to the same whole number report nothing.
    if (value == control->value)
        return;
    control->value = value;
    SendControlEvent(control, kEventClassControl, kEventControlValueFieldChanged);
    // The order of the tests matters: the event just sent may have destroyed the control, so the
    // set is asked before the fields are read.
    if (LiveControls().count(control) != 0 && control->tracking && control->action != nullptr)
        control->action(control, 129);
}

// The slider's own tracking: the toolkit follows the drag while this loop
// runs, until the button comes up (or the control goes).
OSStatus SliderStandardHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    auto control = static_cast<ControlRef>(data);
    if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlTrack ||
        LiveControls().count(control) == 0)
        return CallNextEventHandler(call, event);
    control->tracking = true;
    // Timers keep firing while the user drags.
    auto released = [](void* c) {
        // Ends the loop when the control is gone or the button is up. The live set is asked first
        // because the pointer may be stale by then.
        auto tracked = static_cast<ControlRef>(c);
        return LiveControls().count(tracked) == 0 || !tracked->pressed;
    };
    // Runs the toolkit in short slices; the value and release callbacks fire from inside this
    // call, which is how the drag moves on while the track event is still being handled.
    while (!released(control))
        RunToolkitFor(0.05, released, control);
    // The loop may have ended because the control was destroyed, and then there is no flag left to
    // clear.
    if (LiveControls().count(control) != 0)
        control->tracking = false;
    return noErr;
}

// Runs once from the idle queue. The control can disappear between the press and this call, hence
// the check.
gboolean StartSliderTrack(gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (LiveControls().count(control) == 0)
        return G_SOURCE_REMOVE;
    SendControlEvent(control, kEventClassControl, kEventControlTrack);
    return G_SOURCE_REMOVE;
}

gboolean OnSliderPressed(GtkWidget*, GdkEventButton* button, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // Starts only on a plain press of the main button. GDK also sends separate double-press
    // events, and a second press during a drag must not queue another track.
    if (button->type != GDK_BUTTON_PRESS || button->button != 1 || control->pressed)
        return FALSE;
    control->pressed = true;
    // The track starts once the toolkit has taken the press itself.
    g_idle_add(StartSliderTrack, control);
    // Letting the signal go on is what allows the scale to begin its own drag.
    return FALSE;
}

// Mac key codes of the keys the program looks at.
UInt32 MacKeyCode(guint keyval, guint16 hardware)
{
    // Keys with a fixed meaning come first; they are matched by symbol, so the keyboard layout
    // does not matter.
    switch (keyval) {
    case GDK_KEY_Return:
        return 36;
    case GDK_KEY_KP_Enter:
        return 52;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return 48;
    case GDK_KEY_Escape:
        return 53;
    case GDK_KEY_BackSpace:
        return 51;
    case GDK_KEY_space:
        return 49;
    case GDK_KEY_Left:
        return 123;
    case GDK_KEY_Right:
        return 124;
    case GDK_KEY_Down:
        return 125;
    case GDK_KEY_Up:
        return 126;
    default:
        break;
    }
    // The position of a character is its key code: 'a' gives 0 and 's' gives 1. The zero bytes
    // hold the place of codes without a character, so entries must not be moved or removed.
    static const char kLetters[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
    guint32 c = gdk_keyval_to_unicode(keyval);
    // With Shift or Caps Lock the symbol is a capital, yet the key is the same one.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    // Keys without a character convert to 0 and would match a placeholder, so 0 is ruled out.
    for (UInt32 i = 0; i < sizeof kLetters - 1; ++i)
        if (c != 0 && static_cast<guint32>(static_cast<unsigned char>(kLetters[i])) == c)
            return i;
    // Other keys get a code from 0x80 to 0xFF, above every code returned earlier, so they cannot
    // be mistaken for one of those.
    return 0x80u + (hardware & 0x7F);
}

// Translates the four modifiers with a Carbon counterpart here, Alt becoming the option key; other
// state bits are dropped.
UInt32 MacModifiers(guint state)
{
    UInt32 modifiers = 0;
    if (state & GDK_SHIFT_MASK)
        modifiers |= shiftKey;
    if (state & GDK_CONTROL_MASK)
        modifiers |= controlKey;
    if (state & GDK_MOD1_MASK)
        modifiers |= optionKey;
    if (state & GDK_LOCK_MASK)
        modifiers |= alphaLock;
    return modifiers;
}

// Offers a key of a text field first to the event handlers and then to the field's key filter.
// TRUE keeps the key from the toolkit; FALSE lets it type.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // Modifier keys alone are no key presses of the field.
    if (key->is_modifier)
        return FALSE;
    struct Key {
        UInt32 code;
        UInt32 modifiers;
        char character;
    } k{MacKeyCode(key->keyval, key->hardware_keycode), MacModifiers(key->state), 0};
    guint32 unicode = gdk_keyval_to_unicode(key->keyval);
    // Only ASCII fits the one-byte parameter; other characters are sent as 0 and must be told by
    // key code.
    k.character = unicode < 128 ? static_cast<char>(unicode) : 0;
    if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter)
        k.character = 13;
    else if (key->keyval == GDK_KEY_Tab || key->keyval == GDK_KEY_ISO_Left_Tab)
        k.character = 9;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, GetCurrentEventTime(), 0, &event) != noErr)
        return FALSE;
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof k.code, &k.code);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof k.modifiers, &k.modifiers);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &k.character);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
    ReleaseEvent(event);
    // A handler destroyed the field, so the toolkit must not go on applying the key to it.
    if (LiveControls().count(control) == 0)
        return TRUE;
    // The field's key filter sees the key even when a handler took it (a
    // handler takes keys to keep them from the window, not from the field).
    bool blocked = false;
    auto filter = control->data.find({kControlEntireControl, kControlEditTextKeyFilterTag});
    // The stored bytes can have any length, so they count as a procedure pointer only if the size
    // matches.
    if (filter != control->data.end() && filter->second.size() == sizeof(ControlKeyFilterProcPtr)) {
        ControlKeyFilterProcPtr proc = nullptr;
        std::memcpy(&proc, filter->second.data(), sizeof proc);
        SInt16 keyCode = static_cast<SInt16>(k.code);
        SInt16 charCode = static_cast<SInt16>(static_cast<unsigned char>(k.character));
        // The filter gets 3 for the keypad's Enter, while the keyboard event above carries 13 for
        // both Enter keys.
        if (key->keyval == GDK_KEY_KP_Enter)
            charCode = 3;
        UInt32 modifiers = k.modifiers;
        // The filter works on local copies; only its verdict is used here.
        blocked = proc != nullptr && proc(control, &keyCode, &charCode, &modifiers) == kControlKeyFilterBlockKey;
    }
    // A handler that took the key, or the filter, swallows it.
    if (status == noErr || blocked)
        return TRUE;
    // Set before the toolkit inserts the character, so the text change that follows is not sent to
    // the validation procedure.
    control->typing = true;
    return FALSE;
}

gboolean OnKeyApplied(GtkWidget*, GdkEventKey*, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (LiveControls().count(control) != 0)
        control->typing = false;
    return FALSE;
}

// The scale works in fractions while control values are whole, so 3.6 is reported as 4. Changes
// made under Quiet pass silently.
void OnSliderChanged(GtkRange* range, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (control->quiet == 0)
        ValueChangedByUser(control, static_cast<SInt32>(std::lround(gtk_range_get_value(range))));
}

// The sender is untyped because this serves both the entry and the buffer of a text view. It calls
// the validation procedure for changes that neither came from the program nor from a key, such as
// a paste from the menu.
void OnTextChanged(gpointer, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // Typed keys were seen by the key filter already.
    if (control->quiet != 0 || control->typing)
        return;
    // Looked up under the entire-control part, so a procedure stored for another part is not
    // found.
    auto found = control->data.find({kControlEntireControl, kControlEditTextValidationProcTag});
    if (found != control->data.end() && found->second.size() == sizeof(ControlEditTextValidationProcPtr)) {
        ControlEditTextValidationProcPtr proc = nullptr;
        std::memcpy(&proc, found->second.data(), sizeof proc);
        if (proc != nullptr)
            proc(control);
    }
}

gboolean OnSliderReleased(GtkWidget*, GdkEventButton*, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // Clearing the flag ends the loop in SliderStandardHandler. The hit and command go out first,
    // from inside that loop, while the control still counts as tracking.
    control->pressed = false;
    SendHitAndCommand(control);
    return FALSE;
}

void OnToggled(GtkToggleButton* button, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (control->quiet != 0)
        return;
    // The new value is stored before the hit, so a hit handler that reads the control sees the
    // state after the click.
    ValueChangedByUser(control, gtk_toggle_button_get_active(button) ? 1 : 0);
    SendHitAndCommand(control);
}

void OnClicked(GtkButton*, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (control->quiet == 0)
        SendHitAndCommand(control);
}

void OnPopupChanged(GtkComboBox* box, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (control->quiet != 0)
        return;
    // The toolkit numbers entries from 0 and gives -1 for none, so the control's value is 1 for
    // the first entry and 0 for no choice.
    ValueChangedByUser(control, gtk_combo_box_get_active(box) + 1);
    SendHitAndCommand(control);
}

void OnSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    if (control->quiet != 0)
        return;
    // The signal comes before the notebook has switched, so the page is taken from the argument
    // and not asked of the widget.
    ValueChangedByUser(control, static_cast<SInt32>(page) + 1);
    SendHitAndCommand(control);
}

gboolean OnPaneDraw(GtkWidget*, cairo_t* cr, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // The drawing context travels as a pointer in the 'cair' parameter. It belongs to the toolkit
    // and is good only while this draw signal lasts.
    SendControlEvent(control, kEventClassControl, kEventControlDraw, [](EventRef event, void* context) {
        SetEventParameter(event, FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof(void*), &context);
    }, cr);
    return FALSE;
}

// A push or bevel button draws itself, then its handlers may draw over it.
gboolean OnButtonDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // The class's own draw is called by hand so that the handlers paint afterwards and end up on
    // top.
    if (GtkWidgetClass* own = GTK_WIDGET_GET_CLASS(widget); own != nullptr && own->draw != nullptr)
        own->draw(widget, cr);
    SendControlEvent(control, kEventClassControl, kEventControlDraw, [](EventRef event, void* context) {
        SetEventParameter(event, FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof(void*), &context);
    }, cr);
    // Stops the signal here; otherwise the class would draw the button again over what the
    // handlers added.
    return TRUE;
}

// A key pressed while a user pane has the focus: the pane's handlers may
// take it; what they leave goes on to the toolkit (Tab moves the focus).
gboolean OnPaneKey(GtkWidget*, GdkEventKey* key, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // A modifier pressed alone is passed on without an event; its state arrives with the next real
    // key.
    if (key->is_modifier)
        return FALSE;
    UInt32 code = MacKeyCode(key->keyval, key->hardware_keycode);
    UInt32 modifiers = MacModifiers(key->state);
    guint32 unicode = gdk_keyval_to_unicode(key->keyval);
    char character = unicode < 128 ? static_cast<char>(unicode) : 0;
    if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter)
        character = 13;
    else if (key->keyval == GDK_KEY_Tab || key->keyval == GDK_KEY_ISO_Left_Tab)
        character = 9;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, GetCurrentEventTime(), 0, &event) != noErr)
        return FALSE;
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
    // Unlike a text field, a pane has no key filter, so the handlers' status alone decides whether
    // the key is consumed.
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
    ReleaseEvent(event);
    return status == noErr ? TRUE : FALSE;
}

gboolean OnPanePress(GtkWidget* widget, GdkEventButton* button, gpointer data)
{
    auto control = static_cast<ControlRef>(data);
    // Both conditions are needed: the pane was created able to take focus, and it asked to get it
    // on a click.
    if (gtk_widget_get_can_focus(widget) && (control->features & kControlGetsFocusOnClick) != 0)
        gtk_widget_grab_focus(widget);
    struct Click {
        HIPoint where;
        UInt32 modifiers;
        UInt32 clicks;
    } click{{static_cast<float>(button->x), static_cast<float>(button->y)}, MacModifiers(button->state),
            button->type == GDK_2BUTTON_PRESS ? 2u : 1u};
    // A double click arrives as ordinary presses plus an extra double-press event. Only the
    // ordinary ones are reported, so no press counts twice.
    if (button->type != GDK_BUTTON_PRESS)
        return TRUE;
    // The location is in the pane's own coordinates, from its top left corner.
    SendControlEvent(control, kEventClassControl, kEventControlTrack, [](EventRef event, void* d) {
        auto* c = static_cast<Click*>(d);
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof c->where, &c->where);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof c->modifiers, &c->modifiers);
    }, &click);
    // The track handler may have destroyed the pane; if not, the click ends in a hit and a command
    // like that of a button.
    if (LiveControls().count(control) != 0)
        SendHitAndCommand(control);
    return TRUE;
}

// Turns the window manager's close request into a window-close event. TRUE stops GTK from
// destroying the window, which would leave the record with a dead widget.
gboolean OnWindowDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto window = static_cast<WindowRef>(data);
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), 0, &event) == noErr) {
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
    }
    return TRUE; // the window's owner disposes of it
}

// Brings the GTK side in line with the control's frame. It must run again whenever the frame, the
// parent or the parent's boundsOrigin changes.
void PlaceHolder(ControlRef control)
{
    int x = static_cast<int>(std::lround(control->frame.origin.x));
    int y = static_cast<int>(std::lround(control->frame.origin.y));
    int w = std::max(0, static_cast<int>(std::lround(control->frame.size.width)));
    int h = std::max(0, static_cast<int>(std::lround(control->frame.size.height)));
    // A control lives in its parent's holder; the root has no parent and goes into the window's
    // content container.
    GtkWidget* container = control->parent != nullptr ? control->parent->holder
                           : control->window != nullptr ? control->window->content
                                                        : nullptr;
    if (control->parent != nullptr) {
        // A scrolled parent shifts its children the other way: a frame at x 30 in a parent showing
        // its content from x 10 is placed at 20.
        x -= static_cast<int>(std::lround(control->parent->boundsOrigin.x));
        y -= static_cast<int>(std::lround(control->parent->boundsOrigin.y));
    }
    if (container != nullptr) {
        // A holder can be put into a container only once; after that it is moved.
        if (gtk_widget_get_parent(control->holder) == container)
            gtk_fixed_move(GTK_FIXED(container), control->holder, x, y);
        else
            gtk_fixed_put(GTK_FIXED(container), control->holder, x, y);
    }
    // The widget gets the same size as its holder, so it fills the control's frame.
    gtk_widget_set_size_request(control->holder, w, h);
    if (control->widget != nullptr)
        gtk_widget_set_size_request(control->widget, w, h);
}

// Writes the stored title to whichever widget shows it. Edit fields, sliders and the like match no
// branch, so for them the title is only stored. The check group box must be tested before the
// plain frame, as setting a frame's label would replace the check box inside it.
void ApplyTitle(ControlRef control)
{
    Quiet quiet(control);
    GtkWidget* w = control->widget;
    if (w == nullptr)
        return;
    if (GTK_IS_LABEL(w))
        gtk_label_set_text(GTK_LABEL(w), control->title.c_str());
    else if (GTK_IS_BUTTON(w) && control->kind.kind != kControlKindRoundButton)
        gtk_button_set_label(GTK_BUTTON(w), control->title.c_str());
    else if (GTK_IS_FRAME(w) && GTK_IS_BUTTON(gtk_frame_get_label_widget(GTK_FRAME(w))))
        gtk_button_set_label(GTK_BUTTON(gtk_frame_get_label_widget(GTK_FRAME(w))), control->title.c_str());
    else if (GTK_IS_FRAME(w))
        gtk_frame_set_label(GTK_FRAME(w), control->title.c_str());
}

// Shows the stored value and range on the widget. The guard keeps the resulting toolkit signals
// from coming back as user changes.
void ApplyValue(ControlRef control)
{
    Quiet quiet(control);
    GtkWidget* w = control->widget;
    if (w == nullptr)
        return;
    // The state of a check group box is shown by the check box in its label, so the work moves to
    // that.
    if (GTK_IS_FRAME(w) && GTK_IS_TOGGLE_BUTTON(gtk_frame_get_label_widget(GTK_FRAME(w))))
        w = gtk_frame_get_label_widget(GTK_FRAME(w));
    if (GTK_IS_RANGE(w)) {
        // A slider needs some length even when its range is a single value: 5 to 5 is shown as 5
        // to 6, while the stored maximum stays 5.
        gtk_range_set_range(GTK_RANGE(w), control->minimum,
                            std::max(control->minimum + 1, control->maximum));
        gtk_range_set_value(GTK_RANGE(w), control->value);
    } else if (GTK_IS_TOGGLE_BUTTON(w)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), control->value != 0);
    } else if (GTK_IS_COMBO_BOX(w)) {
        // Value 0 becomes -1, which clears the selection.
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), control->value - 1);
    } else if (GTK_IS_NOTEBOOK(w)) {
        // The notebook takes a negative page as the last one, so a value of 0 must not be passed
        // on.
        if (control->value >= 1)
            gtk_notebook_set_current_page(GTK_NOTEBOOK(w), control->value - 1);
    }
}

// The common path for program changes of value and limits. It puts the three in order, stores
// them, and only if something changed updates the widget and sends one event. A value of 7 set in
// a range of 0 to 5 is stored as 5.
void SetValueField(ControlRef control, SInt32 value, SInt32 minimum, SInt32 maximum)
{
    if (maximum < minimum)
        maximum = minimum;
    value = std::clamp(value, minimum, maximum);
    bool changed = value != control->value || minimum != control->minimum || maximum != control->maximum;
    // Stored before the event goes out, so handlers read the new figures.
    control->value = value;
    control->minimum = minimum;
    control->maximum = maximum;
    if (!changed)
        return;
    ApplyValue(control);
    SendControlEvent(control, kEventClassControl, kEventControlValueFieldChanged);
}

// Reads the text from the widget that holds it, so what the user typed is included. The text view
// comes first because the control's widget is then just the scroller around it.
std::string GetText(ControlRef control)
{
    GtkWidget* w = control->widget;
    if (control->text != nullptr) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->text));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // Returns a fresh copy that has to be freed here.
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string out = text != nullptr ? text : "";
        g_free(text);
        return out;
    }
    if (w != nullptr && GTK_IS_ENTRY(w))
        return gtk_entry_get_text(GTK_ENTRY(w));
    if (w != nullptr && GTK_IS_LABEL(w))
        return gtk_label_get_text(GTK_LABEL(w));
    return control->title;
}

// Replaces the text under the guard, so the field's validation procedure is not called for it.
void SetText(ControlRef control, const std::string& text)
{
    Quiet quiet(control);
    GtkWidget* w = control->widget;
    if (control->text != nullptr)
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->text)), text.c_str(), -1);
    else if (w != nullptr && GTK_IS_ENTRY(w))
        gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
    else if (w != nullptr && GTK_IS_LABEL(w))
        gtk_label_set_text(GTK_LABEL(w), text.c_str());
}

// Tells which controls treat their text tags as live widget text and not as stored data.
bool IsTextKind(ControlRef control)
{
    return control->kind.signature == kControlKindSignatureApple &&
           (control->kind.kind == kControlKindEditText || control->kind.kind == kControlKindEditUnicodeText ||
            control->kind.kind == kControlKindStaticText);
}

// Creates the bare record with its holder and links it to its parent and event chain. The toolkit
// widget comes later, and the control is not placed until Realise.
ControlRef NewControl(WindowRef window, ControlRef parent, const Rect& bounds, ControlKind kind, const char* classID)
{
    auto* control = new OpaqueControlRef;
    control->window = window;
    control->parent = parent;
    control->kind = kind;
    control->classID = classID != nullptr ? classID : "com.apple.hiview";
    control->frame = CGRect{{static_cast<float>(bounds.left), static_cast<float>(bounds.top)},
                            {static_cast<float>(bounds.right - bounds.left),
                             static_cast<float>(bounds.bottom - bounds.top)}};
    control->holder = gtk_fixed_new();
    // A new widget has a floating reference; taking it keeps the holder alive while it moves
    // between containers. DestroyControl gives it back.
    g_object_ref_sink(control->holder);
    LiveControls().insert(control);
    if (parent != nullptr)
        parent->children.push_back(control);
    // Events that a control does not handle can pass to its parent, from the root to the window,
    // and from there to the application.
    EventTargetRef target = GetControlEventTarget(control);
    SetEventTargetParent(target, parent != nullptr ? GetControlEventTarget(parent)
                                 : window != nullptr ? GetWindowEventTarget(window)
                                                     : nullptr);
    return control;
}

// Puts the widget into the holder, places the holder and shows both. The widget must not have a
// container yet, so this runs once for each widget.
void Realise(ControlRef control)
{
    if (control->widget != nullptr)
        gtk_fixed_put(GTK_FIXED(control->holder), control->widget, 0, 0);
    PlaceHolder(control);
    gtk_widget_show_all(control->holder);
}

// Takes a control apart in a fixed order: children, dispose event, links from outside, live set
// and event target, signals, widgets, and last the record.
void DestroyControl(ControlRef control)
{
    // Each child removes itself from this list as it is destroyed, so the loop ends; iterating
    // over the list would break as it shrinks.
    while (!control->children.empty())
        DestroyControl(control->children.back());
    // Sent while the handle still passes the validity checks, so handlers can read the control one
    // last time.
    SendControlEvent(control, kEventClassControl, kEventControlDispose);
    if (control->parent != nullptr) {
        auto& siblings = control->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
    }
    // The window keeps bare pointers to these controls, which would be left pointing at freed
    // memory.
    if (WindowRef window = control->window) {
        if (window->focus == control)
            window->focus = nullptr;
        if (window->defaultButton == control)
            window->defaultButton = nullptr;
        if (window->cancelButton == control)
            window->cancelButton = nullptr;
    }
    // From here on the handle counts as invalid, so anything triggered by the steps below treats
    // the control as gone.
    LiveControls().erase(control);
    DisposeObjectEventTarget(control);
    // Signals raised while this widget is torn down would otherwise call back with a record about
    // to be deleted.
    if (control->widget != nullptr)
        g_signal_handlers_disconnect_by_data(control->widget, control);
    if (control->text != nullptr)
        g_signal_handlers_disconnect_by_data(control->text, control);
    // Destroying takes the holder out of its container with everything in it; the unref then gives
    // back the reference taken in NewControl.
    gtk_widget_destroy(control->holder);
    g_object_unref(control->holder);
    delete control;
}

} // namespace

// ---- windows

OSStatus CreateNewWindow(UInt32 windowClass, UInt32 attributes, const Rect& contentBounds, WindowRef* outWindow)
{
    // The window starts hidden with a visible root control inside, so ShowWindow later reveals it
    // complete. On failure the output is null, provided the pointer itself was given.
    if (outWindow == nullptr)
        return paramErr;
    *outWindow = nullptr;
    if (!InitToolkit())
        return errInvalidWindowRef;
    auto* window = new OpaqueWindowPtr;
    window->windowClass = windowClass;
    window->attributes = attributes;
    window->bounds = contentBounds;
    window->order = ++gWindowOrder;
    window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Keeps the GTK object valid until DisposeWindow releases it, even if the toolkit destroys the
    // window first.
    g_object_ref_sink(window->window);
    // The window class turns into hints for the window manager, which may treat them as it likes;
    // only the plain class also loses its decorations here.
    if (windowClass == kFloatingWindowClass) {
        gtk_window_set_type_hint(GTK_WINDOW(window->window), GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_keep_above(GTK_WINDOW(window->window), TRUE);
    } else if (windowClass == kMovableModalWindowClass || windowClass == kSheetWindowClass) {
        gtk_window_set_type_hint(GTK_WINDOW(window->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    } else if (windowClass == kPlainWindowClass) {
        gtk_window_set_decorated(GTK_WINDOW(window->window), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(window->window), GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
    }
    // GTK wants a size of at least 1 in both directions, so empty or inverted bounds become 1.
    int width = std::max(1, contentBounds.right - contentBounds.left);
    int height = std::max(1, contentBounds.bottom - contentBounds.top);
    gtk_window_set_default_size(GTK_WINDOW(window->window), width, height);
    gtk_window_move(GTK_WINDOW(window->window), contentBounds.left, contentBounds.top);
    window->content = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window->window), window->content);
    g_signal_connect(window->window, "delete-event", G_CALLBACK(OnWindowDelete), window);
    LiveWindows().insert(window);
    SetEventTargetParent(GetWindowEventTarget(window), GetApplicationEventTarget());

    // The root covers the content from its own top left corner. Rect lists top, left, bottom,
    // right, hence height before width.
    Rect rootBounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    window->root = NewControl(window, nullptr, rootBounds, ControlKind{kControlKindSignatureApple, kControlKindRoot},
                              "com.apple.hiview");
    Realise(window->root);
    gtk_widget_show(window->content);
    *outWindow = window;
    return noErr;
}

// A normal window plus a window definition procedure that answers for its structure region. Only
// specs that carry such a procedure are accepted.
OSStatus CreateCustomWindow(const WindowDefSpec* spec, UInt32 windowClass, UInt32 attributes,
                            const Rect& contentBounds, WindowRef* outWindow)
{
    if (outWindow != nullptr)
        *outWindow = nullptr;
    if (spec == nullptr || spec->defType != kWindowDefProcPtr || spec->defProc == nullptr)
        return paramErr;
    OSStatus status = CreateNewWindow(windowClass, attributes, contentBounds, outWindow);
    if (status != noErr)
        return status;
    // CreateNewWindow refuses a null output pointer, so after success this read is valid.
    WindowRef window = *outWindow;
    window->defProc = spec->defProc;
    gtk_window_set_decorated(GTK_WINDOW(window->window), FALSE);
    return noErr;
}

WindowDefProcPtr GetWindowDefProc(WindowRef window)
{
    // Null both for a dead handle and for a window without a definition.
    return IsValidWindowPtr(window) ? window->defProc : nullptr;
}

void DisposeWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return;
    // The controls go first, while the window is still valid, so their dispose handlers can use it
    // and DestroyControl can clear its links.
    if (window->root != nullptr)
        DestroyControl(window->root);
    LiveWindows().erase(window);
    // Sheets of this window stay open but must not keep a pointer to it.
    for (WindowRef other : LiveWindows())
        if (other->sheetParent == window)
            other->sheetParent = nullptr;
    DisposeObjectEventTarget(window);
    // Destroying the window may raise signals, and none of them should reach the record that is
    // about to be deleted.
    g_signal_handlers_disconnect_by_data(window->window, window);
    gtk_widget_destroy(window->window);
    g_object_unref(window->window);
    delete window;
}

bool IsValidWindowPtr(WindowRef window)
{
    return window != nullptr && LiveWindows().count(window) != 0;
}

UInt32 GetWindowClass(WindowRef window)
{
    return IsValidWindowPtr(window) ? window->windowClass : 0;
}

void SelectWindow(WindowRef window)
{
    // Presenting a GTK window also shows it, so a hidden one is left alone.
    if (IsValidWindowPtr(window) && window->visible)
        gtk_window_present(GTK_WINDOW(window->window));
}

void ShowWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return;
    window->visible = true;
    gtk_widget_show(window->window);
    gtk_window_present(GTK_WINDOW(window->window));
}

void HideWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return;
    window->visible = false;
    gtk_widget_hide(window->window);
}

bool IsWindowVisible(WindowRef window)
{
    return IsValidWindowPtr(window) && window->visible;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    gtk_window_set_title(GTK_WINDOW(window->window), UTF8(title).c_str());
    return noErr;
}

namespace {

// Plain windows have no frame at all.
SInt16 TitleBarHeight(WindowRef window)
{
    switch (window->windowClass) {
    case kFloatingWindowClass:
        return 16;
    case kPlainWindowClass:
        return 0;
    default:
        return 22;
    }
}

} // namespace

// Returns the content area, or for the structure region the outer frame. With an ordinary title
// bar of 22, content starting at 100 has its structure at 78; the other three sides are the same.
OSStatus GetWindowBounds(WindowRef window, UInt32 region, Rect* outBounds)
{
    if (!IsValidWindowPtr(window) || outBounds == nullptr)
        return errInvalidWindowRef;
    *outBounds = window->bounds;
    if (window->defProc != nullptr && region == kWindowStructureRgn) {
        // The definition says where the structure is.
        QDRegion structure{Rect{0, 0, 0, 0}};
        // The procedure writes its answer through this record into the local region, which starts
        // empty, so a procedure that ignores the message yields an empty rectangle.
        GetWindowRegionRec request{&structure, region};
        window->defProc(0, window, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&request));
        *outBounds = structure.bounds;
        return noErr;
    }
    if (region == kWindowStructureRgn) {
        // The title bar and border the window manager would add; Xvfb has
        // none, so a fixed frame stands for it.
        outBounds->top = static_cast<SInt16>(outBounds->top - TitleBarHeight(window));
    }
    return noErr;
}

// Stores the new content bounds, moves and resizes the GTK window, fits the root to it and then
// reports the change. The stored bounds are updated at once and do not wait for the window
// manager.
OSStatus SetWindowBounds(WindowRef window, UInt32 region, const Rect& bounds)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    Rect content = bounds;
    // The reverse of GetWindowBounds: a structure top of 78 gives content from 100.
    if (region == kWindowStructureRgn && window->defProc == nullptr)
        content.top = static_cast<SInt16>(content.top + TitleBarHeight(window));
    Rect previous = window->bounds;
    window->bounds = content;
    int width = std::max(1, content.right - content.left);
    int height = std::max(1, content.bottom - content.top);
    gtk_window_move(GTK_WINDOW(window->window), content.left, content.top);
    gtk_window_resize(GTK_WINDOW(window->window), width, height);
    // The root fills the window, so it follows the new size; it sends its own bounds event ahead
    // of the window's.
    if (window->root != nullptr)
        HIViewSetFrame(window->root, CGRect{{0.0f, 0.0f}, {float(width), float(height)}});
    // Setting the same bounds again sends no event, so a handler that repeats them does not set
    // off an endless loop.
    if (std::memcmp(&previous, &content, sizeof content) != 0) {
        struct Change {
            WindowRef window;
            Rect previous;
            Rect current;
        } change{window, previous, content};
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, GetCurrentEventTime(), 0, &event) ==
            noErr) {
            SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &change.window);
            // Bit 0: the origin moved; bit 2: the size changed.
            UInt32 attributes = 0;
            // A pure move gives 1, a drag of the bottom right corner 4, and a change of both 5.
            if (previous.left != content.left || previous.top != content.top)
                attributes |= 1;
            if (previous.right - previous.left != content.right - content.left ||
                previous.bottom - previous.top != content.bottom - content.top)
                attributes |= 4;
            SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
            SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof(Rect), &change.previous);
            SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof(Rect), &change.current);
            SendEventToEventTarget(event, GetWindowEventTarget(window));
            ReleaseEvent(event);
        }
    }
    return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl)
{
    if (outControl == nullptr)
        return paramErr;
    *outControl = IsValidWindowPtr(window) ? window->root : nullptr;
    return *outControl != nullptr ? noErr : errInvalidWindowRef;
}

OSStatus SetWindowAlpha(WindowRef window, float alpha)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // Opacity is held between 0 and 1, and the clamped figure is what GetWindowAlpha returns.
    window->alpha = std::clamp(alpha, 0.0f, 1.0f);
    gtk_widget_set_opacity(window->window, window->alpha);
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, float* outAlpha)
{
    if (!IsValidWindowPtr(window) || outAlpha == nullptr)
        return errInvalidWindowRef;
    *outAlpha = window->alpha;
    return noErr;
}

// Lists the windows of a class, newest first, hidden ones included.
std::vector<WindowRef> GetWindowsOfClass(UInt32 windowClass)
{
    std::vector<WindowRef> found;
    for (WindowRef window : LiveWindows())
        if (window->windowClass == windowClass)
            found.push_back(window);
    // The live set is ordered by address, which says nothing about age, so the creation number
    // decides.
    std::sort(found.begin(), found.end(), [](WindowRef a, WindowRef b) { return a->order > b->order; });
    return found;
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // Focus can go only to a live control of this very window.
    if (control != nullptr && (!IsValidControlHandle(control) || control->window != window))
        return errUnknownControl;
    window->focus = control;
    if (control != nullptr) {
        // In a multi-line field the typing happens in the text view and not in the scroller around
        // it.
        GtkWidget* w = control->text != nullptr ? control->text : control->widget;
        if (w != nullptr)
            gtk_widget_grab_focus(w);
    }
    return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl)
{
    if (outControl == nullptr)
        return paramErr;
    *outControl = nullptr;
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // The toolkit's own focus wins: the user may have moved it.
    GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(window->window));
    if (focused != nullptr) {
        // Finds the control whose widget has the toolkit's focus and remembers it. If no control
        // matches, the last remembered one is returned.
        for (ControlRef control : LiveControls()) {
            if (control->window == window && (control->widget == focused || control->text == focused)) {
                window->focus = control;
                break;
            }
        }
    }
    *outControl = window->focus;
    return noErr;
}

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (button != nullptr && !IsValidControlHandle(button))
        return errUnknownControl;
    window->defaultButton = button;
    GtkWidget* widget = button != nullptr ? button->widget : nullptr;
    // GTK accepts a widget as default only if it has been marked as able to be one. A null button
    // clears the default.
    if (widget != nullptr)
        gtk_widget_set_can_default(widget, TRUE);
    gtk_window_set_default(GTK_WINDOW(window->window), widget);
    return noErr;
}

OSStatus SetWindowCancelButton(WindowRef window, ControlRef button)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (button != nullptr && !IsValidControlHandle(button))
        return errUnknownControl;
    window->cancelButton = button;
    return noErr;
}

// Saves the window's current picture as a PNG file; false when the window is invalid, was never
// realised or cannot be written.
bool SaveWindowScreenshot(WindowRef window, const std::string& path)
{
    if (!IsValidWindowPtr(window))
        return false;
    // Lets pending drawing finish, so the picture shows the latest state.
    PumpToolkit();
    GdkWindow* gdk = gtk_widget_get_window(window->window);
    if (gdk == nullptr)
        return false;
    int width = gdk_window_get_width(gdk);
    int height = gdk_window_get_height(gdk);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk, 0, 0, width, height);
    if (pixels == nullptr)
        return false;
    GError* error = nullptr;
    // The option list must end in a null of pointer type, hence the cast.
    gboolean saved = gdk_pixbuf_save(pixels, path.c_str(), "png", &error, static_cast<char*>(nullptr));
    if (error != nullptr)
        g_error_free(error);
    g_object_unref(pixels);
    return saved != FALSE;
}

void* GetWindowWidget(WindowRef window)
{
    return IsValidWindowPtr(window) ? window->window : nullptr;
}

// Attaches a sheet to its parent and makes it modal. A null or dead parent detaches it again and
// drops the modality.
void SetWindowSheetParent(WindowRef sheet, WindowRef parent)
{
    if (!IsValidWindowPtr(sheet))
        return;
    sheet->sheetParent = IsValidWindowPtr(parent) ? parent : nullptr;
    GtkWindow* gtkSheet = GTK_WINDOW(sheet->window);
    gtk_window_set_transient_for(gtkSheet, sheet->sheetParent != nullptr ? GTK_WINDOW(parent->window) : nullptr);
    gtk_window_set_modal(gtkSheet, sheet->sheetParent != nullptr);
}

// ---- controls

OSStatus CreateControl(WindowRef window, ControlRef parent, const Rect& bounds, ControlKind kind,
                       const char* classID, CFStringRef title, SInt32 value, SInt32 minimum, SInt32 maximum,
                       ControlRef* outControl)
{
    // Builds a control of any kind: checks the parent, creates the record, picks a GTK widget for
    // the kind, connects its signals and places it. The Create functions below are this call with
    // a fixed kind and class name.
    if (outControl == nullptr)
        return paramErr;
    *outControl = nullptr;
    // Without a parent the control goes under the root of its window. With neither, it is created
    // free-standing and can be embedded later.
    if (parent == nullptr && IsValidWindowPtr(window))
        parent = window->root;
    if (parent != nullptr && !IsValidControlHandle(parent))
        return errUnknownControl;
    // The parent decides the window, whatever was passed, so the two cannot disagree.
    if (parent != nullptr)
        window = parent->window;
    if (!InitToolkit())
        return errInvalidWindowRef;
    ControlRef control = NewControl(window, parent, bounds, kind, classID);
    control->title = UTF8(title);
    control->minimum = minimum;
    // An inverted range is closed up before clamping: minimum 5 and maximum 2 become 5 and 5.
    control->maximum = std::max(minimum, maximum);
    control->value = std::clamp(value, control->minimum, control->maximum);

    GtkWidget* w = nullptr;
    switch (kind.kind) {
    case kControlKindSlider:
        // The range here is a placeholder that ApplyValue replaces below.
        w = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 1);
        gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
        gtk_range_set_increments(GTK_RANGE(w), 1, 1);
        g_signal_connect(w, "value-changed", G_CALLBACK(OnSliderChanged), control);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnSliderPressed), control);
        g_signal_connect(w, "button-release-event", G_CALLBACK(OnSliderReleased), control);
        // Makes the handler above the default answer to the track event, so handlers installed by
        // the program can act before it.
        SetEventTargetStandardHandler(GetControlEventTarget(control), SliderStandardHandler, control);
        break;
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
        w = gtk_entry_new();
        // The text is set before the signals are connected, so the initial content is not
        // validated.
        gtk_entry_set_text(GTK_ENTRY(w), control->title.c_str());
        // From now on the entry holds the text, and a second copy in the title would go stale.
        control->title.clear();
        g_signal_connect(w, "key-press-event", G_CALLBACK(OnKeyPress), control);
        g_signal_connect_after(w, "key-press-event", G_CALLBACK(OnKeyApplied), control);
        g_signal_connect(w, "changed", G_CALLBACK(OnTextChanged), control);
        break;
    case kControlKindStaticText:
        w = gtk_label_new(control->title.c_str());
        gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        break;
    case kControlKindCheckBox:
        w = gtk_check_button_new_with_label(control->title.c_str());
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), control);
        break;
    case kControlKindPushButton:
    case kControlKindBevelButton:
        w = gtk_button_new_with_label(control->title.c_str());
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), control);
        g_signal_connect(w, "draw", G_CALLBACK(OnButtonDraw), control);
        break;
    case kControlKindPopupButton:
        w = gtk_combo_box_text_new();
        g_signal_connect(w, "changed", G_CALLBACK(OnPopupChanged), control);
        break;
    case kControlKindTabs:
        w = gtk_notebook_new();
        g_signal_connect(w, "switch-page", G_CALLBACK(OnSwitchPage), control);
        break;
    case kControlKindSeparator:
        w = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
        break;
    case kControlKindGroupBox:
        w = gtk_frame_new(control->title.empty() ? nullptr : control->title.c_str());
        break;
    case kControlKindCheckGroupBox: {
        w = gtk_frame_new(nullptr);
        GtkWidget* box = gtk_check_button_new_with_label(control->title.c_str());
        // The check box takes the place of the frame's label, and its toggles are reported as
        // those of the whole group.
        gtk_frame_set_label_widget(GTK_FRAME(w), box);
        g_signal_connect(box, "toggled", G_CALLBACK(OnToggled), control);
        break;
    }
    case kControlKindChasingArrows:
        w = gtk_spinner_new();
        gtk_spinner_start(GTK_SPINNER(w));
        break;
    case kControlKindRoundButton:
        w = gtk_button_new_with_label("?");
        // The style class asks the theme for a round shape.
        gtk_style_context_add_class(gtk_widget_get_style_context(w), "circular");
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), control);
        break;
    case kControlKindUserPane:
        w = gtk_drawing_area_new();
        // A drawing area gets no mouse events unless they are asked for.
        gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        g_signal_connect(w, "draw", G_CALLBACK(OnPaneDraw), control);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnPanePress), control);
        g_signal_connect(w, "key-press-event", G_CALLBACK(OnPaneKey), control);
        break;
    // Other kinds have no widget of their own and are just a holder for subcontrols; the functions
    // that use the widget allow for null.
    default:
        break;
    }
    control->widget = w;
    // Runs after the signals are connected, but under Quiet, so showing the first value looks like
    // no user action.
    ApplyValue(control);
    Realise(control);
    *outControl = control;
    return noErr;
}

OSStatus CreateSliderControl(WindowRef window, const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindSlider},
                         "com.apple.HISlider", nullptr, value, minimum, maximum, outControl);
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect& bounds, CFStringRef text, bool multiline,
                                      ControlRef* outControl)
{
    OSStatus status = CreateControl(window, nullptr, bounds,
                                    ControlKind{kControlKindSignatureApple, kControlKindEditUnicodeText},
                                    "com.apple.HITextField", text, 0, 0, 0, outControl);
    if (status == noErr && multiline) {
        ControlRef control = *outControl;
        // A multi-line field is a text view in the same place.
        std::string initial = GetText(control);
        // CreateControl has already placed a single-line entry, which must go before its
        // replacement can use the same holder.
        gtk_widget_destroy(control->widget);
        control->widget = gtk_scrolled_window_new(nullptr, nullptr);
        control->text = gtk_text_view_new();
        control->multiline = true;
        gtk_container_add(GTK_CONTAINER(control->widget), control->text);
        g_signal_connect(control->text, "key-press-event", G_CALLBACK(OnKeyPress), control);
        g_signal_connect_after(control->text, "key-press-event", G_CALLBACK(OnKeyApplied), control);
        // Text changes are signalled by the buffer of a text view, not by the view itself.
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->text)), "changed",
                         G_CALLBACK(OnTextChanged), control);
        // The text member is set by now, so this writes to the new view.
        SetText(control, initial);
        Realise(control);
    }
    return status;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect& bounds, CFStringRef text, ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindStaticText},
                         "com.apple.HIStaticTextView", text, 0, 0, 0, outControl);
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, SInt32 value,
                               ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindCheckBox},
                         "com.apple.HICheckBox", title, value, 0, 1, outControl);
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect& bounds, CFStringRef title, ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindPushButton},
                         "com.apple.HIPushButton", title, 0, 0, 1, outControl);
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, bool,
                               ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindGroupBox},
                         "com.apple.HIGroupBox", title, 0, 0, 0, outControl);
}

OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, SInt32 value, bool,
                                    bool, ControlRef* outControl)
{
    // The toolkit's check box always toggles itself.
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindCheckGroupBox},
                         "com.apple.HICheckBoxGroup", title, value, 0, 1, outControl);
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect& bounds, ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindChasingArrows},
                         "com.apple.HIChasingArrows", nullptr, 0, 0, 0, outControl);
}

OSStatus CreateRoundButtonControl(WindowRef window, const Rect& bounds, SInt16, const ControlButtonContentInfo* content,
                                  ControlRef* outControl)
{
    OSStatus status =
        CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindRoundButton},
                      "com.apple.HIRoundButton", nullptr, 0, 0, 1, outControl);
    // Without a usable icon the button keeps the question mark it was created with.
    if (status == noErr && content != nullptr && content->contentType == kControlContentIconRef &&
        IsValidIconRef(static_cast<IconRef>(content->iconRef))) {
        GtkWidget* image = gtk_image_new_from_pixbuf(GetIconPixbuf(static_cast<IconRef>(content->iconRef)));
        gtk_button_set_label(GTK_BUTTON((*outControl)->widget), nullptr);
        gtk_button_set_image(GTK_BUTTON((*outControl)->widget), image);
        // Themes may hide images in buttons, which would leave this one blank.
        gtk_button_set_always_show_image(GTK_BUTTON((*outControl)->widget), TRUE);
    }
    return status;
}

OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect& bounds, CFStringRef title,
                                         const ControlButtonContentInfo* content, UInt16 alignment,
                                         ControlRef* outControl)
{
    OSStatus status = CreatePushButtonControl(window, bounds, title, outControl);
    if (status == noErr && content != nullptr && content->contentType == kControlContentIconRef &&
        IsValidIconRef(static_cast<IconRef>(content->iconRef))) {
        GtkButton* button = GTK_BUTTON((*outControl)->widget);
        // The title stays, and the icon stands on the side that the alignment names.
        gtk_button_set_image(button, gtk_image_new_from_pixbuf(GetIconPixbuf(static_cast<IconRef>(content->iconRef))));
        gtk_button_set_image_position(button, alignment == kControlPushButtonIconOnRight ? GTK_POS_RIGHT : GTK_POS_LEFT);
        gtk_button_set_always_show_image(button, TRUE);
    }
    return status;
}

namespace {

// Enters the function into the framework table at start-up, so it can be found by name. Callers
// must cast the pointer back to this exact signature.
const host::system::FrameworkFunctionRegistration kRoundButtonRegistration{
    "Carbon.framework", "CreateRoundButtonControl",
    reinterpret_cast<host::system::FrameworkFunction>(&CreateRoundButtonControl)};

} // namespace

OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, ControlRef* outControl)
{
    return CreateUserPaneControl(window, bounds, 0, outControl);
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, UInt32 features, ControlRef* outControl)
{
    OSStatus status =
        CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindUserPane},
                      "com.apple.HIUserPane", nullptr, 0, 0, 0, outControl);
    if (status == noErr) {
        ControlRef pane = *outControl;
        pane->features = features;
        // Only a pane made to support focus can take it or receive key events; OnPanePress decides
        // separately whether a click gives it.
        if ((features & kControlSupportsFocus) != 0) {
            gtk_widget_set_can_focus(pane->widget, TRUE);
            gtk_widget_add_events(pane->widget, GDK_KEY_PRESS_MASK);
        }
    }
    return status;
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect& bounds, CFStringRef title, ControlRef* outControl)
{
    return CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindPopupButton},
                         "com.apple.HIPopupButton", title, 0, 0, 0, outControl);
}

// Creates the tab control and one empty page for each title. The pages only provide the tabs:
// controls embedded later go into the holder and not into a page.
OSStatus CreateTabsControl(WindowRef window, const Rect& bounds, const std::vector<std::string>& titles,
                           ControlRef* outControl)
{
    OSStatus status =
        CreateControl(window, nullptr, bounds, ControlKind{kControlKindSignatureApple, kControlKindTabs},
                      "com.apple.HITabbedView", nullptr, 0, 0, 0, outControl);
    if (status != noErr)
        return status;
    ControlRef control = *outControl;
    {
        // Adding the first page makes the notebook switch to it, which would otherwise be reported
        // as a choice by the user.
        Quiet quiet(control);
        for (const std::string& title : titles) {
            GtkWidget* page = gtk_fixed_new();
            gtk_notebook_append_page(GTK_NOTEBOOK(control->widget), page, gtk_label_new(title.c_str()));
            gtk_widget_show_all(page);
        }
    }
    // Three titles give a range of 1 to 3 with the first selected; no titles leave 0 throughout.
    // The fields are set directly, so no value event is sent.
    control->minimum = titles.empty() ? 0 : 1;
    control->maximum = static_cast<SInt32>(titles.size());
    control->value = control->minimum;
    ApplyValue(control);
    return noErr;
}

// Destroys a control together with its subcontrols; a dead handle or a window's root is ignored.
void DisposeControl(ControlRef control)
{
    if (!IsValidControlHandle(control))
        return;
    if (control->window != nullptr && control->window->root == control)
        return; // the root goes with its window
    DestroyControl(control);
}

bool IsValidControlHandle(ControlRef control)
{
    return control != nullptr && LiveControls().count(control) != 0;
}

// Moves a control under another container. Its frame keeps its numbers, which now count from the
// new container, so the control may appear elsewhere on screen.
OSStatus EmbedControl(ControlRef control, ControlRef container)
{
    if (!IsValidControlHandle(control) || !IsValidControlHandle(container) || control == container)
        return errUnknownControl;
    // Walks up from the container: meeting the control on the way means it would become its own
    // ancestor, and every walk up the tree would then loop forever.
    for (ControlRef up = container; up != nullptr; up = up->parent)
        if (up == control)
            return paramErr;
    g_object_ref(control->holder);
    // A GTK widget can have only one container, so it leaves the old one before PlaceHolder puts
    // it into the new.
    if (GtkWidget* old = gtk_widget_get_parent(control->holder))
        gtk_container_remove(GTK_CONTAINER(old), control->holder);
    if (control->parent != nullptr) {
        auto& siblings = control->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
    }
    control->parent = container;
    control->window = container->window;
    container->children.push_back(control);
    // Events the control leaves unhandled now go to the new container.
    SetEventTargetParent(GetControlEventTarget(control), GetControlEventTarget(container));
    PlaceHolder(control);
    g_object_unref(control->holder);
    return noErr;
}

ControlRef GetControlSuperview(ControlRef control)
{
    return IsValidControlHandle(control) ? control->parent : nullptr;
}

UInt16 CountSubControls(ControlRef control)
{
    return IsValidControlHandle(control) ? static_cast<UInt16>(control->children.size()) : 0;
}

OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub)
{
    if (outSub == nullptr)
        return paramErr;
    *outSub = nullptr;
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    // Numbers run from 1 to the count of direct children; 0 is refused, which also keeps the
    // subtraction below from wrapping.
    if (index < 1 || index > control->children.size())
        return paramErr;
    *outSub = control->children[index - 1];
    return noErr;
}

WindowRef GetControlOwner(ControlRef control)
{
    return IsValidControlHandle(control) ? control->window : nullptr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* outKind)
{
    if (!IsValidControlHandle(control) || outKind == nullptr)
        return errUnknownControl;
    *outKind = control->kind;
    return noErr;
}

CFStringRef HIObjectCopyClassID(ControlRef control)
{
    // The caller owns the returned string.
    return IsValidControlHandle(control) ? MakeString(control->classID) : nullptr;
}

SInt32 GetControl32BitValue(ControlRef control)
{
    return IsValidControlHandle(control) ? control->value : 0;
}

SInt32 GetControl32BitMinimum(ControlRef control)
{
    return IsValidControlHandle(control) ? control->minimum : 0;
}

SInt32 GetControl32BitMaximum(ControlRef control)
{
    return IsValidControlHandle(control) ? control->maximum : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value)
{
    if (IsValidControlHandle(control))
        SetValueField(control, value, control->minimum, control->maximum);
}

void SetControl32BitMinimum(ControlRef control, SInt32 value)
{
    // A minimum above the maximum pushes the maximum up: 20 on a range of 0 to 10 gives 20 to 20,
    // and the value follows to 20.
    if (IsValidControlHandle(control))
        SetValueField(control, control->value, value, std::max(value, control->maximum));
}

void SetControl32BitMaximum(ControlRef control, SInt32 value)
{
    // Likewise downwards: a maximum of 2 on a range of 5 to 10 gives 2 to 2, with the value 2.
    if (IsValidControlHandle(control))
        SetValueField(control, control->value, std::min(value, control->minimum), value);
}

bool IsControlEnabled(ControlRef control)
{
    return IsValidControlHandle(control) && control->enabled;
}

// Shared by enabling and disabling; a call that changes nothing sends no event.
static OSStatus SetEnabled(ControlRef control, bool enabled)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (control->enabled == enabled)
        return noErr;
    control->enabled = enabled;
    // Applied to the holder, so embedded controls are greyed along with it while their own enabled
    // flags stay as they were.
    gtk_widget_set_sensitive(control->holder, enabled);
    SendControlEvent(control, kEventClassControl, kEventControlEnabledStateChanged);
    return noErr;
}

OSStatus EnableControl(ControlRef control)
{
    return SetEnabled(control, true);
}

OSStatus DisableControl(ControlRef control)
{
    return SetEnabled(control, false);
}

bool IsControlVisible(ControlRef control)
{
    return IsValidControlHandle(control) && control->visible;
}

OSStatus SetControlVisibility(ControlRef control, bool visible, bool)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (control->visible == visible)
        return noErr;
    control->visible = visible;
    // Hiding the holder hides the subcontrols as well, yet IsControlVisible looks only at a
    // control's own flag.
    gtk_widget_set_visible(control->holder, visible);
    SendControlEvent(control, kEventClassControl, kEventControlVisibilityChanged);
    return noErr;
}

// Gives the caller a new string to release. For an edit field this is the stored title and not the
// typed text, which comes from GetControlData.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle)
{
    if (outTitle == nullptr)
        return paramErr;
    *outTitle = nullptr;
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    *outTitle = MakeString(control->title);
    return *outTitle != nullptr ? noErr : memFullErr;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    std::string text = UTF8(title);
    // An unchanged title neither touches the widget nor sends an event.
    if (text == control->title)
        return noErr;
    control->title = text;
    ApplyTitle(control);
    SendControlEvent(control, kEventClassControl, kEventControlTitleChanged);
    return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    control->commandID = commandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID)
{
    if (!IsValidControlHandle(control) || outCommandID == nullptr)
        return errUnknownControl;
    *outCommandID = control->commandID;
    return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID& id)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    control->id = id;
    return noErr;
}

OSStatus GetControlID(ControlRef control, ControlID* outID)
{
    if (!IsValidControlHandle(control) || outID == nullptr)
        return errUnknownControl;
    *outID = control->id;
    return noErr;
}

OSStatus HIViewGetFrame(ControlRef control, CGRect* outFrame)
{
    if (!IsValidControlHandle(control) || outFrame == nullptr)
        return errUnknownControl;
    *outFrame = control->frame;
    return noErr;
}

// Every move or resize of a control goes through here. The frame is stored and the widget placed
// before the event, so handlers see the final state.
OSStatus HIViewSetFrame(ControlRef control, const CGRect& frame)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    CGRect previous = control->frame;
    control->frame = frame;
    PlaceHolder(control);
    // Repeating the same frame sends no event, which keeps a handler that lays out its own control
    // from triggering itself without end.
    if (std::memcmp(&previous, &frame, sizeof frame) != 0) {
        struct Change {
            CGRect previous;
            CGRect current;
        } change{previous, frame};
        SendControlEvent(control, kEventClassControl, kEventControlBoundsChanged, [](EventRef event, void* data) {
            auto* c = static_cast<Change*>(data);
            SetEventParameter(event, kEventParamPreviousBounds, typeHIRect, sizeof(CGRect), &c->previous);
            SetEventParameter(event, kEventParamCurrentBounds, typeHIRect, sizeof(CGRect), &c->current);
        }, &change);
    }
    return noErr;
}

// Gives the frame in window coordinates, rounded to whole points; a dead handle gives an empty
// rectangle.
void GetControlBounds(ControlRef control, Rect* outBounds)
{
    if (outBounds == nullptr)
        return;
    *outBounds = Rect{0, 0, 0, 0};
    if (!IsValidControlHandle(control))
        return;
    CGPoint origin = control->parent != nullptr ? ConvertControlPointToWindow(control->parent, control->frame.origin)
                                                : control->frame.origin;
    outBounds->left = static_cast<SInt16>(std::lround(origin.x));
    outBounds->top = static_cast<SInt16>(std::lround(origin.y));
    // The right edge starts from the rounded left one, so the width does not vary with the
    // position: left 10.4 and width 20.3 give 10 and 30.
    outBounds->right = static_cast<SInt16>(outBounds->left + std::lround(control->frame.size.width));
    outBounds->bottom = static_cast<SInt16>(outBounds->top + std::lround(control->frame.size.height));
}

void SetControlBounds(ControlRef control, const Rect& bounds)
{
    if (!IsValidControlHandle(control))
        return;
    CGPoint parentOrigin =
        control->parent != nullptr ? ConvertControlPointToWindow(control->parent, CGPoint{0, 0}) : CGPoint{0, 0};
    // The reverse of GetControlBounds: with the parent's content starting at 50, a left edge of 60
    // becomes a frame at 10.
    HIViewSetFrame(control, CGRect{{bounds.left - parentOrigin.x, bounds.top - parentOrigin.y},
                                   {static_cast<float>(bounds.right - bounds.left),
                                    static_cast<float>(bounds.bottom - bounds.top)}});
}

CGPoint ConvertControlPointToWindow(ControlRef control, CGPoint point)
{
    // Each step adds the control's place in its parent and takes off its own scroll offset. A
    // point at 5 in a control at 30, whose parent sits at 100 and is scrolled by 10, gives 5 + 30
    // + 100 - 10 = 125.
    for (ControlRef c = control; IsValidControlHandle(c); c = c->parent) {
        point.x += c->frame.origin.x - c->boundsOrigin.x;
        point.y += c->frame.origin.y - c->boundsOrigin.y;
    }
    return point;
}

// Scrolls a control's content. The children's frames stay as they are; only their holders are
// placed anew against the new origin, and no bounds event is sent.
OSStatus HIViewSetBoundsOrigin(ControlRef control, CGPoint origin)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (control->boundsOrigin.x == origin.x && control->boundsOrigin.y == origin.y)
        return noErr;
    control->boundsOrigin = origin;
    for (ControlRef child : control->children)
        PlaceHolder(child);
    HIViewSetNeedsDisplay(control, true);
    return noErr;
}

CGPoint HIViewGetBoundsOrigin(ControlRef control)
{
    return IsValidControlHandle(control) ? control->boundsOrigin : CGPoint{0, 0};
}

OSStatus HIViewScrollRect(ControlRef control, const CGRect*, CGFloat dx, CGFloat dy)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    // The toolkit redraws rather than moving pixels.
    if (dx != 0 || dy != 0)
        HIViewSetNeedsDisplay(control, true);
    return noErr;
}

// Text tags go straight to the widget and the tab tag to the notebook; everything else is kept as
// a copy of the bytes under its part and tag.
OSStatus SetControlData(ControlRef control, ControlPartCode part, OSType tag, size_t size, const void* data)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (size != 0 && data == nullptr)
        return paramErr;
    if (IsTextKind(control) && tag == kControlEditTextCFStringTag) {
        // The data is the string reference itself, so its size is that of a pointer and not the
        // length of the text.
        if (size != sizeof(CFStringRef))
            return errDataSizeMismatch;
        CFStringRef text = nullptr;
        // Copying avoids any demand on the alignment of the caller's data.
        std::memcpy(&text, data, sizeof text);
        SetText(control, UTF8(text));
        return noErr;
    }
    if (IsTextKind(control) && tag == kControlEditTextTextTag) {
        // The size gives the length, so the bytes need no terminator.
        SetText(control, std::string(static_cast<const char*>(data), size));
        return noErr;
    }
    if (control->kind.kind == kControlKindTabs && tag == kControlTabInfoTag) {
        // The part names the tab, counted from 1.
        if (size != sizeof(ControlTabInfoRecV1) || part < 1)
            return errDataSizeMismatch;
        ControlTabInfoRecV1 info{};
        std::memcpy(&info, data, sizeof info);
        auto* notebook = GTK_NOTEBOOK(control->widget);
        Quiet quiet(control);
        // Setting a later tab first creates the missing ones with empty labels: part 3 on a single
        // page adds two.
        while (gtk_notebook_get_n_pages(notebook) < part) {
            GtkWidget* page = gtk_fixed_new();
            gtk_notebook_append_page(notebook, page, gtk_label_new(""));
            gtk_widget_show_all(page);
        }
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, part - 1);
        gtk_notebook_set_tab_label_text(notebook, page, UTF8(info.name).c_str());
        // Adding a page may have switched the notebook, so the stored value is shown again.
        ApplyValue(control);
        return noErr;
    }
    const auto* bytes = static_cast<const UInt8*>(data);
    // Replaces earlier bytes under the same key. Pointers inside the data are copied as they are,
    // so what they refer to must stay alive.
    control->data[{part, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

// A null buffer asks for the size alone. Otherwise the buffer must have exactly that size, so a
// caller asks first or knows the type.
OSStatus GetControlData(ControlRef control, ControlPartCode part, OSType tag, size_t bufferSize, void* buffer,
                        size_t* outActualSize)
{
    if (outActualSize != nullptr)
        *outActualSize = 0;
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (IsTextKind(control) && tag == kControlEditTextCFStringTag) {
        if (outActualSize != nullptr)
            *outActualSize = sizeof(CFStringRef);
        if (buffer == nullptr)
            return noErr;
        if (bufferSize != sizeof(CFStringRef))
            return errDataSizeMismatch;
        // A new string is made on each call, and the caller has to release it.
        CFStringRef text = MakeString(GetText(control));
        std::memcpy(buffer, &text, sizeof text);
        return text != nullptr ? noErr : memFullErr;
    }
    if (IsTextKind(control) && tag == kControlEditTextTextTag) {
        std::string text = GetText(control);
        if (outActualSize != nullptr)
            *outActualSize = text.size();
        if (buffer == nullptr)
            return noErr;
        // The length is in UTF-8 bytes without a terminator, so an accented letter counts as two.
        if (bufferSize != text.size())
            return errDataSizeMismatch;
        std::memcpy(buffer, text.data(), text.size());
        return noErr;
    }
    auto found = control->data.find({part, tag});
    if (found == control->data.end())
        return errDataNotSupported;
    if (outActualSize != nullptr)
        *outActualSize = found->second.size();
    if (buffer == nullptr)
        return noErr;
    if (bufferSize != found->second.size())
        return errDataSizeMismatch;
    // An empty entry may have a null data pointer, which memcpy must not be given.
    if (!found->second.empty())
        std::memcpy(buffer, found->second.data(), found->second.size());
    return noErr;
}

OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, size_t* outSize)
{
    if (outSize == nullptr)
        return paramErr;
    // With a null buffer GetControlData reports the size and copies nothing.
    return GetControlData(control, part, tag, 0, nullptr, outSize);
}

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size, const void* data)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    if (size != 0 && data == nullptr)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    control->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

// Unlike GetControlData this accepts a buffer of another size: it copies what fits and reports the
// full length. With 8 bytes stored and room for 4, 4 are copied and 8 reported.
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize,
                            UInt32* outActualSize, void* buffer)
{
    if (outActualSize != nullptr)
        *outActualSize = 0;
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    auto found = control->properties.find({creator, tag});
    if (found == control->properties.end())
        return controlPropertyNotFoundErr;
    UInt32 stored = static_cast<UInt32>(found->second.size());
    if (outActualSize != nullptr)
        *outActualSize = stored;
    if (buffer != nullptr && stored != 0)
        std::memcpy(buffer, found->second.data(), std::min(stored, bufferSize));
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, UInt32* outSize)
{
    return GetControlProperty(control, creator, tag, 0, outSize, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    // Removing a property that is not there is reported and not ignored.
    return control->properties.erase({creator, tag}) != 0 ? noErr : controlPropertyNotFoundErr;
}

// Returns the number of the new entry, counted from 1 like the popup's value, or 0 for a dead
// handle. The control's minimum and maximum are not touched here.
UInt16 AppendPopupItem(ControlRef popup, const std::string& text)
{
    if (!IsValidControlHandle(popup))
        return 0;
    popup->items.push_back(text);
    if (popup->widget != nullptr && GTK_IS_COMBO_BOX_TEXT(popup->widget)) {
        Quiet quiet(popup);
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(popup->widget), text.c_str());
    }
    return static_cast<UInt16>(popup->items.size());
}

void RemoveAllPopupItems(ControlRef popup)
{
    if (!IsValidControlHandle(popup))
        return;
    popup->items.clear();
    if (popup->widget != nullptr && GTK_IS_COMBO_BOX_TEXT(popup->widget)) {
        // Clearing the list drops the selection, which the combo box signals as a change.
        Quiet quiet(popup);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(popup->widget));
    }
}

std::string GetPopupItemText(ControlRef popup, UInt16 index)
{
    // Numbers outside 1 to the count give an empty string.
    if (!IsValidControlHandle(popup) || index < 1 || index > popup->items.size())
        return std::string();
    return popup->items[index - 1];
}

UInt16 CountPopupItems(ControlRef popup)
{
    return IsValidControlHandle(popup) ? static_cast<UInt16>(popup->items.size()) : 0;
}

void HIViewSetNeedsDisplay(ControlRef control, bool needsDisplay)
{
    // Requests a redraw of the holder and all in it; false does not cancel one already queued.
    if (IsValidControlHandle(control) && needsDisplay)
        gtk_widget_queue_draw(control->holder);
}

OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseline)
{
    if (outBaseline != nullptr)
        *outBaseline = 0;
    if (outRect == nullptr)
        return paramErr;
    *outRect = Rect{0, 0, 0, 0};
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    // The top left corner stays where it is; only the size below is replaced by the widget's
    // natural one. A control without a widget keeps its present bounds.
    GetControlBounds(control, outRect);
    if (control->widget == nullptr)
        return noErr;
    GtkRequisition minimum{};
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(control->widget, &minimum, &natural);
    outRect->right = static_cast<SInt16>(outRect->left + natural.width);
    outRect->bottom = static_cast<SInt16>(outRect->top + natural.height);
    if (outBaseline != nullptr)
        *outBaseline = static_cast<SInt16>(gtk_widget_get_allocated_baseline(control->widget));
    return noErr;
}

// Reports the usable area of the main monitor and still succeeds without one, giving a rectangle
// 1024 wide and 768 high.
OSStatus GetAvailableWindowPositioningBounds(Rect* outBounds)
{
    if (outBounds == nullptr)
        return paramErr;
    *outBounds = Rect{0, 0, 768, 1024};
    if (!InitToolkit())
        return noErr;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    // Some displays name no primary monitor, so the first one stands in.
    if (monitor == nullptr && display != nullptr)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return noErr;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    *outBounds = Rect{static_cast<SInt16>(area.y), static_cast<SInt16>(area.x),
                      static_cast<SInt16>(area.y + area.height), static_cast<SInt16>(area.x + area.width)};
    return noErr;
}

OSStatus RepositionWindow(WindowRef window, WindowRef parent, UInt32 method)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (method < kWindowCenterOnMainScreen || method > kWindowAlertPositionOnParentWindowScreen)
        return paramErr;
    // The method constants run in threes, so 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1: cascaded
    // on the parent window. The range check above keeps both figures within 0 to 2.
    const UInt32 place = (method - 1) / 3;  // 0 centred, 1 cascaded, 2 alert position
    const UInt32 within = (method - 1) % 3; // 0 main screen, 1 parent window, 2 parent's screen
    Rect area{};
    // Only this variant needs a live parent; the two screen variants both take the available
    // screen area.
    if (within == 1) {
        if (!IsValidWindowPtr(parent))
            return errInvalidWindowRef;
        GetWindowBounds(parent, kWindowStructureRgn, &area);
    } else {
        GetAvailableWindowPositioningBounds(&area);
    }
    Rect frame{};
    GetWindowBounds(window, kWindowStructureRgn, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    constexpr int kCascadeOffset = 20;
    // Half of the spare room goes on each side: 400 in 1024 starts at 312. A window larger than
    // the area gets a start before its edge.
    int left = area.left + (areaWidth - width) / 2;
    int top = area.top + (areaHeight - height) / 2;
    if (place == 1) {
        left = area.left + kCascadeOffset;
        top = area.top + kCascadeOffset;
    } else if (place == 2) {
        // Alerts sit higher, with a third of the spare room above: 300 in 768 starts at 156, where
        // centring would give 234.
        top = area.top + (areaHeight - height) / 3;
    }
    const Rect placed{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(top + height),
                      static_cast<SInt16>(left + width)};
    // The frame was measured as structure and must be set as structure, or the window would be off
    // by its title bar.
    return SetWindowBounds(window, kWindowStructureRgn, placed);
}

OSStatus ChangeWindowAttributes(WindowRef window, UInt32 setAttributes, UInt32 clearAttributes)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // A bit cannot be both set and cleared in one call.
    if (setAttributes & clearAttributes)
        return paramErr;
    window->attributes = (window->attributes | setAttributes) & ~clearAttributes;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, UInt32* outAttributes)
{
    if (!IsValidWindowPtr(window) || outAttributes == nullptr)
        return errInvalidWindowRef;
    *outAttributes = window->attributes;
    return noErr;
}

UInt32 GetDblTime()
{
    gint milliseconds = 500;
    if (InitToolkit()) {
        if (GtkSettings* settings = gtk_settings_get_default())
            g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
    }
    // Converts milliseconds to sixtieths of a second, rounding down: 500 gives 30. Without the
    // toolkit's setting, 500 is assumed.
    return static_cast<UInt32>(milliseconds) * 60u / 1000u;
}

OSStatus SetControlAction(ControlRef control, ControlActionProcPtr action)
{
    if (!IsValidControlHandle(control))
        return errUnknownControl;
    // Called by ValueChangedByUser as the value changes during a drag; null turns it off.
    control->action = action;
    return noErr;
}

ControlActionProcPtr GetControlAction(ControlRef control)
{
    return IsValidControlHandle(control) ? control->action : nullptr;
}

bool IsControlTracking(ControlRef control)
{
    return IsValidControlHandle(control) && control->tracking;
}

bool IsControlHighlighted(ControlRef control)
{
    if (!IsValidControlHandle(control) || control->widget == nullptr)
        return false;
    // The pressed flag is set just by sliders; for other widgets the toolkit's active state tells.
    return control->pressed || (gtk_widget_get_state_flags(control->widget) & GTK_STATE_FLAG_ACTIVE) != 0;
}

void* GetControlWidget(ControlRef control)
{
    if (!IsValidControlHandle(control))
        return nullptr;
    // For a multi-line field this is the text view, as in SetKeyboardFocus, and not the scroller.
    // The widget still belongs to the control, so it is not to be kept after the control is
    // disposed of.
    return control->text != nullptr ? control->text : control->widget;
}

} // namespace host::ui
