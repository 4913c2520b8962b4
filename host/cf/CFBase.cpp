/*
 * Implements the reference counting and default identity of the object base, plus allocators that
 * route to callbacks or the C library. The free functions handle null and then dispatch to the
 * object's virtual methods. Immortal objects skip counting altogether, so they are not destroyed
 * by a release.
 */
#include "host/cf/CFBase.h"

#include <cstdint>
#include <cstdlib>

CFObject::~CFObject() = default;

CFHashCode CFObject::Hash() const
{
    // Matches the identity comparison in Equals; the shift drops low address bits that alignment
    // tends to leave zero.
    return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(this) >> 4);
}

bool CFObject::Equals(const CFObject& other) const
{
    return this == &other;
}

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object && !object->immortal_)
        object->refs_.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (!object || object->immortal_)
        return;
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes other threads' earlier writes visible before the delete.
    if (object->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    if (!object)
        return 0;
    return object->refs_.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef object)
{
    return object ? object->TypeID() : 0;
}

CFHashCode CFHash(CFTypeRef object)
{
    return object ? object->Hash() : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    // Comparing type ids first lets Equals overrides cast the other object to their own class
    // without checking.
    if (!a || !b || a->TypeID() != b->TypeID())
        return false;
    return a->Equals(*b);
}

CFAllocatorRef CFAllocatorCreate(CFAllocatorRef, const CFAllocatorContext* context)
{
    CFAllocatorContext c{};
    if (context)
        c = *context;
    return new CFAllocatorObject(c);
}

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint)
{
    if (size <= 0)
        return nullptr;
    // Each callback is optional on its own; a null one falls back to the C library.
    if (allocator && allocator->Context().allocate)
        return allocator->Context().allocate(size, hint, allocator->Context().info);
    return std::malloc(static_cast<size_t>(size));
}

void* CFAllocatorReallocate(CFAllocatorRef allocator, void* ptr, CFIndex newSize, CFOptionFlags hint)
{
    if (!ptr)
        return CFAllocatorAllocate(allocator, newSize, hint);
    if (newSize <= 0) {
        CFAllocatorDeallocate(allocator, ptr);
        return nullptr;
    }
    if (allocator && allocator->Context().reallocate)
        return allocator->Context().reallocate(ptr, newSize, hint, allocator->Context().info);
    return std::realloc(ptr, static_cast<size_t>(newSize));
}

void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr)
{
    if (!ptr)
        return;
    if (allocator && allocator->Context().deallocate)
        allocator->Context().deallocate(ptr, allocator->Context().info);
    else
        std::free(ptr);
}
