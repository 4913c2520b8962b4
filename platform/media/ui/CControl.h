#pragma once

#include "CoreBindings/Bindings/CBControlBinding.h"
#include "platform/media/ui/CHIView.h"

// A control: value, range, title and state, and the binding that mirrors
// them into a key-value store once the control object made the control.
class CControl : public CHIView {
public:
    // Wraps an existing control (no binding is made for it).
    explicit CControl(ControlRef control);
    // No control yet: a derived class makes one and calls AttachControl.
    CControl();

    virtual SInt32 GetMinimum();
    virtual void SetMinimum(SInt32 value);
    virtual SInt32 GetMaximum();
    virtual void SetMaximum(SInt32 value);
    virtual SInt32 GetValue();
    virtual void SetValue(SInt32 value);
    virtual CString GetValueText();
    virtual void SetValueText(const CString& text);
    // Called by SetVisible when the visibility really changed.
    virtual void VisibilityChanged();

    OSStatus HandleControlDraw(CCarbonEvent& event) override;

    // Takes a control this object made, with a binding for it.
    void AttachControl(ControlRef control);
    ControlRef GetControlRef() const { return GetHIViewRef(); }
    // The control's binding; null for wrapped controls. It goes with the
    // control.
    CBControlBinding* GetBinding() const { return fBinding; }

    void AddSubview(CControl* control);
    void SetKeyboardFocus(SInt16 part);
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    bool IsVisible() const;
    void SetVisible(bool visible);
    void SetTitle(const CString& title);
    void SetCommandID(UInt32 commandID);
    bool GetBoolValue() { return GetValue() != 0; }

    static CControl* FromControlRef(ControlRef control);
    static CControl* GetFocusedControl(WindowRef window);
    CControl* GetSubControl(UInt16 index);

private:
    CBControlBinding* fBinding = nullptr;
};
