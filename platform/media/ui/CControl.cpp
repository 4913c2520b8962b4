/*
 * Forwards value, range, title and state calls to the toolkit control behind the view, and finds
 * or makes the control object for a given reference. A derived class that starts without a control
 * creates one and hands it to AttachControl, which also sets up the binding. The text accessors go
 * through the virtual value accessors, so an override of those changes both.
 */
#include "platform/media/ui/CControl.h"

#include "platform/foundation/services/ViewClasses.h"

using namespace host::ui;

CControl::CControl(ControlRef control) : CHIView(control)
{
    AddEventType(kEventClassControl, kEventControlHit);
}

CControl::CControl() : CHIView(nullptr)
{
    AddEventType(kEventClassControl, kEventControlHit);
}

SInt32 CControl::GetMinimum()
{
    return GetControl32BitMinimum(GetControlRef());
}

void CControl::SetMinimum(SInt32 value)
{
    SetControl32BitMinimum(GetControlRef(), value);
}

SInt32 CControl::GetMaximum()
{
    return GetControl32BitMaximum(GetControlRef());
}

void CControl::SetMaximum(SInt32 value)
{
    SetControl32BitMaximum(GetControlRef(), value);
}

SInt32 CControl::GetValue()
{
    return GetControl32BitValue(GetControlRef());
}

void CControl::SetValue(SInt32 value)
{
    SetControl32BitValue(GetControlRef(), value);
}

CString CControl::GetValueText()
{
    CString text;
    // The number is signed: a value of 0xFFFFFFFF from an override such as the colour picker's
    // reads "-1".
    text.Format("%d", static_cast<int>(GetValue()));
    return text;
}

void CControl::SetValueText(const CString& text)
{
    SetValue(text.GetIntValue());
}

void CControl::VisibilityChanged() {}

OSStatus CControl::HandleControlDraw(CCarbonEvent&)
{
    return host::events::kEventNotHandledErr;
}

void CControl::AttachControl(ControlRef control)
{
    SetHIViewRef(control);
    // The binding is made on the first attach; a later attach points the same binding at the new
    // control.
    if (fBinding == nullptr)
        fBinding = new CBControlBinding();
    fBinding->SetControl(control);
}

void CControl::AddSubview(CControl* control)
{
    CHIView::AddSubview(control);
}

void CControl::SetKeyboardFocus(SInt16 part)
{
    WindowRef window = GetWindow();
    if (window != nullptr)
        host::ui::SetKeyboardFocus(window, GetControlRef(), part);
}

void CControl::SetEnabled(bool enabled)
{
    if (enabled)
        EnableControl(GetControlRef());
    else
        DisableControl(GetControlRef());
}

bool CControl::IsEnabled() const
{
    return IsControlEnabled(GetControlRef());
}

bool CControl::IsVisible() const
{
    return IsControlVisible(GetControlRef());
}

void CControl::SetVisible(bool visible)
{
    // Visibility is read back from the control instead of trusting the argument, so a request that
    // changes nothing does not call VisibilityChanged.
    bool before = IsVisible();
    SetControlVisibility(GetControlRef(), visible, true);
    if (IsVisible() != before)
        VisibilityChanged();
}

void CControl::SetTitle(const CString& title)
{
    SetControlTitleWithCFString(GetControlRef(), title.GetCFString());
}

void CControl::SetCommandID(UInt32 commandID)
{
    SetControlCommandID(GetControlRef(), commandID);
}

// Gives null when the view's wrapper is not a CControl.
CControl* CControl::FromControlRef(ControlRef control)
{
    return dynamic_cast<CControl*>(WrapView(control, true));
}

CControl* CControl::GetFocusedControl(WindowRef window)
{
    ControlRef focus = nullptr;
    if (GetKeyboardFocus(window, &focus) != noErr || focus == nullptr)
        return nullptr;
    return FromControlRef(focus);
}

CControl* CControl::GetSubControl(UInt16 index)
{
    CHIView* view = GetSubview(index);
    if (view == nullptr)
        return nullptr;
    if (auto* control = dynamic_cast<CControl*>(view))
        return control;
    // A plain view's wrapper gives way to a control object for the same view.
    ControlRef sub = view->GetHIViewRef();
    // The reference is fetched before the wrapper is deleted, and the property is removed before
    // the new object wraps the same view. Pointers to the old wrapper are invalid after this call.
    delete view;
    RemoveControlProperty(sub, kViewPropertyCreator, kViewPropertyObject);
    return new CControl(sub);
}
