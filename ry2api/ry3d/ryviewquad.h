#pragma once

// Scene-layer drawing on primitive context 0: coloured, textured line
// segments, and view quads (textured rectangles in the world through which a
// second view is shown): which part of the quad the camera sees, and the quad
// drawn as a disc. Runs on the thread that builds the frame's batches.

#include <cstdint>

struct RYMTL;
struct RYCAMERA;

// One end of a line: position, three unread words, colour 0xAARRGGBB, u, v.
struct RyLineVertex {
    float position[3];
    uint32_t words[3];
    uint32_t colour;
    float u, v;
};

struct RyViewQuad {
    int32_t screenDefaults[2];
    int32_t screenOrigin[2];
    float texOrigin[2];         // u, v
    float texSize[2];
    float visible[4];           // x, y, width, height in the unit square; only grows
    RYMTL* material;            // null: the default view-quad material
    uint32_t active;            // 1 when seen this frame
};

extern RYMTL* ryViewQuadDefaultMaterial;
extern uint8_t ryViewQuadDebug;
extern uint32_t ryViewQuadsSeen;
extern uint32_t ryViewQuadScreenWords[2];
// The render core's view camera; null: the current camera.
extern const RYCAMERA* ryViewCamera;

int32_t RyPrimDrawLine(const RyLineVertex* vertices, RYMTL* material, const float* matrix);
void RySpriteDrawRadial(RyViewQuad* quad, const float* matrix, float opacity, int32_t mirror, int32_t reverse);
// corners: four (x, y, z, w) points in the quad's object space; offset: a
// projection offset pair or null. Returns the number of clipped points.
int32_t RySpriteClipRect(RyViewQuad* quad, const float* matrix, const float corners[4][4], const RYCAMERA* camera,
                         const float* offset);
void RySpriteUpdate(RyViewQuad* quad, const float* matrix, const float corners[4][4], const RYCAMERA* camera,
                    const float* offset);
// The screen rectangle origin of the quad's corners through the camera;
// 0 when a corner lies behind the eye.
int32_t RyQuadScreenRect(RyViewQuad* quad, const RYCAMERA* camera, const float* matrix, const float corners[4][4],
                         uint32_t word0, uint32_t word1, const float* offset);
