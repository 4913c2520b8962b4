#pragma once

// Small helpers for drawing into a render texture under a view of its own:
// the texture itself, a view saved and applied around the draws, a light rig
// made current in one call and a screen quad drawn with a material.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct RYMTL;
struct RyRenderTarget;

// A render texture of that kind and size (the render target of ryrendertarget.h).
RyRenderTarget* RyRenderTexCreate(int32_t kind, int32_t width, int32_t height);

// Saves the current view into saved and makes view current; null view: only saves.
void RyViewSaveApply(const RYCAMERA* view, RYCAMERA* saved);
// Makes a saved view current again.
void RyViewRestore(const RYCAMERA* saved);

// An ambient colour and three directional lights. Directions are normalised
// and colours scaled by the rig's scale before use; a zero direction leaves
// that light dark.
struct RyLightRig {
    float ambient[3] = {};
    float directions[3][3] = {};
    float colours[3][3] = {};
    float scale = 1.0f;
};
// Makes the rig the current lights; 1, or 0 for a null rig.
int32_t RyLightSetup(const RyLightRig* rig);

// A quad in the current 2-D coordinate mode's units with its texture corners.
struct RyQuadPlacement {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // caller form, 0xAABBGGRR
};
void RyDrawMaterialQuad(RYMTL* material, const RyQuadPlacement& placement);
