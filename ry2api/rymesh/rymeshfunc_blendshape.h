#pragma once

// Processor-side blend shapes: one-frame copies of a render mesh whose
// position stream holds the blended positions, and the per-frame cache that
// lets several draws of one object in a frame share one blend.

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>
#include <vector>

// A caller's blend weights: a word not read here, the weight count, then
// that many floats directly after the two words.
struct RyBlendWeightSet {
    uint32_t word;
    uint32_t count;

    const float* Weights() const { return reinterpret_cast<const float*>(this + 1); }
};
static_assert(sizeof(RyBlendWeightSet) == 8);

// The cache: 16 entries and a use counter, emptied once per frame.
constexpr int RY_BLEND_CACHE_ENTRIES = 16;
struct RyBlendShapeCacheEntry {
    RyRenderMesh* source = nullptr; // null: empty
    RyRenderMesh* result = nullptr;
    uint32_t hash = 0;
    uint32_t stamp = 0;
    // The weights themselves: equal hashes of different weights are not a hit.
    std::vector<float> weights;
};
struct RyBlendShapeCache {
    RyBlendShapeCacheEntry entries[RY_BLEND_CACHE_ENTRIES];
    uint32_t counter = 0;
};
extern RyBlendShapeCache ryBlendShapeCache;

// Empties every entry and sets the use counter to 0 (the frame step).
void RyBlendShapeCacheReset();

// djb2 over the weights' bytes in memory order; 5381 for no weights.
uint32_t RyBlendWeightHash(const RyBlendWeightSet* weights);

// The blended one-frame copy of a mesh with blend shapes, from the cache
// when this frame already blended the mesh with byte-identical weights.
// Null when the copy cannot be made (no arena memory, no pool space, a
// source position stream that cannot be read); nothing is cached then.
RyRenderMesh* RyBlendShapeApply(RyRenderMesh* mesh, const RyBlendWeightSet* weights);
// A new one-frame copy with the unblended positions; never cached. Null as above.
RyRenderMesh* RyBlendShapeCopyBase(RyRenderMesh* mesh);

// Constructs copy on the arena from source: shared streams and index buffer
// (one more reference each), the joint palette copied, no morph streams and
// no blend shapes. False when the arena cannot hold the tables (the copy
// is then a valid empty mesh holding what it took).
bool RyRenderMeshClone(RyRenderMesh* copy, RyMemArena* arena, const RyRenderMesh* source);

// positions[v] += weight x the record's items[v], v = 0 .. n-1.
void RyBlendShapeAddDense3(uint32_t n, float* positions, const RyBlendShape* record, float weight);

// The stream a blend reads and replaces: the first one whose buffer carries
// positions; -1 when there is none.
int32_t RyBlendShapePositionStream(const RyRenderMesh* mesh);
// Whether the mesh's shapes fit it: a positions-only three-float stream and
// item, wide-item and pair arrays that cover the vertices they name. Null
// when they fit, else the reason.
const char* RyBlendShapeCheck(const RyRenderMesh* mesh);
