/*
 * Runs a function at the object's place in the draw walk. The properties read the reference, a
 * copy takes over its name and function, and Draw does nothing while the function is null.
 */
#include "gameapi/gui/GUIRenderCallback.h"

#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/TreeParser.h"

GUIRenderCallback::GUIRenderCallback() : GUIDrawObject("RenderCallback") {}

GUIRenderCallback::GUIRenderCallback(const GUIRenderCallback& other) : GUIDrawObject(CopyShell{}, "RenderCallback")
{
    CopyFrom(other);
}

void GUIRenderCallback::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    // The source has to be a GUIRenderCallback, as the cast does not check it.
    const auto& other = static_cast<const GUIRenderCallback&>(source);
    GUIFixedString_Assign(&renderCallback.name, other.renderCallback.name.Text());
    renderCallback.function = other.renderCallback.function;
}

void GUIRenderCallback::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Events", 0);
    GUIEventFuncRef_Register(s, "RenderCallback", &renderCallback);
}

void GUIRenderCallback::Draw(const float* world, uint32_t& colour)
{
    if (!renderCallback.function)
        return;
    // The record gets the address of the caller's colour, so a change outlives the call.
    EventRenderCallbackData record(world, &colour);
    renderCallback.function(this, kGUIEventRenderCallback, &record);
}
