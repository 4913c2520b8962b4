/*
 * Makes a group box in plain or check-box form, or wraps an existing one and works out its form
 * from the control's kind.
 */
#include "platform/media/ui/CGroupBox.h"

CGroupBox::CGroupBox(WindowRef window, const CRect& bounds, const CString& title, bool checkBoxForm, bool primary)
    : fCheckBoxForm(checkBoxForm)
{
    ControlRef control = nullptr;
    const OSStatus status =
        checkBoxForm ? host::ui::CreateCheckGroupBoxControl(window, bounds, title.GetCFString(), 1, primary, true, &control)
                     : host::ui::CreateGroupBoxControl(window, bounds, title.GetCFString(), primary, &control);
    // If creation fails nothing is attached, and the object exists without a control.
    if (status == noErr)
        AttachControl(control);
}

CGroupBox::CGroupBox(ControlRef control) : CControl(control)
{
    host::ui::ControlKind kind{};
    fCheckBoxForm = host::ui::GetControlKind(control, &kind) == noErr && kind.kind == host::ui::kControlKindCheckGroupBox;
}
