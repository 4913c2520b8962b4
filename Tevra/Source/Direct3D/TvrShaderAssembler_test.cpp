// The operand stage of the assembler: words of listing syntax into tokens.

#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tevra::TvrShaderReader;

// Each call builds a fresh reader, so position and tokens from one case can't reach the next. The
// fields are set by hand and just the operand stage runs: text is one operand, and the result is
// the token or tokens it appended.
std::vector<uint32_t> Assemble(const std::string& text, uint32_t major, uint32_t minor, bool isDestination = false,
                               uint32_t extra = 0, bool pixel = false)
{
    TvrShaderReader reader;
    reader.text = text;
    reader.position = 0;
    reader.major = major;
    reader.minor = minor;
    reader.isPixel = pixel;
    reader.AssembleOperand(isDestination, extra);
    return reader.tokens;
}

// The five-bit register type is split: the low three bits go to bits 28-30 and the upper two to
// bits 11-12. Type 14 gives 6 << 28 and 8 << 8, that is 0x60000800.
constexpr uint32_t Type(uint32_t type) { return ((type & 7) << 28) | ((type & 0x18) << 8); }
constexpr uint32_t Swizzle(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Two bits per component from bit 16 up, so Swizzle(0, 1, 2, 3) is the 0xE40000 that the cases
    // below expect for a source without a suffix.
    return (a << 16) | (b << 18) | (c << 20) | (d << 22);
}

TEST(ShaderAssembler, Operands)
{
    struct Case {
        const char* text;
        uint32_t major, minor;
        bool destination;
        std::vector<uint32_t> tokens;
    };
    const uint32_t p = 0x80000000u;
    // A source takes a swizzle at bits 16-23, repeating its last letter when short (".xyz" gives
    // 0, 1, 2, 2); a destination takes a four-bit write mask there, 0xF without a suffix. Bits
    // 24-27 hold the modifier, which negation changes: bias is 2, negated bias 3. Relative
    // addressing sets 0x2000; for 2.0 a second token names the address component, for 1.1 there is
    // none.
    const Case cases[] = {
        {"-c5.x", 2, 0, false, {p | Type(2) | 5 | 0x1000000 | Swizzle(0, 0, 0, 0)}},
        {"c5[a0.y]", 2, 0, false, {p | Type(2) | 5 | 0x2000 | 0xE40000, 0xB0000000u | (1u << 16)}},
        {"c5[a0.y]", 1, 1, false, {p | Type(2) | 5 | 0x2000 | 0xE40000}},
        {"r0_bias.xyz", 2, 0, false, {p | Type(0) | 0x2000000 | Swizzle(0, 1, 2, 2)}},
        {"-r0_bias", 2, 0, false, {p | Type(0) | 0x3000000 | 0xE40000}},
        {"r0_bx2", 2, 0, false, {p | Type(0) | 0x4000000 | 0xE40000}},
        {"r1_abs.wz", 2, 0, false, {p | Type(0) | 1 | 0xB000000 | Swizzle(3, 2, 2, 2)}},
        {"v3.rgba", 2, 0, false, {p | Type(1) | 3 | 0xE40000}},
        {"oPos", 2, 0, true, {p | Type(4) | 0xF0000}},
        {"oFog.x", 2, 0, true, {p | Type(4) | 1 | 0x10000}},
        {"oT3.xy", 2, 0, true, {p | Type(6) | 3 | 0x30000}},
        {"b2", 3, 0, false, {p | Type(14) | 2 | 0xE40000}},
        {"c[ a0.x + 5 ]", 2, 0, false, {p | Type(2) | 0x2000 | 0xE40000, 0xB0000000u}},
        {"c[a0.x+5]", 2, 0, false, {p | Type(2) | 0x2000 | 0xE40000, 0xB0000000u}},
        {"- c7", 2, 0, false, {p | Type(2) | 7 | 0x1000000 | 0xE40000}},
        {"+c7", 2, 0, false, {p | Type(2) | 7 | 0xE40000}},
        {"!b1", 3, 0, false, {p | Type(14) | 1 | 0xD000000 | 0xE40000}},
        {"q9", 2, 0, false, {p | Type(0x1F) | 9 | 0xE40000}},
        {"c", 2, 0, false, {p | Type(2) | 0xE40000}},
        {"c99999999999999999999", 2, 0, false, {p | Type(2) | (uint32_t(0x7FFFFFFFFFFFFFFFull) & 0x7FF) | 0xE40000}},
        {"r2_unknown", 2, 0, false, {p | Type(0) | 2 | 0xE40000}},
        {"c[", 2, 0, false, {p | Type(2) | 0xE40000}},
        {"", 2, 0, false, {p | Type(0x1F) | 0xE40000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assemble(c.text, c.major, c.minor, c.destination), c.tokens) << c.text;
    // The caller's result-modifier and shift bits go onto destinations only.
    EXPECT_EQ(Assemble("r0", 2, 0, true, 0x100000), (std::vector<uint32_t>{p | 0xF0000 | 0x100000}));
    EXPECT_EQ(Assemble("r0", 2, 0, false, 0x100000), (std::vector<uint32_t>{p | 0xE40000}));
}

TEST(ShaderAssembler, WordsAndComments)
{
    TvrShaderReader reader;
    // Blanks, commas, newlines and four comment forms separate words, while blanks inside brackets
    // are dropped instead, so "c[ 4 ]" stays one word.
    reader.text = "r0 // the first\n\n  ; another\n# a third\n/* block\n */ c[ 4 ], v1 /* open to the end";
    std::string word;
    reader.ReadWord(word);
    EXPECT_EQ(word, "r0");
    reader.ReadWord(word);
    EXPECT_EQ(word, "c[4]");
    reader.ReadWord(word);
    EXPECT_EQ(word, "v1");
    reader.ReadWord(word);
    EXPECT_EQ(word, "");
    // The unclosed block comment uses up the rest of the text, so the end shows as an empty word
    // with position at text.size().
    EXPECT_EQ(reader.position, reader.text.size());

    // A lone slash stops the skipping and the word.
    reader.text = "r1/r2";
    reader.position = 0;
    reader.ReadWord(word);
    EXPECT_EQ(word, "r1");
    reader.ReadWord(word);
    EXPECT_EQ(word, "");
}

TEST(ShaderAssembler, WordPieces)
{
    EXPECT_EQ(Tevra::BracketContents("c5[a0.y]"), "a0.y");
    EXPECT_EQ(Tevra::BracketContents("c[x[1]]"), "x[1]");
    EXPECT_EQ(Tevra::BracketContents("c[a0"), "a0");
    EXPECT_EQ(Tevra::BracketContents("c5"), "");
    // The search for the closing bracket starts after the opening one, so the earlier "]" isn't
    // taken for it.
    EXPECT_EQ(Tevra::BracketContents("c]5["), "");
    EXPECT_EQ(Tevra::SwizzleLetters("r0.xyq"), "xy");
    EXPECT_EQ(Tevra::SwizzleLetters("r0"), "");
    EXPECT_EQ(Tevra::LeadingLetters("oT3"), "oT");
    // The whole tail from the first digit on comes back, not the digits alone.
    EXPECT_EQ(Tevra::LeadingDigits("r12_bias"), "12_bias");
    EXPECT_EQ(Tevra::LeadingDigits("oPos"), "");
    // NextField splits at "_" and "." and keeps its place in position, which becomes npos after
    // the last field; a further call then gives an empty string.
    size_t position = 0;
    EXPECT_EQ(Tevra::NextField("r0_bias.x", position), "r0");
    EXPECT_EQ(Tevra::NextField("r0_bias.x", position), "bias");
    EXPECT_EQ(Tevra::NextField("r0_bias.x", position), "x");
    EXPECT_EQ(position, std::string::npos);
    EXPECT_EQ(Tevra::NextField("r0_bias.x", position), "");
}

} // namespace
