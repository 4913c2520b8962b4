#pragma once

// Render targets that a surface shows: a dynamic target record (its size
// following the surface on screen, its picture recorded by the view loop
// through the owner's callback) and the colour texture the picture goes to.

#include <cstdint>

struct RyDynTarget;
struct RyTexture;
struct RYMTL;

using RyRenderTargetCallback = void (*)(void* owner);

struct RyRenderTarget {
    RyDynTarget* record = nullptr;
    RyTexture* texture = nullptr;
    RYMTL* material = nullptr; // the material the surface draws the texture with
    RyRenderTargetCallback callback = nullptr;
    void* owner = nullptr;
    int32_t width = 0, height = 0;
    RyTexture* depth = nullptr; // the picture's own depth buffer; null when none could be made
};

// A target of that kind and size; null when the record pool or the texture
// table is exhausted (nothing is kept then).
RyRenderTarget* RyRenderTargetCreate(int32_t kind, int32_t width, int32_t height);
void RyRenderTargetRelease(RyRenderTarget* target);
// The routine the view loop calls to fill the target, with its owner.
void RyRenderTargetSetCallback(RyRenderTarget* target, RyRenderTargetCallback callback, void* owner);
// Draws the target's texture on a surface: the four corners (object space,
// counter-clockwise from bottom left) under the matrix, or the unit quad
// (corners at +-0.5) fitted onto them, at an opacity, optionally mirrored
// left to right. Each draw raises the target's wanted size to the surface's
// size on screen and marks it used for this frame.
void RyRenderTargetDrawCorners(RyRenderTarget* target, const float* matrix, const float corners[4][3], float opacity,
                               uint32_t blend);
void RyRenderTargetDrawQuad(RyRenderTarget* target, const float* matrix, float opacity, uint32_t blend, int32_t flip);
void RyRenderTargetDrawMatrix(RyRenderTarget* target, const float* matrix, const float corners[4][3], float opacity,
                              uint32_t blend, int32_t flip);

// The view loop's walk (pass 0 of the selected view): every used and active
// record, last to first, gets its window and viewport, its texture bound as
// the colour target and its callback run; the used byte becomes 1. What a
// callback records becomes a pass of its own, drawn into the target by the
// render thread; the stage's draws recorded before the walk are set aside in
// the scene returned (-1: none), for the stage to take back when it closes.
int32_t RyDynTargetsRender();
// Render thread, before the views: each handed-over pass cleared and drawn
// into its target; the target mode in force before comes back.
void RyDynTargetPassesDraw();
