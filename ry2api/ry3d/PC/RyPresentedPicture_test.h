#pragma once

// The picture a device test's frame presented, as the device hands it to its
// screenshot callback: 0x00RRGGBB words, top row first.

#include "platform/media/images/CImage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ry::test {

inline std::vector<uint32_t> g_presented;
inline int g_presentedWidth = 0;

inline void KeepPresented(CImage* image)
{
    g_presented.clear();
    g_presentedWidth = image->GetWidth();
    const int height = image->GetHeight();
    auto* pixels = static_cast<uint8_t*>(image->CopyPixels());
    if (!pixels)
        return;
    for (int i = 0; i < g_presentedWidth * height; ++i) {
        const uint8_t* p = pixels + size_t(i) * 4; // B, G, R, A in memory
        g_presented.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    std::free(pixels);
}

inline uint32_t PresentedAt(int x, int y)
{
    return g_presented[size_t(y) * size_t(g_presentedWidth) + size_t(x)];
}

} // namespace ry::test
