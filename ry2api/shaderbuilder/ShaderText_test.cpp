#include "ry2api/shaderbuilder/ShaderText.h"

#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

namespace ry::test {
namespace {

TEST(ShaderTextTest, AFullOwnedBufferGrowsByHalfAgainWhatItNeeds)
{
    StringBuffer b{};
    StringBufferCreate(&b, 10);
    StringBufferAppendChecked(&b, "0123456789");
    EXPECT_EQ(b.capacity, 10);
    b.AppendChar('x');
    EXPECT_EQ(b.capacity, 16);
    EXPECT_EQ(std::string(b.buffer, 11), "0123456789x");
    StringBufferReserve(&b, 100);
    EXPECT_EQ(b.capacity, 100);
    EXPECT_EQ(std::string(b.buffer, 11), "0123456789x");
    StringBufferAppendf(&b, "[%d]", 42);
    EXPECT_EQ(std::string(b.buffer, static_cast<size_t>(b.length)), "0123456789x[42]");
    StringBufferDestroy(&b);
}

TEST(ShaderTextTest, ABufferOverACallersBlockNeverGrows)
{
    char block[4];
    StringBuffer b{block, 0, 4, false};
    StringBufferAppendChecked(&b, "abcd");
    EXPECT_NE(FatalText([&] { StringBufferAppendChecked(&b, "e"); }).find("memoryOwner"), std::string::npos);
    EXPECT_NE(FatalText([&] { StringBufferReserve(&b, 8); }).find("memoryOwner"), std::string::npos);
    EXPECT_EQ(b.length, 4);
}

TEST(ShaderTextTest, ArenaCopiesAlignAndRunningOutIsFatal)
{
    RyBumpArena arena;
    arena.Create(64, "little arena");
    char* a = arena.CopyString("ab");
    char* b = arena.CopyString("a name of twenty chars");
    EXPECT_STREQ(a, "ab");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_NE(FatalText([&] { arena.Alloc(64, 1); }).find("little arena full (64 bytes)"), std::string::npos);
    arena.Reset();
    EXPECT_NE(arena.Alloc(64, 1), nullptr);
    arena.Destroy();
    EXPECT_TRUE(RyLatin1EqualNoCase("DeferredFilterShadows.hlsl", "deferredfiltershadows.HLSL"));
    EXPECT_TRUE(RyLatin1EqualNoCase("\xe9t\xe9", "\xc9T\xc9"));
    EXPECT_FALSE(RyLatin1EqualNoCase("a", "ab"));
}

} // namespace
} // namespace ry::test
