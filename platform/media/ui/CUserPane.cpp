#include "platform/media/ui/CUserPane.h"

namespace ev = host::events;

CUserPane::CUserPane(WindowRef window, const CRect& bounds, UInt32)
{
    ControlRef control = nullptr;
    if (host::ui::CreateUserPaneControl(window, bounds, &control) == noErr)
        AttachControl(control);
    Setup();
}

CUserPane::CUserPane(ControlRef control) : CControl(control)
{
    Setup();
}

void CUserPane::Setup()
{
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlDraw);
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlTrack);
}

void CUserPane::Draw(SInt16) {}

SInt16 CUserPane::HitTest(Point)
{
    return 0;
}

SInt16 CUserPane::Track(Point)
{
    return 0;
}

SInt16 CUserPane::KeyDown(SInt16, SInt16, UInt32)
{
    return 0;
}

void CUserPane::DrawContent(cairo_t* context)
{
    cairo_t* previous = fContext;
    fContext = context;
    Draw(host::ui::kControlEntireControl);
    fContext = previous;
}

OSStatus CUserPane::HandleControlDraw(CCarbonEvent& event)
{
    // Draws of subcontrols come up through the pane's target too.
    if (event.GetDirectObjectControl() != GetControlRef())
        return ev::kEventNotHandledErr;
    cairo_t* context = nullptr;
    if (event.GetParameter(FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof context, &context) != noErr ||
        context == nullptr)
        return ev::kEventNotHandledErr;
    DrawContent(context);
    return noErr;
}

OSStatus CUserPane::HandleControlTrack(CCarbonEvent& event)
{
    // A click in a pane inside this one is that pane's.
    if (event.GetDirectObjectControl() != GetControlRef())
        return ev::kEventNotHandledErr;
    HIPoint where = event.GetHIPoint(ev::kEventParamMouseLocation);
    Point point{SInt16(where.y), SInt16(where.x)};
    SInt16 part = HitTest(point);
    if (part != 0)
        Track(point);
    return CHIView::HandleControlTrack(event);
}
