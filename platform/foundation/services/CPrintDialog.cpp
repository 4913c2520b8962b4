/*
 * Shows the print dialog, as a sheet on a parent window or as an application-modal dialog, and
 * broadcasts the user's answer. Fire calls Prepare, which has EnsureSession make the printing
 * objects, and then opens the dialog. The modal form has its answer on return; a sheet answers
 * through SheetDone, which finds the object by a property stored on the window. Both paths end in
 * ReportAnswer.
 */
#include "platform/foundation/services/CPrintDialog.h"

#include "host/ui/Controls.h"
#include "host/ui/Dialogs.h"
#include "platform/foundation/system/CDebugLog.h"

using namespace host::ui;

CPrintDialog::~CPrintDialog()
{
    if (fPageFormat != nullptr)
        PMRelease(fPageFormat);
    if (fPrintSession != nullptr)
        PMRelease(fPrintSession);
    if (fPrintSettings != nullptr)
        PMRelease(fPrintSettings);
    // A window that outlives the dialog no longer leads to it.
    if (fParentWindow != nullptr && IsValidWindowPtr(fParentWindow)) {
        CPrintDialog* stored = nullptr;
        UInt32 size = 0;
        // The property is cleared only if it still holds this object, since another dialog on the
        // same window may have stored its own pointer there.
        if (GetWindowProperty(fParentWindow, kPrintDialogWindowCreator, kPrintDialogWindowProperty, sizeof stored,
                              &size, &stored) == noErr &&
            stored == this) {
            CPrintDialog* none = nullptr;
            SetWindowProperty(fParentWindow, kPrintDialogWindowCreator, kPrintDialogWindowProperty, sizeof none, &none);
        }
    }
    Remove();
}

OSStatus CPrintDialog::EnsureSession()
{
    OSStatus status = noErr;
    // Objects from an earlier call are kept, so the page format and settings carry over to the
    // next dialog. The session comes first because the defaults are fetched through it.
    if (fPrintSession == nullptr && (status = PMCreateSession(&fPrintSession)) != noErr)
        return status;
    if (fPageFormat == nullptr) {
        if ((status = PMCreatePageFormat(&fPageFormat)) != noErr)
            return status;
        if ((status = PMSessionDefaultPageFormat(fPrintSession, fPageFormat)) != noErr)
            return status;
    }
    if (fPrintSettings == nullptr) {
        if ((status = PMCreatePrintSettings(&fPrintSettings)) != noErr)
            return status;
        if ((status = PMSessionDefaultPrintSettings(fPrintSession, fPrintSettings)) != noErr)
            return status;
    }
    PMSessionValidatePageFormat(fPrintSession, fPageFormat, nullptr);
    return noErr;
}

OSStatus CPrintDialog::Prepare(UInt32 mode)
{
    const OSStatus status = EnsureSession();
    if (status != noErr)
        return status;
    fResult.kind = mode;
    if (fParentWindow != nullptr) {
        SelectWindow(fParentWindow);
        CPrintDialog* self = this;
        // The window holds just a pointer, and SheetDone has no other way to reach this object, so
        // it is stored before sheets are requested.
        SetWindowProperty(fParentWindow, kPrintDialogWindowCreator, kPrintDialogWindowProperty, sizeof self, &self);
        return PMSessionUseSheets(fPrintSession, fParentWindow, &CPrintDialog::SheetDone);
    }
    return noErr;
}

void CPrintDialog::GetResolution(PMResolution& out)
{
    out = PMResolution{0.0, 0.0};
    // Set to zero again on failure, so a partly written value cannot reach the caller.
    if (fPageFormat == nullptr || PMGetResolution(fPageFormat, &out) != noErr)
        out = PMResolution{0.0, 0.0};
}

void CPrintDialog::Fire()
{
    // A listener that calls Fire during the broadcast is turned away, so fResult keeps its values
    // for the listeners still to come.
    if (fBusy)
        return;
    Remove();
    const OSStatus status = Prepare(kPrintDialogModePrint);
    if (status != noErr) {
        CDebugLog::GetInstance()->Log("CPrintDialog", kLogWarning, "no printing system (%d): the print dialog is not shown",
                                      int(status));
        fResult.kind = 0;
        return;
    }
    Boolean accepted = false;
    if (PMSessionPrintDialog(fPrintSession, fPrintSettings, fPageFormat, &accepted) != noErr) {
        fResult.kind = 0;
        return;
    }
    // A sheet answers through SheetDone; the application-modal dialog has
    // answered already.
    if (fParentWindow == nullptr)
        ReportAnswer(accepted);
}

void CPrintDialog::ReportAnswer(bool accepted)
{
    fResult.accepted = accepted ? 1 : 0;
    fBusy = 1;
    // Listeners get a pointer to the member itself and must read kind during the broadcast,
    // because it goes back to 0 right after.
    BroadcastMessage(kMsgPrintDialogResult, &fResult);
    fBusy = 0;
    fResult.kind = 0;
}

void CPrintDialog::SheetDone(PMPrintSession, WindowRef window, Boolean accepted)
{
    CPrintDialog* dialog = nullptr;
    UInt32 size = 0;
    // The destructor leaves a null pointer in the property, so an answer that comes after the
    // dialog is gone is dropped here.
    if (window == nullptr ||
        GetWindowProperty(window, kPrintDialogWindowCreator, kPrintDialogWindowProperty, sizeof dialog, &size,
                          &dialog) != noErr ||
        size != sizeof dialog || dialog == nullptr)
        return;
    dialog->ReportAnswer(accepted != 0);
}
