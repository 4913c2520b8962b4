/*
 * Wraps a Unicode text field and reports edits and the Return key to callbacks and listeners. The
 * toolkit calls KeyFilter and Validate, which post framework events to the main queue instead of
 * calling out directly; HandleEvent receives them later and runs the callbacks.
 * SetNotificationTarget must have stored the control's event target for the posts to reach this
 * object, and Setup does so whenever a control exists.
 */
#include "platform/media/ui/CEditText.h"

#include <cstring>

using namespace host::ui;
namespace ev = host::events;

namespace {

constexpr OSType kEditTextSingleLineTag = FourCharCodeOf("sglc");
constexpr OSType kEditTextSelectionTag = FourCharCodeOf("sele");

} // namespace

CEditText::CEditText(WindowRef window, const CRect& bounds, const CString& text, bool, bool, bool singleLine)
{
    ControlRef control = nullptr;
    if (CreateEditUnicodeTextControl(window, bounds, text.GetCFString(), !singleLine, &control) == noErr) {
        AttachControl(control);
        SetDataBoolean(0, kEditTextSingleLineTag, singleLine);
    }
    fReturnEndsEditing = singleLine;
    Setup();
}

CEditText::CEditText(ControlRef control) : CControl(control)
{
    // A wrapped field is treated as single-line, so Return and Enter finish editing.
    fReturnEndsEditing = true;
    Setup();
}

void CEditText::Setup()
{
    AddEventType(kEventClassFrameworkControl, kEventTextFieldModified);
    fTextChanged = nullptr;
    fReturn = nullptr;
    if (GetControlRef() != nullptr)
        SetNotificationTarget(ev::GetControlEventTarget(GetControlRef()));
}

void CEditText::SetEditable(bool editable)
{
    SetEnabled(editable);
}

// If the data has another size, out keeps its old contents.
void CEditText::GetSelection(ControlEditTextSelectionRec* out)
{
    if (out == nullptr)
        return;
    std::vector<UInt8> bytes = GetDataBytes(0, kEditTextSelectionTag);
    // Only a record of exactly the stored size is copied.
    if (bytes.size() == sizeof(ControlEditTextSelectionRec))
        std::memcpy(out, bytes.data(), sizeof *out);
}

void CEditText::SetSelection(const ControlEditTextSelectionRec* selection)
{
    if (selection == nullptr)
        return;
    SetData(0, kEditTextSelectionTag, sizeof *selection, selection);
    Invalidate(true, false);
}

void CEditText::SetNotificationTarget(EventTargetRef target)
{
    fNotificationTarget = target;
    // SetData gets the address of a variable that holds the function pointer, hence the local
    // copies. Both functions are static and find their field again through the control.
    ControlKeyFilterProcPtr filter = KeyFilter;
    SetData(0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
    ControlEditTextValidationProcPtr validation = Validate;
    SetData(0, kControlEditTextValidationProcTag, sizeof validation, &validation);
}

void CEditText::SetTextChangedCallback(Callback callback, void* userData)
{
    if (GetControlRef() != nullptr)
        SetNotificationTarget(ev::GetControlEventTarget(GetControlRef()));
    AddEventType(kEventClassFrameworkControl, kEventTextFieldModified);
    fTextChanged = callback;
    fTextChangedData = userData;
}

void CEditText::SetReturnCallback(Callback callback, void* userData)
{
    // In a multi-line field Return belongs to the text, so the callback is not stored.
    if (!fReturnEndsEditing)
        return;
    if (GetControlRef() != nullptr)
        SetNotificationTarget(ev::GetControlEventTarget(GetControlRef()));
    AddEventType(kEventClassFrameworkControl, kEventTextFieldFinished);
    fReturn = callback;
    fReturnData = userData;
}

CString CEditText::GetValueText()
{
    return GetDataCFString(0, kControlEditTextCFStringTag);
}

void CEditText::SetValueText(const CString& text)
{
    // The whole text in bytes, however many a character takes.
    std::string bytes = text.GetStdString(kCFStringEncodingUTF8);
    SetData(0, kControlEditTextTextTag, bytes.size(), bytes.data());
    Invalidate(true, false);
}

// Queues the event, so the handler runs after the toolkit callback has returned.
void CEditText::PostNotification(UInt32 kind)
{
    CCarbonEvent event(kEventClassFrameworkControl, kind);
    event.SetDirectObjectControl(GetControlRef());
    event.SetPostTarget(fNotificationTarget);
    event.PostTo(ev::GetMainEventQueue(), ev::kEventPriorityStandard);
}

ControlKeyFilterResult CEditText::KeyFilter(ControlRef control, SInt16*, SInt16* charCode, UInt32*)
{
    auto* field = dynamic_cast<CEditText*>(WrapView(control, false));
    if (field == nullptr || charCode == nullptr)
        return kControlKeyFilterPassKey;
    // Character codes 13 (Return) and 3 (Enter) are blocked so that they do not enter the text.
    if (field->fReturnEndsEditing && (*charCode == 13 || *charCode == 3)) {
        field->PostNotification(kEventTextFieldFinished);
        return kControlKeyFilterBlockKey;
    }
    // The filter runs before the key reaches the text; because the notice is queued, a callback
    // that reads the text later can see the edit.
    field->PostNotification(kEventTextFieldModified);
    return kControlKeyFilterPassKey;
}

void CEditText::Validate(ControlRef control)
{
    if (auto* field = dynamic_cast<CEditText*>(WrapView(control, false)))
        field->PostNotification(kEventTextFieldModified);
}

OSStatus CEditText::HandleEvent(CCarbonEvent& event)
{
    if (event.IsClass(kEventClassFrameworkControl)) {
        if (event.IsKind(kEventTextFieldModified)) {
            if (fTextChanged != nullptr)
                fTextChanged(this, fTextChangedData);
            // Listeners are told even when no callback is set.
            BroadcastMessage(kMsgTextChanged, this);
        } else if (event.IsKind(kEventTextFieldFinished) && fReturnEndsEditing) {
            if (fReturn != nullptr)
                fReturn(this, fReturnData);
        }
    }
    // Reported as not handled even after a callback ran, so other handlers can still receive the
    // event.
    return ev::kEventNotHandledErr;
}
