#pragma once

// Cells for the navigation tests.

#include "gameapi/ai/AIData.h"

namespace ai::test {

// A square cell of the given side with its corners in tile order
// (x0, z0), (x0, z1), (x1, z1), (x1, z0), flat at height y.
inline ConvexNode* SquareCell(float x0, float z0, float side, float y = 0.0f)
{
    const float v[16] = {x0, y, z0, 1, x0, y, z0 + side, 1, x0 + side, y, z0 + side, 1, x0 + side, y, z0, 1};
    ConvexNode* n = new ConvexNode;
    n->SetVertices(v, 4);
    return n;
}

} // namespace ai::test
