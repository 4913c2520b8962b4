#pragma once

// Navigation cells made from a tile map's collision geometry: whether two
// neighbouring (sub-)tiles join, their corners, and the greedy cut of a
// region of sub-cells into rectangles that become cells.

#include "gameapi/ai/AIData.h"

#include <cstdint>
#include <vector>

class TileMapGeom;

struct TileGraphBuilder {
    // Sub-cell (x, z) lies in tile (x >> shift, z >> shift).
    uint32_t subdivisionShift = 0;
    // Places the tile map's corners in the level (row-major, translation last).
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct TileRect {
    ConvexNode* node;
    uint16_t x, z, w, h;
};

// Wall sides of a sub-cell.
constexpr uint8_t kTileWallPosX = 0x1;
constexpr uint8_t kTileWallPosZ = 0x2;
constexpr uint8_t kTileWallNegX = 0x4;
constexpr uint8_t kTileWallNegZ = 0x8;

struct TileGraphGrid {
    // Two 4-bit wall sets a byte, the low nibble first.
    std::vector<uint8_t> walls;
    std::vector<uint32_t> regionIds;
    int32_t width = 0, height = 0;
    int32_t cellCount = 0;
    int32_t rect[4] = {};
    std::vector<TileRect> rectangles;

    // A grid of width x height sub-cells, every id 0 and no walls.
    void Resize(int32_t w, int32_t h);
    uint8_t Walls(int32_t x, int32_t z) const;
    void SetWalls(int32_t x, int32_t z, uint8_t sides);
    uint32_t& Id(int32_t x, int32_t z) { return regionIds[size_t(z) * size_t(width) + size_t(x)]; }
};

// Whether sub-cell (x, z) and its neighbour (x + dx, z + dz) lie on one
// surface: dx, dz are 1, 0 or 0xFFFF (-1), exactly one of them non-zero.
bool TileGraph_TilesJoined(const TileGraphBuilder* builder, TileMapGeom* geom, int32_t x, int32_t z, uint16_t dx,
                           uint16_t dz);
// World corners of sub-cell (x, z), in tile corner order (4 floats each).
void TileGraph_CellCorners(const TileGraphBuilder* builder, TileMapGeom* geom, int32_t x, int32_t z, float* c0,
                           float* c1, float* c2, float* c3);
// Cuts the sub-cells of the region into rectangles (widest first row, then
// as many rows as fit), each a flat four-cornered cell of the graph at the
// lowest height under it; their sub-cells get the done id.
void TileGraph_MakeRegionCells(const TileGraphBuilder* builder, TileGraphGrid* grid, TileMapGeom* geom,
                               ConvexGraph* graph, const uint32_t* region, const uint32_t* done);
