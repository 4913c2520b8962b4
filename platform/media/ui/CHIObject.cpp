/*
 * Default property operations that hold nothing, and the object's event target lookup.
 */
#include "platform/media/ui/CHIObject.h"

UInt32 CHIObject::GetProperty(OSType)
{
    return 0;
}

void CHIObject::SetProperty(OSType, UInt32) {}

EventTargetRef CHIObject::GetEventTarget() const
{
    return host::events::HIObjectGetEventTarget(fHIObjectRef);
}
