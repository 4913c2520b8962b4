/*
 * Checks the shader listing and the block dumps against exact expected text. Token streams are put
 * together by hand, either with the Program builder or word by word, and List runs them through a
 * TvrShaderReader into FormatShaderListing. Comment blocks start as byte vectors filled by the Put
 * helpers; Comment then turns them into tokens with a length and a code in front. The expectations
 * go through a whole listing, except for two preshader dumps that are called directly on one
 * block.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DShaderUtils.h"

#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace shadertest;
using namespace Tevra;

// The vector is taken by value so that the end token can be added to a copy. It must not be empty,
// since back() would have no element to read.
std::string List(std::vector<uint32_t> tokens, bool withComments = true)
{
    if (tokens.back() != kEnd)
        tokens.push_back(kEnd);
    TvrShaderReader reader;
    reader.Load(tokens.data(), tokens.size() * 4);
    return FormatShaderListing(reader, withComments);
}

// Copies four bytes in memory order, so the first character ends up in the lowest byte on a
// little-endian machine. The text needs at least four bytes, its terminator included.
uint32_t Code(const char* fourCC)
{
    uint32_t value;
    std::memcpy(&value, fourCC, 4);
    return value;
}

// A comment block from bytes, padded to whole tokens, with its code first.
std::vector<uint32_t> Comment(const char* fourCC, const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    if (!bytes.empty())
        std::memcpy(words.data(), bytes.data(), bytes.size());
    words.insert(words.begin(), Code(fourCC));
    // The length goes into the upper half and counts the code and the data but not this token, so
    // it is taken after the code is inserted: 4 data bytes give 0x0002FFFE.
    words.insert(words.begin(), 0xFFFEu | (uint32_t(words.size()) << 16));
    return words;
}

// Grows the block to fit but never shrinks it, and new bytes are zero. Fields can therefore be
// written in whatever order, and gaps read as 0.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    std::memcpy(&b[at], &v, 4);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    std::memcpy(&b[at], &v, 2);
}
void PutText(std::vector<uint8_t>& b, size_t at, const char* text)
{
    const size_t n = std::strlen(text) + 1;
    if (b.size() < at + n)
        b.resize(at + n);
    std::memcpy(&b[at], text, n);
}

TEST(ShaderListing, InstructionsAndOperands)
{
    EXPECT_EQ(List({VS(1, 1)}), "vs_1_1\n");

    Program vs(VS(2, 0));
    // The relative operand c4 is followed by its address token, which prints inside the brackets.
    // In the mad, mask 3 gives .xy, shift 1 gives _x2, and source modifiers 1, 11 and 4 give the
    // minus sign, abs() and _bx2; the identity swizzle 0xE4 is not printed.
    vs.Op(kDcl, {Usage(5, 1), Dst(kInput, 2)})
        .Op(kMov, {Dst(kTemp, 0), Src(kConst, 4) | kRelative, Src(kAddr, 0, 0x00)})
        .Op(kMad, {Dst(kTemp, 1, 3, kSaturate, 1), Src(kTemp, 0, 0x00, 1), Src(kTemp, 2, 0xE4, 11), Src(kTemp, 3, 0xE4, 4)})
        .Def(5, 1.0f, 0.5f, 0.0f, -2.0f);
    EXPECT_EQ(List(vs.tokens),
              "vs_2_0\n"
              "dcl_texcoord1 v2\n"
              "mov r0, c4[a0.x]\n"
              "mad_x2_sat r1.xy, -r0.x, abs(r2), r3_bx2\n"
              "def c5, 1.000000, 0.500000, 0.000000, -2.000000\n");

    Program ps(PS(2, 0));
    // Control value 3 turns ifc into if_ge and 1 turns texld into texldp. Two blocks are open at
    // the texldp, hence four spaces, while else and endif stand at the level of their own if.
    ps.Op(kDcl, {Usage(0, 0, 3), Dst(kSampler, 1)})
        .Op(kDcl, {0x80000000u, Dst(kInput, 0)})
        .Op(kIfc, {Src(kTemp, 0, 0x00), Src(kTemp, 1, 0x00)}, 3)
        .Op(kIf, {Src(kConstInt, 0)})
        .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 1)}, 1)
        .Op(kElse, {})
        .Op(kMov, {Dst(kTemp, 0), Src(kTemp, 1)})
        .Op(kEndIf, {})
        .Op(kEndIf, {});
    EXPECT_EQ(List(ps.tokens),
              "ps_2_0\n"
              "dcl_cube s1\n"
              "dcl v0\n"
              "if_ge r0.x, r1.x\n"
              "  if i0\n"
              "    texldp r0, t0, s1\n"
              "  else\n"
              "    mov r0, r1\n"
              "  endif\n"
              "endif\n");

    // Model 3 output through the loop counter.
    Program vs3(VS(3, 0));
    vs3.Op(kMov, {Dst(kOutput, 3) | kRelative, Src(15, 0, 0x00), Src(kTemp, 0)});
    EXPECT_EQ(List(vs3.tokens), "vs_3_0\nmov o[aL.x + 3], r0\n");
}

TEST(ShaderListing, CommentsWithAndWithout)
{
    const std::vector<uint32_t> code = {VS(1, 1), 0x0001FFFE, Code("ABCD")};
    EXPECT_EQ(List(code),
              "vs_1_1\n"
              ";------------------------------------------------------------------------\n"
              "; Comment FourCC('ABCD'), size: 1\n"
              "\n");
    EXPECT_EQ(List(code, false), "vs_1_1\n\n");
}

TEST(ShaderListing, ConstantTableDump)
{
    // Table: header of 7 words, two constants, type infos, one struct with a
    // member, names.
    std::vector<uint8_t> t;
    // Offsets in the table count from its own first byte, which follows the block's code. The
    // constant records are 20 bytes apart (28 and 48).
    Put32(t, 0, 28);   // size
    Put32(t, 4, 200);  // creator
    Put32(t, 8, 0xFFFE0200);
    Put32(t, 12, 2);   // constants
    Put32(t, 16, 28);  // constant info
    Put32(t, 20, 0);
    Put32(t, 24, 0);
    // Constant 0: float4 matrix at c4, four registers.
    Put32(t, 28, 120);
    Put16(t, 32, 2);
    Put16(t, 34, 4);
    Put16(t, 36, 4);
    Put32(t, 40, 80);
    Put32(t, 44, 0);
    // Constant 1: a struct at c8 with one member.
    Put32(t, 48, 130);
    Put16(t, 52, 2);
    Put16(t, 54, 8);
    Put16(t, 56, 2);
    Put32(t, 60, 96);
    Put32(t, 64, 0);
    // Type infos at 80 (matrix) and 96 (struct), member info at 112.
    const uint16_t matrix[6] = {2, 3, 4, 4, 1, 0};
    for (int i = 0; i < 6; ++i)
        Put16(t, 80 + 2 * i, matrix[i]);
    Put32(t, 92, 0);
    const uint16_t record[6] = {5, 0, 1, 8, 1, 1};
    for (int i = 0; i < 6; ++i)
        Put16(t, 96 + 2 * i, record[i]);
    // The member record pairs a name offset with a type offset. It points back to the type at 80,
    // so the struct's member is listed with the matrix's class and size.
    Put32(t, 108, 112);
    Put32(t, 112, 140);
    Put32(t, 116, 80);
    PutText(t, 120, "World");
    PutText(t, 130, "Light");
    PutText(t, 140, "Colour");
    PutText(t, 200, "test");
    std::vector<uint32_t> code = {VS(2, 0)};
    const std::vector<uint32_t> block = Comment("CTAB", t);
    code.insert(code.end(), block.begin(), block.end());
    const std::string listing = List(code);
    EXPECT_NE(listing.find("; Comment FourCC('CTAB'), size: " + std::to_string(block.size() - 1) + "\n"
                           "; Constants: 2\n"
                           "; Constant 0: \"World\"\n"
                           ";\tRegisterSet: D3DXRS_FLOAT4  RegisterIndex: 4  RegisterCount: 4\n"
                           ";\tClass: D3DXPC_MATRIX_ROWS  Type: D3DXPT_FLOAT\n"
                           ";\tRows: 4  Columns: 4  Elements: 1  StructMembers: 0\n"
                           "; Constant 1: \"Light\"\n"
                           ";\tRegisterSet: D3DXRS_FLOAT4  RegisterIndex: 8  RegisterCount: 2\n"
                           ";\tClass: D3DXPC_STRUCT  Type: D3DXPT_VOID\n"
                           ";\tRows: 1  Columns: 8  Elements: 1  StructMembers: 1\n"
                           ";\tStructMember 0: \"Colour\"\n"
                           ";\t\tClass: D3DXPC_MATRIX_ROWS  Type: D3DXPT_FLOAT\n"
                           ";\t\tRows: 4  Columns: 4  Elements: 1  StructMembers: 0\n\n"),
              std::string::npos) << listing;

    // Offsets past the block are not followed.
    Put32(t, 16, 100000);
    std::vector<uint32_t> broken = {VS(2, 0)};
    const std::vector<uint32_t> bad = Comment("CTAB", t);
    broken.insert(broken.end(), bad.begin(), bad.end());
    EXPECT_NE(List(broken).find("; Constants: 2\n\n"), std::string::npos);
}

TEST(ShaderListing, PreshaderDumps)
{
    // The preshader is itself a token stream inside a comment: it has its own first token, nested
    // comment blocks and its own end token.
    std::vector<uint32_t> pres = {Code("PRES"), 0x46580201u};
    // Literals: six doubles.
    std::vector<uint8_t> lit;
    Put32(lit, 0, 6);
    for (int i = 0; i < 6; ++i) {
        const double v = i + 0.5;
        lit.resize(4 + 8 * (i + 1));
        std::memcpy(&lit[4 + 8 * i], &v, 8);
    }
    const std::vector<uint32_t> clit = Comment("CLIT", lit);
    pres.insert(pres.end(), clit.begin(), clit.end());
    // Code: one instruction of an unknown opcode, one input.
    std::vector<uint8_t> fx;
    Put32(fx, 0, 1);
    // The last word of an operand counts components: 5 is register 5 / 4 = 1, component 5 % 4 = 1,
    // printed [1].y, and 8 gives [2].x.
    Put32(fx, 4, 0x60000001);
    Put32(fx, 8, 1);
    Put32(fx, 12, 0);
    Put32(fx, 16, 1);
    Put32(fx, 20, 5);
    Put32(fx, 24, 0);
    Put32(fx, 28, 3);
    Put32(fx, 32, 8);
    const std::vector<uint32_t> fxlc = Comment("FXLC", fx);
    pres.insert(pres.end(), fxlc.begin(), fxlc.end());
    pres.push_back(kEnd);
    std::vector<uint32_t> code = {VS(2, 0), 0xFFFEu | (uint32_t(pres.size()) << 16)};
    code.insert(code.end(), pres.begin(), pres.end());
    code.push_back(kEnd);
    const std::string listing = List(code);
    EXPECT_NE(listing.find("\t;fx_2_1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\t; Count: 6\n\t;   0:        0.5           1.5           2.5           3.5\n"
                           "\t;   1:        4.5           5.5\n"),
              std::string::npos) << listing;
    EXPECT_NE(listing.find("\t;   0: <? opcode 6000>(1) c (literal)[1].y, <? reg set>[2].x\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\t; [end of PRES shader]\n"), std::string::npos);

    std::vector<uint8_t> info;
    const uint32_t words[] = {3, 0xA, 0xB, 2, 0xC, 0xD, 1, 7, 4, 0xE, 0xF};
    for (size_t i = 0; i < 11; ++i)
        Put32(info, 4 * i, words[i]);
    const std::vector<uint32_t> prsi = Comment("PRSI", info);
    std::string out;
    EXPECT_TRUE(DumpPreshaderInfo(prsi.data() + 1, prsi.size() - 1, out, false));
    EXPECT_EQ(out, "; input RegisterIndex:   3  Unknown: 0000000a 0000000b\n"
                   "; input RegisterCount:   2  Unknown: 0000000c 0000000d\n"
                   "; output ranges: 1\n"
                   ";\tRange 0: RegisterIndex:   7  RegisterCount:   4\n"
                   "; Unknown: 0000000e 0000000f\n");
    // A count of 3 would need 7 words and 11 are there, so it is not the length that makes the
    // literal dump refuse this block.
    EXPECT_FALSE(DumpPreshaderLiterals(prsi.data() + 1, prsi.size() - 1, out, false));
}

} // namespace
