#include "platform/media/ui/CIconPane.h"

#include "platform/media/images/StQDSavers.h"

#include <cairo.h>

CIconPane::CIconPane(WindowRef window, const CRect& bounds, host::ui::IconRef icon, SInt16 alignment, SInt16 transform)
    : CUserPane(window, bounds, 2), fAlignment(alignment), fTransform(transform)
{
    if (host::ui::AcquireIconRef(icon) == noErr)
        fIcon = icon;
}

CIconPane::~CIconPane()
{
    if (fIcon != nullptr)
        host::ui::ReleaseIconRef(fIcon);
}

void CIconPane::Draw(SInt16)
{
    cairo_t* cr = GetDrawingContext();
    if (cr == nullptr)
        return;
    StSaveQDColours saveColours;
    const CRect bounds = GetBounds();
    // Erased to the window's background: the pane's own area left clear.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 0, 0, bounds.Width(), bounds.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    if (fIcon != nullptr)
        host::ui::PlotIconRef(cr, Rect{0, 0, bounds.Height(), bounds.Width()}, fAlignment, fTransform, fIcon);
}
