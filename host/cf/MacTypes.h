#pragma once

// The basic scalar and record types the framework's interfaces are written in.
// Sizes are fixed; nothing here depends on the host's long.

#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

typedef unsigned char Boolean;
typedef float Float32;
typedef double Float64;

typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef UInt32 FourCharCode;

// A four-character code from its text, most significant byte first:
// FourCharCodeOf("rprm") is 0x7270726D.
constexpr FourCharCode FourCharCodeOf(const char (&text)[5])
{
    return FourCharCode(UInt8(text[0])) << 24 | FourCharCode(UInt8(text[1])) << 16 |
           FourCharCode(UInt8(text[2])) << 8 | FourCharCode(UInt8(text[3]));
}

// A UTF-16 code unit; the same type as the Win32 layer's WCHAR.
typedef char16_t UniChar;
typedef UInt32 UniCharCount;

// Length-prefixed byte strings: the first byte is the length.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

// A file-name record of UTF-16 units with its length.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
typedef const HFSUniStr255* ConstHFSUniStr255Param;

// Integer rectangle and point; y grows downwards.
struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

struct Point {
    SInt16 v;
    SInt16 h;
};

// QuickDraw colour: 16-bit components, 0-65535.
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

enum : OSErr {
    noErr = 0,
    fnfErr = -43,
    dupFNErr = -48,
    paramErr = -50,
    permErr = -54,
    memFullErr = -108,
    dirNFErr = -120,
};
