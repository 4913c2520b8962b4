/*
 * Shows alerts, sheets, a colour chooser and modal windows on GTK, and keeps per-window data such
 * as properties and resize limits. Calls that must give an answer run the toolkit in a loop until
 * a flag set by a GTK response handler, or by the quit call, ends them; sheets return at once and
 * report later by events. Alerts on show sit in one shared list, and window data in a table keyed
 * by window, so other code can find and answer or end what is running. This state has no locks and
 * belongs to the toolkit's thread. Handlers run inside these loops and can dispose windows, so
 * window records are looked up again after a loop.
 */
#include "host/ui/Dialogs.h"

#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using namespace host::events;

namespace host::ui {

namespace {

// One alert on the heap, listed from MakeAlert until its answer is dealt with. A modal alert is
// freed by RunStandardAlert, which still reads the result after the response; a sheet has nobody
// waiting and is freed in OnResponse.
struct Alert {
    GtkWidget* dialog = nullptr;
    ShownAlert shown;
    SInt16 result = 0;
    bool done = false;
    // Sheets: where the command goes.
    EventTargetRef target = nullptr;
    bool sheet = false;
};

// Order is creation order, newest last, which NewestOpenAlert relies on.
std::vector<Alert*>& ShownAlerts()
{
    static std::vector<Alert*> alerts;
    return alerts;
}

// What is remembered for a window beside the toolkit's own state. modalDepth counts the modal
// loops running for it, nested ones included, and quit asks the innermost of them to end.
struct WindowExtras {
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    HISize minimum{0.0f, 0.0f};
    HISize maximum{32767.0f, 32767.0f};
    int modalDepth = 0;
    bool quit = false;
};

std::map<WindowRef, WindowExtras>& Extras()
{
    static std::map<WindowRef, WindowExtras> extras;
    return extras;
}

// Makes a record with default limits on first use, so even a query adds one, and null means the
// window is not valid. Map entries stay in place when others come or go, but a record dies with
// its window: do not hold the pointer while events are handled.
WindowExtras* ExtrasOf(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return nullptr;
    // Windows disposed since are forgotten here too.
    for (auto it = Extras().begin(); it != Extras().end();)
        it = IsValidWindowPtr(it->first) ? std::next(it) : Extras().erase(it);
    return &Extras()[window];
}

GtkMessageType MessageType(UInt16 alertType)
{
    switch (alertType) {
    case kAlertStopAlert:
        return GTK_MESSAGE_ERROR;
    case kAlertNoteAlert:
        return GTK_MESSAGE_INFO;
    case kAlertCautionAlert:
        return GTK_MESSAGE_WARNING;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// Turns the pressed item into a command event for the sheet's target. The target is checked first
// because it may have gone away while the sheet was open.
void SendSheetCommand(EventTargetRef target, SInt16 item)
{
    if (target == nullptr || !IsEventTargetValid(target))
        return;
    HICommand command;
    command.commandID = item == kAlertStdAlertOKButton ? kHICommandOK
                        : item == kAlertStdAlertCancelButton ? kHICommandCancel
                                                             : kHICommandOther;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), 0, &event) != noErr)
        return;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, target);
    // Balances CreateEvent, whether or not a handler took the event.
    ReleaseEvent(event);
}

void Forget(Alert* alert)
{
    auto& alerts = ShownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), alert), alerts.end());
}

void OnResponse(GtkDialog*, gint response, gpointer data)
{
    auto* alert = static_cast<Alert*>(data);
    // A second response to the same dialog is ignored, so the first answer stands.
    if (alert->done)
        return;
    // Closing the dialog counts as its cancel button when it has one, else the default.
    SInt16 item = kAlertStdAlertOKButton;
    // Button responses are the item numbers 1 to 3. GTK's own responses are negative, so closing
    // the dialog falls through to the choice below.
    if (response >= 1 && response <= 3)
        item = SInt16(response);
    else if (!alert->shown.buttons[1].empty())
        item = kAlertStdAlertCancelButton;
    alert->result = item;
    alert->done = true;
    if (alert->sheet) {
        Forget(alert);
        // The target is copied out because the alert is deleted before the command goes out.
        // Sending last means a handler may open another alert or dispose the parent with this
        // sheet already gone from the list and the screen.
        EventTargetRef target = alert->target;
        gtk_widget_destroy(alert->dialog);
        delete alert;
        SendSheetCommand(target, item);
    }
}

Alert* MakeAlert(GtkWindow* parent, UInt16 alertType, const std::string& message, const std::string& explanation,
                 const AlertButtons& buttons)
{
    auto* alert = new Alert;
    // The text goes in through "%s", so a percent sign in a message is shown as it is and not read
    // as a format.
    alert->dialog = gtk_message_dialog_new(parent, parent != nullptr ? GTK_DIALOG_MODAL : GtkDialogFlags(0),
                                           MessageType(alertType), GTK_BUTTONS_NONE, "%s", message.c_str());
    if (!explanation.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(alert->dialog), "%s", explanation.c_str());
    alert->shown.message = message;
    alert->shown.explanation = explanation;
    // Indexed by item number minus one: default, cancel, other. An empty string marks a button the
    // alert lacks; the default falls back to "OK".
    alert->shown.buttons = {buttons.defaultText != nullptr ? buttons.defaultText : "OK",
                            buttons.cancelText != nullptr ? buttons.cancelText : "",
                            buttons.otherText != nullptr ? buttons.otherText : ""};
    // Other, cancel, then the default on the right, as the platform lays them out.
    if (buttons.otherText != nullptr)
        gtk_dialog_add_button(GTK_DIALOG(alert->dialog), buttons.otherText, kAlertStdAlertOtherButton);
    if (buttons.cancelText != nullptr)
        gtk_dialog_add_button(GTK_DIALOG(alert->dialog), buttons.cancelText, kAlertStdAlertCancelButton);
    gtk_dialog_add_button(GTK_DIALOG(alert->dialog), alert->shown.buttons[0].c_str(), kAlertStdAlertOKButton);
    gtk_dialog_set_default_response(GTK_DIALOG(alert->dialog), kAlertStdAlertOKButton);
    g_signal_connect(alert->dialog, "response", G_CALLBACK(OnResponse), alert);
    ShownAlerts().push_back(alert);
    return alert;
}

bool AlertDone(void* data)
{
    return static_cast<Alert*>(data)->done;
}

// Also true once the window is disposed, so a modal loop cannot outlive its window.
bool ModalDone(void* data)
{
    auto window = static_cast<WindowRef>(data);
    WindowExtras* extras = ExtrasOf(window);
    return extras == nullptr || extras->quit;
}

void SendToParent(WindowRef parent, UInt32 kind, WindowRef sheet)
{
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), 0, &event) != noErr)
        return;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof sheet, &sheet);
    SendEventToEventTarget(event, GetWindowEventTarget(parent));
    ReleaseEvent(event);
}

std::map<WindowRef, WindowRef>& SheetParents()
{
    static std::map<WindowRef, WindowRef> parents;
    return parents;
}

} // namespace

namespace {

// Lives on the stack of GetColor, which does not return before the response has come and the
// dialog is destroyed.
struct ColourChooser {
    GtkWidget* dialog = nullptr;
    gint response = 0;
    bool done = false;
};

// The innermost chooser on show; GetColor puts the outer one back when a nested one ends.
ColourChooser* gShownChooser = nullptr;

void OnChooserResponse(GtkDialog*, gint response, gpointer data)
{
    auto* chooser = static_cast<ColourChooser*>(data);
    chooser->response = response;
    chooser->done = true;
}

} // namespace

// Blocks until the chooser is answered. Returns true and writes the colour on OK; any other
// response leaves out untouched.
bool GetColor(const std::string& prompt, const RGBColor& in, RGBColor* out)
{
    if (out == nullptr || !InitToolkit())
        return false;
    ColourChooser chooser;
    chooser.dialog = gtk_color_chooser_dialog_new(prompt.c_str(), nullptr);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser.dialog), FALSE);
    // 16-bit components become fractions of 65535, so 65535 gives 1.0 and 0 gives 0.0.
    GdkRGBA start{in.red / 65535.0, in.green / 65535.0, in.blue / 65535.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser.dialog), &start);
    g_signal_connect(chooser.dialog, "response", G_CALLBACK(OnChooserResponse), &chooser);
    ColourChooser* outer = gShownChooser;
    gShownChooser = &chooser;
    gtk_window_set_modal(GTK_WINDOW(chooser.dialog), TRUE);
    gtk_widget_show_all(chooser.dialog);
    // The flag ends the wait, not the end of a time slice: a slice that runs out just starts
    // another.
    while (!chooser.done)
        RunToolkitFor(0.5, [](void* c) { return static_cast<ColourChooser*>(c)->done; }, &chooser);
    gShownChooser = outer;
    bool confirmed = chooser.response == GTK_RESPONSE_OK;
    if (confirmed) {
        GdkRGBA chosen{};
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser.dialog), &chosen);
        // Clamping keeps the conversion within 16 bits; the fraction is cut off, so 0.5 gives
        // 32767.5 and then 32767.
        auto component = [](double v) { return UInt16(std::clamp(v, 0.0, 1.0) * 65535.0); };
        *out = RGBColor{component(chosen.red), component(chosen.green), component(chosen.blue)};
    }
    gtk_widget_destroy(chooser.dialog);
    PumpToolkit();
    return confirmed;
}

// A null colour cancels. False means no chooser is open or the shown one already has its answer.
bool AnswerShownColorChooser(const RGBColor* colour)
{
    if (gShownChooser == nullptr || gShownChooser->done)
        return false;
    if (colour != nullptr) {
        GdkRGBA chosen{colour->red / 65535.0, colour->green / 65535.0, colour->blue / 65535.0, 1.0};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(gShownChooser->dialog), &chosen);
    }
    // GTK runs the response handler within this call, so the chooser is already marked done on
    // return; GetColor then leaves its loop.
    gtk_dialog_response(GTK_DIALOG(gShownChooser->dialog), colour != nullptr ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    return true;
}

// Blocks until a button is chosen and returns its item number, or 0 when the toolkit cannot start.
SInt16 RunStandardAlert(UInt16 alertType, const std::string& message, const std::string& explanation,
                        const AlertButtons& buttons)
{
    if (!InitToolkit())
        return 0;
    Alert* alert = MakeAlert(nullptr, alertType, message, explanation, buttons);
    // With no parent, MakeAlert leaves the dialog non-modal, so it is made modal here.
    gtk_window_set_modal(GTK_WINDOW(alert->dialog), TRUE);
    gtk_widget_show_all(alert->dialog);
    while (!alert->done)
        RunToolkitFor(0.5, AlertDone, alert);
    SInt16 result = alert->result;
    Forget(alert);
    gtk_widget_destroy(alert->dialog);
    delete alert;
    PumpToolkit();
    return result;
}

// The newest alert not answered yet: an answered one stays listed until its
// modal loop notices, and must not be seen or pressed a second time.
Alert* NewestOpenAlert()
{
    auto& alerts = ShownAlerts();
    for (auto at = alerts.rbegin(); at != alerts.rend(); ++at)
        if (!(*at)->done)
            return *at;
    return nullptr;
}

bool GetShownAlert(ShownAlert* out)
{
    Alert* alert = NewestOpenAlert();
    if (alert == nullptr)
        return false;
    if (out != nullptr)
        *out = alert->shown;
    return true;
}

bool PressShownAlertButton(SInt16 item)
{
    Alert* alert = NewestOpenAlert();
    if (alert == nullptr || item < 1 || item > 3)
        return false;
    // A button the alert does not have cannot be pressed: item 2 looks at buttons[1], which is
    // empty without a cancel button.
    if (alert->shown.buttons[size_t(item - 1)].empty())
        return false;
    // For a sheet, OnResponse deletes the alert during this call, so it must not be touched
    // afterwards.
    gtk_dialog_response(GTK_DIALOG(alert->dialog), item);
    return true;
}

// Returns at once; the answer arrives as a command event at the target, or at the parent window's
// target when none is given. OnResponse then frees the alert.
OSStatus ShowStandardSheet(WindowRef parent, UInt16 alertType, const std::string& message,
                           const std::string& explanation, const AlertButtons& buttons, EventTargetRef target)
{
    if (!IsValidWindowPtr(parent))
        return errInvalidWindowRef;
    Alert* alert =
        MakeAlert(GTK_WINDOW(GetWindowWidget(parent)), alertType, message, explanation, buttons);
    alert->sheet = true;
    alert->target = target != nullptr ? target : GetWindowEventTarget(parent);
    gtk_widget_show_all(alert->dialog);
    return noErr;
}

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent)
{
    if (!IsValidWindowPtr(sheet) || !IsValidWindowPtr(parent) || sheet == parent)
        return errInvalidWindowRef;
    SetWindowSheetParent(sheet, parent);
    SheetParents()[sheet] = parent;
    // The parent hears of the sheet after it is attached and recorded but before it is shown, so
    // its handler can still prepare.
    SendToParent(parent, kEventWindowSheetOpening, sheet);
    ShowWindow(sheet);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet)
{
    if (!IsValidWindowPtr(sheet))
        return errInvalidWindowRef;
    auto found = SheetParents().find(sheet);
    if (found == SheetParents().end())
        return errInvalidWindowRef;
    WindowRef parent = found->second;
    // Removed before the event is sent: a handler that hides the same sheet again gets
    // errInvalidWindowRef instead of a second closing event.
    SheetParents().erase(found);
    // A parent disposed in the meantime gets no event, but the sheet is still hidden and detached.
    if (IsValidWindowPtr(parent))
        SendToParent(parent, kEventWindowSheetClosing, sheet);
    HideWindow(sheet);
    SetWindowSheetParent(sheet, nullptr);
    return noErr;
}

// Blocks until QuitAppModalLoopForWindow is called or the window is disposed; both return noErr.
// Loops may nest on one window.
OSStatus RunAppModalLoopForWindow(WindowRef window)
{
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    extras->modalDepth++;
    extras->quit = false;
    gtk_window_set_modal(GTK_WINDOW(GetWindowWidget(window)), TRUE);
    while (!ModalDone(window))
        RunToolkitFor(0.5, ModalDone, window);
    // Looked up afresh, since the window and its record may have gone during the loop. Clearing
    // quit makes one request end one loop: at depth 2 the inner loop ends, the depth becomes 1 and
    // the outer loop runs on. The modal flag is dropped when the depth reaches 0.
    if (WindowExtras* still = ExtrasOf(window)) {
        still->modalDepth--;
        still->quit = false;
        if (still->modalDepth == 0)
            gtk_window_set_modal(GTK_WINDOW(GetWindowWidget(window)), FALSE);
    }
    return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window)
{
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    // Without a running loop the request is dropped, still with noErr.
    if (extras->modalDepth > 0)
        extras->quit = true;
    return noErr;
}

bool IsWindowInModalLoop(WindowRef window)
{
    WindowExtras* extras = ExtrasOf(window);
    return extras != nullptr && extras->modalDepth > 0;
}

// Replaces any earlier value under the same creator and tag. Size 0 stores an empty property,
// which is later found with size 0 and is not the same as a missing one.
OSStatus SetWindowProperty(WindowRef window, OSType creator, OSType tag, UInt32 size, const void* data)
{
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    if (size != 0 && data == nullptr)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    extras->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, OSType creator, OSType tag, UInt32 size, UInt32* actualSize,
                           void* data)
{
    if (actualSize != nullptr)
        *actualSize = 0;
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    auto found = extras->properties.find({creator, tag});
    if (found == extras->properties.end())
        return controlPropertyNotFoundErr;
    // Reports the stored size even when less is copied: with 8 bytes stored and room for 4, 4 are
    // copied and 8 reported. Null data just asks for the size.
    if (actualSize != nullptr)
        *actualSize = UInt32(found->second.size());
    if (data != nullptr && !found->second.empty())
        std::memcpy(data, found->second.data(), std::min<size_t>(size, found->second.size()));
    return noErr;
}

// A null limit keeps its earlier value. Both limits are sent each time because GTK replaces the
// whole set of hints; fractions are cut off.
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minimum, const HISize* maximum)
{
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    if (minimum != nullptr)
        extras->minimum = *minimum;
    if (maximum != nullptr)
        extras->maximum = *maximum;
    GdkGeometry hints{};
    hints.min_width = int(extras->minimum.width);
    hints.min_height = int(extras->minimum.height);
    hints.max_width = int(extras->maximum.width);
    hints.max_height = int(extras->maximum.height);
    gtk_window_set_geometry_hints(GTK_WINDOW(GetWindowWidget(window)), nullptr, &hints,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    return noErr;
}

OSStatus GetWindowResizeLimits(WindowRef window, HISize* minimum, HISize* maximum)
{
    WindowExtras* extras = ExtrasOf(window);
    if (extras == nullptr)
        return errInvalidWindowRef;
    if (minimum != nullptr)
        *minimum = extras->minimum;
    if (maximum != nullptr)
        *maximum = extras->maximum;
    return noErr;
}

} // namespace host::ui
