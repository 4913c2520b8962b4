#pragma once

// World bounds of moved specials: a scene that maintains per-instance bounds
// keeps one row per special instance, recomputed whenever the special moves.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

constexpr uint8_t RY_SCENE_INSTANCE_BOUNDS = 0x40;
constexpr uint32_t RY_SPECIAL_MOVED = 0x400;

// One row of the instance bound table.
struct RyInstanceBound {
    float centre[3];
    float radius; // the square root of the half-extent sum
    float half[3];
    uint32_t word; // not written here
};

struct RySceneInstanceData {
    uint8_t flags; // RY_SCENE_INSTANCE_BOUNDS: the table is maintained
    RyInstanceBound* bounds;
    uint32_t boundCount;
};

// Copies the matrix into the special's own matrix; in a scene that maintains
// instance bounds, recomputes the special's row and marks it moved.
void RySpecialSetMatrix(const RyHSpecial* handle, const float* matrix);
// Marks the special moved and recomputes its row, after its matrix was
// changed elsewhere; nothing in a scene without instance bounds.
void RySpecialRefreshBound(const RyHSpecial* handle);
// The special's local box through its matrix (the linked locator's when it
// has one) into its row: world centre, half extents |M|-weighted, and the
// radius term. A row outside the table is not written.
void RySpecialUpdateBound(const RyHSpecial* handle);
