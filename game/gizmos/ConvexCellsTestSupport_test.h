#pragma once

// Flat navigation cells for hand-made AI graphs.

#include "gameapi/ai/AIData.h"

// A flat cell of sizeX by sizeZ at height y, its corner at (x0, z0).
inline ConvexNode* FlatCell(float x0, float z0, float sizeX, float sizeZ, float y)
{
    const float v[16] = {x0, y, z0, 1, x0, y, z0 + sizeZ, 1, x0 + sizeX, y, z0 + sizeZ, 1, x0 + sizeX, y, z0, 1};
    auto* n = new ConvexNode;
    n->SetVertices(v, 4);
    return n;
}
