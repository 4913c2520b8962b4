/*
 * Checks that the potion table is placed in the permanent buffer, by pointing the framework's
 * memory range at a local arena for the length of the call.
 */
#include "game/gizmos/MixerPermLoad.h"

#include "game/app/KuboGameFramework.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "gameapi/framework/GameFrameworkState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Without a potion file the table is the one default record, placed in the
// permanent buffer.
TEST(MixerPermLoad, ThePotionTableComesFromThePermanentBuffer)
{
    FrameworkFrameState& f = gKuboGameFramework.frame;
    uint8_t* const saved[3] = {f.memoryStart, f.memoryCurrent, f.memoryEnd};
    PotionRecord* const savedTable = gPotionTable;
    // Room for a full table of kPotionRecords, with 64 bytes to spare.
    std::vector<uint8_t> arena(sizeof(PotionRecord) * kPotionRecords + 64);
    f.memoryStart = f.memoryCurrent = arena.data();
    f.memoryEnd = arena.data() + arena.size();
    Mixer_InitPotionTable();
    ASSERT_NE(gPotionTable, nullptr);
    EXPECT_GE(reinterpret_cast<uint8_t*>(gPotionTable), arena.data());
    EXPECT_LE(f.memoryCurrent, f.memoryEnd);
    // The cursor must move past the table, or the next allocation would overwrite it.
    EXPECT_GT(f.memoryCurrent, arena.data());
    f.memoryStart = saved[0];
    f.memoryCurrent = saved[1];
    f.memoryEnd = saved[2];
    // The arena is freed on return, so the global table must not keep pointing into it.
    gPotionTable = savedTable;
}

} // namespace
