/*
 * Tests the byte-code measuring, the loading into TvrShaderReader, the sampler mask helpers, the
 * process-wide switches and the Direct3D value names. Programs are written as token arrays with
 * the shadertest helpers, so each length and bound can be checked against a known layout. The
 * naming tests call their functions through one shared signature. The switch test changes shared
 * state and puts it back.
 */
#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include "Tevra/Source/Direct3D/TvrD3DNames.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace shadertest;
using namespace Tevra;

TEST(ShaderVersionTokens, KindsByUpperBits)
{
    EXPECT_TRUE(TvrIsVertexShaderVersion(VS(1, 1)));
    EXPECT_FALSE(TvrIsVertexShaderVersion(PS(1, 1)));
    EXPECT_TRUE(TvrIsPixelShaderVersion(PS(3, 0)));
    EXPECT_TRUE(TvrIsShaderVersion(VS(2, 0)));
    EXPECT_TRUE(TvrIsShaderVersion(PS(2, 0)));
    EXPECT_FALSE(TvrIsShaderVersion(0xFFFD0000u));
    EXPECT_TRUE(TvrIsPreshaderVersion(0x46580201u));
    // The preshader prefix can be measured but does not count as a shader version.
    EXPECT_FALSE(TvrIsShaderVersion(0x46580201u));
}

TEST(ShaderByteSize, MeasuresToTheEndToken)
{
    const uint32_t bare[] = {VS(1, 1), kEnd};
    EXPECT_EQ(TvrShaderByteSize(bare), 8u);

    // A comment of two tokens whose contents look like an end token, and a
    // shader model 1 instruction with three parameter tokens.
    const uint32_t skips[] = {VS(1, 1), 0x0002FFFE, kEnd, kEnd, kAdd, Dst(kTemp, 0), Src(kInput, 0), Src(kInput, 1), kEnd};
    // All nine tokens count, 36 bytes. Stopping at the first end-token value inside the comment
    // would give 12.
    EXPECT_EQ(TvrShaderByteSize(skips), sizeof(skips));

    // def skips its four values even when they lack bit 31.
    const uint32_t def[] = {VS(1, 1), kDef, Dst(kConst, 0), 0, kEnd, 0, 0, kEnd};
    EXPECT_EQ(TvrShaderByteSize(def), sizeof(def));

    const char text[] = "!!ARBvp1.0\nEND\n";
    // The zero-filled word array gives the text the alignment of tokens and a terminator.
    uint32_t words[8] = {};
    std::memcpy(words, text, sizeof(text));
    // Fifteen characters and the terminator make 16.
    EXPECT_EQ(TvrShaderByteSize(words), uint32_t(std::strlen(text) + 1));

    const uint32_t other[] = {0x12345678, kEnd};
    EXPECT_EQ(TvrShaderByteSize(other), 0u);
    EXPECT_EQ(TvrShaderByteSize(nullptr), 0u);
}

TEST(ShaderByteSize, StopsAtTheCallersBound)
{
    // Without its end token within the bound the program measures 0, also
    // when a length field points past the bound.
    const uint32_t noEnd[] = {VS(2, 0), 0x02000001, Dst(kTemp, 0), Src(kInput, 0)};
    EXPECT_EQ(TvrShaderByteSize(noEnd, sizeof(noEnd)), 0u);
    const uint32_t longComment[] = {VS(2, 0), 0x7FFFFFFE, kEnd};
    // The comment claims 0x7FFF tokens where one is left.
    EXPECT_EQ(TvrShaderByteSize(longComment, sizeof(longComment)), 0u);
    const uint32_t longInstruction[] = {VS(2, 0), 0x0F000001, kEnd};
    // The length field claims 15 tokens where one is left.
    EXPECT_EQ(TvrShaderByteSize(longInstruction, sizeof(longInstruction)), 0u);
    const uint32_t ok[] = {VS(2, 0), 0x02000001, Dst(kTemp, 0), Src(kInput, 0), kEnd};
    EXPECT_EQ(TvrShaderByteSize(ok, sizeof(ok)), sizeof(ok));
    // Four tokens lie in bounds, so the walk runs out just before the end token.
    EXPECT_EQ(TvrShaderByteSize(ok, sizeof(ok) - 4), 0u);
    // Three bytes hold no whole token, so not even the version is read.
    EXPECT_EQ(TvrShaderByteSize(ok, 3), 0u);
    // ARB text must end within the bound too.
    const char text[8] = {'!', '!', 'A', 'R', 'B', 'v', 'p', '1'};
    // Eight characters fill the bound and leave no room for a terminator.
    EXPECT_EQ(TvrShaderByteSize(reinterpret_cast<const uint32_t*>(text), sizeof(text)), 0u);
}

TEST(ShaderReader, LoadsVersionAndTokens)
{
    TvrShaderReader reader;
    EXPECT_EQ(reader.major, 0u);
    EXPECT_TRUE(reader.tokens.empty());
    const uint32_t bare[] = {PS(1, 4), kEnd};
    reader.Load(bare);
    EXPECT_EQ(reader.tokens.size(), 2u);
    EXPECT_EQ(reader.major, 1u);
    EXPECT_EQ(reader.minor, 4u);
    EXPECT_EQ(reader.isPixel, 1);
    EXPECT_EQ(reader.versionToken, PS(1, 4));

    // A preshader loads nothing and leaves the version fields.
    const uint32_t preshader[] = {0x46580201u, kEnd};
    reader.Load(preshader);
    EXPECT_TRUE(reader.tokens.empty());
    EXPECT_EQ(reader.major, 1u);
    EXPECT_EQ(reader.minor, 4u);

    // The length field asks for two operands and one is there, so the walk fails.
    const uint32_t cut[] = {VS(2, 0), 0x02000001, Dst(kTemp, 0)};
    reader.Load(cut, sizeof(cut));
    EXPECT_TRUE(reader.tokens.empty());
}

TEST(ShaderSamplerBits, MaskFilterAndBitTest)
{
    EXPECT_EQ(TvrFilterSamplerMask(0xFFFF, 0), 0);
    // 48 set bits give each of the 16 samplers kind 7, so no bit is cleared.
    EXPECT_EQ(TvrFilterSamplerMask(0xFFFF, 0xFFFFFFFFFFFFull), 0xFFFF);
    // Only sampler 1 (bits 3-5) has a kind.
    EXPECT_EQ(TvrFilterSamplerMask(0x0003, uint64_t(2) << 3), 0x0002);
    // Index 16 is out of range and gives 0 although the mask is full.
    EXPECT_EQ(TvrTestSamplerBit(16, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(TvrTestSamplerBit(15, 0x8000u), 1u);
    EXPECT_EQ(TvrTestSamplerBit(3, 0x8000u), 0u);
}

TEST(ShaderSwitches, DepthBiasDefaultsOnAndLabelsEmpty)
{
    EXPECT_EQ(TvrGetApplyBinaryDepthBias(), 1);
    TvrSetApplyBinaryDepthBias(0);
    EXPECT_EQ(TvrGetApplyBinaryDepthBias(), 0);
    // The switch is shared by the whole process, so tests that run later need the default back.
    TvrSetApplyBinaryDepthBias(1);
    EXPECT_EQ(TvrGetPendingShaderLabel1(), nullptr);
    EXPECT_EQ(TvrGetPendingShaderLabel2(), nullptr);
}

// Turns a null pointer into an empty string, because a std::string must not be built from null.
std::string Text(const CString& s) { return s.GetUTF8() ? s.GetUTF8() : ""; }

TEST(Direct3DNames, KnownValuesAndFallbacks)
{
    struct Case {
        CString (*name)(int32_t);
        int32_t value;
        const char* expected;
    };
    // The rows mix known values with ones just outside the named range, where the fallback prints
    // the number in hex. The row with -1 shows that the number is printed as unsigned.
    const Case cases[] = {
        {TvrResultCodeName, 0, "D3D_OK"},
        {TvrResultCodeName, int32_t(0x8876086C), "D3DERR_INVALIDCALL"},
        {TvrResultCodeName, int32_t(0x887600AA), "DDERR_NO3D - unimplemented API call?"},
        {TvrResultCodeName, int32_t(0x8876021C), "Unknown error 0x8876021C"},
        {TvrResultCodeName, int32_t(0x80000002), "Unknown error 0x80000002"},
        {TvrParameterTypeName, 0, "D3DXPT_VOID"},
        {TvrParameterTypeName, 18, "D3DXPT_VERTEXFRAGMENT"},
        {TvrParameterTypeName, 19, "Unknown parameter type 0x13"},
        {TvrParameterClassName, 0, "D3DXPC_SCALAR"},
        {TvrParameterClassName, 5, "D3DXPC_STRUCT"},
        {TvrParameterClassName, 6, "Unknown parameter class 0x6"},
        {TvrRegisterSetName, 0, "D3DXRS_BOOL"},
        {TvrRegisterSetName, 3, "D3DXRS_SAMPLER"},
        {TvrRegisterSetName, -1, "Unknown register set 0xFFFFFFFF"},
        {TvrDeclTypeName, 0, "TVRDECLTYPE_FLOAT1"},
        {TvrDeclTypeName, 17, "TVRDECLTYPE_UNUSED"},
        {TvrDeclTypeName, 18, "Unknown decl type 0x12"},
        {TvrDeclMethodName, 6, "TVRDECLMETHOD_LOOKUPPRESAMPLED"},
        {TvrDeclUsageName, 9, "TVRDECLUSAGE_POSITIONT"},
        {TvrDeclUsageName, 14, "Unknown decl usage 0xE"},
        {TvrPrimitiveTypeName, 0, "Unknown primitive type 0x0"},
        {TvrPrimitiveTypeName, 6, "D3DPT_TRIANGLEFAN"},
        {TvrSamplerStateName, 0, "Unknown sampler state 0x0"},
        {TvrSamplerStateName, 11, "TVRSAMP_SRGBTEXTURE"},
        {TvrSamplerStateName, 13, "TVRSAMP_DMAPOFFSET"},
        {TvrRenderStateName, 0, "Unknown render state 0x0"},
        {TvrRenderStateName, 7, "TVRRS_ZENABLE"},
        {TvrRenderStateName, 10, "TVRRS_LINEPATTERN"},
        {TvrRenderStateName, 153, "TVRRS_SOFTWAREVERTEXPROCESSING"},
        {TvrRenderStateName, 209, "TVRRS_BLENDOPALPHA"},
        {TvrRenderStateName, 210, "Unknown render state 0xD2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.name(c.value)), c.expected) << c.value;
    // These values lie between named render states. rfind with position 0 tests the start of the
    // text alone, so the hex digits are not checked.
    for (int32_t gap : {11, 12, 13, 177, 196, 197})
        EXPECT_EQ(Text(TvrRenderStateName(gap)).rfind("Unknown render state 0x", 0), 0u) << gap;
}

TEST(Direct3DNames, RenderStatesNameEveryValueOnce)
{
    int named = 0;
    // Counting over 0 to 255 finds a missing or extra name that the chosen cases pass over. The
    // names are not compared with each other, so two values with the same name would both count.
    for (int32_t value = 0; value < 256; ++value)
        if (Text(TvrRenderStateName(value)).rfind("TVRRS_", 0) == 0)
            ++named;
    EXPECT_EQ(named, 109);
}

} // namespace
