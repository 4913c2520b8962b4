/*
 * Checks the pointer-block fix-up on a small hand-built block in both byte orders, then on blocks
 * with one word damaged, and finally checks RyFileReadAlign on a memory file. MakeBlock writes the
 * words through Put, and the tests compare the rewritten fields with offsets worked out by hand.
 */
#include "ry2api/rycore/ryptrblock_gen.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryreadalign.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Block: [0] table offset, data words, then the table.
struct PtrBlock {
    std::vector<uint8_t> bytes;
    // The view points into the vector, so it is valid only until the block goes or Put makes it
    // grow.
    RyLoadedBlock View() { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }
    void Put(uint32_t at, uint32_t v, bool big)
    {
        if (bytes.size() < at + 4) bytes.resize(at + 4);
        // For i = 0 the shift is 24 in big order and 0 in little order.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (big ? 8 * (3 - i) : 8 * i));
    }
};

PtrBlock MakeBlock(bool big)
{
    // Fields at 8 (-> 24), 12 (null) and 16 (-> 4); table at 28 with three entries.
    PtrBlock b;
    b.Put(0, 28, big);
    b.Put(4, 0xAAAA, big);
    b.Put(8, 16, big);                                   // 8 + 16 = 24
    b.Put(12, 0, big);
    b.Put(16, static_cast<uint32_t>(-12), big);          // 16 - 12 = 4
    b.Put(20, 0, big);
    b.Put(24, 0xBBBB, big);
    b.Put(28, 3, big);
    b.Put(32, static_cast<uint32_t>(8 - 32), big);       // entry at 32 -> field 8
    b.Put(36, static_cast<uint32_t>(12 - 36), big);
    b.Put(40, static_cast<uint32_t>(16 - 40), big);
    return b;
}

} // namespace

TEST(PtrBlockFixup, FieldsBecomeCheckedOffsetsInEitherByteOrder)
{
    for (bool big : {false, true}) {
        PtrBlock b = MakeBlock(big);
        RyLoadedBlock view = b.View();
        // The byte-order flag doubles as the swap argument, which fits a little-endian host.
        ASSERT_EQ(RyPtrBlockFixup(view, big), view.data + 4);
        EXPECT_EQ(RyBlockOffset::At(view, 8).Follow(view, 4), view.data + 24);
        EXPECT_TRUE(RyBlockOffset::At(view, 12).IsNull()); // 0 stays none
        EXPECT_EQ(RyBlockOffset::At(view, 16).Follow(view, 4), view.data + 4);
        // Fixed fields are native.
        EXPECT_EQ(view.U32(8), 24u);
    }
}

TEST(PtrBlockFixup, OffsetsOutsideTheBlockAreRefused)
{
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"table outside", 0, 4000},
        {"count too large", 28, 0x40000000},
        {"entry to a field outside", 32, 1000},
        {"field target outside", 8, 5000},
        {"field target before the block", 8, static_cast<uint32_t>(-100)},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh block, because a refused fix-up may already have rewritten
        // earlier fields.
        PtrBlock b = MakeBlock(false);
        b.Put(c.at, c.value, false);
        EXPECT_EQ(RyPtrBlockFixup(b.View(), 0), nullptr) << c.name;
    }
    EXPECT_EQ(RyPtrBlockFixup(RyLoadedBlock{}, 0), nullptr);
}

TEST(FileReadAlign, SkipsToTheNextBoundary)
{
    ry::test::FileLayerRoot files;
    std::string bytes(40, 'x');
    RyFile* file = RyFileMemCreate(bytes.data(), 40, 0);
    ASSERT_NE(file, nullptr);
    uint32_t handle = file->m_handle;
    file->Seek(13, 0);
    // The second argument is a mask: 15 rounds 13 up to 16, skipping 3 bytes.
    EXPECT_EQ(RyFileReadAlign(handle, 15), 3u);
    EXPECT_EQ(file->Tell(), 16);
    EXPECT_EQ(RyFileReadAlign(handle, 15), 0u);
    file->Seek(37, 0);
    // The next boundary after 37 is 48, but only 3 bytes are left to skip.
    EXPECT_EQ(RyFileReadAlign(handle, 15), 3u); // the file ends at 40
    RyFileClose(handle);
    EXPECT_EQ(RyFileReadAlign(handle, 15), 0u); // no open file
}
