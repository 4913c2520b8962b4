/*
 * Collects vertices and faces, then sorts the faces into a kd-tree laid out as flat arrays that a
 * KineKdMeshDesc can point at. Callers add vertices first, since faces name them by index, then
 * the faces, then call Build, and take Desc last. Build works on face numbers while it recurses
 * and moves the faces themselves at the end, so that each leaf covers one unbroken run of them.
 * The height field function goes through the same steps for a regular grid.
 */
#pragma once

// A small kd-tree builder for tests and benchmarks: the scene files carry the
// tree precomputed, so this stands in for the tool that made them.

#include "physics/KdTerrain.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

namespace kinetest {

struct KdTestMesh {
    std::vector<float> vertices;
    std::vector<KineKdFace> faces;
    std::vector<uint8_t> faceSurfaces;
    // Starts with one zeroed record, so that the default surface 0 of AddFace has an entry to
    // refer to.
    std::vector<KineKdSurface> surfaces{{0, 0, 0}};
    std::vector<uint16_t> edgeCodes;
    std::vector<KineKdNode> nodes;
    std::vector<KineKdLeaf> leaves;

    // The result borrows this object's arrays: it holds while the mesh lives and until a vertex or
    // face is added or Build runs again. Node, leaf and surface counts are narrowed to 16 bits.
    KineKdMeshDesc Desc() const
    {
        KineKdMeshDesc d;
        d.vertices = vertices.data();
        d.faces = faces.data();
        d.faceSurfaces = faceSurfaces.data();
        d.surfaces = surfaces.data();
        d.edgeCodes = edgeCodes.empty() ? nullptr : edgeCodes.data();
        d.nodes = nodes.data();
        d.leaves = leaves.data();
        d.vertexCount = (uint32_t)(vertices.size() / 3);
        d.faceCount = (uint32_t)faces.size();
        d.nodeCount = (uint16_t)nodes.size();
        d.surfaceCount = (uint16_t)surfaces.size();
        d.leafCount = (uint16_t)leaves.size();
        return d;
    }

    // Returns the index to hand to AddFace. Indices are 16 bits wide, so one mesh can address
    // 65,536 vertices.
    uint16_t AddVertex(float x, float y, float z)
    {
        vertices.insert(vertices.end(), {x, y, z});
        return (uint16_t)(vertices.size() / 3 - 1);
    }

    // A quad (d != c) or a triangle (d == c) with a surface record.
    void AddFace(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint8_t surface = 0)
    {
        faces.push_back({{a, b, c, d}, 0});
        faceSurfaces.push_back(surface);
    }

    float V(uint16_t i, int k) const { return vertices[3 * (size_t)i + k]; }

    void FaceBounds(const KineKdFace& f, float* mn, float* mx) const
    {
        for (int k = 0; k < 3; ++k) {
            mn[k] = FLT_MAX;
            mx[k] = -FLT_MAX;
            for (uint16_t v : f.v) {
                mn[k] = std::min(mn[k], V(v, k));
                mx[k] = std::max(mx[k], V(v, k));
            }
        }
    }

    // Fills the selectors, reorders faces into leaves and builds the tree.
    void Build(int leafSize = 8)
    {
        for (KineKdFace& f : faces) {
            uint16_t sel = 0;
            for (int k = 0; k < 3; ++k) {
                int lo = 0, hi = 0;
                // Strict comparisons keep the earliest corner on a tie. In a triangle corner 3
                // repeats corner 2, so 3 is never selected.
                for (int i = 1; i < 4; ++i) {
                    if (V(f.v[i], k) < V(f.v[lo], k))
                        lo = i;
                    if (V(f.v[i], k) > V(f.v[hi], k))
                        hi = i;
                }
                // Two bits for each axis: the low corners in bits 0 to 5, the high corners in bits
                // 6 to 11. Low corner 1 and high corner 2 on x give 1 | (2 << 6) = 129.
                sel = (uint16_t)(sel | (lo << (2 * k)) | (hi << (2 * k + 6)));
            }
            f.selectors = sel;
        }
        std::vector<uint32_t> order(faces.size());
        std::iota(order.begin(), order.end(), 0u);
        std::vector<uint32_t> sorted;
        nodes.clear();
        leaves.clear();
        Node(order, sorted, leafSize);
        std::vector<KineKdFace> f2;
        std::vector<uint8_t> s2;
        // Node has read faces by their old numbers up to here, so the reordering has to wait until
        // the recursion is over. Surfaces move in step with their faces.
        for (uint32_t i : sorted) {
            f2.push_back(faces[i]);
            s2.push_back(faceSurfaces[i]);
        }
        faces.swap(f2);
        faceSurfaces.swap(s2);
    }

private:
    // With no ids the box stays inverted, FLT_MAX to -FLT_MAX.
    void Bounds(const std::vector<uint32_t>& ids, float* mn, float* mx) const
    {
        for (int k = 0; k < 3; ++k) {
            mn[k] = FLT_MAX;
            mx[k] = -FLT_MAX;
        }
        for (uint32_t id : ids) {
            float a[3], b[3];
            FaceBounds(faces[id], a, b);
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], a[k]);
                mx[k] = std::max(mx[k], b[k]);
            }
        }
    }

    // Appends the subtree for ids in preorder and its faces to sorted. leafSize must be at least
    // 1: with 0, a single face would split into nothing and itself without end. Nine faces with
    // leafSize 8 give node 0, a high leaf of 5 as node 1 and a low leaf of 4 as node 2.
    void Node(std::vector<uint32_t>& ids, std::vector<uint32_t>& sorted, int leafSize)
    {
        float mn[3], mx[3];
        Bounds(ids, mn, mx);
        // Kept as an index, because the recursion grows nodes and a reference could dangle.
        size_t index = nodes.size();
        nodes.push_back({});
        if ((int)ids.size() <= leafSize) {
            KineKdLeaf leaf;
            for (int k = 0; k < 3; ++k) {
                leaf.min[k] = mn[k] - 0.001f;
                leaf.max[k] = mx[k] + 0.001f;
            }
            leaf.firstFace = (uint32_t)sorted.size();
            leaf.faceCount = (uint32_t)ids.size();
            sorted.insert(sorted.end(), ids.begin(), ids.end());
            nodes[index] = {0.0f, 0.0f, (uint16_t)leaves.size(), KINE_KD_LEAF, 0};
            leaves.push_back(leaf);
            return;
        }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (mx[k] - mn[k] > mx[axis] - mn[axis])
                axis = k;
        // Twice the centre; leaving out the halving does not change the order.
        auto centre = [&](uint32_t id) {
            float a[3], b[3];
            FaceBounds(faces[id], a, b);
            return a[axis] + b[axis];
        };
        size_t half = ids.size() / 2;
        std::nth_element(ids.begin(), ids.begin() + (long)half, ids.end(),
                         [&](uint32_t a, uint32_t b) { return centre(a) < centre(b); });
        std::vector<uint32_t> low(ids.begin(), ids.begin() + (long)half);
        std::vector<uint32_t> high(ids.begin() + (long)half, ids.end());
        float lmn[3], lmx[3], hmn[3], hmx[3];
        Bounds(low, lmn, lmx);
        Bounds(high, hmn, hmx);
        // First child (next node): the high side from split1; second: the low side up to split0.
        Node(high, sorted, leafSize);
        // The first child needs no link, as it directly follows its parent. The second starts
        // wherever the high subtree ended.
        uint16_t second = (uint16_t)nodes.size();
        Node(low, sorted, leafSize);
        // The two sides may overlap, since faces are divided by centre and can straddle the
        // middle; hence two split values, each widened by 0.001.
        nodes[index] = {lmx[axis] + 0.001f, hmn[axis] - 0.001f, second, (uint8_t)axis, 0};
    }
};

// A height field of nx x nz cells, two triangles a cell (or one quad a cell).
inline KdTestMesh KdTestHeightField(int nx, int nz, float cell,
                                    const std::function<float(float, float)>& height,
                                    bool quads = false, int leafSize = 8)
{
    // The grid is centred on the origin: nx = 2 with cell 1 puts x at -1, 0 and 1. Height is asked
    // at those positions, not at grid indices.
    KdTestMesh m;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
            float px = (x - nx * 0.5f) * cell, pz = (z - nz * 0.5f) * cell;
            m.AddVertex(px, height(px, pz), pz);
        }
    // Follows the order in which the vertices were added, x fastest: with nx = 2, at(1, 1) is 1 *
    // 3 + 1 = 4.
    auto at = [&](int x, int z) { return (uint16_t)(z * (nx + 1) + x); };
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            uint16_t a = at(x, z), b = at(x + 1, z), c = at(x + 1, z + 1), d = at(x, z + 1);
            // Wound so that the first triangle (V2, V1, V0) faces up.
            if (quads) {
                m.AddFace(a, b, c, d);
            } else {
                m.AddFace(a, b, c, c);
                m.AddFace(a, c, d, d);
            }
        }
    m.Build(leafSize);
    return m;
}

}  // namespace kinetest
