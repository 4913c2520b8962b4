#pragma once

// A test of primitive batches: the vertex formats, a private frame arena and
// dynamic vertex buffer, fresh batch contexts and coordinate modes, an empty
// immediate list, and one opaque material as the 2-D and 3-D default.

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ry::test {

class PrimBatchTest : public ::testing::Test {
protected:
    void SetUp() override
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
        material_ = RYMTL{};
        material_.kind = 168; // colours unhalved
        ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &material_;
    }
    void TearDown() override
    {
        ryFrameMeshArena = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = ryPrimDefaultMaterial3D = nullptr;
        ryDListImmediate.Reset();
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
    }

    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material_{};
};

} // namespace ry::test
