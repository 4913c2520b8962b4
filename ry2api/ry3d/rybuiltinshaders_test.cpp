#include "ry2api/ry3d/rybuiltinshaders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks a token stream by the length field of each instruction; the opcodes
// met, or an empty list when the stream does not end on its end token.
std::vector<uint32_t> Walk(const uint32_t* code, uint32_t version)
{
    std::vector<uint32_t> opcodes;
    if (code[0] != version)
        return {};
    for (size_t at = 1; at < 256;) {
        const uint32_t token = code[at];
        if (token == 0x0000FFFFu)
            return opcodes;
        const uint32_t opcode = token & 0xFFFF;
        const uint32_t length = (token >> 24) & 0xF;
        if (length == 0 || opcode == 0)
            return {};
        // Every operand token has bit 31 set (def's literal values excepted).
        for (uint32_t i = 1; i <= length; ++i)
            if (opcode != 0x51 || i == 1)
                if (!(code[at + i] & 0x80000000u))
                    return {};
        opcodes.push_back(opcode);
        at += 1 + length;
    }
    return {};
}

TEST(BuiltInShaders, TokenStreamsAreWellFormed)
{
    EXPECT_EQ(Walk(kRyFlatScreenVS, 0xFFFE0200u), (std::vector<uint32_t>{0x1F, 0x51, 0x04, 0x01}));
    EXPECT_EQ(Walk(kRyFlatWorldVS, 0xFFFE0200u).size(), 9u);
    EXPECT_EQ(Walk(kRyFlatColourPS, 0xFFFF0200u), (std::vector<uint32_t>{0x01}));
    EXPECT_EQ(Walk(kRyPassThroughVS, 0xFFFE0200u), (std::vector<uint32_t>{0x1F, 0x1F, 0x1F, 0x01, 0x01, 0x01}));
    EXPECT_EQ(Walk(kRyPassThroughPS, 0xFFFF0200u), (std::vector<uint32_t>{0x1F, 0x01}));
}

TEST(BuiltInShaders, RegisterEncodings)
{
    // mov oC0, c0: the colour output is register type 8 (high type bits at 11-12).
    EXPECT_EQ(kRyFlatColourPS[2], 0x800F0800u);
    EXPECT_EQ(kRyFlatColourPS[3], 0xA0E40000u);
    // mad oPos.xy, v0, c0, c0.zwzw
    EXPECT_EQ(kRyFlatScreenVS[11], 0xC0030000u);
    EXPECT_EQ(kRyFlatScreenVS[14], 0xA0EE0000u);
}

TEST(BuiltInShaders, ProgramCountFollowsTheShaderLevel)
{
    EXPECT_EQ(RyBuiltInProgramCount(1, 0), 18);
    EXPECT_EQ(RyBuiltInProgramCount(2, 2), 25);
    EXPECT_EQ(RyBuiltInProgramCount(6, 0), 34);
    EXPECT_EQ(RyBuiltInProgramCount(6, 3), 40);
    EXPECT_EQ(RyBuiltInProgramCount(6, 4), 34);
}

} // namespace
