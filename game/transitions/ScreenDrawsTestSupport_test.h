#pragma once

// The transitions' 2-D drawing read back from the engine: while it lives, the
// primitive batches write into a vertex buffer and frame arena of its own, and
// every rectangle, gradient and polygon drawn since is read back from the
// immediate list in grid sixteenths (coordinate mode 0, the 640 x 224 grid
// over the view) with the colour of its first corner
// (0xAABBGGRR, as the caller gave it). Everything it changes comes back when
// it goes; the immediate list is emptied on both sides.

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

class ScreenDraws {
public:
    struct Draw {
        int32_t x, y, w, h;
        uint32_t colour;
        uint32_t vertices; // 6 for a rectangle, 4 for a gradient, n for an n-sided polygon (a strip)
        bool Gradient() const { return vertices == 4; }
    };

    ScreenDraws()
        : savedArena_(ryFrameMeshArena), savedBuffer_(ryDynamicVertexBuffer), savedDefault2D_(ryPrimDefaultMaterial2D),
          savedDefault3D_(ryPrimDefaultMaterial3D)
    {
        std::memcpy(savedContexts_, g_PrimContext, sizeof savedContexts_);
        std::memcpy(&savedModes_, &ryPrimCoordModes, sizeof savedModes_);
        RyPrimInitFormats();
        cursor_ = arenaBytes_.data();
        arena_ = RyMemArena{&cursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = vertices_.data();
        ryDynamicVertexBuffer.capacity = uint32_t(vertices_.size());
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        ryDListImmediate.Reset();
        material_.kind = 168; // colours kept whole
        ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &material_;
    }
    ~ScreenDraws()
    {
        ryDListImmediate.Reset();
        ryFrameMeshArena = savedArena_;
        ryDynamicVertexBuffer = savedBuffer_;
        ryPrimDefaultMaterial2D = savedDefault2D_;
        ryPrimDefaultMaterial3D = savedDefault3D_;
        std::memcpy(g_PrimContext, savedContexts_, sizeof savedContexts_);
        std::memcpy(&ryPrimCoordModes, &savedModes_, sizeof savedModes_);
    }
    ScreenDraws(const ScreenDraws&) = delete;
    ScreenDraws& operator=(const ScreenDraws&) = delete;

    // A material whose colours draw unhalved, for a caller's own use.
    RYMTL* Material() { return &material_; }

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
    // Forgets the draws so far.
    void Clear()
    {
        ryDListImmediate.Reset();
        ryDynamicVertexBuffer.used = 0;
        cursor_ = arenaBytes_.data();
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
    }

private:
    ry::test::FrameMemory frame_; // the display list's blocks
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    std::vector<uint8_t> vertices_ = std::vector<uint8_t>(1 << 16);
    uint8_t* cursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material_{};
    RyMemArena* savedArena_;
    RyDynamicVertexBuffer savedBuffer_;
    RYMTL* savedDefault2D_;
    RYMTL* savedDefault3D_;
    RyPrimContext savedContexts_[RY_PRIM_CONTEXT_COUNT];
    decltype(ryPrimCoordModes) savedModes_;
};

} // namespace game::test
