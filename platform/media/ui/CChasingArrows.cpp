/*
 * Creates the toolkit's chasing arrows control and attaches it only if creation succeeds.
 */
#include "platform/media/ui/CChasingArrows.h"

CChasingArrows::CChasingArrows(WindowRef window, const CRect& bounds)
{
    ControlRef control = nullptr;
    if (host::ui::CreateChasingArrowsControl(window, bounds, &control) == noErr)
        AttachControl(control);
}
