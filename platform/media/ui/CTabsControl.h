#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/ui/CControl.h"

// Sent before the panes' visibility changes, with the newly selected pane.
constexpr UInt32 kMsgTabChanged = FourCharCodeOf("STbC");

// Tabs whose panes are its first subviews, in tab order: selecting a tab
// broadcasts 'STbC' and then shows only that tab's pane.
class CTabsControl : public CControl, public CMsgBroadcaster {
public:
    CTabsControl(WindowRef window, const CRect& bounds);
    explicit CTabsControl(ControlRef control);

    OSStatus HandleControlHit(CCarbonEvent& event) override;
    void Layout(const CRect& sizeChange) override;

    // The pane (when given) becomes a subview of the tabs.
    void AddTab(const CString& title, CControl* pane, SInt16 iconSuiteID = 0);
    // 0 or past the last tab selects tab 1.
    void SelectTab(SInt32 index);
};
