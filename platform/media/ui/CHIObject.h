#pragma once

#include "platform/media/ui/CCarbonEventHandler.h"

// The framework object of any HIObject: it receives the object's events
// through the handler's operations.
class CHIObject : public CCarbonEventHandler {
public:
    explicit CHIObject(HIObjectRef object = nullptr) : fHIObjectRef(object) {}

    virtual UInt32 GetProperty(OSType tag);
    virtual void SetProperty(OSType tag, UInt32 value);

    HIObjectRef GetHIObjectRef() const { return fHIObjectRef; }
    void SetHIObjectRef(HIObjectRef object) { fHIObjectRef = object; }
    // Objects made by the construct event go with the destruct event, not
    // with the control's dispose.
    bool IsOwnedByHIObject() const { return fOwnedByHIObject; }
    void SetOwnedByHIObject(bool owned) { fOwnedByHIObject = owned; }
    EventTargetRef GetEventTarget() const;

private:
    HIObjectRef fHIObjectRef;
    bool fOwnedByHIObject = false;
};
