#pragma once

#include "CoreBindings/Core/CBKeyValueBinding.h"
#include "host/ui/Controls.h"

// Mirrors six properties of one control into keys of the same names
// ("value", "minimum", "maximum", "enabled", "visible", "title") by listening
// to the control's events, and pushes values set on those keys back into the
// control. It destroys itself when the control is disposed.
class CBControlBinding : public CBKeyValueBinding {
public:
    explicit CBControlBinding(ControlRef theControl = nullptr);
    ~CBControlBinding() override;

    CBString GetDescription() const override;
    void SetValue(const CBString& theKeyName, const CBValue& theValue) override;

    void SetControl(ControlRef theControl);
    ControlRef GetControl() const { return mControl; }
    void ReadControlProperty(const CBString& theKeyName);

private:
    static OSStatus EventHandler(host::events::EventHandlerCallRef theCall, host::events::EventRef theEvent, void* userData);
    void HandleControlEvent(host::events::EventRef theEvent, UInt32 theKind);
    OSStatus HandleKeyboardEvent(host::events::EventRef theEvent, UInt32 theKind);

    ControlRef mControl = nullptr;
    host::events::EventHandlerRef mEventHandler = nullptr;
    bool mIsEditText = false;
    bool mIsStaticText = false;
    bool mWritesEnabled = true;
};
