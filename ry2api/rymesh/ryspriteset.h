#pragma once

// Sprite quad sets: textured rectangles placed in an object's space, drawn
// as camera-facing quads (or quads turning about the object's Y axis) through
// a one-frame render mesh built on each draw.

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

struct RYDLIST;

struct RySprite {
    float centre[3]; // object space
    float width;     // half-extents along the quad's two axes, in object units
    float height;
    uint32_t colour; // packed colour word
};

struct RySpriteSet {
    uint32_t word0;
    uint32_t axisLock; // 0: facing the camera; else turning about the object's Y axis
    RyDynArray<RySprite> sprites;
};

// Stride of the one-frame vertices: position, the colour as a normal, the
// colour, two texture coordinates.
constexpr uint32_t RY_SPRITE_VERTEX_BYTES = 28;

// Appends the matrix pair (178: the identity, then the previous matrix or the
// identity) and the one-frame mesh (181) to the list, the mesh built for the
// current camera; the pair's first matrix carries the opacity clamped to 0..1.
// A null set, or no frame memory, appends nothing.
void RySpriteSetDraw(const RySpriteSet* set, RYDLIST* list, const float* world, const float* previous, float opacity);
// The set's quads in world space as a one-frame triangle-list mesh (six
// vertices a sprite in the frame vertex pool), pushed on the current
// deferred-deletion list. view: the camera's view matrix (row vectors);
// world null is the identity. Null when no mesh or pool space can be had.
RyRenderMesh* RySpriteSetBuildMesh(const RySpriteSet* set, const float* view, const float* world);
