/*
 * Stores and edits a byte buffer owned by a reference-counted object, using the allocator given at
 * construction. Every change of length goes through SetLength, which alone replaces the storage;
 * the C-style functions check their arguments, call it, then fill in the content. Growth may move
 * the storage, so a byte pointer obtained earlier must be fetched again afterwards.
 */
#include "host/cf/CFData.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

CFDataObject::CFDataObject(CFAllocatorRef allocator, bool isMutable)
    : isMutable(isMutable), allocator_(allocator)
{
    // The reference keeps the allocator alive until the destructor has returned the bytes to it,
    // which is why the release there comes last.
    if (allocator_)
        CFRetain(allocator_);
}

CFDataObject::~CFDataObject()
{
    CFAllocatorDeallocate(allocator_, bytes);
    if (allocator_)
        CFRelease(allocator_);
}

CFHashCode CFDataObject::Hash() const
{
    // Each byte is mixed in before the multiplication, so order affects the result. Only the used
    // length counts, not spare capacity, so buffers that compare equal also hash equal.
    uint64_t h = 1469598103934665603ull;
    for (CFIndex i = 0; i < length; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return CFHashCode(h);
}

bool CFDataObject::Equals(const CFObject& other) const
{
    // The cast is unchecked: other must already be known to be a data object. Empty buffers may
    // have null storage, so memcmp is skipped for them.
    const auto& o = static_cast<const CFDataObject&>(other);
    return length == o.length && (length == 0 || std::memcmp(bytes, o.bytes, size_t(length)) == 0);
}

bool CFDataObject::SetLength(CFIndex newLength)
{
    if (newLength < 0)
        return false;
    if (newLength > capacity) {
        // Grows by half, with a floor of 16: at capacity 16, length 17 gives 24, while length 100
        // gives exactly 100.
        CFIndex grown = capacity + capacity / 2;
        CFIndex want = std::max<CFIndex>({newLength, grown, 16});
        UInt8* p = static_cast<UInt8*>(CFAllocatorReallocate(allocator_, bytes, want, 0));
        // The spare room is optional, so a refused larger request is retried at the exact size
        // before giving up.
        if (!p && want > newLength) {
            want = newLength;
            p = static_cast<UInt8*>(CFAllocatorReallocate(allocator_, bytes, want, 0));
        }
        if (!p)
            return false;
        bytes = p;
        capacity = want;
    }
    // Shrinking keeps the storage and its old bytes, so regained bytes must be cleared here, even
    // when no reallocation took place.
    if (newLength > length)
        std::memset(bytes + length, 0, size_t(newLength - length));
    length = newLength;
    return true;
}

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length)
{
    auto* data = new CFDataObject(allocator, false);
    // A zero or negative length yields an empty object; a null source with a positive length
    // leaves the zeros from SetLength.
    if (length > 0) {
        if (!data->SetLength(length)) {
            CFRelease(data);
            return nullptr;
        }
        if (bytes)
            std::memcpy(data->bytes, bytes, size_t(length));
    }
    return data;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex)
{
    // The capacity argument is ignored; storage is first obtained when the length grows.
    return new CFDataObject(allocator, true);
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex, CFDataRef source)
{
    auto* data = new CFDataObject(allocator, true);
    if (source && source->length > 0) {
        if (!data->SetLength(source->length)) {
            CFRelease(data);
            return nullptr;
        }
        std::memcpy(data->bytes, source->bytes, size_t(source->length));
    }
    return data;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return data ? data->length : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    // Storage may remain after shrinking to zero, so the length decides, not the pointer.
    return data && data->length > 0 ? data->bytes : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data)
{
    return data && data->length > 0 ? data->bytes : nullptr;
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer)
{
    // Subtracting instead of adding location and length avoids overflow. With 10 bytes and
    // location 8, a length of 2 passes and 3 is refused, leaving the buffer untouched.
    if (!data || !buffer || range.location < 0 || range.length <= 0 || range.location > data->length ||
        range.length > data->length - range.location)
        return;
    std::memcpy(buffer, data->bytes + range.location, size_t(range.length));
}

void CFDataSetLength(CFMutableDataRef data, CFIndex length)
{
    if (data)
        data->SetLength(length);
}

void CFDataIncreaseLength(CFMutableDataRef data, CFIndex extraLength)
{
    if (data && extraLength > 0 && extraLength <= std::numeric_limits<CFIndex>::max() - data->length)
        data->SetLength(data->length + extraLength);
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length)
{
    if (!data || length <= 0 || length > std::numeric_limits<CFIndex>::max() - data->length)
        return;
    // Kept because SetLength overwrites the length, and the new bytes start at the old end.
    CFIndex at = data->length;
    // The source may lie inside this buffer; note its offset before growing.
    bool inside = bytes >= data->bytes && bytes < data->bytes + data->length;
    CFIndex offset = inside ? bytes - data->bytes : 0;
    if (!data->SetLength(at + length))
        return;
    if (bytes)
        std::memmove(data->bytes + at, inside ? data->bytes + offset : bytes, size_t(length));
}

void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes, CFIndex newLength)
{
    if (!data || newLength < 0 || range.location < 0 || range.length < 0 || range.location > data->length ||
        range.length > data->length - range.location)
        return;
    CFIndex oldLength = data->length;
    CFIndex tail = oldLength - range.location - range.length;
    // Replacing 3 bytes at 2 with 5 in a 10-byte buffer gives a tail of 5 and a total of 12; the
    // tail moves from 5 to 7.
    CFIndex total = oldLength - range.length + newLength;
    // The new bytes may lie in this same buffer, where growing or moving the tail would disturb
    // them, so they are copied first.
    std::vector<UInt8> copy;
    if (newBytes && newLength > 0)
        copy.assign(newBytes, newBytes + newLength);
    // Growth comes before the move so the tail has room, and a failure leaves the content
    // unchanged. Shrinking waits until the end, when the tail is already in place.
    if (total > oldLength && !data->SetLength(total))
        return;
    std::memmove(data->bytes + range.location + newLength, data->bytes + range.location + range.length, size_t(tail));
    if (newLength > 0) {
        // A null source fills the gap with zeros, since it may still hold old content.
        if (newBytes)
            std::memcpy(data->bytes + range.location, copy.data(), size_t(newLength));
        else
            std::memset(data->bytes + range.location, 0, size_t(newLength));
    }
    if (total < oldLength)
        data->SetLength(total);
}

void CFDataDeleteBytes(CFMutableDataRef data, CFRange range)
{
    CFDataReplaceBytes(data, range, nullptr, 0);
}
