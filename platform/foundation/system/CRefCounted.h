#pragma once

#include "host/cf/MacTypes.h"

#include <atomic>

// Base of objects shared by several owners: the count starts at 1 (the
// creator's reference) and the release that brings it to 0 destroys the
// object. AddRef and Release may be called from any thread.
class CRefCounted {
public:
    CRefCounted() = default;
    virtual ~CRefCounted();
    // Hook for derived classes; does nothing here.
    virtual void Dispose();
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    // The new count.
    SInt32 AddRef();
    // The new count; 0 when this release destroyed the object.
    SInt32 Release();
    SInt32 GetRefCount() const;

private:
    std::atomic<SInt32> fCount{1};
};
