#pragma once

// The engine's 3-D debug lines (RyDrawLine3D) read back from the shared
// vertex buffer: while it lives, a private frame arena and vertex buffer,
// fresh batch contexts and one opaque material (kind 168, its colours kept
// whole) as the 2-D and 3-D default; Lines() gives every line drawn so far,
// its ends and colour as the caller gave them. Everything it changes comes
// back when it goes.

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace level_test {

class DrawnLines {
public:
    struct Line {
        std::array<float, 3> from, to;
        uint32_t colour;
    };

    DrawnLines()
        : keptArena_(ryFrameMeshArena), keptBuffer_(ryDynamicVertexBuffer),
          keptDefault2D_(ryPrimDefaultMaterial2D), keptDefault3D_(ryPrimDefaultMaterial3D)
    {
        RyPrimInitFormats();
        std::memcpy(keptContexts_, g_PrimContext, sizeof keptContexts_);
        std::memcpy(&keptModes_, &ryPrimCoordModes, sizeof keptModes_);
        cursor_ = arenaBytes_.data();
        arena_ = RyMemArena{&cursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        keptMeshes_[0] = ryFramePrimMeshes[0];
        keptMeshes_[1] = ryFramePrimMeshes[1];
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(kBufferBytes, 1));
        ryDynamicVertexBuffer.capacity = kBufferBytes;
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        ryDListImmediate.Reset();
        RyDListSnapshotReset(&ryDListImmediateSnapshot);
        material_.kind = 168;
        ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &material_;
    }
    ~DrawnLines()
    {
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = keptBuffer_;
        ryFrameMeshArena = keptArena_;
        ryFramePrimMeshes[0] = keptMeshes_[0];
        ryFramePrimMeshes[1] = keptMeshes_[1];
        ryPrimDefaultMaterial2D = keptDefault2D_;
        ryPrimDefaultMaterial3D = keptDefault3D_;
        std::memcpy(g_PrimContext, keptContexts_, sizeof keptContexts_);
        std::memcpy(&ryPrimCoordModes, &keptModes_, sizeof keptModes_);
        ryDListImmediate.Reset();
    }
    DrawnLines(const DrawnLines&) = delete;
    DrawnLines& operator=(const DrawnLines&) = delete;

    std::vector<Line> Lines() const
    {
        constexpr uint32_t kLineFormat = 5; // the engine's debug lines
        const PrimVertexFormat& f = g_PrimVertexFormats[kLineFormat];
        std::vector<Line> out;
        for (uint32_t at = 0; f.stride && at + 2u * f.stride <= ryDynamicVertexBuffer.used; at += 2u * f.stride) {
            const uint8_t* a = ryDynamicVertexBuffer.base + at;
            const uint8_t* b = a + f.stride;
            Line l{};
            std::memcpy(l.from.data(), a + f.position, sizeof l.from);
            std::memcpy(l.to.data(), b + f.position, sizeof l.to);
            uint32_t stored = 0;
            std::memcpy(&stored, a + f.colour, sizeof stored);
            l.colour = RyPrimColour(stored, 0); // its red and blue swap undoes itself
            out.push_back(l);
        }
        return out;
    }

    // Every vertex of the debug-line format in order, for strips and loops.
    std::vector<std::array<float, 3>> Points() const
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[5];
        std::vector<std::array<float, 3>> out;
        for (uint32_t at = 0; f.stride && at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            std::array<float, 3> p{};
            std::memcpy(p.data(), ryDynamicVertexBuffer.base + at + f.position, sizeof p);
            out.push_back(p);
        }
        return out;
    }

private:
    static constexpr uint32_t kBufferBytes = 1u << 16;
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    uint8_t* cursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material_{};
    RyMemArena* keptArena_;
    RyRenderMesh* keptMeshes_[2] = {};
    RyDynamicVertexBuffer keptBuffer_;
    RYMTL* keptDefault2D_;
    RYMTL* keptDefault3D_;
    RyPrimContext keptContexts_[sizeof g_PrimContext / sizeof g_PrimContext[0]];
    decltype(ryPrimCoordModes) keptModes_;
};

} // namespace level_test
