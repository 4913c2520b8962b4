/*
 * Keeps a byte buffer whose usable start is worked out from the storage address each time it is
 * needed, not stored. Resizing, appending and assigning go through SetSize, which is where the
 * storage grows and the payload is realigned. Pointers handed out earlier can therefore go stale
 * after any of these calls.
 */
#include "platform/foundation/strings/CData.h"

#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <cstring>
#include <limits>

CData::CData(UInt32 initialSize, UInt32 alignment)
    : fSize(0), fData(CFDataCreateMutable(GetFrameworkAllocator(), 0)), fAlignment(alignment ? alignment : 16)
{
    if (initialSize)
        SetSize(initialSize, false);
}

CData::CData(const CData& other)
    : fSize(0), fData(CFDataCreateMutable(GetFrameworkAllocator(), 0)), fAlignment(16)
{
    Assign(other);
}

CData& CData::operator=(const CData& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CData::~CData()
{
    Reset();
}

void CData::Reset()
{
    fSize = 0;
    if (fData) {
        CFRelease(fData);
        fData = nullptr;
    }
}

UInt32 CData::Shift() const
{
    const UInt8* start = fData ? fData->bytes : nullptr;
    if (!start)
        return 0;
    uintptr_t address = reinterpret_cast<uintptr_t>(start);
    // With alignment 16, an address ending in hex 8 gives 8; an aligned one gives 16, which the
    // outer modulo turns into 0.
    return UInt32((fAlignment - address % fAlignment) % fAlignment);
}

void* CData::GetPtr(UInt32 offset) const
{
    if (fSize == 0 || offset >= fSize || !fData || !fData->bytes)
        return nullptr;
    return fData->bytes + Shift() + offset;
}

bool CData::SetSize(UInt32 newSize, bool clear)
{
    if (!fData) {
        // Emptied for good by Reset; a new storage object starts it again.
        fData = CFDataCreateMutable(GetFrameworkAllocator(), 0);
        fSize = 0;
    }
    // Summed in 64 bits so it cannot wrap: with alignment 16 the largest accepted size is
    // 4294967279.
    if (uint64_t(newSize) + fAlignment > std::numeric_limits<UInt32>::max())
        return false;
    UInt32 oldSize = fSize;
    // Must be taken before SetLength, which may move the storage.
    UInt32 oldShift = Shift();
    if (!fData->SetLength(CFIndex(newSize) + fAlignment) || !fData->bytes)
        return false;
    fSize = newSize;
    UInt32 newShift = Shift();
    // The bytes still sit at the old shift inside the possibly moved block. Going from shift 8 to
    // 0 slides them down 8, an overlapping move.
    if (newShift != oldShift) {
        UInt32 keep = newSize < oldSize ? newSize : oldSize;
        std::memmove(fData->bytes + newShift, fData->bytes + oldShift, keep);
    }
    if (clear && newSize > oldSize && oldSize != 0)
        std::memset(fData->bytes + newShift + oldSize, 0, newSize - oldSize);
    return true;
}

bool CData::EnsureSize(UInt32 minimumSize, bool clear)
{
    if (fData && fSize >= minimumSize)
        return true;
    return SetSize(minimumSize, clear);
}

void* CData::Append(UInt32 count, const void* source)
{
    if (uint64_t(fSize) + count > std::numeric_limits<UInt32>::max())
        return nullptr;
    // The source may lie inside this buffer, which growing can move.
    const UInt8* src = static_cast<const UInt8*>(source);
    const UInt8* base = static_cast<const UInt8*>(GetPtr(0));
    bool inside = src && base && src >= base && src < base + fSize;
    size_t offset = inside ? size_t(src - base) : 0;
    if (!SetSize(fSize + count, false))
        return nullptr;
    UInt8* start = fData->bytes + Shift();
    // fSize already includes count here: adding 4 bytes to 10 makes it 14, so writing starts at
    // 10.
    UInt8* added = start + (fSize - count);
    if (src && count)
        std::memmove(added, inside ? start + offset : src, count);
    return added;
}

void CData::Assign(const CData& other)
{
    if (this == &other)
        return;
    // Emptying first makes Append write from the start, and this buffer's own alignment stays in
    // force.
    SetSize(0, false);
    if (other.fSize)
        Append(other.fSize, other.GetPtr(0));
}
