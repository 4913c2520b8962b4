#pragma once

#include "host/ui/Controls.h"

#include <string>
#include <vector>

// Standard alerts and sheets, modal loops and window extras on the toolkit.
// Main thread only.
namespace host::ui {

enum : UInt16 { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
// Items of an alert: the default, cancel and other buttons.
enum : SInt16 { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2, kAlertStdAlertOtherButton = 3 };
// Commands a standard sheet sends to its target.
constexpr UInt32 kHICommandOK = FourCharCodeOf("ok  ");
constexpr UInt32 kHICommandCancel = FourCharCodeOf("not!");
constexpr UInt32 kHICommandOther = FourCharCodeOf("othr");

struct AlertButtons {
    // Null: the standard text for the default button, none for the others.
    const char* defaultText = nullptr;
    const char* cancelText = nullptr;
    const char* otherText = nullptr;
};

// Shows a modal alert and runs the toolkit and the host event loop (timers
// and events) until a button is pressed; the item hit.
SInt16 RunStandardAlert(UInt16 alertType, const std::string& message, const std::string& explanation,
                        const AlertButtons& buttons);

// The alert or sheet on screen (the newest not yet answered), for those who
// drive it: its texts and its buttons' texts in item order (empty for absent
// buttons).
struct ShownAlert {
    std::string message;
    std::string explanation;
    std::vector<std::string> buttons;
};
bool GetShownAlert(ShownAlert* out);
// Presses a button of the shown alert or sheet, as a click does.
bool PressShownAlertButton(SInt16 item);

// A sheet with the alert's texts on the parent window; the button pressed
// reaches the target as a command event (OK, cancel, other), and the sheet
// closes.
OSStatus ShowStandardSheet(WindowRef parent, UInt16 alertType, const std::string& message,
                           const std::string& explanation, const AlertButtons& buttons, EventTargetRef target);

// The colour chooser: runs the toolkit's colour dialog with the prompt as
// its title, starting from the colour given; true with the chosen colour
// when the user confirmed.
bool GetColor(const std::string& prompt, const RGBColor& in, RGBColor* out);
// Answers the colour dialog on screen, as the user does: confirms the colour
// given, or cancels with null. False when none is shown.
bool AnswerShownColorChooser(const RGBColor* colour);

// Sheets: the window shows attached to the parent, modal to it; the parent
// is sent kEventWindowSheetOpening and, when it is hidden, kEventWindowSheetClosing.
constexpr UInt32 kEventWindowSheetOpening = 90;
constexpr UInt32 kEventWindowSheetClosing = 92;
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
OSStatus HideSheetWindow(WindowRef sheet);

// Runs the toolkit and the host event loop until QuitAppModalLoopForWindow.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
bool IsWindowInModalLoop(WindowRef window);

OSStatus SetWindowProperty(WindowRef window, OSType creator, OSType tag, UInt32 size, const void* data);
OSStatus GetWindowProperty(WindowRef window, OSType creator, OSType tag, UInt32 size, UInt32* actualSize,
                           void* data);
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minimum, const HISize* maximum);
OSStatus GetWindowResizeLimits(WindowRef window, HISize* minimum, HISize* maximum);

} // namespace host::ui
