#pragma once

// The transitions' 2-D drawing read back from the engine: while it lives, the
// primitive batches write into memory of its own (PrimReadBack), and every
// rectangle, gradient and polygon drawn since is read back from the
// immediate list in grid sixteenths (coordinate mode 0, the 640 x 224 grid
// over the view) with the colour of its first corner
// (0xAABBGGRR, as the caller gave it). Everything it changes comes back when
// it goes; the immediate list is emptied on both sides.

#include "ry2api/ry3d/PrimReadBackTestSupport_test.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace game::test {

class ScreenDraws : public ry::test::PrimReadBack {
public:
    struct Draw {
        int32_t x, y, w, h;
        uint32_t colour;
        uint32_t vertices; // 6 for a rectangle, 4 for a gradient, n for an n-sided polygon (a strip)
        bool Gradient() const { return vertices == 4; }
    };

    ScreenDraws() : PrimReadBack(1 << 18, 1 << 16) {}

    // The draws so far, in order; each one's box is the span of its corners.
    std::vector<Draw> Draws() const
    {
        constexpr uint32_t kStripFormat = 37; // the engine's 2-D rectangles and strips
        const PrimVertexFormat& f = g_PrimVertexFormats[kStripFormat];
        std::vector<Draw> out;
        uint32_t at = 0;
        for (const RyDListCmd& c : ry::test::Walk(ryDListImmediate.head)) {
            if (c.opcode != 147 || c.kind != 3)
                continue;
            const RyRenderMesh* mesh = RyDListOperandPtr<const RyRenderMesh>(c.operand);
            const uint32_t n = mesh ? mesh->vertexCount : 0;
            if (n == 0 || at + n * f.stride > ryDynamicVertexBuffer.used)
                break;
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            uint32_t first = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* v = ryDynamicVertexBuffer.base + at + i * f.stride;
                float p[2];
                std::memcpy(p, v + f.position, sizeof p);
                // Coordinate mode 0 maps the 640 x 224 grid onto clip space, y upwards.
                const float grid[2] = {(p[0] + 1.0f) * 320.0f, (1.0f - p[1]) * 112.0f};
                for (int k = 0; k < 2; ++k)
                    lo[k] = std::min(lo[k], grid[k]), hi[k] = std::max(hi[k], grid[k]);
                if (i == 0)
                    std::memcpy(&first, v + f.colour, sizeof first);
            }
            at += n * f.stride;
            const auto units = [](float v) { return int32_t(std::lround(v * 16.0f)); };
            out.push_back({units(lo[0]), units(lo[1]), units(hi[0]) - units(lo[0]), units(hi[1]) - units(lo[1]),
                           RyPrimColour(first, 0), n}); // the red and blue swap undoes itself
        }
        return out;
    }
    // Forgets the draws so far; the lists drawn into beside them (a model's) are left whole.
    void Clear() { ResetMemory(true); }
};

} // namespace game::test
