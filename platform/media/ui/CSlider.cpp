/*
 * Turns the toolkit's slider tracking into broadcasts. The control's action callback finds its
 * CSlider again and reports changes, while the track handler brackets the whole drag with a start
 * and an end message.
 */
#include "platform/media/ui/CSlider.h"

CSlider::CSlider(ControlRef control) : CControl(control)
{
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlTrack);
    host::ui::SetControlAction(control, LiveTracking);
}

CSlider::CSlider(WindowRef window, const CRect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum, UInt16,
                 UInt16)
{
    // The toolkit's slider is horizontal and has no tick marks.
    ControlRef control = nullptr;
    if (host::ui::CreateSliderControl(window, bounds, value, minimum, maximum, &control) == noErr) {
        AttachControl(control);
        host::ui::SetControlAction(control, LiveTracking);
    }
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlTrack);
}

void CSlider::LiveTracking(ControlRef control, SInt16)
{
    // Ignores calls for a control whose action has since been replaced.
    if (host::ui::GetControlAction(control) != LiveTracking)
        return;
    if (auto* slider = dynamic_cast<CSlider*>(FromControlRef(control)))
        slider->BroadcastMessage(kMsgSliderChanged, slider);
}

OSStatus CSlider::HandleControlTrack(CCarbonEvent& event)
{
    BroadcastMessage(kMsgSliderStarted, this);
    // The standard tracking runs inside this call, so changes made by the drag are broadcast
    // between the start and end messages.
    OSStatus status = CallNextHandler(event);
    BroadcastMessage(kMsgSliderEnded, this);
    return status;
}
