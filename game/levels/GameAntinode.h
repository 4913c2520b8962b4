#pragma once

// The level's antinodes: a fixed pool of small round or rectangular markers
// placed at positions in the level, each remembering the cells it covers on a
// 64 x 64 grid over the level's horizontal extent, so that area queries
// compare cell ranges instead of distances.

#include <cstdint>

struct WorldInfo;

constexpr int32_t kAntinodeGridCells = 64;
constexpr float kAntinodeHalfHeight = 0.2f;
// Shapes; any other value is round with the given radius.
constexpr uint8_t kAntinodeRectangle = 1;
constexpr uint8_t kAntinodeEllipse = 2;

struct GameAntinode {
    float pos[3];
    float radius; // horizontal reach of the cell range
    float bottom, top;
    float sizeA, sizeB;
    uint32_t user;
    uint16_t id;
    uint8_t shape;
    uint8_t cellXMin, cellZMin, cellXMax, cellZMax;
    GameAntinode* next; // in the active or the free list
};

// The pool's header; the nodes follow it in the level buffer.
struct GameAntinodeSys {
    GameAntinode* nodes;
    GameAntinode* active;
    GameAntinode* free;
    const WorldInfo* world; // gives the grid bounds
    int32_t capacity;
    int32_t activeCount;
};

// Takes the header and count nodes from the cursor (rounded up to 16), all
// free; null, nothing taken, for a count of 0 or when they do not fit.
GameAntinodeSys* GameAntinode_CreateSys(const WorldInfo* world, uint8_t** cursor, uint8_t* const* end, int32_t count);
// A free node made active at the position (null: the origin); null when the
// pool is null or full.
GameAntinode* GameAntinode_Add(GameAntinodeSys* sys, const float* position, float radius, float sizeA, float sizeB,
                               uint16_t id, uint8_t shape, uint32_t user);
// Back to the free list; nothing unless the node is active in this pool.
void GameAntinode_Remove(GameAntinodeSys* sys, GameAntinode* node);
// The covered cells (0..63) of the node's position widened by the reach,
// on the grid over the world's level bounds; null outputs are skipped.
void GameAntinode_CellRange(const WorldInfo* bounds, const GameAntinode* node, float reachX, float reachZ,
                            uint8_t* xMin, uint8_t* zMin, uint8_t* xMax, uint8_t* zMax);
// The per-character step: nothing to do.
void GameAntinode_Step();
