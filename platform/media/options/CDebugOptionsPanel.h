#pragma once

#include "platform/media/options/CRegistryOptionsPanel.h"

// Switches for display and suspension behaviour.
class CDebugOptionsPanel : public CRegistryOptionsPanel {
public:
    CDebugOptionsPanel(WindowRef window, const CRect& bounds);

    void ReadSettings() override;
    // Also applies "ShowAssertAlerts" to the assertion alerts.
    bool WriteSettings() override;
};
