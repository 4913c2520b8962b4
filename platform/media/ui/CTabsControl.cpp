/*
 * Keeps a tab control's value and the visibility of its panes together. AddTab appends a tab and
 * its pane; a hit on the tabs ends in SelectTab, which sets the value, broadcasts the change and
 * then shows one pane and hides the others. Tab and pane numbers start at 1.
 */
#include "platform/media/ui/CTabsControl.h"

#include "platform/foundation/system/SystemInfo.h"

CTabsControl::CTabsControl(WindowRef window, const CRect& bounds)
{
    ControlRef control = nullptr;
    if (host::ui::CreateTabsControl(window, bounds, {}, &control) == noErr)
        AttachControl(control);
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlHit);
}

CTabsControl::CTabsControl(ControlRef control) : CControl(control) {}

void CTabsControl::AddTab(const CString& title, CControl* pane, SInt16 iconSuiteID)
{
    SInt32 index = GetMaximum() + 1;
    // The tab has to exist before its title and icon can be set: the first call raises the maximum
    // from 0 to 1 and then describes tab 1.
    SetMaximum(index);
    host::ui::ControlTabInfoRecV1 info{1, iconSuiteID, title.GetCFString()};
    SetData(SInt16(index), host::ui::kControlTabInfoTag, sizeof info, &info);
    if (GetMinimum() < 1)
        SetMinimum(1);
    if (pane != nullptr)
        AddSubview(pane);
}

void CTabsControl::SelectTab(SInt32 index)
{
    const SInt32 count = GetMaximum();
    if (index < 1 || index > count)
        index = 1;
    SetValue(index);
    BroadcastMessage(kMsgTabChanged, GetSubControl(UInt16(index)));
    for (SInt32 i = 1; i <= count; ++i) {
        if (CControl* pane = GetSubControl(UInt16(i)))
            pane->SetVisible(i == index);
    }
}

OSStatus CTabsControl::HandleControlHit(CCarbonEvent& event)
{
    // Hits on controls inside the panes can arrive here too and must not reselect the tab.
    if (event.GetDirectObjectControl() == GetControlRef())
        SelectTab(GetValue());
    return host::events::kEventNotHandledErr;
}

void CTabsControl::Layout(const CRect& sizeChange)
{
    CControl::Layout(sizeChange);
    if (GetSystemVersion() < 0x1030) {
        HIRect frame = GetFrame();
        HIRect wider = frame;
        wider.size.width += 1.0f;
        // The detour through a wider frame makes two real size changes, such as 500 to 501 and
        // back, and leaves the frame as it was.
        SetFrame(wider);
        SetFrame(frame);
    }
}
