/*
 * Implements a tagged value whose one data word holds a small number, a pointer, a Core Foundation
 * reference or the address of a heap block, depending on the type. Setters go through SetType,
 * which first releases the old content, and getters convert between number types or give a zero or
 * null result for a type they cannot read. CopyFrom is built on those getters and setters, so
 * copies share no heap block. Equality treats numbers of different types as comparable by reducing
 * each to a 64-bit integer pattern.
 */
#include "CoreBindings/Core/CBValue.h"

#include "CoreBindings/Core/CBDebug.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Both powers are exact as doubles, while INT64_MAX and UINT64_MAX are not, so the range checks
// compare against these.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Truncation toward zero; values beyond the target's range saturate and NaN
// gives 0, so no conversion is undefined.
SInt64 TruncateToSInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kTwoTo63)
        return INT64_MAX;
    // The comparison is strict because -2^63 itself fits and can be cast.
    if (value < -kTwoTo63)
        return INT64_MIN;
    return static_cast<SInt64>(value);
}

// Negative values keep their two's complement pattern: -1.5 truncates to -1 and gives
// 18446744073709551615.
UInt64 Float64AsUInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kTwoTo63) {
        if (value >= kTwoTo64)
            return UINT64_MAX;
        // The upper half of the range does not fit a signed cast, so 2^63 is taken off first and
        // put back as the top bit: 2^63 + 2048 becomes 2048 with bit 63 set.
        return static_cast<UInt64>(static_cast<SInt64>(value - kTwoTo63)) | (UInt64(1) << 63);
    }
    return static_cast<UInt64>(TruncateToSInt64(value));
}

// Unlike the 64-bit conversion, negative values give 0 here instead of wrapping.
UInt32 Float64AsUInt32(double value)
{
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<UInt32>(value);
}

SInt32 Float64AsSInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<SInt32>(value);
}

// Equal means that neither is less, so a NaN matches any number, which the == operator would deny.
bool FloatsEqual(float a, float b)
{
    return !(a < b) && !(b < a);
}

} // namespace

CBValue::CBValue(const CBValue& other)
{
    CopyFrom(other);
}

CBValue::~CBValue()
{
    Clear();
}

CBValue& CBValue::operator=(const CBValue& other)
{
    // CopyFrom clears the target first, so copying a value onto itself would lose it.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// These types keep their payload in a malloc block whose address is in mData. SetType and Clear
// must agree on this set, or blocks would leak or plain words would be freed.
bool CBValue::IsHeapType(UInt32 theType)
{
    switch (theType) {
    case kTypeUInt64:
    case kTypeSInt64:
    case kTypeFloat64:
    case kTypePoint:
    case kTypeSize:
    case kTypeRect:
        return true;
    default:
        return false;
    }
}

// The size goes by type alone: pointer, date and string count as 4 whatever the width of a pointer
// on the host.
UInt32 CBValue::GetTypeSize(UInt32 theType)
{
    switch (theType) {
    case kTypeInvalid:
        return 0;
    case kTypeBoolean:
        return 1;
    case kTypeUInt32:
    case kTypeSInt32:
    case kTypePointer:
    case kTypeDate:
    case kTypeString:
        return 4;
    case kTypeUInt64:
    case kTypeSInt64:
    case kTypeFloat64:
    case kTypePoint:
    case kTypeSize:
        return 8;
    case kTypeRect:
        return 16;
    default:
        CBUnknownType(theType);
        return 0;
    }
}

void CBValue::Clear()
{
    switch (mType) {
    case kTypeInvalid:
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeSInt32:
    case kTypePointer:
        break;
    case kTypeDate:
    case kTypeString:
        // A date or string may hold a null reference, and CFRelease must not be given null.
        if (mData != 0)
            CFRelease(reinterpret_cast<CFTypeRef>(mData));
        break;
    case kTypeUInt64:
    case kTypeSInt64:
    case kTypeFloat64:
    case kTypePoint:
    case kTypeSize:
    case kTypeRect:
        std::free(reinterpret_cast<void*>(mData));
        break;
    default:
        CBUnknownType(mType);
        break;
    }
    // Resetting both members keeps a second Clear from releasing the same content again.
    mType = kTypeInvalid;
    mData = 0;
}

// Drops the old content and prepares storage for the new type. False means that the allocation
// failed, and the value is then invalid; on success the setter still has to fill in the payload.
bool CBValue::SetType(UInt32 theType)
{
    CBAssert(theType != kTypeInvalid);
    Clear();
    if (theType == kTypeInvalid)
        return true;
    if (theType > kTypeRect) {
        CBUnknownType(theType);
        mType = theType;
        return true;
    }
    if (IsHeapType(theType)) {
        void* block = std::malloc(theType == kTypeRect ? 16 : 8);
        if (block == nullptr)
            return false;
        mData = reinterpret_cast<uintptr_t>(block);
    }
    // Set only once the block exists, so a heap type is not left without its storage.
    mType = theType;
    return true;
}

void CBValue::SetBoolean(bool value)
{
    if (SetType(kTypeBoolean))
        mData = value ? 1 : 0;
}

void CBValue::SetUInt32(UInt32 value)
{
    if (SetType(kTypeUInt32))
        mData = value;
}

void CBValue::SetSInt32(SInt32 value)
{
    // Going through UInt32 keeps the upper half of a 64-bit word clear: -1 is stored as
    // 0xFFFFFFFF, not sign-extended.
    if (SetType(kTypeSInt32))
        mData = static_cast<UInt32>(value);
}

void CBValue::SetUInt64(UInt64 value)
{
    if (SetType(kTypeUInt64) && IsValid())
        *Block<UInt64>() = value;
}

void CBValue::SetSInt64(SInt64 value)
{
    if (SetType(kTypeSInt64) && IsValid())
        *Block<SInt64>() = value;
}

void CBValue::SetFloat64(double value)
{
    if (SetType(kTypeFloat64) && IsValid())
        *Block<double>() = value;
}

// The pointer is only borrowed; Clear does not free what it points to.
void CBValue::SetPointer(void* value)
{
    if (SetType(kTypePointer))
        mData = reinterpret_cast<uintptr_t>(value);
}

// The value ends up owning one reference. With adopt set, the retain and release cancel out and
// the caller's reference passes to this object; otherwise the caller keeps its own and must still
// release it.
void CBValue::SetDate(CFDateRef value, bool adopt)
{
    if (!SetType(kTypeDate))
        return;
    mData = reinterpret_cast<uintptr_t>(value);
    if (value != nullptr) {
        CFRetain(value);
        if (adopt)
            CFRelease(value);
    }
}

void CBValue::SetString(CFStringRef value, bool adopt)
{
    if (!SetType(kTypeString))
        return;
    mData = reinterpret_cast<uintptr_t>(value);
    // A null string is allowed: the type becomes string with a zero word, and there is nothing to
    // retain.
    if (value != nullptr) {
        CFRetain(value);
        if (adopt)
            CFRelease(value);
    }
}

void CBValue::SetPoint(const CBPoint& value)
{
    if (SetType(kTypePoint) && IsValid())
        std::memcpy(Block<void>(), &value, sizeof value);
}

void CBValue::SetSize(const CBSize& value)
{
    if (SetType(kTypeSize) && IsValid())
        std::memcpy(Block<void>(), &value, sizeof value);
}

void CBValue::SetRect(const CBRect& value)
{
    if (SetType(kTypeRect) && IsValid())
        std::memcpy(Block<void>(), &value, sizeof value);
}

bool CBValue::GetBoolean() const
{
    CBAssert(IsNumber());
    switch (mType) {
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeSInt32:
        return mData != 0;
    case kTypeUInt64:
    case kTypeSInt64:
        // Signed and unsigned blocks can share this read, since testing for zero does not depend
        // on the sign.
        return *Block<UInt64>() != 0;
    case kTypeFloat64: {
        double value = *Block<double>();
        // NaN gives false, and 0.5 gives true although its integer conversions give 0.
        return value < 0.0 || value > 0.0;
    }
    default:
        return false;
    }
}

UInt32 CBValue::GetUInt32() const
{
    CBAssert(IsNumber());
    switch (mType) {
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeSInt32:
        return static_cast<UInt32>(mData);
    case kTypeUInt64:
    case kTypeSInt64:
        // Integers keep their low 32 bits, so 2^32 + 5 gives 5, whereas doubles saturate.
        return static_cast<UInt32>(*Block<UInt64>());
    case kTypeFloat64:
        return Float64AsUInt32(*Block<double>());
    default:
        return 0;
    }
}

SInt32 CBValue::GetSInt32() const
{
    CBAssert(IsNumber());
    switch (mType) {
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeSInt32:
        return static_cast<SInt32>(static_cast<UInt32>(mData));
    case kTypeUInt64:
    case kTypeSInt64:
        // The low 32 bits are taken first and then read as signed, so 4294967295 gives -1.
        return static_cast<SInt32>(static_cast<UInt32>(*Block<UInt64>()));
    case kTypeFloat64:
        return Float64AsSInt32(*Block<double>());
    default:
        return 0;
    }
}

UInt64 CBValue::GetUInt64() const
{
    CBAssert(IsNumber());
    switch (mType) {
    case kTypeBoolean:
    case kTypeUInt32:
        return static_cast<UInt32>(mData);
    case kTypeSInt32:
        // The casts restore the sign before widening: the stored word 0xFFFFFFFF becomes -1, then
        // 64 one bits.
        return static_cast<UInt64>(static_cast<SInt64>(static_cast<SInt32>(static_cast<UInt32>(mData))));
    case kTypeUInt64:
    case kTypeSInt64:
        return *Block<UInt64>();
    case kTypeFloat64:
        return Float64AsUInt64(*Block<double>());
    default:
        return 0;
    }
}

SInt64 CBValue::GetSInt64() const
{
    CBAssert(IsNumber());
    // Doubles need their own path: 1e19 saturates to INT64_MAX here, while going through GetUInt64
    // would yield a pattern that reads as negative.
    if (mType == kTypeFloat64)
        return TruncateToSInt64(*Block<double>());
    return static_cast<SInt64>(IsNumber() ? GetUInt64() : 0);
}

double CBValue::GetFloat64() const
{
    CBAssert(IsNumber());
    switch (mType) {
    case kTypeBoolean:
    case kTypeUInt32:
        return static_cast<double>(static_cast<UInt32>(mData));
    case kTypeSInt32:
        return static_cast<double>(static_cast<SInt32>(static_cast<UInt32>(mData)));
    case kTypeUInt64:
        return static_cast<double>(*Block<UInt64>());
    case kTypeSInt64:
        // Integers beyond 2^53 may be rounded, since a double cannot hold all of them.
        return static_cast<double>(*Block<SInt64>());
    case kTypeFloat64:
        return *Block<double>();
    default:
        return 0.0;
    }
}

void* CBValue::GetPointer() const
{
    CBAssert(IsPointer());
    return IsPointer() ? reinterpret_cast<void*>(mData) : nullptr;
}

CFDateRef CBValue::GetDate() const
{
    CBAssert(IsDate());
    return IsDate() ? reinterpret_cast<CFDateRef>(mData) : nullptr;
}

CFStringRef CBValue::GetString() const
{
    CBAssert(IsString());
    // The word is returned whatever the type, as callers expect; only a
    // string's word is a reference, so anything else gives none.
    return IsString() ? reinterpret_cast<CFStringRef>(mData) : nullptr;
}

CBPoint CBValue::GetPoint() const
{
    CBAssert(IsPoint());
    // A value of another type yields this zero point.
    CBPoint point{0.0f, 0.0f};
    if (IsPoint())
        std::memcpy(&point, Block<void>(), sizeof point);
    return point;
}

CBSize CBValue::GetSize() const
{
    CBAssert(IsSize());
    CBSize size{0.0f, 0.0f};
    if (IsSize())
        std::memcpy(&size, Block<void>(), sizeof size);
    return size;
}

CBRect CBValue::GetRect() const
{
    CBAssert(IsRect());
    CBRect rect{0.0f, 0.0f, 0.0f, 0.0f};
    if (IsRect())
        std::memcpy(&rect, Block<void>(), sizeof rect);
    return rect;
}

// Rebuilds the other value through its getter and the matching setter, which gives a heap type its
// own block. The argument must not be this object, because Clear runs before anything is read.
void CBValue::CopyFrom(const CBValue& other)
{
    Clear();
    switch (other.mType) {
    case kTypeInvalid:
        break;
    case kTypeBoolean:
        SetBoolean(other.GetBoolean());
        break;
    case kTypeUInt32:
        SetUInt32(other.GetUInt32());
        break;
    case kTypeSInt32:
        SetSInt32(other.GetSInt32());
        break;
    case kTypeUInt64:
        SetUInt64(other.GetUInt64());
        break;
    case kTypeSInt64:
        SetSInt64(other.GetSInt64());
        break;
    case kTypeFloat64:
        SetFloat64(other.GetFloat64());
        break;
    case kTypePointer:
        SetPointer(other.GetPointer());
        break;
    case kTypeDate:
        // Not adopted: the source keeps its reference and this copy retains another, so each can
        // release its own.
        SetDate(other.GetDate(), false);
        break;
    case kTypeString:
        SetString(other.GetString(), false);
        break;
    case kTypePoint:
        SetPoint(other.GetPoint());
        break;
    case kTypeSize:
        SetSize(other.GetSize());
        break;
    case kTypeRect:
        SetRect(other.GetRect());
        break;
    // Clear has already run, so copying an unknown type leaves this value invalid.
    default:
        CBUnknownType(other.mType);
        break;
    }
}

// Reduces a number to the 64 bits that equality compares. A double 1.7 and an integer 1 both give
// 1, and a signed -1, a double -1.0 and the largest UInt64 share one pattern.
UInt64 CBValue::GetComparablePattern() const
{
    switch (mType) {
    case kTypeFloat64:
        return Float64AsUInt64(*Block<double>());
    default:
        return GetUInt64();
    }
}

bool CBValue::operator==(const CBValue& other) const
{
    // Different types can be equal only when both are numbers; past this line, non-numbers have
    // the same type.
    if (mType != other.mType && (!IsNumber() || !other.IsNumber()))
        return false;
    if (IsNumber())
        return GetComparablePattern() == other.GetComparablePattern();
    switch (mType) {
    case kTypeInvalid:
        return true;
    case kTypePointer:
        return mData == other.mData;
    case kTypeDate: {
        CFDateRef a = GetDate();
        CFDateRef b = other.GetDate();
        // Dates compare by time, not by reference. A null date equals nothing, not even another
        // null, so setting one in a store again is announced each time.
        return a != nullptr && b != nullptr && CFDateGetAbsoluteTime(a) == CFDateGetAbsoluteTime(b);
    }
    case kTypeString: {
        CFStringRef a = GetString();
        CFStringRef b = other.GetString();
        // Content is compared, so two separate string objects can be equal; null behaves as it
        // does for dates.
        return a != nullptr && b != nullptr && CFStringCompare(a, b, 0) == kCFCompareEqualTo;
    }
    case kTypePoint: {
        CBPoint a = GetPoint();
        CBPoint b = other.GetPoint();
        return FloatsEqual(a.x, b.x) && FloatsEqual(a.y, b.y);
    }
    case kTypeSize: {
        CBSize a = GetSize();
        CBSize b = other.GetSize();
        return FloatsEqual(a.width, b.width) && FloatsEqual(a.height, b.height);
    }
    case kTypeRect: {
        CBRect a = GetRect();
        CBRect b = other.GetRect();
        return FloatsEqual(a.x, b.x) && FloatsEqual(a.y, b.y) && FloatsEqual(a.width, b.width) &&
               FloatsEqual(a.height, b.height);
    }
    default:
        // Two values of the same unknown type are reported and count as different.
        CBUnknownType(mType);
        return false;
    }
}
