// Owner: resource loader
#include "gameapi/ResourceRef.h"

#include "platform/foundation/system/Pending.h"

void ResourceRef::Assign(const ResourceRef* other)
{
    (void)other;
    PENDING("ResourceRef::Assign");
}

void ResourceRef::Release()
{
    // An empty reference has nothing to release, so it returns before reaching the pending marker.
    if (!resource)
        return;
    PENDING("ResourceRef::Release");
}
