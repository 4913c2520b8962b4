#pragma once

#include "CoreBindings/Core/CBValue.h"
#include "host/cf/MacTypes.h"

// A reference-counted conversion applied to values copied across a binding.
// A new transform has no owners; each binding entry takes one reference.
class CBValueTransform {
public:
    CBValueTransform() = default;
    CBValueTransform(const CBValueTransform&) = delete;
    CBValueTransform& operator=(const CBValueTransform&) = delete;
    virtual ~CBValueTransform() = default;

    virtual CBValue TransformValue(const CBValue& theValue) = 0;

    void Retain() { mRefCount++; }
    // Destroys the transform when the last owner lets go.
    void Release();
    UInt32 GetRefCount() const { return mRefCount; }

private:
    UInt32 mRefCount = 0;
};
