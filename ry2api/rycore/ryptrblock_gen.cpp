/*
 * Rewrites a block's self-relative fields in place as offsets from the block's start, walking the
 * table that word 0 locates. Bounds are checked before each access, and the first failure ends the
 * walk. It must run once per block: a second run would add each field's position again.
 */
#include "ry2api/rycore/ryptrblock_gen.h"

#include "ry2api/rycore/rycheck.h"

namespace {
const char kPath[] = "rycore/ryptrblock_gen";
}

uint8_t* RyPtrBlockFixup(const RyLoadedBlock& block, int swap)
{
    if (!block.data || block.size < 4) {
        RyReportCheck(kPath, 116, "pData != NULL");
        return nullptr;
    }
    auto word = [&](uint64_t at) { return swap ? __builtin_bswap32(block.U32(at)) : block.U32(at); };
    uint32_t table = word(0);
    if (!block.Has(table, 4)) {
        RyReportCheck(kPath, 120, "pFixups inside the block");
        return nullptr;
    }
    uint32_t count = word(table);
    // The product is taken in 64 bits; a count of 0x40000000 times 4 would wrap to 0 in 32.
    if (!block.Has(static_cast<uint64_t>(table) + 4, static_cast<uint64_t>(count) * 4)) {
        RyReportCheck(kPath, 125, "fix-up entries inside the block");
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int64_t entry = static_cast<int64_t>(table) + 4 + 4 * static_cast<int64_t>(i);
        int64_t field = entry + static_cast<int32_t>(word(static_cast<uint64_t>(entry)));
        // A field below 4 would overwrite the table offset itself.
        if (field < 4 || !block.Has(static_cast<uint64_t>(field), 4)) {
            RyReportCheck(kPath, 132, "fix-up field inside the block");
            return nullptr;
        }
        uint32_t stored = word(static_cast<uint64_t>(field));
        if (stored == 0) continue;
        int64_t target = field + static_cast<int32_t>(stored);
        // A target equal to the size, one past the end, is accepted.
        if (target < 4 || target > static_cast<int64_t>(block.size)) {
            RyReportCheck(kPath, 139, "fix-up target inside the block");
            return nullptr;
        }
        block.SetU32(static_cast<uint64_t>(field), static_cast<uint32_t>(target));
    }
    return block.data + 4;
}
