#pragma once

// Generating a navigation graph from a tile map's collision geometry: every
// tile is split into 2 x 2 cells, open cells inside the bounds are covered by
// rectangles that become graph cells, and neighbouring rectangles are joined
// by plain edges where the ground steps up by at most the step height and by
// jump links where it steps up by at most the jump height; drop links cross
// gaps and drops to ground a plain jump reaches beyond them.

#include "gameapi/ai/AIData.h"

#include <cstdint>

class TileMapGeom;
struct KineScene;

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

// The game's cell classification, asked with a cell's centre: 1 or 2 make
// the cell walkable but without a graph cell, 3 give it graph cells of its
// own (reached by drop links only), 4 exclude it; other answers leave it open.
extern int32_t (*gAIGraphCellClassHook)(float* x, float* z, float* y);

// The first tile-map geometry among the scene's first 2048 bodies, with its
// world matrix; null without one.
TileMapGeom* AIGraph_FindTileMap(KineScene* scene, float* world);
// A graph generated from the tile map of the manager's physics scene, placed
// by its body's matrix; null without a scene or a tile map.
ConvexGraph* AIGraph_GenerateFromScene(AIManager* manager, const AIGraphGenerateParams& params);
// Deletes every graph of the manager (and the routes over them), then
// generates one from the physics scene; the polygon-merge cosine is held at
// 1.01 meanwhile.
ConvexGraph* AIGraph_Regenerate(AIManager* manager, const AIGraphGenerateParams& params);
