#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Engine strings: 8-bit Latin-1 text ended by a 0 byte. Case folding is one
// fixed rule (a-z and 224-255 fold up by 32), never the C library's locale;
// comparisons order folded characters as signed 8-bit values and return
// -1, 0 or 1.
//
// The unbounded writers (RyStrCpy, RyStrCat, RyIntToStr, RyStrReplace,
// RyStrFormat) keep their (destination, source) forms for callers that size
// the destination themselves. Called with a char array they pick the sized
// forms, which never write past the array; the sized forms ("S" suffix) take
// the destination's size explicitly.

// Counts in RyStrNCmp standing for the length of a and of b.
constexpr uint32_t RY_STR_LEN_A = 0xFFFFFFFFu;
constexpr uint32_t RY_STR_LEN_B = 0xFFFFFFFEu;

uint8_t RyCharToUpper(uint8_t c);
uint8_t RyCharToLower(uint8_t c);

int32_t RyStrLen(const char* s);
int32_t RyStrLenW(const uint16_t* s);
int32_t RyStrNCpy(char* dst, const char* src, int32_t size);
int32_t RyStrNCat(char* dst, const char* src, int32_t n);
void RyStrCpyUpper(char* dst, const char* src);
void RyStrCpyLower(char* dst, const char* src);

int32_t RyStrCmp(const char* a, const char* b);
// Case-insensitive comparison of upper-folded characters. A null a gives -1
// (also when b is null), a null b gives 1.
int32_t RyStrICmp(const char* a, const char* b);
int32_t RyStrNCmp(const char* a, const char* b, uint32_t n);
int32_t RyStrNICmp(const char* a, const char* b, uint32_t n);
char* RyStrChr(const char* s, int c);
char* RyStrRChr(const char* s, int c);
char* RyStrStr(const char* s, const char* pattern);
char* RyStrIStr(const char* s, const char* pattern);

int32_t RyStrToInt(const char* s);
float RyStrToFloat(const char* s);
uint32_t RyStrHash(const char* s);

int32_t RyUtf8Length(const char* s);
int32_t RyUtf8Offset(const char* s, int32_t n);
const char* RyUtf8Decode(uint16_t* out, const char* text);
char* RyUtf8Encode(char* out, uint16_t unit);

// Sized forms: at most size bytes are written, the last always a terminator
// (nothing is written when size is 0).
int32_t RyStrCpyS(char* dst, size_t size, const char* src);
void RyStrCatS(char* dst, size_t size, const char* src);
char* RyIntToStrS(int32_t value, char* buffer, size_t size, int32_t radix);
void RyStrReplaceS(char* dst, size_t size, const char* src, const char* find, const char* replacement);
// Returns the length written; on truncation that is size - 1 (debug builds
// report the truncation through the engine's check report).
int32_t RyStrFormatS(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Unbounded forms (the caller's buffer must hold the result).
int32_t RyStrCpyUnbounded(char* dst, const char* src);
void RyStrCatUnbounded(char* dst, const char* src);
char* RyIntToStrUnbounded(int32_t value, char* buffer, int32_t radix);
void RyStrReplaceUnbounded(char* dst, const char* src, const char* find, const char* replacement);
int32_t RyStrFormatUnbounded(char* dst, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t RyStrFormatV(char* dst, size_t size, const char* format, __builtin_va_list args);

template <typename Dst>
using RyIfCharPtr = std::enable_if_t<std::is_same_v<Dst, char*>, int>;

template <typename Dst, RyIfCharPtr<Dst> = 0>
int32_t RyStrCpy(Dst dst, const char* src)
{
    return RyStrCpyUnbounded(dst, src);
}
template <size_t N>
int32_t RyStrCpy(char (&dst)[N], const char* src)
{
    return RyStrCpyS(dst, N, src);
}

template <typename Dst, RyIfCharPtr<Dst> = 0>
void RyStrCat(Dst dst, const char* src)
{
    RyStrCatUnbounded(dst, src);
}
template <size_t N>
void RyStrCat(char (&dst)[N], const char* src)
{
    RyStrCatS(dst, N, src);
}

// Writes the value in the radix (2 to 10); at most 12 bytes.
template <typename Dst, RyIfCharPtr<Dst> = 0>
char* RyIntToStr(int32_t value, Dst buffer, int32_t radix)
{
    return RyIntToStrUnbounded(value, buffer, radix);
}
template <size_t N>
char* RyIntToStr(int32_t value, char (&buffer)[N], int32_t radix)
{
    return RyIntToStrS(value, buffer, N, radix);
}

// Copies src replacing every case-insensitive match of find by replacement
// (null deletes). dst may be src when the replacement is not longer.
template <typename Dst, RyIfCharPtr<Dst> = 0>
void RyStrReplace(Dst dst, const char* src, const char* find, const char* replacement)
{
    RyStrReplaceUnbounded(dst, src, find, replacement);
}
template <size_t N>
void RyStrReplace(char (&dst)[N], const char* src, const char* find, const char* replacement)
{
    RyStrReplaceS(dst, N, src, find, replacement);
}

template <typename Dst, typename... Args, RyIfCharPtr<Dst> = 0>
int32_t RyStrFormat(Dst dst, const char* format, Args... args)
{
    return RyStrFormatUnbounded(dst, format, args...);
}
template <size_t N, typename... Args>
int32_t RyStrFormat(char (&dst)[N], const char* format, Args... args)
{
    return RyStrFormatS(dst, N, format, args...);
}
