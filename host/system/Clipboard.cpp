/*
 * Keeps clipboard contents as byte vectors keyed by flavor code and bridges the Unicode text
 * flavor to SDL's clipboard when SDL runs a real video driver. Storing writes the process's own
 * store first and then hands text to SDL as UTF-8; reading text asks SDL first and falls back to
 * the store. One mutex guards the store and stays held across the SDL calls, so two threads cannot
 * mix their steps.
 */
#include "host/system/Clipboard.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace host::system {
namespace {

struct Store {
    std::mutex lock;
    std::map<uint32_t, std::vector<uint8_t>> flavors;
};

Store& TheStore()
{
    static Store store;
    return store;
}

bool UseSystemClipboard()
{
    // With no SDL video, or with its offscreen or dummy driver, text stays in the store alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

std::string Utf16ToUtf8(const uint8_t* bytes, size_t size)
{
    std::string out;
    const size_t units = size / 2;
    // Units are read low byte first whatever the host's order: bytes 3D D8 give 0xD83D.
    auto unit = [&](size_t i) { return uint32_t(bytes[2 * i]) | (uint32_t(bytes[2 * i + 1]) << 8); };
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        // A high half followed by a low half is one character, and ++i consumes the second unit:
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner becomes
        // U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::vector<uint8_t> Utf8ToUtf16(const char* text)
{
    std::vector<uint8_t> out;
    auto put = [&](uint32_t u) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    };
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    while (*s) {
        uint32_t c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            c &= 0x3F >> extra;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The terminating
        // zero is no continuation byte, so a cut-off sequence cannot run past the end.
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*s++ & 0x3F);
        if (extra)
            c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace

void ClearClipboard()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> hold(s.lock);
    s.flavors.clear();
    if (UseSystemClipboard())
        SDL_SetClipboardText("");
}

void PutClipboardFlavor(uint32_t flavor, const void* bytes, size_t size)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> hold(s.lock);
    const auto* b = static_cast<const uint8_t*>(bytes);
    // Null bytes store an empty entry, and the flavor then counts as present.
    s.flavors[flavor].assign(b, b + (b ? size : 0));
    if (flavor == kFlavorUnicodeText && UseSystemClipboard())
        SDL_SetClipboardText(Utf16ToUtf8(b, b ? size : 0).c_str());
}

bool GetClipboardFlavor(uint32_t flavor, std::vector<uint8_t>& bytes)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> hold(s.lock);
    if (flavor == kFlavorUnicodeText && UseSystemClipboard() && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        if (text) {
            bytes = Utf8ToUtf16(text);
            SDL_free(text);
            return true;
        }
    }
    auto it = s.flavors.find(flavor);
    if (it == s.flavors.end())
        return false;
    bytes = it->second;
    return true;
}

} // namespace host::system
