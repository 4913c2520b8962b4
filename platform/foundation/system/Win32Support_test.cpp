/*
 * Runs the walkers, padding, flag and scan code helpers against small fixed tables. The walk test
 * passes a counter through the opaque parameter, so it sees both the bytes covered and how often
 * the step ran.
 */
#include "platform/foundation/system/Win32Support.h"

#include <gtest/gtest.h>

namespace {

// Steps over a zero-terminated 16-bit string, as a name-or-ordinal field walker does.
const void* SkipWideString(const void* at, void* calls)
{
    ++*static_cast<int*>(calls);
    const auto* p = static_cast<const uint16_t*>(at);
    while (*p)
        ++p;
    return p + 1;
}

TEST(Win32Support, SkipItemsRecordsTheLastSize)
{
    // Three strings of 3, 2 and 1 units: the first covers 6 bytes, all three cover 12. The last is
    // empty and still takes its terminator.
    const uint16_t strings[] = {'a', 'b', 0, 'c', 0, 0};
    int calls = 0;
    EXPECT_EQ(SkipItems(strings, SkipWideString, 1, &calls), 6u);
    EXPECT_EQ(GetLastSkipSize(), 6u);
    EXPECT_EQ(SkipItems(strings, SkipWideString, 3, &calls), 12u);
    // One step from the first walk and three from the second; the counts 0 and -2 below must add
    // none.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(SkipItems(strings, SkipWideString, 0, &calls), 0u);
    EXPECT_EQ(GetLastSkipSize(), 0u);
    EXPECT_EQ(SkipItems(strings, SkipWideString, -2, &calls), 0u);
    EXPECT_EQ(calls, 4);
}

TEST(Win32Support, PaddingAndAlignment)
{
    struct Row {
        uint32_t value, alignment, padding;
    } rows[] = {{5, 4, 3}, {8, 4, 0}, {5, 0, 0}, {0, 4, 0}, {1, 2, 1}, {7, 16, 9}};
    for (const Row& r : rows)
        EXPECT_EQ(GetPadding(r.value, r.alignment), r.padding) << r.value << "/" << r.alignment;
    // The packing limit is 0: fields are read packed.
    for (int a : {0, 1, 2, 4, 8})
        EXPECT_EQ(AlignField(13, a), 13u);
}

TEST(Win32Support, ResourceWalkFlag)
{
    // The flag is shared by the whole process, so the test ends by putting it back to false.
    EXPECT_FALSE(GetResourceWalkFlag());
    EXPECT_FALSE(SetResourceWalkFlag(true));
    EXPECT_TRUE(GetResourceWalkFlag());
    EXPECT_TRUE(SetResourceWalkFlag(false));
    EXPECT_FALSE(GetResourceWalkFlag());
}

TEST(Win32Support, ExtendedScanCodes)
{
    const int extended[] = {0x45, 0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x9D, 0xB8};
    int count = 0;
    // Counting over the whole range shows that no code outside the table is accepted, which the
    // loop over the table cannot show.
    for (int code = -1; code < 0x200; ++code)
        count += IsExtendedScanCode(code);
    EXPECT_EQ(count, 13);
    for (int code : extended)
        EXPECT_TRUE(IsExtendedScanCode(code)) << code;
    EXPECT_FALSE(IsExtendedScanCode(0x4C));
    EXPECT_FALSE(IsExtendedScanCode(0x1D));
}

} // namespace
