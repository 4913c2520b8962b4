/*
 * Checks the engine words, pools, save query, compressor wrappers, rectangle clipping and particle
 * blocks through their public functions. Much of this state is global, so the tests put back what
 * they change, and some first expectations rely on finding the defaults.
 */
#include "ry2api/rycore/ryaccessors2.h"

#include "ry2api/rycore/rysavecore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(EngineWords, SettersGiveBackTheOldValue)
{
    // Expects the initial 0, so no earlier test may leave a load mode behind.
    EXPECT_EQ(RySetLoadMode(15), 0u);
    EXPECT_EQ(RySetLoadMode(0), 15u);
    EXPECT_EQ(RyBuilderSetLoading(1), 0u);
    EXPECT_EQ(RyBuilderIsLoading(), 1u);
    EXPECT_EQ(RyBuilderSetLoading(0), 1u);
    EXPECT_EQ(RySetLoadFlagByte(1), 0);
    RyResetWorldPair();
    EXPECT_EQ(ryEngineWords2.worldPair[0], 1u);
    EXPECT_EQ(ryEngineWords2.worldPair[1], 0u);
    EXPECT_EQ(RyGetAIWord(), 0xFFFFFFFFu);
    EXPECT_EQ(RyStubHookD(), 1);
    EXPECT_EQ(RyStubHookE(), 1);
    EXPECT_EQ(RyStubHookX(), 0);
    // A fresh struct also brings aiWord back to 0xFFFFFFFF, which zeroing the memory would not.
    ryEngineWords2 = RyEngineWords2{};
}

TEST(EngineWords, TheLayerMaskRecordsTheBitsSetAndClearedSinceTheLastCall)
{
    // The rows depend on their order, as each starts from the mask of the one before: going from
    // 0x0F to 0x3C sets 0x30 and clears 0x03.
    struct Case {
        uint32_t mask, set, cleared;
    } cases[] = {
        {0x0Fu, 0x0Fu, 0x00u},
        {0x0Fu, 0x00u, 0x00u}, // the same mask again changes nothing
        {0x3Cu, 0x30u, 0x03u},
        {0x00u, 0x00u, 0x3Cu},
    };
    for (const Case& c : cases) {
        RySetLayerMask(c.mask);
        EXPECT_EQ(ryEngineWords2.layerMask, c.mask);
        EXPECT_EQ(ryEngineWords2.layerMaskSet, c.set) << std::hex << c.mask;
        EXPECT_EQ(ryEngineWords2.layerMaskCleared, c.cleared) << std::hex << c.mask;
    }
    EXPECT_EQ(RySetLoadingFinished(1), 0);
    EXPECT_EQ(RySetLoadingFinished(0), 1);
    ryEngineWords2 = RyEngineWords2{};
}

TEST(EnginePools, TheResetMakesAll63EntriesFreeAgainInOrder)
{
    RyResetPoolA();
    for (int32_t i = 0; i < RY_POOL_A_ENTRIES; ++i)
        EXPECT_EQ(RyPoolATake(), i);
    EXPECT_EQ(RyPoolATake(), -1);
    // The failed 64th take returned before the counter was raised, so used stays at 63.
    EXPECT_EQ(ryPoolA.used, RY_POOL_A_ENTRIES);
    RyResetPoolA();
    EXPECT_EQ(ryPoolA.used, 0);
    EXPECT_EQ(RyPoolATake(), 0);
    // Pool B is dirtied by hand to give the reset something to clear.
    ryPoolB.used = 5;
    ryPoolB.words[3] = 9;
    RyResetPoolB();
    EXPECT_EQ(ryPoolB.used, 0);
    EXPECT_EQ(ryPoolB.words[3], 0u);
    RyResetPoolA();
}

TEST(EngineWords, TheColourIsStoredWithItsChannelsHalvedAndItsAlphaDoubled)
{
    struct Case {
        // In 0x01010101 each colour channel halves to 0, and the bit it shifts out must not show
        // up in the channel below; alpha 1 becomes 2.
        uint32_t colour, stored;
    } cases[] = {
        {0xFFFFFFFFu, 0xFE7F7F7Fu}, // alpha 255 doubles to 510: its ninth bit goes
        {0x40804020u, 0x80402010u},
        {0x01010101u, 0x02000000u},
        {0x00000000u, 0x00000000u},
    };
    const uint32_t vector[3] = {1, 2, 3};
    for (const Case& c : cases) {
        RySetColourVectorParams(vector, c.colour, 7, 8);
        EXPECT_EQ(ryEngineWords2.colourPacked, c.stored) << std::hex << c.colour;
    }
    EXPECT_EQ(ryEngineWords2.colourVector[2], 3u);
    EXPECT_EQ(ryEngineWords2.colourWords[0], 7u);
    EXPECT_EQ(ryEngineWords2.colourWords[1], 8u);
    RyStringBankSetTextMode(0);
    EXPECT_EQ(ryEngineWords2.stringBankTextMode, 0u);
    ryEngineWords2 = RyEngineWords2{};
}

TEST(EngineWords, SaveIsBusyWhileARequestIsQueued)
{
    RySave.readIndex = 0;
    RySave.writeIndex = 0;
    EXPECT_EQ(RySaveIsBusy(), 0);
    ASSERT_TRUE(RySaveRequestSync()); // no thread here: it stays queued
    EXPECT_EQ(RySaveIsBusy(), 1);
    // Moving the read index up to the write index stands for a save thread that has consumed the
    // request.
    RySave.readIndex.store(RySave.writeIndex.load());
    EXPECT_EQ(RySaveIsBusy(), 0);
    RySave.error = 0;
}

TEST(EngineWords, TheCompressorIsForgottenWithoutTouchingItsRegion)
{
    // Drops work areas that may still be set up, so the closed state is certain at the start.
    RyLz2kDrop();
    EXPECT_EQ(Lz2kEncoderIsOpen(), 0);
    std::vector<uint8_t> region(RY_LZ2K_WORK_BYTES + 64, 0xCD);
    uint8_t* low = region.data();
    uint8_t* high = region.data() + region.size();
    ASSERT_EQ(RyLz2kInit(&low, &high, 1), 1);
    EXPECT_EQ(Lz2kEncoderIsOpen(), 1);
    const uint8_t text[64] = {};
    std::vector<uint8_t> packed(12 + sizeof text);
    EXPECT_GT(RyLz2kCompress(text, packed.data(), sizeof text), 0u);
    // The snapshot is taken after compressing, which may write to the region, so the comparison
    // covers the forget call alone.
    const std::vector<uint8_t> before = region;
    Lz2kEncoderForget();
    EXPECT_EQ(Lz2kEncoderIsOpen(), 0);
    EXPECT_EQ(region, before);
    // With the work areas forgotten, compressing reports 0 bytes.
    EXPECT_EQ(RyLz2kCompress(text, packed.data(), sizeof text), 0u);
    Lz2kEncoderForget(); // nothing set up: nothing to do
}

TEST(ClipRects, TheFullScreenLeavesRectanglesAndAHalfScreenMovesTheirTops)
{
    // All four edges lie on the screen border and are skipped, so this order of points, opposite
    // to the two polygons below, does not matter.
    const float full[16] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
    int32_t rects[8] = {0, 0, 640, 480, 10, 20, 300, 400};
    const std::vector<int32_t> before(rects, rects + 8);
    RyClipRectsToPolygon(full, 4, rects, 2, 8, 640, 480);
    EXPECT_EQ(std::vector<int32_t>(rects, rects + 8), before);

    // The lower half: an edge along y = 0 running left to right.
    const float lower[16] = {-1, 0, 0, 1, 1, 0, 0, 1, 1, -1, 0, 1, -1, -1, 0, 1};
    // y = 0 maps to row 240, already a multiple of 8, so both tops land there exactly while the
    // bottoms stay.
    RyClipRectsToPolygon(lower, 4, rects, 2, 8, 640, 480);
    EXPECT_EQ(rects[1], 240);
    EXPECT_EQ(rects[5], 240);
    EXPECT_EQ(rects[3], 480);
    // The right half: an edge at x = 0 going down the screen moves lefts.
    int32_t r[4] = {0, 0, 640, 480};
    // The edge that counts is the closing one, from the last point (0, -1) back up to (0, 1). It
    // crosses both rows at x = 320, and being upward it moves the left side.
    const float right[16] = {0, 1, 0, 1, 1, 1, 0, 1, 1, -1, 0, 1, 0, -1, 0, 1};
    RyClipRectsToPolygon(right, 4, r, 1, 8, 640, 480);
    EXPECT_EQ(r[0], 320);
    EXPECT_EQ(r[2], 640);
}

TEST(ParticleBlocks, BlocksAreAlignedFilledAndLinked)
{
    std::vector<uint8_t> memory(3 * 2048);
    uint32_t size = 0;
    // The offset of 3 makes the start unlikely to be aligned, so the rounding and the padding in
    // the size are exercised.
    uint8_t* a = RyParticleBlockCreate(memory.data() + 3, &size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(a[0], 'R');
    float first[8];
    // The first entry follows the marker and 16 cleared bytes; offset 17 is not aligned for
    // floats, hence the copy.
    std::memcpy(first, a + 17, sizeof first);
    EXPECT_FLOAT_EQ(first[3], -1.0f);
    EXPECT_FLOAT_EQ(first[7], 128.0f);
    EXPECT_EQ(size, uint32_t(a - (memory.data() + 3)) + 17 + 32 * 32 + 4);
    // Each block needs at most 1060 bytes from its start, so the two cannot overlap at this
    // spacing.
    uint8_t* b = RyParticleBlockCreate(memory.data() + 2048, nullptr);
    uint8_t* blocks[2] = {a, b};
    RyParticleBlockLink(blocks, 2);
    EXPECT_EQ(a[0], 'N');
    uint8_t* link = nullptr;
    std::memcpy(&link, a + 1, sizeof link);
    EXPECT_EQ(link, b);
    EXPECT_EQ(b[0], 'R');
    uint32_t reported = 0;
    // Aligning only computes an address and reports the fixed size, so the memory need not hold a
    // whole block.
    RyParticleBlockAlign(memory.data() + 1, &reported);
    EXPECT_EQ(reported, RY_PARTICLE_BLOCK_BYTES);
}

} // namespace
