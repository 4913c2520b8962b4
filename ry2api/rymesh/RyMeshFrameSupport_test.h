#pragma once

// Test support for the one-frame mesh builders: frame command memory, the
// frame vertex pool and the deferred deletion of the meshes they make.

#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace rymeshtest {

// Frame memory, pools and an empty format cache; ends with both frames'
// one-frame meshes deleted.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryDevice = nullptr;
        RyVertexFormatCacheReset();
        RyFramePoolsInit();
        memory_.assign(1u << 20, 0);
        cursor_ = memory_.data();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        RyBlendShapeCacheReset();
        RyRenderSetOptionByte(0);
        RyRenderSetOptionByte0(0);
    }
    void TearDown() override
    {
        RyMeshEndFrame();
        RyMeshEndFrame();
        RyFrameMemorySet(nullptr, nullptr);
        RyVertexFormatSweep();
        RyVertexFormatSweep();
        RyVertexFormatCacheReset();
        RyRenderSetOptionByte(0);
        RyRenderSetOptionByte0(0);
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

// The commands of a list in order, following its chain.
inline std::vector<RyDListCmd> Commands(const RYDLIST& list)
{
    std::vector<RyDListCmd> out;
    const RyDListCmd* block = list.head;
    while (block) {
        const bool last = block == list.block;
        const int32_t n = last ? list.count : RY_DLIST_BLOCK_COMMANDS;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(block[i]);
        block = last ? nullptr : RyDListOperandPtr<const RyDListCmd>(block[RY_DLIST_BLOCK_COMMANDS].operand);
    }
    return out;
}

inline std::vector<uint8_t> Opcodes(const RYDLIST& list)
{
    std::vector<uint8_t> out;
    for (const RyDListCmd& c : Commands(list))
        out.push_back(c.opcode);
    return out;
}

// A vertex's bytes of a buffer that lives in the frame vertex pool or in
// system memory.
inline const uint8_t* VertexBytes(const RyVertexBuffer* vb, uint32_t vertex)
{
    const uint8_t* base = vb->block.inShared ? ryDynamicVertexBuffer.base + vb->block.offset : vb->block.system;
    return base + size_t(vertex) * vb->stride;
}

inline void ReadFloats(const uint8_t* at, float* out, int n) { std::memcpy(out, at, sizeof(float) * size_t(n)); }

} // namespace rymeshtest
