#pragma once

// Byte buffers shaped like the platform's CFData. The bytes come from the
// object's allocator; a mutable buffer's hidden capacity grows geometrically,
// so a run of small extensions costs amortised constant time.

#include "host/cf/CFBase.h"

class CFDataObject final : public CFObject {
public:
    CFDataObject(CFAllocatorRef allocator, bool isMutable);
    ~CFDataObject() override;

    CFTypeID TypeID() const override { return kCFTypeIDData; }
    CFHashCode Hash() const override;
    bool Equals(const CFObject& other) const override;

    // Changes the length; bytes gained are zero. False when the storage could
    // not be had (nothing changes then).
    bool SetLength(CFIndex length);

    UInt8* bytes = nullptr;
    CFIndex length = 0;
    CFIndex capacity = 0;
    bool isMutable;

private:
    CFAllocatorRef allocator_;
};

typedef const CFDataObject* CFDataRef;
typedef CFDataObject* CFMutableDataRef;

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDataRef data);

CFIndex CFDataGetLength(CFDataRef data);
// Null while the data holds no bytes.
const UInt8* CFDataGetBytePtr(CFDataRef data);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data);
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);

// Extending zero-fills; a failed extension leaves the data as it was.
void CFDataSetLength(CFMutableDataRef data, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef data, CFIndex extraLength);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes, CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef data, CFRange range);
