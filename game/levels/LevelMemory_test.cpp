/*
 * Checks the level memory split by comparing region pointers with expected offsets into a buffer,
 * 8 MiB for most tests and a larger one for the framework's own figures. The fixture swaps the
 * figures hook for one that copies gFigures, so a test changes the input by editing gFigures and
 * running the set-up again. The split lives in one global state, which the fixture saves, clears
 * and restores around each test.
 */
#include "game/levels/LevelMemory.h"

#include "game/app/KuboGame.h"
#include "game/app/KuboGameFramework.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> gMemory;
// Kept at file scope because the hook is a plain function pointer, and a lambda converts to one
// only without captures.
LevelMemoryFigures gFigures;

class LevelMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gLevelMemory;
        savedFigures_ = gLevelMemoryFigures;
        gMemory.assign(8u << 20, 0);
        gFigures = LevelMemoryFigures{};
        gFigures.cursor = gMemory.data() + 1001; // the permanent data ends unaligned
        gFigures.end = gMemory.data() + gMemory.size();
        gFigures.levelAreaSize = 0x40000;
        gFigures.reserve = 0x1000;
        gLevelMemoryFigures = [](LevelMemoryFigures* out) {
            *out = gFigures;
            return true;
        };
        gLevelMemory = LevelMemoryState{};
    }
    void TearDown() override
    {
        gLevelMemory = saved_;
        gLevelMemoryFigures = savedFigures_;
    }
    LevelMemoryState saved_;
    bool (*savedFigures_)(LevelMemoryFigures*) = nullptr;
};

TEST_F(LevelMemory, TheSetUpSplitsWhatFollowsThePermanentDataAndItsReserve)
{
    LevelMemory_Setup();
    const LevelMemoryState& m = gLevelMemory;
    EXPECT_EQ(m.permanentEnd, gMemory.data() + 1004);
    // 1004 + 0x41000 is 267244, which rounds up to 267248; this offset holds when the buffer
    // itself starts on a 16-byte boundary.
    EXPECT_EQ(m.regions[0].start, gMemory.data() + ((1004 + 0x41000 + 15) & ~15));
    EXPECT_EQ(m.regions[0].cursor, m.regions[0].start);
    EXPECT_EQ(m.regions[0].end, m.regions[1].start);
    EXPECT_EQ(m.regions[1].end, gMemory.data() + gMemory.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.regions[0].end) % 16, 0u);
    EXPECT_EQ(m.gap, 0u);
    // The engine's second boundary starts the second region and leaves a gap.
    gFigures.secondBoundary = gMemory.data() + (6u << 20);
    LevelMemory_Setup();
    EXPECT_EQ(m.regions[1].start, gMemory.data() + (6u << 20));
    // The first region still ends near the middle, at offset 4327920, so the gap is 6291456 -
    // 4327920 = 1963536 bytes.
    EXPECT_EQ(m.gap, static_cast<uint32_t>(m.regions[1].start - m.regions[0].end));
}

TEST_F(LevelMemory, ASplitForASmallSizeStillLeavesOneMegabyte)
{
    LevelMemory_Setup();
    const LevelMemoryState& m = gLevelMemory;
    LevelMemory_SplitForSize(0x1000, 0);
    EXPECT_EQ(m.regions[0].start, m.permanentEnd + kLevelRegionMinimum);
    // The rest is 8388608 - 1049580 = 7339028 bytes; its half, 3669514, is cut to 3669504 and the
    // second region takes the leftover.
    const auto half = static_cast<uint64_t>(m.regions[0].end - m.regions[0].start);
    EXPECT_EQ(half % 32, 0u);
    EXPECT_EQ(half, (static_cast<uint64_t>(m.levelEnd - m.regions[0].start) / 2) & ~uint64_t(31));
    EXPECT_EQ(m.regions[1].start, m.regions[0].end);
    LevelMemory_SplitForSize(0x300000, 1);
    EXPECT_EQ(m.regions[0].start, m.permanentEnd + 0x300000);
    EXPECT_EQ(m.regions[0].end, m.levelEnd);
    EXPECT_EQ(m.regions[1].start, m.regions[1].end) << "whole: the second region is empty";
}

TEST_F(LevelMemory, AResplitWithoutARequestChangesNothingTheSecondTime)
{
    LevelMemory_Setup();
    // The set-up starts the first region at offset 267248, but a re-split without a request starts
    // it at 1049580.
    EXPECT_EQ(LevelMemory_Resplit(0), 1) << "the set-up's split differs from the halves";
    const LevelMemoryState after = gLevelMemory;
    EXPECT_EQ(LevelMemory_Resplit(0), 0);
    EXPECT_EQ(gLevelMemory.regions[0].start, after.regions[0].start);
    EXPECT_EQ(gLevelMemory.regions[1].end, after.regions[1].end);
    EXPECT_EQ(LevelMemory_Resplit(1), 1) << "forced";
    LevelMemory_Request(0x200000);
    EXPECT_EQ(LevelMemory_Resplit(0), 1);
    EXPECT_EQ(gLevelMemory.regions[0].start, gLevelMemory.permanentEnd + 0x200000);
    // With the request cleared the minimum applies again, so the start moves from 2 MiB back to 1
    // MiB above the permanent data.
    EXPECT_EQ(LevelMemory_Resplit(0), 1) << "the request is spent: back to the smallest first region";
    EXPECT_EQ(LevelMemory_Resplit(0), 0);
}

// The framework's own figures: its memory after the permanent data, and the
// game object's level area below the regions.
TEST_F(LevelMemory, TheFrameworksFiguresKeepTheGameObjectsLevelAreaBelowTheRegions)
{
    // SetUp has already replaced the hook, so the one it saved is put back to read the framework's
    // figures.
    gLevelMemoryFigures = savedFigures_;
    std::vector<uint8_t> memory(0x2400000);
    // TearDown does not cover the framework and game globals, so this test keeps and restores them
    // itself.
    GameFramework* const keptFramework = gGameFramework;
    IKuboGame* const keptGame = gKuboGame;
    FrameworkFrameState& frame = gKuboGameFramework.frame;
    uint8_t* const keptCurrent = frame.memoryCurrent;
    uint8_t* const keptEnd = frame.memoryEnd;
    frame.memoryCurrent = memory.data() + 64;
    frame.memoryEnd = memory.data() + memory.size();
    gGameFramework = &gKuboGameFramework;
    {
        DovanGame game;
        gKuboGame = &game;
        LevelMemory_Setup();
    }
    const LevelMemoryState& m = gLevelMemory;
    EXPECT_EQ(m.permanentEnd, memory.data() + 64);
    // The framework's hook leaves reserve at its default 0, so the level area alone sets the
    // offset.
    EXPECT_EQ(m.regions[0].start, memory.data() + 64 + 0x2200000) << "the game object's 0x2200000 bytes first";
    EXPECT_EQ(m.regions[1].end, memory.data() + memory.size());
    gKuboGame = nullptr;
    LevelMemory_Setup();
    EXPECT_EQ(m.regions[0].start, memory.data() + 64) << "no game object: no level area";
    frame.memoryCurrent = keptCurrent;
    frame.memoryEnd = keptEnd;
    gGameFramework = keptFramework;
    gKuboGame = keptGame;
}

TEST_F(LevelMemory, WithoutFiguresOrRoomNothingIsSplit)
{
    gLevelMemoryFigures = [](LevelMemoryFigures*) { return false; };
    LevelMemory_Setup();
    // The failed set-up leaves both bounds null, so Split gives null regions and the call stores
    // nothing.
    LevelMemory_SplitForSize(0x100000, 0);
    EXPECT_EQ(gLevelMemory.regions[0].start, nullptr);
    EXPECT_EQ(LevelMemory_Resplit(0), 0);
    // A size past the end clamps to the end: empty regions, never past it.
    gLevelMemoryFigures = [](LevelMemoryFigures* out) {
        *out = gFigures;
        return true;
    };
    LevelMemory_Setup();
    LevelMemory_SplitForSize(64u << 20, 0);
    EXPECT_EQ(gLevelMemory.regions[0].start, gLevelMemory.levelEnd);
    EXPECT_EQ(gLevelMemory.regions[1].end, gLevelMemory.levelEnd);
}

} // namespace
