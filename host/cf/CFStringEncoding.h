#pragma once

// Text encodings by the platform's encoding numbers, converted on glibc's
// iconv (Mac Roman, Windows code pages, Shift-JIS ...) or natively (the
// Unicode forms, ASCII, ISO Latin 1).

#include "host/cf/MacTypes.h"

#include <cstddef>
#include <string>

typedef UInt32 CFStringEncoding;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacJapanese = 1,
    kCFStringEncodingMacChineseTrad = 2,
    kCFStringEncodingMacKorean = 3,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingMacChineseSimp = 25,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingWindowsLatin2 = 0x0501,
    kCFStringEncodingWindowsCyrillic = 0x0502,
    kCFStringEncodingWindowsGreek = 0x0503,
    kCFStringEncodingWindowsLatin5 = 0x0504,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingDOSJapanese = 0x0420,
    kCFStringEncodingShiftJIS = 0x0A01,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

namespace host::cf {

// What to do with a character the target encoding cannot hold.
enum class LossMode {
    Stop,    // end the conversion before it
    Replace, // write the replacement byte instead
    Skip,    // leave it out
};

struct EncodeResult {
    size_t bytes = 0; // bytes produced (or needed, when no buffer is given)
    size_t units = 0; // UTF-16 units consumed
};

// Whether the encoding is one this layer converts.
bool IsEncodingAvailable(CFStringEncoding encoding);

// Converts UTF-16 units into bytes of the encoding. With a null buffer nothing
// is written and the result counts the bytes the whole conversion needs. The
// conversion stops at a whole character when the buffer is full. With
// external set, the UTF-16 and UTF-32 forms begin with a byte-order mark.
EncodeResult EncodeUnits(const UniChar* units, size_t count, CFStringEncoding encoding,
                         LossMode loss, UInt8 replacement, bool external,
                         UInt8* buffer, size_t capacity);

// Decodes bytes of the encoding into UTF-16 units (appended to out). False
// when a byte sequence is not valid in the encoding or the encoding is not
// available; out is then left as it was.
bool DecodeBytes(const UInt8* bytes, size_t count, CFStringEncoding encoding, bool external,
                 std::u16string& out);

} // namespace host::cf
