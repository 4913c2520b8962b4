#pragma once

// Generating a navigation graph from a tile map's collision geometry: every
// tile is split into 2 x 2 cells, open cells inside the bounds are covered by
// rectangles that become graph cells, and neighbouring rectangles are joined
// by plain edges where the ground steps up by at most the step height and by
// jump links where it steps up by at most the jump height.

#include "gameapi/ai/AIData.h"

#include <cstdint>

class TileMapGeom;

struct AIGraphGenerateParams {
    // The tile map's world matrix (row-major, translation last).
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Minimum x, minimum z, maximum x, maximum z of the cell centres kept;
    // all zero: every cell.
    float bounds[4] = {};
    // Capability flags of the jump links; -1: none are made.
    int32_t jumpLinkFlags = 0;
};

// A new graph of the manager made from the tile map and set up; null without
// a manager or a tile map. The polygon-merge cosine is held at 1.01 while it
// runs and given back after.
ConvexGraph* AIGraph_Generate(AIManager* manager, TileMapGeom* geom, const AIGraphGenerateParams& params);
