#pragma once

// The picture a device test's frame presented, as the device hands it to its
// screenshot callback: 0x00RRGGBB words, top row first.

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/media/images/CImage.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rythread_gen.h"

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

// The frame set-up of the end-to-end tests: the render lock, the render
// thread when asked, view context 0 active with colour and depth cleared to
// the colour, and each presented picture kept.
inline void StartPresentedFrames(bool threaded, uint32_t clearColour)
{
    if (ryRenderLockId <= 0) ryRenderLockId = RyCriticalSectionCreate();
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded) RyRenderThreadStart();
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = clearColour;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);
}

} // namespace ry::test
