#pragma once

// Helpers of the render core's recording tests: a frame command memory, a
// registered-material table, and the recording shader manager.

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ry::test {

// What the recording shader manager was asked and answers.
struct ShaderDoubleLog {
    int requests = 0;
    uint32_t lastFlags = 0;
    std::vector<uint32_t> flags;
    int32_t nextId = 10;   // ids handed out; 0 answers null
    bool envRotation = false;
};
ShaderDoubleLog& ShaderDouble();

// A frame command memory of the given size for one test.
struct FrameMemory {
    std::unique_ptr<uint8_t[]> bytes;
    uint8_t* base = nullptr;
    uint8_t* cursor = nullptr;
    size_t size = 0;

    explicit FrameMemory(size_t n = 1 << 20) : bytes(new uint8_t[n + 256]), size(n), below_(sTop)
    {
        base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.get()) + 127) & ~uintptr_t(127));
        cursor = base;
        std::memset(base, 0xCD, n);
        RyFrameMemorySet(&cursor, base + n);
        sTop = this;
    }
    // The frame memories live in a stack (fixtures nest, and may go in any order): the latest one still
    // alive is the engine's, none when the last goes. One made over another hands its bytes down to it
    // when it goes, since a list begun in the one below (a drawn scene's) may have run on into them.
    ~FrameMemory()
    {
        if (below_) {
            below_->handedDown_.push_back(std::move(bytes));
            for (std::unique_ptr<uint8_t[]>& held : handedDown_)
                below_->handedDown_.push_back(std::move(held));
        }
        if (sTop == this) {
            sTop = below_;
            if (sTop)
                RyFrameMemorySet(&sTop->cursor, sTop->base + sTop->size);
            else
                RyFrameMemorySet(nullptr, nullptr);
            return;
        }
        for (FrameMemory* f = sTop; f; f = f->below_)
            if (f->below_ == this) {
                f->below_ = below_;
                break;
            }
    }
    FrameMemory(const FrameMemory&) = delete;
    FrameMemory& operator=(const FrameMemory&) = delete;
    size_t Used() const { return static_cast<size_t>(cursor - base); }

private:
    FrameMemory* below_;
    std::vector<std::unique_ptr<uint8_t[]>> handedDown_;
    static inline FrameMemory* sTop = nullptr;
};

// A material pool and the display list's tables, reset for each test; the
// shader manager in place stays, for a test that draws through its own.
struct MaterialTables {
    std::vector<RYMTL> records;
    explicit MaterialTables(int32_t count = 32, int32_t capacity = 64) : records(static_cast<size_t>(count))
    {
        RyMtlPoolSet(records.data(), count);
        RyDListGlobalInit(capacity);
        std::memset(&ryRenderState, 0, sizeof ryRenderState);
        ryMtlVariantCache.invalid = 1;
        ryDepthVariantSwitch = 0;
        ryMtlDefaultLayer = 0;
    }
    ~MaterialTables()
    {
        // The display list's queues and tables point into the records: emptied with them.
        RyDListGlobalInit(0);
        RyMtlPoolSet(nullptr, 0);
    }
    MaterialTables(const MaterialTables&) = delete;
    MaterialTables& operator=(const MaterialTables&) = delete;
};

// The same with the recording shader manager's log and the shader table reset.
struct MaterialPool : MaterialTables {
    explicit MaterialPool(int32_t count = 32, int32_t capacity = 64) : MaterialTables(count, capacity)
    {
        ShaderDouble() = ShaderDoubleLog{};
        std::memset(&ryShaderTable, 0, sizeof ryShaderTable);
        ryShaderLevel = 3;
        ryShaderOptionFlags = 0;
    }
};

// The commands of a list from its head, following jumps, up to its end.
inline std::vector<RyDListCmd> Walk(const RyDListCmd* cmd, size_t limit = 4096)
{
    std::vector<RyDListCmd> out;
    while (cmd && out.size() < limit) {
        if (cmd->kind == 1 && cmd->opcode == RY_DL_JUMP) {
            cmd = RyDListOperandPtr<const RyDListCmd>(cmd->operand);
            continue;
        }
        out.push_back(*cmd);
        if (cmd->kind == 4) break;
        ++cmd;
    }
    return out;
}

// The commands appended to an open list, across its blocks.
inline std::vector<RyDListCmd> Commands(const RYDLIST& list)
{
    std::vector<RyDListCmd> out;
    const RyDListCmd* block = list.head;
    while (block) {
        const int32_t n = block == list.block ? list.count : RY_DLIST_BLOCK_COMMANDS;
        for (int32_t i = 0; i < n; ++i) out.push_back(block[i]);
        if (block == list.block) break;
        block = RyDListOperandPtr<const RyDListCmd>(block[RY_DLIST_BLOCK_COMMANDS].operand);
    }
    return out;
}

} // namespace ry::test
