/*
 * Gives the options pages defaults that do nothing or answer false, so a page overrides just the
 * hooks it needs; control hits are turned into ControlChanged calls.
 */
#include "platform/media/ui/COptionsPanel.h"

COptionsPanel::COptionsPanel(WindowRef window, const CRect& bounds, const CString& title, UInt32 features)
    : CUserPane(window, bounds, features), fTitle(title)
{
}

void COptionsPanel::ReadSettings() {}

bool COptionsPanel::WriteSettings()
{
    return false;
}

void COptionsPanel::RevertSettings()
{
    // The call is virtual, so a page that overrides only ReadSettings can revert too.
    ReadSettings();
}

void COptionsPanel::SetDefaults() {}

bool COptionsPanel::IsModified()
{
    return false;
}

bool COptionsPanel::IsDefault()
{
    return false;
}

void COptionsPanel::UpdateControls() {}

void COptionsPanel::ControlChanged(CControl*, SInt32) {}

void COptionsPanel::ListenToMessage(UInt32, void*) {}

CString COptionsPanel::GetValueText()
{
    return fTitle;
}

OSStatus COptionsPanel::HandleControlHit(CCarbonEvent& event)
{
    // Hits of the panel's subcontrols come up through the panel's target.
    if (ControlRef hit = event.GetDirectObjectControl())
        if (CControl* control = CControl::FromControlRef(hit))
            ControlChanged(control, control->GetValue());
    // The hit stays unhandled even after ControlChanged has run, so other handlers still get it.
    return host::events::kEventNotHandledErr;
}
