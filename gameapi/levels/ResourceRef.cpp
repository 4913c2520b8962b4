/*
 * Moves counted references between handles and loader entries, leaving the loading and unloading
 * that follow from a count to ResourceEntry_TakeReference and ResourceEntry_DropReference.
 */
#include "gameapi/levels/ResourceRef.h"

#include "gameapi/levels/ResourceLoader.h"

void ResourceRef::Assign(const ResourceRef* other)
{
    auto* previous = static_cast<ResourceSlot*>(resource);
    auto* next = other ? static_cast<ResourceSlot*>(other->resource) : nullptr;
    resource = next;
    // Taken before the old one is dropped: assigning a handle to itself goes from 1 to 2 and back,
    // never through 0, which would unload the resource.
    if (next)
        ResourceEntry_TakeReference(next);
    ResourceEntry_DropReference(previous);
}

// The handle is cleared, so a second release cannot drop a reference of the
// entry's next owner.
void ResourceRef::Release()
{
    auto* entry = static_cast<ResourceSlot*>(resource);
    if (!entry || entry->referenceCount == 0) {
        resource = nullptr;
        return;
    }
    if (ResourceLoader_Quitting())
        return;
    resource = nullptr;
    ResourceEntry_DropReference(entry);
}

void ResourceRef_ReleaseAndClearEntry(ResourceRef* handle)
{
    if (!handle)
        return;
    auto* entry = static_cast<ResourceSlot*>(handle->resource);
    handle->resource = nullptr;
    ResourceEntry_DropReference(entry);
}
