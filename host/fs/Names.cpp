/*
 * Turns catalog names into forms that can be compared or stored. Case-blind comparison decodes
 * UTF-8 into code points, folds them one at a time and compares the resulting UTF-32 strings, and
 * both comparison functions rest on that same folding. The remaining functions work on plain
 * bytes: they swap ':' and '/', screen out unusable names, and write or read percent escapes. No
 * state is kept between calls.
 */
#include "host/fs/Names.h"

#include <algorithm>

namespace host::fs {

namespace {

// Decodes one UTF-8 sequence; an invalid byte stands for itself.
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Covers ASCII (extra 0), a byte that cannot start a sequence (-1) and a sequence cut short by
    // the end of the string. The index still moves by one, so the loop in FoldName always ends.
    if (extra <= 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the payload bits of the lead byte: for C3 89 this is 0x03, and the loop then makes
    // 0x03 << 6 | 0x09 = 0xC9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

char32_t FoldCodePoint(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign, 0xF7.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: even upper/odd lower, except 0x139-0x148 and 0x179-0x17E.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These capitals lie 80 below their small letters, not 32: 0x401 goes to 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

} // namespace

std::u32string FoldName(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size())
        out.push_back(FoldCodePoint(NextCodePoint(utf8, i)));
    return out;
}

int CompareNames(std::string_view a, std::string_view b)
{
    std::u32string fa = FoldName(a), fb = FoldName(b);
    if (fa != fb)
        return fa < fb ? -1 : 1;
    // "Readme" and "README" fold alike, so the bytes decide and 'E' (0x45) puts "README" first.
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

bool NamesEqualNoCase(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    return FoldName(a) == FoldName(b);
}

std::string CatalogToPosixName(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '/', ':');
    return out;
}

std::string PosixToCatalogName(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), ':', '/');
    return out;
}

bool IsUsableName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string_view::npos;
}

std::string PercentEncodePath(std::string_view path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. Decoded
        // output is not scanned again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 &&
            digit(text[i + 2]) >= 0) {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace host::fs
