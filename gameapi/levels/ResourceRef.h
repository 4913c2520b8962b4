#pragma once

// A handle to a loaded resource; it starts null and releases its resource
// when asked.
class ResourceRef {
public:
    ResourceRef() = default;
    ResourceRef(const ResourceRef&) = delete;
    ResourceRef& operator=(const ResourceRef&) = delete;

    // Takes a reference to the other handle's resource (releasing its own).
    void Assign(const ResourceRef* other);
    // Drops the reference; the handle is null afterwards.
    void Release();

    void* resource = nullptr;
};
