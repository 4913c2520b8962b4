#include "platform/foundation/strings/CData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(CData, AlignmentAndStorageLength)
{
    struct Case { UInt32 requested; UInt32 alignment; };
    const Case cases[] = {{0, 16}, {4, 4}, {64, 64}, {16, 16}, {4096, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        CData data(100, c.requested);
        EXPECT_EQ(data.GetAlignment(), c.alignment);
        EXPECT_EQ(data.GetSize(), 100u);
        EXPECT_EQ(Address(data.GetPtr(0)) % c.alignment, 0u);
        EXPECT_EQ(CFDataGetLength(data.GetCFData()), CFIndex(100 + c.alignment));
    }
}

TEST(CData, PointersOutsideTheBytesAreNull)
{
    CData empty;
    EXPECT_EQ(empty.GetPtr(0), nullptr);
    CData data(10);
    EXPECT_NE(data.GetPtr(9), nullptr);
    EXPECT_EQ(data.GetPtr(10), nullptr);
}

TEST(CData, ResizingKeepsLeadingBytesAtTheAlignedStart)
{
    CData data(0, 64);
    for (UInt32 size = 1; size < 5000; size = size * 3 + 1) {
        ASSERT_TRUE(data.SetSize(size));
        auto* p = static_cast<UInt8*>(data.GetPtr(0));
        ASSERT_EQ(Address(p) % 64, 0u);
        p[size - 1] = UInt8(size);
        // Everything written before survives the move.
        for (UInt32 s = 1; s < size; s = s * 3 + 1)
            ASSERT_EQ(p[s - 1], UInt8(s)) << s;
    }
    ASSERT_TRUE(data.SetSize(3));
    EXPECT_EQ(static_cast<UInt8*>(data.GetPtr(0))[0], 1);
    EXPECT_EQ(data.GetSize(), 3u);
}

TEST(CData, ClearZeroesOnlyBeyondANonZeroOldSize)
{
    CData data(4);
    std::memset(data.GetPtr(0), 0xAB, 4);
    ASSERT_TRUE(data.SetSize(8, true));
    auto* p = static_cast<UInt8*>(data.GetPtr(0));
    EXPECT_EQ(p[3], 0xAB);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_TRUE(data.EnsureSize(2, true));
    EXPECT_EQ(data.GetSize(), 8u);
    EXPECT_TRUE(data.EnsureSize(20, true));
    EXPECT_EQ(data.GetSize(), 20u);
}

TEST(CData, AppendAndAssign)
{
    CData data(10);
    auto* base = static_cast<UInt8*>(data.GetPtr(0));
    (void)base;
    void* added = data.Append(4, nullptr);
    EXPECT_EQ(data.GetSize(), 14u);
    EXPECT_EQ(added, static_cast<UInt8*>(data.GetPtr(0)) + 10);

    CData text;
    text.Append(3, "abc");
    text.Append(2, "de");
    EXPECT_EQ(std::string(static_cast<char*>(text.GetPtr(0)), text.GetSize()), "abcde");
    // Appending part of its own bytes is safe even when the storage moves.
    for (int i = 0; i < 10; ++i)
        text.Append(text.GetSize(), text.GetPtr(0));
    EXPECT_EQ(text.GetSize(), 5u * 1024);
    EXPECT_EQ(std::string(static_cast<char*>(text.GetPtr(5115)), 5), "abcde");

    CData aligned(0, 64);
    aligned.Append(5, "hello");
    CData copy(aligned);
    EXPECT_EQ(copy.GetAlignment(), 16u);
    EXPECT_EQ(std::string(static_cast<char*>(copy.GetPtr(0)), 5), "hello");
    CData assigned(3);
    assigned = text;
    EXPECT_EQ(assigned.GetSize(), text.GetSize());
    EXPECT_EQ(std::memcmp(assigned.GetPtr(0), text.GetPtr(0), text.GetSize()), 0);
    assigned.Assign(CData());
    EXPECT_EQ(assigned.GetSize(), 0u);
}

TEST(CData, RefusesSizesBeyond32Bits)
{
    CData data(16);
    EXPECT_FALSE(data.SetSize(std::numeric_limits<UInt32>::max()));
    EXPECT_EQ(data.GetSize(), 16u);
    EXPECT_EQ(data.Append(std::numeric_limits<UInt32>::max() - 4), nullptr);
    EXPECT_EQ(data.GetSize(), 16u);
}

TEST(CData, ResetEmptiesForGood)
{
    CData data(32);
    data.Reset();
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_EQ(data.GetPtr(0), nullptr);
    EXPECT_EQ(data.GetCFData(), nullptr);
    data.Reset();
    // A reset buffer can still be used again.
    EXPECT_NE(data.Append(3, "xyz"), nullptr);
    EXPECT_EQ(data.GetSize(), 3u);
}

} // namespace
