/*
 * Provides numbers, booleans, arrays and dictionaries as reference-counted objects, and builds
 * them from a parsed property list. The containers store raw pointers and leave ownership and
 * comparison to a callback table copied at creation: storing a value runs retain, and removal or
 * destruction runs release. The C-style functions check for null and mutability and then call the
 * object methods, which do not check the mutable flag themselves. That lets the creating functions
 * fill an immutable container before handing it out. Property list conversion goes through the
 * same methods with the object callbacks.
 */
#include "host/cf/CFCollections.h"

#include "host/cf/CFDate.h"
#include "host/cf/PropertyList.h"

#include <cmath>
#include <cstring>
#include <limits>

// Numbers

namespace {

bool IsFloatType(CFNumberType type)
{
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType ||
           type == kCFNumberDoubleType;
}

// The output is written in either case: a value that does not fit stores 0 and returns false, so
// 300 read as SInt8 gives 0. The copy by bytes puts no alignment demand on the caller's pointer.
template <typename T>
bool StoreInteger(SInt64 value, void* out)
{
    const bool fits = value >= SInt64(std::numeric_limits<T>::min()) && value <= SInt64(std::numeric_limits<T>::max());
    const T stored = fits ? T(value) : T(0);
    std::memcpy(out, &stored, sizeof(T));
    return fits;
}

// Whole values alone are accepted: 3.0 stores 3, while 2.5, NaN and the infinities store 0 and
// return false.
template <typename T>
bool StoreIntegerFromReal(double value, void* out)
{
    const bool fits = std::isfinite(value) && value == std::trunc(value) &&
                      value >= double(std::numeric_limits<T>::min()) && value <= double(std::numeric_limits<T>::max());
    const T stored = fits ? T(value) : T(0);
    std::memcpy(out, &stored, sizeof(T));
    return fits;
}

} // namespace

bool CFNumberObject::IsFloat() const
{
    return IsFloatType(type);
}

CFHashCode CFNumberObject::Hash() const
{
    // Integers are hashed as doubles because Equals treats the integer 3 and the real 3.0 as the
    // same number, and equal objects need equal hashes.
    const double v = IsFloat() ? real : double(integer);
    return CFHashCode(std::hash<double>()(v));
}

bool CFNumberObject::Equals(const CFObject& other) const
{
    const auto& o = static_cast<const CFNumberObject&>(other);
    // Two integers are compared exactly in 64 bits, since large neighbours can round to the same
    // double. A comparison involving a real falls back to doubles. The cast above relies on
    // CFEqual having matched the type ids.
    if (!IsFloat() && !o.IsFloat())
        return integer == o.integer;
    return (IsFloat() ? real : double(integer)) == (o.IsFloat() ? o.real : double(o.integer));
}

// The type tells how many bytes to read from value. Integers are widened to 64 bits and floats to
// double, while the original type is kept for CFNumberGetType. An unknown type gives null, and the
// caller owns the returned reference.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value)
{
    if (!value)
        return nullptr;
    switch (type) {
    case kCFNumberSInt8Type: { SInt8 v; std::memcpy(&v, value, 1); return new CFNumberObject(type, v, 0); }
    case kCFNumberSInt16Type: { SInt16 v; std::memcpy(&v, value, 2); return new CFNumberObject(type, v, 0); }
    case kCFNumberSInt32Type:
    case kCFNumberIntType: { SInt32 v; std::memcpy(&v, value, 4); return new CFNumberObject(type, v, 0); }
    case kCFNumberSInt64Type: { SInt64 v; std::memcpy(&v, value, 8); return new CFNumberObject(type, v, 0); }
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: { float v; std::memcpy(&v, value, 4); return new CFNumberObject(type, 0, v); }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: { double v; std::memcpy(&v, value, 8); return new CFNumberObject(type, 0, v); }
    default: return nullptr;
    }
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    return number ? number->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    return number && number->IsFloat();
}

// False can mean a lossy conversion as well as bad arguments, so a false result does not imply
// that the output is untouched. An unknown type or a null argument writes nothing.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    if (!number || !value)
        return false;
    const bool real = number->IsFloat();
    switch (type) {
    case kCFNumberSInt8Type:
        return real ? StoreIntegerFromReal<SInt8>(number->real, value) : StoreInteger<SInt8>(number->integer, value);
    case kCFNumberSInt16Type:
        return real ? StoreIntegerFromReal<SInt16>(number->real, value) : StoreInteger<SInt16>(number->integer, value);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return real ? StoreIntegerFromReal<SInt32>(number->real, value) : StoreInteger<SInt32>(number->integer, value);
    case kCFNumberSInt64Type:
        return real ? StoreIntegerFromReal<SInt64>(number->real, value) : StoreInteger<SInt64>(number->integer, value);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        const double source = real ? number->real : double(number->integer);
        const float v = float(source);
        std::memcpy(value, &v, 4);
        // The nearest float is stored even when inexact: 16777217 becomes 16777216 and the result
        // is false. NaN never equals itself, so it needs its own test to count as converted.
        return double(v) == source || std::isnan(source);
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: {
        const double v = real ? number->real : double(number->integer);
        std::memcpy(value, &v, 8);
        // Converting back exposes rounding: 9007199254740993 becomes 9007199254740992 as a double,
        // so the value is stored but the result is false.
        return real || SInt64(v) == number->integer;
    }
    default:
        return false;
    }
}

// Booleans

CFBooleanRef CFBooleanTrue()
{
    // A function-local static is built once, even when threads race for the first call, so later
    // callers receive the same object.
    static const CFBooleanObject* value = new CFBooleanObject(true);
    return value;
}

CFBooleanRef CFBooleanFalse()
{
    static const CFBooleanObject* value = new CFBooleanObject(false);
    return value;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    // Null reads as false and cannot be told apart from a real false here.
    return boolean && boolean->value;
}

// Callbacks

namespace {

const void* RetainObject(CFAllocatorRef, const void* value)
{
    return CFRetain(static_cast<CFTypeRef>(value));
}

void ReleaseObject(CFAllocatorRef, const void* value)
{
    CFRelease(static_cast<CFTypeRef>(value));
}

CFStringRef DescribeObject(const void* value)
{
    return CFCopyDescription(static_cast<CFTypeRef>(value));
}

Boolean EqualObjects(const void* a, const void* b)
{
    return CFEqual(static_cast<CFTypeRef>(a), static_cast<CFTypeRef>(b));
}

CFHashCode HashObject(const void* value)
{
    return CFHash(static_cast<CFTypeRef>(value));
}

// As a key's retain callback this makes the dictionary hold whatever CFStringCreateCopy returns
// instead of the caller's string. ReleaseObject later drops that reference.
const void* CopyString(CFAllocatorRef allocator, const void* value)
{
    return CFStringCreateCopy(allocator, static_cast<CFStringRef>(value));
}

bool Same(CFEqualCallBack equal, const void* a, const void* b)
{
    // Identical pointers match without a call, which also covers two nulls. Without an equal
    // callback, identity is the only test.
    return a == b || (equal && equal(a, b));
}

} // namespace

// In these tables retain and release are paired, so a container balances its own references.
// Passing no table at all gives a container that stores bare pointers, neither retained nor
// released and compared by address.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainObject, ReleaseObject, DescribeObject, EqualObjects};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainObject, ReleaseObject, DescribeObject,
                                                                EqualObjects, HashObject};
// Differs from the table above only in its retain entry, which copies the key string.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0, CopyString, ReleaseObject, DescribeObject,
                                                                      EqualObjects, HashObject};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainObject, ReleaseObject, DescribeObject,
                                                                    EqualObjects};

// Arrays

CFArrayObject::CFArrayObject(const CFArrayCallBacks* callBacks, bool isMutable)
    : callBacks_(callBacks ? *callBacks : CFArrayCallBacks{}), isMutable_(isMutable)
{
}

CFArrayObject::~CFArrayObject()
{
    // Gives back the one reference that Append took for each stored value.
    if (callBacks_.release)
        for (const void* value : values_)
            callBacks_.release(nullptr, value);
}

// Order matters: values are compared index by index with this array's equal callback, and the
// other array's callback is not used.
bool CFArrayObject::Equals(const CFObject& other) const
{
    const auto& o = static_cast<const CFArrayObject&>(other);
    if (values_.size() != o.values_.size())
        return false;
    for (size_t i = 0; i < values_.size(); ++i)
        if (!Same(callBacks_.equal, values_[i], o.values_[i]))
            return false;
    return true;
}

void CFArrayObject::Append(const void* value)
{
    // The callback's return value is stored, not the argument, because a retain callback may hand
    // back a different object, as CopyString does for keys.
    values_.push_back(callBacks_.retain ? callBacks_.retain(nullptr, value) : value);
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks* callBacks)
{
    auto* array = new CFArrayObject(callBacks, false);
    // A null value list or a count of zero or less yields an empty array, not null.
    for (CFIndex i = 0; values && i < count; ++i)
        array->Append(values[i]);
    return array;
}

// The copy is shallow: it shares the values, retaining each through the source's own callbacks. It
// is immutable even when the source is mutable.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef source)
{
    if (!source)
        return nullptr;
    auto* array = new CFArrayObject(&source->CallBacks(), false);
    for (const void* value : source->Values())
        array->Append(value);
    return array;
}

// The capacity argument is ignored; the array grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    return new CFArrayObject(callBacks, true);
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    return array ? CFIndex(array->Values().size()) : 0;
}

// The array keeps its reference, so a caller who needs the value beyond the array's life must
// retain it. An index out of range gives null, which looks the same as a stored null.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    if (!array || index < 0 || size_t(index) >= array->Values().size())
        return nullptr;
    return array->Values()[size_t(index)];
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
    // Appending to an immutable or null array is silently ignored, and the caller gets no sign of
    // it.
    if (array && array->IsMutable())
        array->Append(value);
}

// Dictionaries

CFDictionaryObject::CFDictionaryObject(const CFDictionaryKeyCallBacks* keyCallBacks,
                                       const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable)
    : keyCallBacks_(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
      valueCallBacks_(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{}), isMutable_(isMutable)
{
}

CFDictionaryObject::~CFDictionaryObject()
{
    // Each entry holds one key and one value reference, and the two are released through separate
    // tables, either of which may lack a release callback.
    for (const auto& entry : entries_) {
        if (keyCallBacks_.release)
            keyCallBacks_.release(nullptr, entry.first);
        if (valueCallBacks_.release)
            valueCallBacks_.release(nullptr, entry.second);
    }
}

// Entry order does not matter. Set keeps keys unique, so with equal counts it is enough that each
// key here is found in the other dictionary with an equal value. Keys are matched by the other
// dictionary's callbacks, values by this one's.
bool CFDictionaryObject::Equals(const CFObject& other) const
{
    const auto& o = static_cast<const CFDictionaryObject&>(other);
    if (entries_.size() != o.entries_.size())
        return false;
    for (const auto& entry : entries_) {
        const CFIndex at = o.Find(entry.first);
        if (at < 0 || !Same(valueCallBacks_.equal, entry.second, o.entries_[size_t(at)].second))
            return false;
    }
    return true;
}

// A linear scan in insertion order; the table's hash callback is not consulted. Lookup cost
// therefore grows with the number of entries.
CFIndex CFDictionaryObject::Find(const void* key) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (Same(keyCallBacks_.equal, entries_[i].first, key))
            return CFIndex(i);
    return -1;
}

void CFDictionaryObject::Set(const void* key, const void* value)
{
    // The new value is retained before the old one is released. Setting the value that is already
    // stored could otherwise drop its last reference and destroy it before it is kept again.
    const void* newValue = valueCallBacks_.retain ? valueCallBacks_.retain(nullptr, value) : value;
    const CFIndex at = Find(key);
    if (at >= 0) {
        // A replaced entry keeps its original key and position. The key passed in is not retained
        // in this case.
        auto& entry = entries_[size_t(at)];
        if (valueCallBacks_.release)
            valueCallBacks_.release(nullptr, entry.second);
        entry.second = newValue;
        return;
    }
    const void* newKey = keyCallBacks_.retain ? keyCallBacks_.retain(nullptr, key) : key;
    entries_.emplace_back(newKey, newValue);
}

void CFDictionaryObject::Remove(const void* key)
{
    const CFIndex at = Find(key);
    if (at < 0)
        return;
    // The entry is copied out and erased before the release callbacks run, because they may
    // destroy the objects. The dictionary then no longer holds the pointers being released.
    // Erasing keeps the order of the remaining entries.
    const auto entry = entries_[size_t(at)];
    entries_.erase(entries_.begin() + at);
    if (keyCallBacks_.release)
        keyCallBacks_.release(nullptr, entry.first);
    if (valueCallBacks_.release)
        valueCallBacks_.release(nullptr, entry.second);
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    auto* dictionary = new CFDictionaryObject(keyCallBacks, valueCallBacks, false);
    // Going through Set means duplicate keys collapse: keys A, B, A with values 1, 2, 3 give two
    // entries, with A holding 3. The count can therefore be lower than the one passed in.
    for (CFIndex i = 0; keys && values && i < count; ++i)
        dictionary->Set(keys[i], values[i]);
    return dictionary;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef source)
{
    if (!source)
        return nullptr;
    // Keys pass through the source's retain callback again, so a string-copying dictionary copies
    // them once more, while the values are shared. The result is immutable.
    auto* dictionary = new CFDictionaryObject(&source->KeyCallBacks(), &source->ValueCallBacks(), false);
    for (const auto& entry : source->Entries())
        dictionary->Set(entry.first, entry.second);
    return dictionary;
}

// The capacity argument is ignored, as for arrays.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    return new CFDictionaryObject(keyCallBacks, valueCallBacks, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return dictionary ? CFIndex(dictionary->Entries().size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key)
{
    return dictionary && dictionary->Find(key) >= 0;
}

// Null is returned for a missing key and for a stored null value alike; CFDictionaryContainsKey
// tells them apart. The dictionary keeps its reference to the returned value.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    if (!dictionary)
        return nullptr;
    const CFIndex at = dictionary->Find(key);
    return at < 0 ? nullptr : dictionary->Entries()[size_t(at)].second;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    if (dictionary && dictionary->IsMutable())
        dictionary->Set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key)
{
    // Like CFDictionarySetValue, this does nothing on an immutable dictionary; a key that is not
    // present is also no error.
    if (dictionary && dictionary->IsMutable())
        dictionary->Remove(key);
}

// Property lists

namespace {

CFStringRef MakeString(CFAllocatorRef allocator, const std::string& utf8)
{
    CFStringRef s = CFStringCreateWithBytes(allocator, reinterpret_cast<const UInt8*>(utf8.data()),
                                            CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
    // When the bytes cannot be made into a string, an empty string stands in, so one bad text does
    // not remove its entry from the result.
    return s ? s : CFStringCreateWithCString(allocator, "", kCFStringEncodingUTF8);
}

// Walks the parsed value recursively and builds the matching object, or null for a type it does
// not handle. The option affects containers at each depth; leaf values are built the same way
// whatever it says.
CFTypeRef Convert(CFAllocatorRef allocator, const host::cf::PlistValue& value, CFPropertyListMutabilityOptions options)
{
    using Type = host::cf::PlistValue::Type;
    const bool mutableContainers = options != kCFPropertyListImmutable;
    switch (value.GetType()) {
    case Type::String: return MakeString(allocator, value.GetString());
    case Type::Integer: {
        // Integers are stored as 64-bit numbers and reals as doubles, whatever their size, so
        // CFNumberGetType on the result reports one of those two types.
        const SInt64 v = value.GetInteger();
        return CFNumberCreate(allocator, kCFNumberSInt64Type, &v);
    }
    case Type::Real: {
        const double v = value.GetReal();
        return CFNumberCreate(allocator, kCFNumberFloat64Type, &v);
    }
    case Type::Boolean: return value.GetBoolean() ? kCFBooleanTrue : kCFBooleanFalse;
    case Type::Date: return CFDateCreate(allocator, value.GetDate());
    case Type::Data: {
        const auto& bytes = value.GetData();
        return CFDataCreate(allocator, bytes.data(), CFIndex(bytes.size()));
    }
    case Type::Array: {
        auto* array = new CFArrayObject(&kCFTypeArrayCallBacks, mutableContainers);
        for (const auto& item : value.GetArray()) {
            CFTypeRef converted = Convert(allocator, item, options);
            if (converted) {
                array->Append(converted);
                // The array's retain callback has taken its own reference, so the one a new object
                // starts with is dropped and the array is left as its owner. Items that convert to
                // null are skipped, which shifts the following ones down.
                CFRelease(converted);
            }
        }
        return array;
    }
    case Type::Dictionary: {
        auto* dictionary =
            new CFDictionaryObject(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, mutableContainers);
        for (const auto& entry : value.GetEntries()) {
            CFTypeRef converted = Convert(allocator, entry.second, options);
            // Skipping before the key is made leaves nothing to release; the entry is missing from
            // the result.
            if (!converted)
                continue;
            CFStringRef key = MakeString(allocator, entry.first);
            // Set adds its own references to both objects, so the two releases below give up the
            // creation ones. If two keys compare equal, the later value replaces the earlier.
            dictionary->Set(key, converted);
            CFRelease(key);
            CFRelease(converted);
        }
        return dictionary;
    }
    default: return nullptr;
    }
}

} // namespace

// Returns null on failure, with a message only when the caller passes a place for it. The option
// is applied while converting and does not affect parsing.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef data,
                                                  CFPropertyListMutabilityOptions options, std::string* error)
{
    if (!data) {
        if (error)
            *error = "no data";
        return nullptr;
    }
    host::cf::PlistValue value;
    const UInt8* bytes = CFDataGetBytePtr(data);
    // The byte pointer can be null, so it is swapped for a non-null one before the call to the
    // parser. The length still comes from the data object.
    if (!host::cf::ParsePropertyList(bytes ? bytes : reinterpret_cast<const UInt8*>(""), size_t(CFDataGetLength(data)),
                                     value, error))
        return nullptr;
    CFTypeRef result = Convert(allocator, value, options);
    // Parsing has succeeded by now, so the message for a value that converts to nothing has to be
    // set here.
    if (!result && error)
        *error = "empty property list";
    return result;
}
