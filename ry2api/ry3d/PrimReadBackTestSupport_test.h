#pragma once

// The engine's 2-D primitive state pointed at memory of its own, for a test
// fixture that reads back what was drawn: while it lives the batches write
// into a vertex buffer, mesh arena and list memory of its own, the primitive
// contexts and coordinate modes start empty, and the 2-D and 3-D default
// material keeps colours whole. The frame's batch meshes made in its arena
// leave the frame's lists when it goes, and everything it changes comes back;
// the immediate list is emptied on both sides. The text and the screen-draw
// read-backs are built on it.

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ry::test {

class PrimReadBack {
public:
    PrimReadBack(size_t arenaBytes, size_t vertexBytes)
        : arenaBytes_(arenaBytes), vertices_(vertexBytes), savedArena_(ryFrameMeshArena),
          savedBuffer_(ryDynamicVertexBuffer), savedDefault2D_(ryPrimDefaultMaterial2D),
          savedDefault3D_(ryPrimDefaultMaterial3D), savedListMaterial_(ryPrim2DListMaterial)
    {
        std::memcpy(savedContexts_, g_PrimContext, sizeof savedContexts_);
        std::memcpy(&savedModes_, &ryPrimCoordModes, sizeof savedModes_);
        std::memcpy(savedTransform_, ryPrim2DTransform, sizeof savedTransform_);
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
    ~PrimReadBack()
    {
        Unlink();
        ryDListImmediate.Reset();
        ryFrameMeshArena = savedArena_;
        ryDynamicVertexBuffer = savedBuffer_;
        ryPrimDefaultMaterial2D = savedDefault2D_;
        ryPrimDefaultMaterial3D = savedDefault3D_;
        ryPrim2DListMaterial = savedListMaterial_;
        std::memcpy(g_PrimContext, savedContexts_, sizeof savedContexts_);
        std::memcpy(&ryPrimCoordModes, &savedModes_, sizeof savedModes_);
        std::memcpy(ryPrim2DTransform, savedTransform_, sizeof savedTransform_);
    }
    PrimReadBack(const PrimReadBack&) = delete;
    PrimReadBack& operator=(const PrimReadBack&) = delete;

    // A material whose colours draw unhalved, the 2-D and 3-D default.
    RYMTL* Material() { return &material_; }

protected:
    // Empties the immediate list and takes back the vertex, arena and list
    // memory, for a caller drawing many frames. The list memory is kept when
    // asked: other fixtures' lists made while this one lives (a model's draws)
    // lie in it too.
    void ResetMemory(bool keepListMemory = false)
    {
        Unlink();
        ryDListImmediate.Reset();
        ryDynamicVertexBuffer.used = 0;
        cursor_ = arenaBytes_.data();
        if (!keepListMemory)
            frame_.cursor = frame_.base;
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
    }
    // The frame's batch meshes made in its arena are let go and leave the
    // frame's lists. They are the lists' latest; a mesh of another arena is
    // not looked into, since that arena may be gone.
    void Unlink()
    {
        const uint8_t* lo = arenaBytes_.data();
        const uint8_t* hi = lo + arenaBytes_.size();
        const auto mine = [&](const RyRenderMesh* m) {
            const auto* p = reinterpret_cast<const uint8_t*>(m);
            return p >= lo && p < hi;
        };
        for (RyRenderMesh*& head : ryFramePrimMeshes)
            while (head && mine(head)) {
                RyRenderMesh* next = head->link;
                RyRenderMeshRelease(head, &arena_); // its vertex format, as the frame's end would
                head = next;
            }
    }

    FrameMemory frame_; // the display list's blocks
    std::vector<uint8_t> arenaBytes_;
    std::vector<uint8_t> vertices_;
    uint8_t* cursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material_{};

private:
    RyMemArena* savedArena_;
    RyDynamicVertexBuffer savedBuffer_;
    RYMTL* savedDefault2D_;
    RYMTL* savedDefault3D_;
    RYMTL* savedListMaterial_;
    RyPrimContext savedContexts_[RY_PRIM_CONTEXT_COUNT];
    decltype(ryPrimCoordModes) savedModes_;
    float savedTransform_[16];
};

} // namespace ry::test
