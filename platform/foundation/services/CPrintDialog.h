#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/foundation/threads/CTimerTask.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// Sent when a print or page-setup dialog is dismissed, with the dialog result.
inline constexpr UInt32 kMsgPrintDialogResult = 0x70647265; // 'pdre'

// The print dialog: shown from its timer, its result broadcast to listeners.
// Printing Manager objects are made on first use, never by the constructor.
class CPrintDialog : public CMsgBroadcaster, public CTimerTask {
public:
    struct DialogResult {
        UInt32 reserved = 0; // stays 0
        UInt32 kind = 0;     // the kind of dialog shown, 0 for none
        UInt8 accepted = 0;
    };

    CPrintDialog() = default;
    ~CPrintDialog() override = default;

    // Does nothing while a result is being broadcast; otherwise removes the
    // timer and shows the dialog. No printing system exists here, so the
    // session cannot be made: the dialog is not shown, as on a system
    // without printing, and nothing is broadcast.
    void Fire() override;

    WindowRef GetParentWindow() const { return fParentWindow; }
    const DialogResult& GetResult() const { return fResult; }
    bool IsBusy() const { return fBusy != 0; }
    bool HasPrintingObjects() const { return fPageFormat || fPrintSession || fPrintSettings; }

private:
    WindowRef fParentWindow = nullptr;
    DialogResult fResult;
    UInt8 fBusy = 0;
    void* fPageFormat = nullptr;
    void* fPrintSession = nullptr;
    void* fPrintSettings = nullptr;
};
