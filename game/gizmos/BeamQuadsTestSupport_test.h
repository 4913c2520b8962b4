#pragma once

// The engine's primitive batches for a frame of a test that derives from
// another fixture, and the camera-facing quads drawn into them read back from
// the frame's dynamic vertex buffer: each quad is two triangles (corners 0 1 2
// and 0 2 3), corners 0 and 1 across its start, 3 and 2 across its end.

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gizmo_test {

struct DrawnQuad {
    float from[3], to[3]; // the middles of its start and end
    float width;
    float length;
    uint32_t colour; // as stored in the batch
};

class PrimFrame {
public:
    PrimFrame()
    {
        RyPrimInitFormats();
        arenaCursor_ = arenaBytes_.data();
        arena_ = RyMemArena{&arenaCursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 16, 1));
        ryDynamicVertexBuffer.capacity = 1 << 16;
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        ryDListImmediate.Reset();
        RyDListSnapshotReset(&ryDListImmediateSnapshot);
        material.kind = 168; // colours unhalved
        ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &material;
    }
    ~PrimFrame()
    {
        ryFrameMeshArena = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = ryPrimDefaultMaterial3D = nullptr;
        ryDListImmediate.Reset();
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
    }
    PrimFrame(const PrimFrame&) = delete;
    PrimFrame& operator=(const PrimFrame&) = delete;

    // The quads of the engine's quad batches (format 37) drawn so far, in order.
    std::vector<DrawnQuad> Quads() const
    {
        constexpr uint32_t kQuadFormat = 37;
        const PrimVertexFormat& f = g_PrimVertexFormats[kQuadFormat];
        std::vector<DrawnQuad> out;
        const uint32_t quadBytes = 6u * f.stride;
        for (uint32_t at = 0; at + quadBytes <= ryDynamicVertexBuffer.used; at += quadBytes) {
            float p[6][3];
            for (int i = 0; i < 6; ++i)
                std::memcpy(p[i], ryDynamicVertexBuffer.base + at + i * f.stride + f.position, sizeof p[i]);
            DrawnQuad q{};
            std::memcpy(&q.colour, ryDynamicVertexBuffer.base + at + f.colour, sizeof q.colour);
            float across = 0.0f, along = 0.0f;
            for (int k = 0; k < 3; ++k) {
                q.from[k] = 0.5f * (p[0][k] + p[1][k]);
                q.to[k] = 0.5f * (p[2][k] + p[5][k]);
                across += (p[1][k] - p[0][k]) * (p[1][k] - p[0][k]);
                along += (q.to[k] - q.from[k]) * (q.to[k] - q.from[k]);
            }
            q.width = std::sqrt(across);
            q.length = std::sqrt(along);
            out.push_back(q);
        }
        return out;
    }

    RYMTL material{};

private:
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena arena_{};
};

} // namespace gizmo_test
