#pragma once

// A texture file writer: the 128-byte header in the DDS layout the texture
// reader decodes (little-endian words), then the level data. The texture
// reader's tests and the sample data writer share it.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ry::test {

inline void PutLittle(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// A 128-byte header; the level data is added by the caller.
inline std::string TextureHeader(uint32_t w, uint32_t h, uint32_t levels, uint32_t pixelFlags, uint32_t code,
                                 uint32_t headerFlags = 0, uint32_t caps = 0, uint32_t caps2 = 0)
{
    std::string s(128, '\0');
    std::memcpy(s.data(), "DDS ", 4);
    PutLittle(s, 8, headerFlags);
    PutLittle(s, 12, h);
    PutLittle(s, 16, w);
    PutLittle(s, 28, levels);
    PutLittle(s, 80, pixelFlags);
    PutLittle(s, 84, code);
    PutLittle(s, 108, caps);
    PutLittle(s, 112, caps2);
    return s;
}

constexpr uint32_t kTexturePixelsRGB = 0x40; // 32-bit pixels, A, R, G, B from the high byte down

// One level of 32-bit pixels (0xAARRGGBB, row by row from the top).
inline std::string TextureFileARGB(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels)
{
    std::string s = TextureHeader(w, h, 1, kTexturePixelsRGB, 0);
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t p = i < pixels.size() ? pixels[i] : 0;
        for (int b = 0; b < 4; ++b) s.push_back(char(p >> (8 * b)));
    }
    return s;
}

} // namespace ry::test
