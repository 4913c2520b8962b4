/*
 * Keeps a chain of nested clip bands threaded through the clippers themselves: Render saves the
 * outer clipper in previous, makes itself the active one for its subtree and then restores the
 * outer one, while the window query turns the matrix recorded by Draw into a y range.
 */
#include "gameapi/gui/GUIDrawObjectClipper.h"

#include "gameapi/gui/TreeParser.h"

#include <cstring>

GUIDrawObjectClipper* gGUIActiveClipper = nullptr;

bool GUIDrawObjectClipper_ActiveWindow(float* low, float* high)
{
    // Only the innermost clipper counts, since nested bands are not intersected. With a recorded y
    // of 100, minY 0 and maxY 40 the window is 60 to 100.
    const GUIDrawObjectClipper* c = gGUIActiveClipper;
    if (!c)
        return false;
    *low = c->worldMatrix[13] - c->maxY;
    *high = c->worldMatrix[13] - c->minY;
    return true;
}

void GUIDrawObjectClipper::Render(const float* parentMatrix, uint32_t parentColour)
{
    if (!IsVisible())
        return;
    previous = gGUIActiveClipper;
    gGUIActiveClipper = this;
    // Draw must come before the children, because the window they are held to is computed from the
    // matrix it records.
    Draw(parentMatrix, parentColour);
    // Every child, without the platform and language filter.
    RenderChildren(parentMatrix, parentColour, true);
    gGUIActiveClipper = previous;
}

void GUIDrawObjectClipper::Draw(const float* world, uint32_t&)
{
    std::memcpy(worldMatrix, world, sizeof worldMatrix);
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
    previous = other.previous;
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
