#include "platform/media/ui/CPushButton.h"

namespace {

constexpr SInt16 kButtonPart = 10;

} // namespace

CPushButton::CPushButton(WindowRef window, const CRect& bounds, const CString& title)
{
    ControlRef control = nullptr;
    if (host::ui::CreatePushButtonControl(window, bounds, title.GetCFString(), &control) == noErr)
        AttachControl(control);
}

CPushButton::CPushButton(ControlRef control) : CControl(control) {}

void CPushButton::SetDefaultButton(bool isDefault)
{
    SetDataBoolean(kButtonPart, FourCharCodeOf("dflt"), isDefault);
    if (WindowRef window = GetWindow())
        host::ui::SetWindowDefaultButton(window, isDefault ? GetControlRef() : nullptr);
}

void CPushButton::SetCancelButton(bool isCancel)
{
    SetDataBoolean(kButtonPart, FourCharCodeOf("cncl"), isCancel);
    if (WindowRef window = GetWindow())
        host::ui::SetWindowCancelButton(window, isCancel ? GetControlRef() : nullptr);
}
