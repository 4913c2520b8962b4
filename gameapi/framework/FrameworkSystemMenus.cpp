#include "gameapi/framework/FrameworkSystemMenus.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "platform/foundation/system/Pending.h"

BaseThing* gGameGUIThing = nullptr;

void FrameworkEvent_ForwardEngineEvent(uint32_t code, RyApiEventData* event)
{
    (void)code;
    (void)event;
    PENDING("FrameworkEvent_ForwardEngineEvent");
}

ImposedState* GameFramework_CreateBaseImposedState()
{
    PENDING("GameFramework::CreateBaseImposedState");
    return nullptr;
}

void FrameworkImpose::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    PENDING("FrameworkImpose::Update");
}

void FrameworkImpose::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    PENDING("FrameworkImpose::Render");
}
