/*
 * Keeps a fixed pool of nodes inside a caller's buffer, threaded on two singly linked lists
 * through one shared link, so a node is on the free or the active list. Creation puts every node
 * on the free list; adding moves the free head to the active head and stores its grid cells;
 * removal moves it back. Nothing is allocated or released here, so the pool lives as long as the
 * buffer.
 */
#include "game/levels/GameAntinode.h"

#include "game/levels/GameWorld.h"

#include <cmath>
#include <cstring>

namespace {

// One cell index along an axis: the offset from the grid's minimum over the
// cell size, truncated and kept on the grid.
uint8_t Cell(float offset, float cellSize)
{
    // A zero cell size, from a world without extent or no world at all, ends here before the
    // division.
    if (cellSize * offset == 0.0f)
        return 0;
    const float cell = std::trunc(offset / cellSize);
    if (!(cell > 0.0f)) // also a NaN
        return 0;
    // Clamped before the cast, since converting a float beyond the uint8_t range is undefined.
    return cell >= float(kAntinodeGridCells - 1) ? uint8_t(kAntinodeGridCells - 1) : uint8_t(cell);
}

} // namespace

GameAntinodeSys* GameAntinode_CreateSys(const WorldInfo* world, uint8_t** cursor, uint8_t* const* end, int32_t count)
{
    if (count <= 0 || !cursor || !*cursor || !end)
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    const size_t bytes = sizeof(GameAntinodeSys) + size_t(count) * sizeof(GameAntinode);
    // The first test keeps the unsigned subtraction from wrapping when rounding up passes the end.
    if (at > limit || limit - at < bytes)
        return nullptr;
    auto* sys = reinterpret_cast<GameAntinodeSys*>(at);
    std::memset(sys, 0, bytes);
    sys->nodes = reinterpret_cast<GameAntinode*>(sys + 1);
    // The last node keeps the null link from the memset, which ends the free list.
    for (int32_t i = 0; i + 1 < count; ++i)
        sys->nodes[i].next = &sys->nodes[i + 1];
    sys->free = sys->nodes;
    sys->world = world;
    sys->capacity = count;
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return sys;
}

GameAntinode* GameAntinode_Add(GameAntinodeSys* sys, const float* position, float radius, float sizeA, float sizeB,
                               uint16_t id, uint8_t shape, uint32_t user)
{
    if (!sys || !sys->free)
        return nullptr;
    GameAntinode* node = sys->free;
    static const float kOrigin[3] = {};
    std::memcpy(node->pos, position ? position : kOrigin, sizeof node->pos);
    node->sizeA = sizeA;
    node->sizeB = sizeB;
    node->id = id;
    node->shape = shape;
    node->user = user;
    node->bottom = node->pos[1] - kAntinodeHalfHeight;
    node->top = node->pos[1] + kAntinodeHalfHeight;
    // Sizes 3 and 4 reach 4 as a rectangle and 5 as an ellipse, the root of 9 + 16; both ignore
    // the radius passed in.
    if (shape == kAntinodeRectangle) {
        radius = sizeA > sizeB ? sizeA : sizeB;
    } else if (shape == kAntinodeEllipse) {
        const float squares = sizeA * sizeA + sizeB * sizeB;
        radius = squares > 0.0f ? std::sqrt(squares) : 0.0f;
    }
    node->radius = radius;
    GameAntinode_CellRange(sys->world, node, radius, radius, &node->cellXMin, &node->cellZMin, &node->cellXMax,
                           &node->cellZMax);
    // The free head must move on before the node's link is overwritten for the active list.
    sys->free = node->next;
    node->next = sys->active;
    sys->active = node;
    ++sys->activeCount;
    return node;
}

void GameAntinode_Remove(GameAntinodeSys* sys, GameAntinode* node)
{
    if (!sys || !sys->active || !node)
        return;
    if (sys->active == node) {
        sys->active = node->next;
    } else {
        GameAntinode* before = sys->active;
        // The list has no back links, so the predecessor is found by walking from the head.
        while (before->next && before->next != node)
            before = before->next;
        if (!before->next)
            return; // not active here
        before->next = node->next;
    }
    node->next = sys->free;
    sys->free = node;
    --sys->activeCount;
}

void GameAntinode_CellRange(const WorldInfo* bounds, const GameAntinode* node, float reachX, float reachZ,
                            uint8_t* xMin, uint8_t* zMin, uint8_t* xMax, uint8_t* zMax)
{
    // With bounds of -32 to 32 a cell is 1 wide: position 0.5 with reach 1.5 gives offsets 31 and
    // 34, so cells 31 to 34.
    const float minX = bounds ? bounds->sceneBounds[0] : 0.0f;
    const float minZ = bounds ? bounds->sceneBounds[2] : 0.0f;
    const float cellX = bounds ? (bounds->sceneBounds[3] - minX) / float(kAntinodeGridCells) : 0.0f;
    const float cellZ = bounds ? (bounds->sceneBounds[5] - minZ) / float(kAntinodeGridCells) : 0.0f;
    if (xMin)
        *xMin = Cell(node->pos[0] - reachX - minX, cellX);
    if (zMin)
        *zMin = Cell(node->pos[2] - reachZ - minZ, cellZ);
    if (xMax)
        *xMax = Cell(node->pos[0] + reachX - minX, cellX);
    if (zMax)
        *zMax = Cell(node->pos[2] + reachZ - minZ, cellZ);
}

void GameAntinode_Step() {}
