#pragma once

#include <cstdint>

// How render-target textures are drawn by OpenGL and read as textures:
// 1 pbuffer, 2 window copy, 3 memory transfer, 4 framebuffer objects.
// Methods 1 and 2 are served by framebuffer objects here; other values leave
// render targets unrefreshed.
namespace Tevra {

enum : uint32_t {
    kTvrRenderTargetPBuffer = 1,
    kTvrRenderTargetWindowCopy = 2,
    kTvrRenderTargetMemory = 3,
    kTvrRenderTargetFBO = 4,
};

// The method as chosen ("RenderTargetMethod", else 1 with rectangle
// textures, else 1 for ATI-class or unknown renderers and 2 for others).
uint32_t TvrChooseRenderTargetMethod();
// The method in force: the chosen one, with 1 and 2 mapped to 4.
uint32_t TvrGetRenderTargetMethod();
// Brings a texture's image up to date from its render target: true when no
// upload from memory is needed.
bool TvrResolveRenderTarget(bool renderTargetOrDepthTexture);

void TvrResetRenderTargetMethodForTesting();

} // namespace Tevra
