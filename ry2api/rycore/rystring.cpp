/*
 * Copies, compares, searches, converts, hashes and formats 0-ended 8-bit strings, and steps
 * through UTF-8. The counted comparisons and the substring searches are templates that take the
 * character fold as a parameter, so exact and case-blind variants run the same loop. The "S"
 * writers cut a result to the destination, terminate it and hand the loss to ReportTruncation,
 * which acts only in builds without NDEBUG. RyStrFormatV and the internal Replace read a size of 0
 * as no bound, so their sized wrappers must return early on 0. Nothing is remembered between
 * calls.
 */
#include "ry2api/rycore/rystring.h"

#include "ry2api/rycore/rycheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Upper fold of one byte, as a signed 8-bit value for ordering.
int8_t FoldUpper(char c)
{
    return (int8_t)RyCharToUpper((uint8_t)c);
}

int8_t FoldLower(char c)
{
    return (int8_t)RyCharToLower((uint8_t)c);
}

int8_t Same(char c)
{
    return (int8_t)c;
}

// Callers have already found x and y different; equal values would come out as 1.
int32_t Order(int8_t x, int8_t y)
{
    return x < y ? -1 : 1;
}

// With a length count this is a prefix test: "ab" against "abc" with RY_STR_LEN_A compares two
// characters and gives 0. A plain count of 0 compares nothing and also gives 0.
template <int8_t (*Fold)(char)>
int32_t CompareN(const char* a, const char* b, uint32_t n)
{
    if (!a)
        return -1;
    if (!b)
        return 1;
    bool fromLength = n == RY_STR_LEN_A || n == RY_STR_LEN_B;
    if (n == RY_STR_LEN_A)
        n = (uint32_t)RyStrLen(a);
    else if (n == RY_STR_LEN_B)
        n = (uint32_t)RyStrLen(b);
    // The first position is compared even when a length gives a count of 0.
    if (fromLength && n == 0) {
        // For "" against "abc" with RY_STR_LEN_A this compares 0 with 'a' and gives -1, so an
        // empty a is not taken as a prefix of everything.
        int8_t x = Fold(a[0]), y = Fold(b[0]);
        return x == y ? 0 : Order(x, y);
    }
    for (uint32_t i = 0; i < n; ++i) {
        int8_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return Order(x, y);
        // Both strings end here. Stopping keeps a count larger than the strings from reading past
        // their terminators.
        if (x == 0)
            return 0;
    }
    return 0;
}

// Tries the pattern at each position of s. An empty s gives null even for an empty pattern,
// because that test comes first; an empty or null pattern otherwise matches at the start.
template <int8_t (*Fold)(char)>
char* Find(const char* s, const char* pattern)
{
    if (!s || !*s)
        return nullptr;
    if (!pattern || !*pattern)
        return const_cast<char*>(s);
    for (const char* p = s; *p; ++p) {
        int32_t i = 0;
        // The p[i] test ends the match at the terminator of s, so "cd" is not found in "abc".
        while (pattern[i] && p[i] && Fold(p[i]) == Fold(pattern[i]))
            ++i;
        if (!pattern[i])
            return const_cast<char*>(p);
    }
    return nullptr;
}

// Writes the digits of value (radix 2-10) into out, which holds at least 12 bytes.
int32_t FormatInt(int32_t value, char* out, int32_t radix)
{
    if (radix < 2 || radix > 10)
        radix = 10;
    char digits[12];
    int32_t count = 0;
    // Negating as unsigned also works for INT32_MIN, whose magnitude 2147483648 has no int32_t
    // form.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    // A do loop, so that 0 still yields one digit. The digits come out lowest first and are
    // reversed below.
    do {
        digits[count++] = (char)('0' + magnitude % (uint32_t)radix);
        magnitude /= (uint32_t)radix;
    } while (magnitude);
    int32_t n = 0;
    if (value < 0)
        out[n++] = '-';
    while (count)
        out[n++] = digits[--count];
    out[n] = 0;
    return n;
}

// The replacement walk; a size of 0 means no bound. Returns true when it was cut.
bool Replace(char* dst, size_t size, const char* src, const char* find, const char* replacement)
{
    size_t out = 0;
    bool cut = false;
    auto put = [&](char c) {
        // One byte stays reserved for the terminator: a size of 6 takes five characters, and the
        // sixth sets cut.
        if (size && out + 1 >= size) {
            cut = true;
            return false;
        }
        dst[out++] = c;
        return true;
    };
    if (!src) {
        dst[0] = 0;
        return false;
    }
    // A null or empty find has length 0, which switches matching off and leaves a plain copy.
    int32_t findLength = RyStrLen(find);
    const char* p = src;
    while (*p && !cut) {
        int32_t i = 0;
        if (findLength) {
            while (i < findLength && p[i] && FoldLower(p[i]) == FoldLower(find[i]))
                ++i;
        }
        if (findLength && i == findLength) {
            // Read the replacement before writing: dst may be src.
            p += findLength;
            for (const char* r = replacement; r && *r; ++r)
                if (!put(*r))
                    break;
        } else {
            put(*p++);
        }
    }
    dst[out] = 0;
    return cut;
}

void ReportTruncation(const char* what)
{
#ifndef NDEBUG
    RyReportCheck(__FILE__, __LINE__, what);
#else
    (void)what;
#endif
}

} // namespace

uint8_t RyCharToUpper(uint8_t c)
{
    // Subtracting 32 maps 'a' (97) to 'A' (65) and 233 to 201. The ranges here mirror those in
    // RyCharToLower, so folding a changed byte back restores it.
    return ((c >= 97 && c <= 122) || c >= 224) ? (uint8_t)(c - 32) : c;
}

uint8_t RyCharToLower(uint8_t c)
{
    return ((c >= 65 && c <= 90) || (c >= 192 && c <= 223)) ? (uint8_t)(c + 32) : c;
}

int32_t RyStrLen(const char* s)
{
    return s ? (int32_t)std::strlen(s) : 0;
}

int32_t RyStrLenW(const uint16_t* s)
{
    int32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

int32_t RyStrCpyUnbounded(char* dst, const char* src)
{
    if (!src || !*src) {
        dst[0] = 0;
        return 0;
    }
    size_t n = std::strlen(src);
    // memmove lets src and dst overlap; n + 1 carries the terminator along.
    std::memmove(dst, src, n + 1);
    return (int32_t)n;
}

int32_t RyStrCpyS(char* dst, size_t size, const char* src)
{
    if (!size)
        return 0;
    int32_t n = RyStrNCpy(dst, src, size > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)size);
    // A returned length shorter than the source means that characters were dropped.
    if (src && (size_t)n < std::strlen(src))
        ReportTruncation("RyStrCpy: destination too small");
    return n;
}

// The size includes the terminator: "abcdefghij" with size 8 stores "abcdefg" and returns 7, and
// size 1 stores only the terminator. A null src gives an empty string.
int32_t RyStrNCpy(char* dst, const char* src, int32_t size)
{
    if (size < 1)
        return 0;
    int32_t n = 0;
    if (src)
        while (n < size - 1 && src[n]) {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = 0;
    return n;
}

void RyStrCatUnbounded(char* dst, const char* src)
{
    if (!src)
        return;
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
}

void RyStrCatS(char* dst, size_t size, const char* src)
{
    if (!src || !size)
        return;
    // The bounded scan stays inside dst even when it holds no terminator; that case is ended at
    // the last byte and nothing is appended.
    size_t used = strnlen(dst, size);
    if (used >= size) {
        dst[size - 1] = 0;
        ReportTruncation("RyStrCat: destination not terminated");
        return;
    }
    size_t left = size - used;
    size_t n = std::strlen(src);
    // left counts the terminator too. For "ab" in 6 bytes left is 4, so appending "cdefgh" keeps
    // three characters and gives "abcde".
    if (n >= left) {
        n = left - 1;
        ReportTruncation("RyStrCat: destination too small");
    }
    std::memmove(dst + used, src, n);
    dst[used + n] = 0;
}

// Here n limits the bytes appended, terminator included, and the result counts that terminator as
// well: appending "xyz" with n 2 adds "x" and returns 2, with n 8 it adds all three letters and
// returns 4.
int32_t RyStrNCat(char* dst, const char* src, int32_t n)
{
    if (!src || n <= 0)
        return 0;
    char* end = dst + std::strlen(dst);
    int32_t length = (int32_t)std::strlen(src);
    if (length < n) {
        std::memmove(end, src, (size_t)length + 1);
        return length + 1;
    }
    std::memmove(end, src, (size_t)n - 1);
    end[n - 1] = 0;
    return n;
}

// Each character is read before the same index is written, so dst may be src.
void RyStrCpyUpper(char* dst, const char* src)
{
    int32_t i = 0;
    if (src)
        for (; src[i]; ++i)
            dst[i] = (char)RyCharToUpper((uint8_t)src[i]);
    dst[i] = 0;
}

void RyStrCpyLower(char* dst, const char* src)
{
    int32_t i = 0;
    if (src)
        for (; src[i]; ++i)
            dst[i] = (char)RyCharToLower((uint8_t)src[i]);
    dst[i] = 0;
}

// Unlike RyStrICmp, this treats null as an empty string: null equals "" and null equals null.
int32_t RyStrCmp(const char* a, const char* b)
{
    if (!a)
        return (!b || !*b) ? 0 : -1;
    if (!b)
        return *a ? 1 : 0;
    for (;; ++a, ++b) {
        int8_t x = (int8_t)*a, y = (int8_t)*b;
        if (x != y)
            return Order(x, y);
        if (x == 0)
            return 0;
    }
}

int32_t RyStrICmp(const char* a, const char* b)
{
    if (!a)
        return -1;
    if (!b)
        return 1;
    for (;; ++a, ++b) {
        int8_t x = FoldUpper(*a), y = FoldUpper(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int32_t RyStrNCmp(const char* a, const char* b, uint32_t n)
{
    return CompareN<Same>(a, b, n);
}

int32_t RyStrNICmp(const char* a, const char* b, uint32_t n)
{
    return CompareN<FoldUpper>(a, b, n);
}

// The loop stops before the terminator, so a c of 0 finds nothing; RyStrRChr starts on the
// terminator and does find it.
char* RyStrChr(const char* s, int c)
{
    if (!s)
        return nullptr;
    for (; *s; ++s)
        if (*s == (char)c)
            return const_cast<char*>(s);
    return nullptr;
}

char* RyStrRChr(const char* s, int c)
{
    if (!s)
        return nullptr;
    for (const char* p = s + std::strlen(s);; --p) {
        if (*p == (char)c)
            return const_cast<char*>(p);
        if (p == s)
            return nullptr;
    }
}

char* RyStrStr(const char* s, const char* pattern)
{
    return Find<Same>(s, pattern);
}

char* RyStrIStr(const char* s, const char* pattern)
{
    return Find<FoldUpper>(s, pattern);
}

// Reads an optional '-' and then digits, stopping at the first other character; a leading space or
// '+' therefore gives 0. The unsigned sum wraps modulo 2^32, so "4294967297" gives 1.
int32_t RyStrToInt(const char* s)
{
    if (!s)
        return 0;
    bool negative = *s == '-';
    if (negative)
        ++s;
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10u + (uint32_t)(*s - '0');
    return (int32_t)(negative ? 0u - value : value);
}

float RyStrToFloat(const char* s)
{
    if (!s)
        return 0.0f;
    // The divisor carries both sign and scale: "3.25" becomes 325 / 100 and "-.5" becomes 5 / -10.
    float value = 0.0f, divisor = 1.0f;
    if (*s == '-') {
        divisor = -1.0f;
        ++s;
    }
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10.0f + (float)(*s - '0');
    if (*s == '.' && s[1] >= '0' && s[1] <= '9') {
        for (++s; *s >= '0' && *s <= '9'; ++s) {
            value = value * 10.0f + (float)(*s - '0');
            divisor *= 10.0f;
        }
    }
    return value / divisor;
}

// Hashes at most 128 characters, with a-z folded up, as if spaces filled the string to 4, 8, 12 or
// 16 characters, or beyond that to a multiple of 8. "abcde" is padded to 8, so it hashes like
// "abcde" followed by three spaces.
uint32_t RyStrHash(const char* s)
{
    if (!s)
        return 0;
    uint32_t length = (uint32_t)strnlen(s, 128);
    uint32_t padded = length <= 4 ? 4 : length <= 8 ? 8 : length <= 12 ? 12 : length <= 16 ? 16 : (length + 7) & ~7u;
    uint32_t h = 5381;
    for (uint32_t i = 0; i < length; ++i) {
        // Bytes above 127 enter as negative numbers; reading them as unsigned would change their
        // hashes.
        int32_t c = (int8_t)s[i];
        if (c >= 'a' && c <= 'z')
            c -= 32;
        h = h * 79u + (uint32_t)c;
    }
    for (uint32_t i = length; i < padded; ++i)
        h = h * 79u + 32u;
    return h;
}

char* RyIntToStrUnbounded(int32_t value, char* buffer, int32_t radix)
{
    FormatInt(value, buffer, radix);
    return buffer;
}

// Formats into a local buffer first, so a short destination receives the leading characters: -305
// in 3 bytes becomes "-3".
char* RyIntToStrS(int32_t value, char* buffer, size_t size, int32_t radix)
{
    char text[12];
    FormatInt(value, text, radix);
    RyStrCpyS(buffer, size, text);
    return buffer;
}

int32_t RyStrFormatV(char* dst, size_t size, const char* format, va_list args)
{
    if (size == 0)
        size = (size_t)0x7FFFFFFF; // unbounded: the caller sized the buffer
    int n = std::vsnprintf(dst, size, format, args);
    if (n < 0) {
        dst[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the full text needs, so a result equal to size already lost its
    // last character to the terminator.
    if ((size_t)n >= size) {
        ReportTruncation("RyStrFormat: destination too small");
        return (int32_t)(size - 1);
    }
    return n;
}

int32_t RyStrFormatUnbounded(char* dst, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t n = RyStrFormatV(dst, 0, format, args);
    va_end(args);
    return n;
}

int32_t RyStrFormatS(char* dst, size_t size, const char* format, ...)
{
    // Must stop here, because RyStrFormatV would take a size of 0 as unbounded.
    if (!size)
        return 0;
    va_list args;
    va_start(args, format);
    int32_t n = RyStrFormatV(dst, size, format, args);
    va_end(args);
    return n;
}

void RyStrReplaceUnbounded(char* dst, const char* src, const char* find, const char* replacement)
{
    Replace(dst, 0, src, find, replacement);
}

void RyStrReplaceS(char* dst, size_t size, const char* src, const char* find, const char* replacement)
{
    // Must stop here, because Replace would take a size of 0 as no bound.
    if (!size)
        return;
    if (Replace(dst, size, src, find, replacement))
        ReportTruncation("RyStrReplace: destination too small");
}

int32_t RyUtf8Length(const char* s)
{
    int32_t n = 0;
    // Continuation bytes have the form 10xxxxxx; the others each start a character.
    for (; s && *s; ++s)
        if (((uint8_t)*s & 0xC0) != 0x80)
            ++n;
    return n;
}

// Returns the byte offset of character n, counted from 0. In "a", U+20AC, "b" character 2 is at
// byte 4, after one byte and three. An n past the end gives the byte length.
int32_t RyUtf8Offset(const char* s, int32_t n)
{
    if (!s || n <= 0)
        return 0;
    int32_t characters = 0, i = 0;
    for (; s[i]; ++i) {
        if (((uint8_t)s[i] & 0xC0) != 0x80) {
            if (characters == n)
                return i;
            ++characters;
        }
    }
    return i;
}

// Decodes one character of up to three bytes and returns the position after it. A stray or cut-off
// byte is skipped singly and leaves *out as it was. At the terminator it stores 0 and still moves
// on, so callers must stop there themselves.
const char* RyUtf8Decode(uint16_t* out, const char* text)
{
    uint8_t lead = (uint8_t)text[0];
    if (lead < 128) {
        *out = lead;
        return text + 1;
    }
    if (lead >= 192 && lead <= 223 && text[1]) {
        *out = (uint16_t)((lead % 32) * 64 + ((uint8_t)text[1] % 64));
        return text + 2;
    }
    // E2 82 AC gives 2 * 4096 + 2 * 64 + 44 = 0x20AC. Testing the following bytes for 0 first
    // keeps a cut-off sequence from reading past the terminator.
    if (lead >= 224 && lead <= 239 && text[1] && text[2]) {
        *out = (uint16_t)((lead % 16) * 4096 + ((uint8_t)text[1] % 64) * 64 + ((uint8_t)text[2] % 64));
        return text + 3;
    }
    return text + 1;
}

// Writes one to three bytes without a terminator and returns the position after them, so calls can
// be chained. 0xE9 becomes 195, 169.
char* RyUtf8Encode(char* out, uint16_t unit)
{
    if (unit < 128) {
        *out++ = (char)unit;
    } else if (unit < 2048) {
        *out++ = (char)(192 + unit / 64);
        *out++ = (char)(128 + unit % 64);
    } else {
        *out++ = (char)(224 + unit / 4096);
        *out++ = (char)(128 + (unit / 64) % 64);
        *out++ = (char)(128 + unit % 64);
    }
    return out;
}
