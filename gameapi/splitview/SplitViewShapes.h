#pragma once

// Split-screen view records drawn in screen space: the view's picture as a
// rectangle, a polygon fanned from its first corner, or an ellipse whose rim
// is cut by the split's divider line.

#include <cstdint>

struct RYMTL;

struct SplitViewRecord {
    RYMTL* material;
    uint8_t active;
    int32_t shape; // 0 ellipse, else rectangle or polygon
    float centre[4];
    float size[3];
    float blend;
    const float (*points)[4];
    int32_t pointCount;
    float texture[4]; // scale x, scale y, offset x, offset y
};

// The game core's split-screen state as the drawing reads it.
struct SplitViewState {
    int8_t playerView[2];
    SplitViewRecord* views;
    int32_t viewCount;
    int32_t viewNumber;
    int32_t modes[2];
};

// The framework's current view: the picture's reference point and the two
// points of the divider line; the layout word (2: polygons).
struct SplitViewFrame {
    float reference[4];
    float dividerA[3];
    float dividerB[3];
    int32_t layout;
    uint8_t overlayOff[2];
};
extern SplitViewFrame gSplitViewFrame;

// A vertex of a shape: screen position and picture coordinate.
using SplitViewEmit = void (*)(void* context, const float* position, const float* uv);
// The shape's triangles (or, for the rectangle, the four quad corners);
// the vertex count.
int32_t SplitView_EllipseVertices(const SplitViewRecord* view, float aspect, SplitViewEmit emit, void* context);
int32_t SplitView_RectOrPolygonVertices(const SplitViewRecord* view, SplitViewEmit emit, void* context);

void SplitView_DrawEllipse(const SplitViewRecord* view);
void SplitView_DrawRectOrPolygon(const SplitViewRecord* view);
void SplitView_Draw(const SplitViewRecord* view, int32_t unused);
// The per-frame entry: viewport and render target, then player 0's record
// when the view being drawn is the state's.
void SplitScreen_DrawViewOverlay(const SplitViewState* state);
// Selects the framework's screen render target (the framework sets it).
extern void (*gSplitViewSelectTarget)();
