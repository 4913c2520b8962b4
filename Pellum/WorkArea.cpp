/*
 * Copies the current display's rectangle into four 32-bit outputs, which are zeroed first so that
 * a failed call leaves no stale coordinates behind.
 */
#include "Pellum/WorkArea.h"

#include "platform/media/display/DisplayManager.h"

bool GetWorkAreaBounds(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom)
{
    left = top = right = bottom = 0;
    const CDisplayRef display = GetCurrentDisplay();
    if (display.IsInvalid())
        return false;
    const Rect bounds = display.GetRect();
    left = bounds.left;
    top = bounds.top;
    right = bounds.right;
    bottom = bounds.bottom;
    return true;
}
