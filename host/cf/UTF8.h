/*
 * Encodes single code points as UTF-8 and checks that a run of bytes is well formed; the two
 * functions are independent and share no state.
 */
#pragma once

#include <cstddef>
#include <string>

namespace host::cf {

// Appends one code point (at most U+10FFFF) in UTF-8.
inline void AppendUTF8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // The lead byte takes the top bits and each following byte six more: U+263A becomes E2 98
        // BA.
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF, no sequence cut short.
inline bool IsValidUTF8(const char* bytes, size_t size)
{
    // The smallest code point that needs this many extra bytes, indexed by extra. C0 80 decodes to
    // 0, which is below 0x80, and is refused.
    static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t extra;
        char32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to bytes[i + extra].
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        // ED A0 80, for example, decodes to D800, a surrogate.
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace host::cf
