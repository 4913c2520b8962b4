/*
 * An edit control that is also a message broadcaster, with one callback slot for text changes and
 * another for Return. KeyFilter and Validate are static and get a bare ControlRef, so no field
 * object is handed to them.
 */
#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/ui/CControl.h"

constexpr UInt32 kMsgTextChanged = FourCharCodeOf("txtC");

// Both ends are 16-bit, so a position past 32767 can't be expressed.
struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

// An edit field that tells of each key it passes ('Ttfm', then 'txtC') and,
// when Return ends editing, of the end of editing ('Ttfn').
class CEditText : public CControl, public CMsgBroadcaster {
public:
    using Callback = void (*)(CEditText* field, void* userData);

    CEditText(WindowRef window, const CRect& bounds, const CString& text, bool password, bool inlineInput,
              bool singleLine);
    // Wraps a control that exists already; explicit keeps a ControlRef from turning silently into
    // a field.
    explicit CEditText(ControlRef control);

    OSStatus HandleEvent(CCarbonEvent& event) override;
    CString GetValueText() override;
    void SetValueText(const CString& text) override;

    virtual void SetEditable(bool editable);
    virtual void GetSelection(ControlEditTextSelectionRec* out);
    virtual void SetSelection(const ControlEditTextSelectionRec* selection);
    virtual void SetNotificationTarget(EventTargetRef target);
    virtual void SetTextChangedCallback(Callback callback, void* userData);
    virtual void SetReturnCallback(Callback callback, void* userData);

    bool ReturnEndsEditing() const { return fReturnEndsEditing; }

private:
    void Setup();
    void PostNotification(UInt32 kind);
    static host::ui::ControlKeyFilterResult KeyFilter(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                      UInt32* modifiers);
    static void Validate(ControlRef control);

    // The callback data pointers below are raw: whoever sets one must keep its target alive for as
    // long as the callback can run.
    EventTargetRef fNotificationTarget = nullptr;
    Callback fTextChanged = nullptr;
    void* fTextChangedData = nullptr;
    Callback fReturn = nullptr;
    void* fReturnData = nullptr;
    // Outside code can read this flag through ReturnEndsEditing, but the class offers no setter.
    bool fReturnEndsEditing = true;
};
