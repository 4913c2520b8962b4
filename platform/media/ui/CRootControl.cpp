/*
 * Wraps a window's existing root control and takes its bounds from the window. The content
 * rectangle is moved to the origin: left 50, top 100, right 450, bottom 400 becomes 0, 0, 400,
 * 300.
 */
#include "platform/media/ui/CRootControl.h"

CRootControl::CRootControl(WindowRef window) : fWindow(window)
{
    ControlRef root = nullptr;
    if (host::ui::GetRootControl(window, &root) == noErr)
        AttachControl(root);
    SetLayout(0, kLayoutStretchHorizontal | kLayoutStretchVertical, CRect());
}

CRect CRootControl::GetBounds()
{
    Rect content{0, 0, 0, 0};
    host::ui::GetWindowBounds(fWindow, host::ui::kWindowContentRgn, &content);
    return CRect(0, 0, SInt16(content.right - content.left), SInt16(content.bottom - content.top));
}

void CRootControl::SetBounds(const CRect&)
{
    // The window's size is the root's size; the toolkit redraws it.
    Invalidate(true, false);
}
