/*
 * Checks the render tables against worked values: vertex-format offsets, scratch halves, render
 * sets, surface-holder slots and the state reset. The tables are globals shared by the whole test
 * program, so tests that depend on slot numbers zero their table first and clear it again at the
 * end. Slots are expected to be handed out lowest first, which is why the tests can name the slot
 * they will get.
 */
#include "ry2api/ry3d/ryrendertables.h"

#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(VertexFormats, StridesElementsAndOffsets)
{
    RyVertexFormatsInit();
    // Element values read as type in the high byte and offset in the low byte: 0x040C is a FLOAT4
    // at offset 12. Mask 0x03 therefore still reserves the three floats' 12 bytes before the
    // four-float position, and 12 + 16 gives stride 28. Mask 0x7F goes on with colour at 28, the
    // second component at 32, colour 2 at 36 and texture coordinates at 40 and 48, ending at 56.
    struct Case {
        uint32_t mask;
        uint16_t stride;
        uint16_t element0;
        uint16_t element1;
        uint16_t element2;
        uint16_t element5;
        uint16_t tex0;
        uint16_t tex1;
    } cases[] = {
        {0x01, 12, 0x0300, 0, 0, 0, 0, 0},
        {0x03, 28, 0x040C, 0, 0, 0, 0, 0},
        {0x04, 8, 0, 0x0800, 0x0904, 0, 0, 0},
        {0x60, 16, 0, 0, 0, 0x0400, 0, 8},
        {0x20, 8, 0, 0, 0, 0x0200, 0, 0},
        {0x09, 16, 0x0300, 0x080C, 0, 0, 0, 0},
        {0x7F, 56, 0x040C, 0x081C, 0x0920, 0x0428, 40, 48},
        {0x00, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RyVertexFormat& f = ryVertexFormats[c.mask];
        EXPECT_EQ(f.offsets.stride, c.stride) << c.mask;
        EXPECT_EQ(f.elements[0], c.element0) << c.mask;
        EXPECT_EQ(f.elements[1], c.element1) << c.mask;
        EXPECT_EQ(f.elements[2], c.element2) << c.mask;
        EXPECT_EQ(f.elements[5], c.element5) << c.mask;
        EXPECT_EQ(f.offsets.tex0, c.tex0) << c.mask;
        EXPECT_EQ(f.offsets.tex1, c.tex1) << c.mask;
    }
    // Mask 0x04 alone also brings in colour 1: the colour takes bytes 0 to 3 and the second
    // component bytes 4 to 7, hence the stride of 8.
    EXPECT_EQ(ryVertexFormats[0x04].offsets.colour1, 0);
    EXPECT_EQ(ryVertexFormats[0x04].offsets.b, 4);
    EXPECT_EQ(ryVertexFormats[0x7F].elements[3], 0x0824);
    EXPECT_EQ(ryVertexFormatCurrent[0], -1);
    EXPECT_EQ(ryVertexFormatCurrent[1], -1);
}

TEST(FrameBuffers, AreTheTwoHalvesOfTheFrameScratch)
{
    RyFrameBuffersCreate(0x400000);
    ASSERT_NE(RyFrameScratchMemory.base[0], nullptr);
    EXPECT_EQ(RyFrameScratchMemory.size, 0x400000u);
    EXPECT_EQ(RyFrameScratchMemory.half, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(RyFrameScratchMemory.current) % 16, 0u);
    EXPECT_NE(RyFrameScratchMemory.base[0], RyFrameScratchMemory.base[1]);
}

// Clears the slot table around each test so the first set made lands in slot 0, whatever ran
// before.
class RenderSets : public ::testing::Test {
protected:
    void SetUp() override { std::memset(ryRenderSets, 0, sizeof(ryRenderSets)); }
    void TearDown() override { std::memset(ryRenderSets, 0, sizeof(ryRenderSets)); }
};

TEST_F(RenderSets, HeapSetTakesTheDefaultTemplate)
{
    const int32_t slot = RyRenderSetCreateDefault(nullptr);
    ASSERT_EQ(slot, 0);
    RyRenderSet* set = ryRenderSets[0];
    EXPECT_EQ(set->fromCursor, 0u);
    EXPECT_EQ(set->second, 0u);
    EXPECT_EQ(set->count, 24u);
    const uint32_t* templ = set->arrays[RY_RENDER_SET_TEMPLATE_ARRAY];
    EXPECT_EQ(templ[0], 0x7F7F3F3Fu);
    EXPECT_EQ(templ[21], 0x7F7F3F3Fu);
    EXPECT_EQ(templ[22], 0u);
    EXPECT_EQ(templ[23], 0xFFFFFFFFu);
    // With 24 entries at two words each, index 47 is the last word, so this reads the far end of
    // the double-width array.
    EXPECT_EQ(set->arrays[6][2 * 24 - 1], 0u); // the seventh array holds two words an entry
}

TEST_F(RenderSets, CursorSetIsCarvedFromTheBufferInOrderAndRefusedWhenItDoesNotFit)
{
    alignas(16) static uint8_t buffer[4096];
    // Starting one byte in forces the set's start to be rounded up; as the buffer is 16-aligned,
    // the next 8-byte boundary is buffer + 8.
    uint8_t* cursor = buffer + 1;
    const uint32_t templ[4] = {1, 2, 3, 4};
    const int32_t slot = RyRenderSetCreate(&cursor, buffer + sizeof(buffer), templ, 4);
    ASSERT_EQ(slot, 0);
    RyRenderSet* set = ryRenderSets[0];
    EXPECT_EQ(reinterpret_cast<uint8_t*>(set), buffer + 8);
    EXPECT_EQ(set->fromCursor, 1u);
    // The selector array comes before the template array in the buffer.
    EXPECT_LT(set->arrays[RY_RENDER_SET_SELECTOR_ARRAY], set->arrays[RY_RENDER_SET_TEMPLATE_ARRAY]);
    EXPECT_EQ(set->arrays[RY_RENDER_SET_TEMPLATE_ARRAY][3], 4u);
    EXPECT_LE(cursor, buffer + sizeof(buffer));
    // Four entries take 16 bytes in an ordinary array and 32 in array 6, and each array must end
    // at or before the advanced cursor.
    for (int i = 0; i < RY_RENDER_SET_ARRAYS; ++i) {
        EXPECT_GE(reinterpret_cast<uint8_t*>(set->arrays[i]), buffer);
        EXPECT_LE(reinterpret_cast<uint8_t*>(set->arrays[i]) + (i == 6 ? 32 : 16), cursor);
    }

    // The arrays alone need 13 * 16 + 32 = 240 bytes, so 64 cannot hold the set. A refusal must
    // leave both the cursor and the slot table untouched.
    uint8_t* small = buffer;
    EXPECT_EQ(RyRenderSetCreate(&small, buffer + 64, nullptr, 4), -1);
    EXPECT_EQ(small, buffer);
    EXPECT_EQ(ryRenderSets[1], nullptr);
}

TEST_F(RenderSets, FullTableRefusesTheSet)
{
    for (int i = 0; i < RY_RENDER_SET_SLOTS; ++i)
        ASSERT_EQ(RyRenderSetCreate(nullptr, nullptr, nullptr, 2), i);
    EXPECT_EQ(RyRenderSetCreate(nullptr, nullptr, nullptr, 2), -1);
}

TEST_F(RenderSets, FlipClearsTheEntryInOneArrayOfEachPair)
{
    ASSERT_EQ(RyRenderSetCreate(nullptr, nullptr, nullptr, 3), 0);
    RyRenderSet* set = ryRenderSets[0];
    for (int a = 0; a < 6; ++a)
        for (int e = 0; e < 3; ++e)
            set->arrays[a][e] = 7;
    RyRenderSetFlip(set, 1); // selector 0 -> 1: the first of each pair is cleared
    EXPECT_EQ(set->arrays[RY_RENDER_SET_SELECTOR_ARRAY][1], 1u);
    EXPECT_EQ(set->arrays[0][1], 0u);
    EXPECT_EQ(set->arrays[1][1], 7u);
    EXPECT_EQ(set->arrays[2][1], 0u);
    EXPECT_EQ(set->arrays[4][1], 0u);
    EXPECT_EQ(set->arrays[0][0], 7u);
    // Sides flip per entry, not to a common value: entry 1 goes from 1 back to 0 and loses its
    // second-of-pair words, while entry 0 goes from 0 to 1 and loses its first-of-pair words.
    RyRenderSetFlip(set, -1); // every entry
    EXPECT_EQ(set->arrays[RY_RENDER_SET_SELECTOR_ARRAY][1], 0u);
    EXPECT_EQ(set->arrays[1][1], 0u);
    EXPECT_EQ(set->arrays[0][0], 0u);
    EXPECT_EQ(set->arrays[1][0], 7u);
    RyRenderSetFlip(set, 3); // out of range: nothing
}

TEST(SurfaceHolders, RegisterUntilFullThenStayUnregistered)
{
    std::memset(rySurfaceHolders, 0, sizeof(rySurfaceHolders));
    // Sized once up front, because the registry keeps the holders' addresses and a growing vector
    // would move them.
    std::vector<RySurfaceHolder> holders(RY_SURFACE_HOLDER_SLOTS + 1);
    for (int i = 0; i < RY_SURFACE_HOLDER_SLOTS; ++i) {
        // A stale value planted here shows that registering also clears the holder.
        holders[i].width = 99;
        RySurfaceHolderInit(&holders[i]);
        EXPECT_EQ(holders[i].slot, i);
        EXPECT_EQ(holders[i].width, 0);
    }
    RySurfaceHolderInit(&holders.back());
    EXPECT_EQ(holders.back().slot, -1);

    // Freeing one slot in the middle of a full registry makes it the only one the spare holder can
    // get.
    RySurfaceHolderRemove(&holders[10]);
    EXPECT_EQ(rySurfaceHolders[10], nullptr);
    RySurfaceHolderInit(&holders.back());
    EXPECT_EQ(holders.back().slot, 10);
    std::memset(rySurfaceHolders, 0, sizeof(rySurfaceHolders));
}

TEST(RenderStateReset, PutsTheCacheBackToItsDefaults)
{
    // Fills the state with a pattern that matches none of the expected defaults, so a field the
    // reset skipped would show up.
    std::memset(&ryRenderResetState, 0x5A, sizeof(ryRenderResetState));
    RyRenderStateReset();
    const RyRenderResetState& s = ryRenderResetState;
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples
        // of 5.
        const float want = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(s.matrix[i], want);
        EXPECT_EQ(s.matricesA[2][i], want);
        EXPECT_EQ(s.matricesC[3][i], want);
    }
    // This is the last of the table's 128 bytes of 0xFF; the byte after it must be 0, so a fill
    // one byte too long would be caught.
    EXPECT_EQ(s.stageTable[15][7], 0xFF);
    EXPECT_EQ(s.stageTableEnd, 0);
    EXPECT_EQ(s.lightVectors[16][15][2][3], 0.0f);
    EXPECT_EQ(s.freeCommands, 63u);
    EXPECT_EQ(s.texStage.word1, -1);
    EXPECT_EQ(s.texStage.stages[6], 0xFFFF);
    EXPECT_EQ(s.drawFlags[21], 0);
    EXPECT_EQ(s.counters[1], 0u);
}

} // namespace
