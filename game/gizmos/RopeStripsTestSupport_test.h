#pragma once

// The ropes the game's rope renderer draws in a frame of a test that derives
// from another fixture: each rope is one polygon strip of the engine's
// primitive batches, two vertices across each of its points, read back from
// the frame's dynamic vertex buffer as the middles of those pairs.

#include "game/characters/DrawnPolysTestSupport_test.h"
#include "game/gizmos/BeamQuadsTestSupport_test.h"

#include <array>
#include <vector>

namespace gizmo_test {

class RopeStrips {
public:
    // The points of the ropes drawn since the last Clear, in order (one rope: its start, then its points).
    std::vector<std::array<float, 3>> Points() const
    {
        const std::vector<RyPolyVertex> v = chartest::DrawnPolyVertices();
        std::vector<std::array<float, 3>> out;
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            out.push_back({0.5f * (v[i].position[0] + v[i + 1].position[0]),
                           0.5f * (v[i].position[1] + v[i + 1].position[1]),
                           0.5f * (v[i].position[2] + v[i + 1].position[2])});
        return out;
    }
    bool Drawn() const { return !Points().empty(); }
    // The material the last rope was drawn with.
    RYMTL* Material() const { return chartest::LastPolyMaterial(); }
    // Forgets what was drawn.
    void Clear() { ryDynamicVertexBuffer.used = 0; }

private:
    PrimFrame frame_;
};

} // namespace gizmo_test
