/*
 * Makes the still's texture on demand, points both still materials at it and asks the render core
 * to fill it. The handle in gStillScreen is the shared state: a capture ensures it first, and a
 * release sets it to 0 so that the next capture makes a new one.
 */
#include "game/transitions/StillScreenCapture.h"

#include "game/transitions/FrameFx.h"

#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"

namespace {

// Texture mode 2 samples the material's own texture id.
constexpr uint32_t kSampledTextureMode = 2;

void ShowTexture(RYMTL* m, int32_t texture)
{
    if (!m)
        return;
    m->textureId = texture;
    const uint32_t mode = texture ? kSampledTextureMode : 1u;
    // Clears the three mode bits before setting them, leaving the rest of the word alone.
    m->stateA = (m->stateA & ~(7u << RY_MTL_A_TEXMODE_SHIFT)) | (mode << RY_MTL_A_TEXMODE_SHIFT);
    RyMtlUpdate(m);
}

} // namespace

int32_t StillScreen_EnsureTexture()
{
    // A stored handle that no longer resolves to a texture is replaced, not returned.
    if (gStillScreen.texture && RyTexFromHandle(gStillScreen.texture))
        return gStillScreen.texture;
    gStillScreen.texture = RyTexCreateScreenTarget();
    ShowTexture(gStillScreen.materialA, gStillScreen.texture);
    ShowTexture(gStillScreen.materialB, gStillScreen.texture);
    return gStillScreen.texture;
}

int32_t StillScreen_CaptureFrame()
{
    const int32_t texture = StillScreen_EnsureTexture();
    if (texture <= 0)
        return 0;
    // The whole-view slot: the render core copies the back buffer after the
    // view is drawn, for this frame only.
    RyViewSetCaptureTarget(uint32_t(texture));
    return 1;
}

void StillScreen_ReleaseTexture()
{
    if (RyTexture* t = gStillScreen.texture ? RyTexFromHandle(gStillScreen.texture) : nullptr)
        RyTexDestroy(t);
    gStillScreen.texture = 0;
    gStillScreen.ready = 0;
    ShowTexture(gStillScreen.materialA, 0);
    ShowTexture(gStillScreen.materialB, 0);
}
