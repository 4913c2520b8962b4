/*
 * Supplies default handlers: events are answered with 1, and update and render do nothing, so a
 * subclass overrides just what it needs.
 */
#include "gameapi/framework/BaseThing.h"

int32_t BaseThing::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    (void)type;
    (void)event;
    return 1;
}

void BaseThing::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
}

void BaseThing::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
}
