#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/ui/CUserPane.h"

// The base of every page of the options dialog: a titled pane with the
// settings hooks the dialog calls, told of every hit on its controls.
class COptionsPanel : public CUserPane, public CMsgListener {
public:
    // Features as for user panes; panels hold subcontrols.
    COptionsPanel(WindowRef window, const CRect& bounds, const CString& title,
                  UInt32 features = host::ui::kControlSupportsEmbedding);

    // Loads the panel's settings into its fields.
    virtual void ReadSettings();
    // Stores them; true when the change takes effect only after a relaunch.
    virtual bool WriteSettings();
    virtual void RevertSettings();
    virtual void SetDefaults();
    virtual bool IsModified();
    virtual bool IsDefault();
    // Pushes the fields into the controls.
    virtual void UpdateControls();
    // A control of the panel (or, with none, the panel itself) changed.
    virtual void ControlChanged(CControl* control, SInt32 value);
    void ListenToMessage(UInt32 message, void* parameter) override;

    // The title: the dialog shows it on the panel's tab.
    CString GetValueText() override;
    const CString& GetTitle() const { return fTitle; }

    OSStatus HandleControlHit(CCarbonEvent& event) override;

private:
    CString fTitle;
};
