#include "platform/media/ui/CViewInvalidator.h"

void CViewInvalidator::Fire()
{
    // The view may be gone by the time the timer fires.
    if (host::ui::IsValidControlHandle(fView))
        host::ui::HIViewSetNeedsDisplay(fView, true);
    if (!IsRepeating())
        delete this;
}

CViewInvalidator* CViewInvalidator::InvalidateLater(ControlRef view, double delay, double interval)
{
    auto* invalidator = new CViewInvalidator(view);
    if (invalidator->Install(delay, interval) != noErr) {
        delete invalidator;
        return nullptr;
    }
    return invalidator;
}
