#include "gameapi/gui/GUIDrawObjectClipper.h"

GUIClipWindow gGUIClipWindow;

bool GUIDrawObjectClipper_ActiveWindow(float* low, float* high)
{
    if (!gGUIClipWindow.active)
        return false;
    *low = gGUIClipWindow.low;
    *high = gGUIClipWindow.high;
    return true;
}
