/*
 * Turns control events into calls of the pane's virtual operations. Both constructors register for
 * draw, track and key events; each handler first turns away events meant for another control, then
 * unpacks the event and calls the operation. The default operations draw nothing and return 0, so
 * a subclass overrides just what it needs.
 */
#include "platform/media/ui/CUserPane.h"

namespace ev = host::events;

CUserPane::CUserPane(WindowRef window, const CRect& bounds, UInt32 features)
{
    ControlRef control = nullptr;
    if (host::ui::CreateUserPaneControl(window, bounds, features, &control) == noErr)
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
    AddEventType(ev::kEventClassKeyboard, ev::kEventRawKeyDown);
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
    // The previous context is put back afterwards, so a nested drawing does not lose the outer
    // one's context, and outside any drawing it is null again.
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
    // Point takes the vertical coordinate first. The casts drop fractions, so 12.7 becomes 12.
    Point point{SInt16(where.y), SInt16(where.x)};
    SInt16 part = HitTest(point);
    // Part 0 means nothing was hit and skips Track; the inherited tracking below runs in both
    // cases.
    if (part != 0)
        Track(point);
    return CHIView::HandleControlTrack(event);
}

OSStatus CUserPane::HandleRawKeyDown(CCarbonEvent& event)
{
    // Keys of the pane's own focus; those of fields inside it come up too.
    if (event.GetDirectObjectControl() != GetControlRef())
        return ev::kEventNotHandledErr;
    // Going through unsigned char keeps codes above 127 positive: 0xE9 becomes 233, not -23.
    const SInt16 charCode = SInt16(static_cast<unsigned char>(event.GetCharacterCode()));
    // A result other than 0 means the key was used; with 0 it is passed on.
    if (KeyDown(SInt16(event.GetKeyCode()), charCode, event.GetModifiers()) != 0)
        return noErr;
    return ev::kEventNotHandledErr;
}
