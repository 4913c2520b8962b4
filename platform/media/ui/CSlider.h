#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/ui/CControl.h"

constexpr UInt32 kMsgSliderStarted = FourCharCodeOf("slst");
constexpr UInt32 kMsgSliderChanged = FourCharCodeOf("slch");
constexpr UInt32 kMsgSliderEnded = FourCharCodeOf("slco");

// A slider with live tracking that broadcasts when the user starts dragging
// ('slst'), on every change while dragging ('slch') and at the end ('slco'),
// with itself as the parameter.
class CSlider : public CControl, public CMsgBroadcaster {
public:
    explicit CSlider(ControlRef control);
    CSlider(WindowRef window, const CRect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
            UInt16 orientation = 0, UInt16 tickMarks = 0);

    OSStatus HandleControlTrack(CCarbonEvent& event) override;

private:
    static void LiveTracking(ControlRef control, SInt16 part);
};
