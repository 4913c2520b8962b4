#pragma once

// Strings of UTF-16 units shaped like the platform's CFString: immutable and
// mutable objects, comparison and search with the platform's option bits,
// conversion to and from byte encodings, and printf-style formatting with the
// "%@" directive for objects.

#include "host/cf/CFBase.h"
#include "host/cf/CFStringEncoding.h"

#include <cstdarg>
#include <string>

class CFStringObject final : public CFObject {
public:
    CFStringObject(std::u16string units, bool isMutable) : units(std::move(units)), isMutable(isMutable) {}

    CFTypeID TypeID() const override { return kCFTypeIDString; }
    CFHashCode Hash() const override;
    bool Equals(const CFObject& other) const override;

    std::u16string units;
    bool isMutable;
};

typedef const CFStringObject* CFStringRef;
typedef CFStringObject* CFMutableStringRef;
// Formatting options are accepted for the platform's signature and ignored.
typedef const void* CFFormatOptionsRef;

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
};

// A constant string for the process's lifetime, one object per distinct text
// (given in UTF-8). CFSTR("") is the constant empty string.
CFStringRef CFStringMakeConstantString(const char* utf8);
#define CFSTR(text) (::CFStringMakeConstantString("" text))

// Creation; each returns a new reference the caller releases, or null when
// the bytes are not valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* units, CFIndex count);
CFStringRef CFStringCreateCopy(CFAllocatorRef allocator, CFStringRef string);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef allocator, CFStringRef string, CFRange range);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef allocator, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef allocator, CFIndex maxLength, CFStringRef string);
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFFormatOptionsRef options, CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef allocator, CFFormatOptionsRef options,
                                                 CFStringRef format, va_list arguments);

// A string describing any object: a copy of a string, else its type and address.
CFStringRef CFCopyDescription(CFTypeRef object);

// Queries; a null string reads as empty.
CFIndex CFStringGetLength(CFStringRef string);
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// Converts the range into bytes; returns the number of UTF-16 units
// converted. A loss byte of 0 stops at the first unconvertible character.
// With a null buffer the bytes are only counted into usedBufferLength.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufferLength,
                         CFIndex* usedBufferLength);
// Zero-terminated conversion of the whole string; false when it does not fit
// or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
SInt32 CFStringGetIntValue(CFStringRef string);
double CFStringGetDoubleValue(CFStringRef string);

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);
CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeOfA,
                                              CFStringCompareFlags options);
Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef find, CFRange range,
                                CFStringCompareFlags options, CFRange* result);
CFRange CFStringFind(CFStringRef string, CFStringRef find, CFStringCompareFlags options);
Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef string, CFStringRef suffix);

// Editing of mutable strings. Ranges are clamped to the string.
void CFStringAppend(CFMutableStringRef string, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* units, CFIndex count);
void CFStringAppendCString(CFMutableStringRef string, const char* text, CFStringEncoding encoding);
void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted);
void CFStringDelete(CFMutableStringRef string, CFRange range);
void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement);
// Locale-independent Unicode case mapping; the locale argument is ignored.
void CFStringLowercase(CFMutableStringRef string, const void* locale);
void CFStringUppercase(CFMutableStringRef string, const void* locale);

namespace host::cf {

// Simple (one unit to one unit) case mapping of a UTF-16 unit.
UniChar FoldLower(UniChar unit);
UniChar FoldUpper(UniChar unit);

// Formats into out (appended) with the platform's format rules: printf
// directives, "%@" for objects, "%S" for zero-terminated UTF-16 and "%C" for
// one UTF-16 unit. "%s" text is read as UTF-8, or Mac Roman where it is not
// valid UTF-8.
void FormatAppend(std::u16string& out, const UniChar* format, size_t length, va_list arguments);

} // namespace host::cf
