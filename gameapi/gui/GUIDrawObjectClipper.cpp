#include "gameapi/gui/GUIDrawObjectClipper.h"

#include "gameapi/gui/TreeParser.h"

GUIClipWindow gGUIClipWindow;

bool GUIDrawObjectClipper_ActiveWindow(float* low, float* high)
{
    if (!gGUIClipWindow.active)
        return false;
    *low = gGUIClipWindow.low;
    *high = gGUIClipWindow.high;
    return true;
}

GUIDrawObjectClipper::GUIDrawObjectClipper() : GUIDrawObject("DrawObjectClipper") {}

GUIDrawObjectClipper::GUIDrawObjectClipper(const GUIDrawObjectClipper& other)
    : GUIDrawObject(CopyShell{}, "DrawObjectClipper")
{
    CopyFrom(other);
}

void GUIDrawObjectClipper::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIDrawObjectClipper&>(source);
    minY = other.minY;
    maxY = other.maxY;
}

void GUIDrawObjectClipper::RegisterProperties(ISerialiser* s)
{
    GUIObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("Clipper", 1);
    s->Float("MinY", &minY);
    s->Float("MaxY", &maxY);
}
