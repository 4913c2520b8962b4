#pragma once

// Numbers, booleans, arrays and dictionaries shaped like the platform's
// CFNumber, CFBoolean, CFArray and CFDictionary, and property lists read
// from their XML form into those objects.

#include "host/cf/CFBase.h"
#include "host/cf/CFData.h"
#include "host/cf/CFString.h"

#include <string>
#include <utility>
#include <vector>

enum : CFTypeID {
    kCFTypeIDNumber = 100,
    kCFTypeIDBoolean = 101,
    kCFTypeIDArray = 102,
    kCFTypeIDDictionary = 103,
};

// Numbers

typedef CFIndex CFNumberType;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberIntType = 9,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
};

class CFNumberObject final : public CFObject {
public:
    CFNumberObject(CFNumberType type, SInt64 integer, double real) : type(type), integer(integer), real(real) {}
    CFTypeID TypeID() const override { return kCFTypeIDNumber; }
    CFHashCode Hash() const override;
    bool Equals(const CFObject& other) const override;
    bool IsFloat() const;

    CFNumberType type;
    SInt64 integer; // for integer types
    double real;    // for floating types
};
typedef const CFNumberObject* CFNumberRef;

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Writes the number converted to the type; false when the conversion is not
// exact (out of range, or a fraction into an integer type); the value
// written is then 0.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Booleans: two process-wide objects.

class CFBooleanObject final : public CFObject {
public:
    explicit CFBooleanObject(bool value) : value(value) { MakeImmortal(); }
    CFTypeID TypeID() const override { return kCFTypeIDBoolean; }
    const bool value;
};
typedef const CFBooleanObject* CFBooleanRef;

CFBooleanRef CFBooleanTrue();
CFBooleanRef CFBooleanFalse();
#define kCFBooleanTrue (::CFBooleanTrue())
#define kCFBooleanFalse (::CFBooleanFalse())
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// Callbacks of the collections. A null callback table means the entries are
// neither retained nor released and compare by address.

typedef const void* (*CFRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFEqualCallBack)(const void* a, const void* b);
typedef CFHashCode (*CFHashCallBack)(const void* value);

struct CFArrayCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
};
typedef CFArrayCallBacks CFDictionaryValueCallBacks;

struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
    CFHashCallBack hash;
};

// Retain, release and CFEqual of CoreFoundation objects.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// Arrays

class CFArrayObject final : public CFObject {
public:
    CFArrayObject(const CFArrayCallBacks* callBacks, bool isMutable);
    ~CFArrayObject() override;
    CFTypeID TypeID() const override { return kCFTypeIDArray; }
    bool Equals(const CFObject& other) const override;

    void Append(const void* value);
    bool IsMutable() const { return isMutable_; }
    const std::vector<const void*>& Values() const { return values_; }
    const CFArrayCallBacks& CallBacks() const { return callBacks_; }

private:
    CFArrayCallBacks callBacks_;
    bool isMutable_;
    std::vector<const void*> values_;
};
typedef const CFArrayObject* CFArrayRef;
typedef CFArrayObject* CFMutableArrayRef;

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef array);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null when the index is out of range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
// Ignored for an immutable array.
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);

// Dictionaries: entries kept in insertion order.

class CFDictionaryObject final : public CFObject {
public:
    CFDictionaryObject(const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks,
                       bool isMutable);
    ~CFDictionaryObject() override;
    CFTypeID TypeID() const override { return kCFTypeIDDictionary; }
    bool Equals(const CFObject& other) const override;

    // Index of the entry, or -1.
    CFIndex Find(const void* key) const;
    void Set(const void* key, const void* value);
    void Remove(const void* key);
    bool IsMutable() const { return isMutable_; }
    const std::vector<std::pair<const void*, const void*>>& Entries() const { return entries_; }
    const CFDictionaryKeyCallBacks& KeyCallBacks() const { return keyCallBacks_; }
    const CFDictionaryValueCallBacks& ValueCallBacks() const { return valueCallBacks_; }

private:
    CFDictionaryKeyCallBacks keyCallBacks_;
    CFDictionaryValueCallBacks valueCallBacks_;
    bool isMutable_;
    std::vector<std::pair<const void*, const void*>> entries_;
};
typedef const CFDictionaryObject* CFDictionaryRef;
typedef CFDictionaryObject* CFMutableDictionaryRef;

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef dictionary);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
// Null when absent.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
// Adds or replaces; ignored for an immutable dictionary.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);

// Property lists

typedef CFTypeRef CFPropertyListRef;
typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum : CFPropertyListMutabilityOptions {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// A new property list from XML bytes (strings, numbers, booleans, dates,
// data, arrays and dictionaries); null, with the reason in error when asked,
// when the bytes are not a property list.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef data,
                                                  CFPropertyListMutabilityOptions options, std::string* error);
