#pragma once

// Reference-counted objects shaped like the platform's CoreFoundation: every
// object starts with one reference, CFRetain adds one, CFRelease drops one and
// destroys the object at zero. Objects made by CFSTR live for the process.

#include "host/cf/MacTypes.h"

#include <atomic>
#include <cstddef>

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    return CFRange{location, length};
}

enum : CFIndex { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum : CFComparisonResult {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

// Type identities of the objects the host layer knows.
enum : CFTypeID {
    kCFTypeIDAllocator = 1,
    kCFTypeIDString = 7,
    kCFTypeIDData = 20,
    kCFTypeIDDate = 42,
    // Further kinds (numbers, arrays, dictionaries ...) take ids from 100 on.
};

class CFObject {
public:
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject();

    virtual CFTypeID TypeID() const = 0;
    // Objects that compare equal must hash alike.
    virtual CFHashCode Hash() const;
    virtual bool Equals(const CFObject& other) const;

    void MakeImmortal() { immortal_ = true; }

private:
    friend const CFObject* CFRetain(const CFObject*);
    friend void CFRelease(const CFObject*);
    friend CFIndex CFGetRetainCount(const CFObject*);

    mutable std::atomic<int32_t> refs_{1};
    bool immortal_ = false;
};

typedef const CFObject* CFTypeRef;

// Null-safe only where noted; like the platform, CFRetain and CFRelease of
// null are caller errors (here they are ignored).
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
CFHashCode CFHash(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

// Allocators: where the byte storage of data objects comes from. Null (the
// default allocator) means malloc, realloc and free.
typedef void* (*CFAllocatorAllocateCallBack)(CFIndex size, CFOptionFlags hint, void* info);
typedef void* (*CFAllocatorReallocateCallBack)(void* ptr, CFIndex newSize, CFOptionFlags hint, void* info);
typedef void (*CFAllocatorDeallocateCallBack)(void* ptr, void* info);

struct CFAllocatorContext {
    CFIndex version;
    void* info;
    CFAllocatorAllocateCallBack allocate;
    CFAllocatorReallocateCallBack reallocate;
    CFAllocatorDeallocateCallBack deallocate;
};

class CFAllocatorObject final : public CFObject {
public:
    explicit CFAllocatorObject(const CFAllocatorContext& context) : context_(context) {}
    CFTypeID TypeID() const override { return kCFTypeIDAllocator; }
    const CFAllocatorContext& Context() const { return context_; }

private:
    CFAllocatorContext context_;
};

typedef const CFAllocatorObject* CFAllocatorRef;

#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))

// A new allocator over the context's callbacks (null callbacks fall back to
// the C library's). The caller owns the reference.
CFAllocatorRef CFAllocatorCreate(CFAllocatorRef allocator, const CFAllocatorContext* context);
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
void* CFAllocatorReallocate(CFAllocatorRef allocator, void* ptr, CFIndex newSize, CFOptionFlags hint);
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr);
