#pragma once

#include "host/ui/Printing.h"
#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/foundation/threads/CTimerTask.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// Sent when a print or page-setup dialog is dismissed, with the address of
// the dialog's result.
inline constexpr UInt32 kMsgPrintDialogResult = 0x70647265; // 'pdre'
// The window property that leads a print sheet back to its dialog.
inline constexpr OSType kPrintDialogWindowCreator = 0x4357696E; // 'CWin'
inline constexpr OSType kPrintDialogWindowProperty = 0x50726944; // 'PriD'
// The running request of the print dialog.
inline constexpr UInt32 kPrintDialogModePrint = 2;

// The print dialog: shown from its timer, its result broadcast to listeners.
// Printing objects are made on first use, never by the constructor. Without
// a printing system the session cannot be made and the dialog shows nothing.
class CPrintDialog : public CMsgBroadcaster, public CTimerTask {
public:
    struct DialogResult {
        UInt32 reserved = 0; // stays 0
        UInt32 kind = 0;     // the mode of the running request, 0 for none
        UInt8 accepted = 0;  // the user's answer of the last dialog
    };

    CPrintDialog() = default;
    ~CPrintDialog() override;

    // Does nothing while a result is being broadcast; otherwise removes the
    // timer and shows the print dialog, as a sheet when a window is set.
    void Fire() override;

    // Makes what is missing of session, page format and print settings; the
    // first failing status.
    OSStatus EnsureSession();
    // The session, the mode, and with a window the sheet set up for it.
    OSStatus Prepare(UInt32 mode);
    // Horizontal and vertical resolution of the page format; zero when unknown.
    void GetResolution(host::ui::PMResolution& out);

    // The window the sheet goes on; none for an application-modal dialog.
    void SetParentWindow(WindowRef window) { fParentWindow = window; }
    WindowRef GetParentWindow() const { return fParentWindow; }
    host::ui::PMPageFormat GetPageFormat() const { return fPageFormat; }
    host::ui::PMPrintSession GetPrintSession() const { return fPrintSession; }
    host::ui::PMPrintSettings GetPrintSettings() const { return fPrintSettings; }
    const DialogResult& GetResult() const { return fResult; }
    bool IsBusy() const { return fBusy != 0; }
    bool HasPrintingObjects() const { return fPageFormat || fPrintSession || fPrintSettings; }

    // The sheet's answer: reaches the dialog of the window's 'PriD' property;
    // a window without one is ignored.
    static void SheetDone(host::ui::PMPrintSession session, WindowRef window, Boolean accepted);

private:
    void ReportAnswer(bool accepted);

    WindowRef fParentWindow = nullptr;
    DialogResult fResult;
    UInt8 fBusy = 0;
    host::ui::PMPageFormat fPageFormat = nullptr;
    host::ui::PMPrintSession fPrintSession = nullptr;
    host::ui::PMPrintSettings fPrintSettings = nullptr;
};
