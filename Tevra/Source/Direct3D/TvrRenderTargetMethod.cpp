/*
 * Decides once per process how render targets are refreshed, from configuration first and renderer
 * capabilities second, and keeps the answer in a global. Callers normally use the mapped method,
 * which replaces the two legacy choices with framebuffer objects.
 */
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "platform/media/display/DisplayManager.h"

namespace Tevra {

namespace {

// Zero means not chosen yet.
uint32_t g_method = 0;

} // namespace

uint32_t TvrChooseRenderTargetMethod()
{
    if (g_method)
        return g_method;
    uint32_t value = 0;
    if (TvrReadConfigDWORD("RenderTargetMethod", &value))
        g_method = value;
    else if (GLCapsGet(kGLCapRectangleTextures))
        g_method = kTvrRenderTargetPBuffer;
    else
        g_method = GLIsATIClassRenderer(GetCurrentDisplay()) ? kTvrRenderTargetPBuffer : kTvrRenderTargetWindowCopy;
    // A stored 0 would be chosen again at every call; it behaves as an unknown value.
    if (!g_method)
        g_method = 0xFFFFFFFFu;
    return g_method;
}

uint32_t TvrGetRenderTargetMethod()
{
    const uint32_t method = TvrChooseRenderTargetMethod();
    if (method == kTvrRenderTargetPBuffer || method == kTvrRenderTargetWindowCopy)
        return kTvrRenderTargetFBO;
    return method;
}

bool TvrResolveRenderTarget(bool renderTargetOrDepthTexture)
{
    if (!renderTargetOrDepthTexture)
        return false;
    // Unknown values also give true: a configured 7 stays 7 and differs from the memory method,
    // the one that needs an upload.
    return TvrGetRenderTargetMethod() != kTvrRenderTargetMemory;
}

void TvrResetRenderTargetMethodForTesting()
{
    g_method = 0;
}

} // namespace Tevra
