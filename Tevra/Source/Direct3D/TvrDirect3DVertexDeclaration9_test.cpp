/*
 * Tests the vertex declaration without a device or any drawing. Lists are built with Element,
 * closed by WithEnd and passed to SetElements, after which the derived code, the flags and the
 * copied list are checked. The array format test calls a static method instead, whose answer for
 * colours also depends on a global hint and a global capability, so it sets both and puts the
 * capability back at the end.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/GLCaps.h"

#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tevra::TvrDirect3DVertexDeclaration9;

// The stream number 0xFF is what ends a list; the other fields are not looked at when searching
// for the end.
constexpr D3DVERTEXELEMENT9 kEnd = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

// Puts usage first because most cases differ in that. Stream and method are always 0, so an
// element made here is never taken for the end.
D3DVERTEXELEMENT9 Element(BYTE usage, BYTE type, BYTE usageIndex = 0, WORD offset = 0)
{
    return {0, offset, type, 0, usage, usageIndex};
}

// Takes its argument by value, so the case's own list stays without an end element.
std::vector<D3DVERTEXELEMENT9> WithEnd(std::vector<D3DVERTEXELEMENT9> elements)
{
    elements.push_back(kEnd);
    return elements;
}

// Each row lists elements without the end and the code they must add up to. Six blend index
// elements combine 0x6, 0x8, 0xA, 0xC, 0xE and 0xE by OR into 0xE, and three FLOAT3 texture
// coordinates give 0x2 and 0x10, the third adding nothing. Usages or types outside the derivation
// leave the code at 0.
TEST(VertexDeclaration, DerivesTheFlexibleFormatFromTheElements)
{
    struct Case {
        const char* name;
        std::vector<D3DVERTEXELEMENT9> elements;
        DWORD fvf;
        bool preTransformed;
    };
    const D3DVERTEXELEMENT9 tex2 = Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2);
    const D3DVERTEXELEMENT9 indices = Element(D3DDECLUSAGE_BLENDINDICES, D3DDECLTYPE_UBYTE4);
    const Case cases[] = {
        {"position normal texcoord",
         {Element(D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3), Element(D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3), tex2},
         0x112, false},
        {"two colours",
         {Element(D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, 0), Element(D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, 1)},
         0xC0, false},
        {"six texture sets stop at five", {tex2, tex2, tex2, tex2, tex2, tex2}, 0x500, false},
        {"pre-transformed", {Element(D3DDECLUSAGE_POSITIONT, D3DDECLTYPE_FLOAT4)}, 0x4, true},
        {"end only", {}, 0, false},
        {"blend weight", {Element(D3DDECLUSAGE_BLENDWEIGHT, D3DDECLTYPE_FLOAT1)}, 0x4, false},
        {"blend indices count up", {indices, indices}, 0x6 | 0x8, false},
        {"blend indices stay at 0xE", {indices, indices, indices, indices, indices, indices}, 0xE, false},
        {"float4 texcoord", {Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT4)}, 0x4, false},
        {"float3 texcoords take position then normal",
         {Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT3), Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT3),
          Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT3)},
         0x12, false},
        {"colour texcoords take diffuse then specular",
         {Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_D3DCOLOR), Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_D3DCOLOR)},
         0xC0, false},
        {"ignored usages",
         {Element(D3DDECLUSAGE_PSIZE, D3DDECLTYPE_FLOAT1), Element(D3DDECLUSAGE_TANGENT, D3DDECLTYPE_FLOAT3),
          Element(D3DDECLUSAGE_BINORMAL, D3DDECLTYPE_FLOAT3), Element(D3DDECLUSAGE_TESSFACTOR, D3DDECLTYPE_FLOAT1),
          Element(11, D3DDECLTYPE_FLOAT1), Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_SHORT2)},
         0, false},
    };
    for (const Case& c : cases) {
        // No device is given, so the destructor has none to notify.
        TvrDirect3DVertexDeclaration9 declaration(nullptr);
        const auto elements = WithEnd(c.elements);
        ASSERT_TRUE(declaration.SetElements(elements.data())) << c.name;
        EXPECT_EQ(declaration.GetDeclarationFVF(), c.fvf) << c.name;
        EXPECT_EQ(declaration.IsPreTransformed(), c.preTransformed) << c.name;
        // The count includes the end element, so even the empty case reports 1.
        EXPECT_EQ(declaration.GetElementCount(), elements.size()) << c.name;
    }
}

TEST(VertexDeclaration, RefusesANullListAndOneWithoutAnEnd)
{
    TvrDirect3DVertexDeclaration9 declaration(nullptr);
    EXPECT_FALSE(declaration.SetElements(nullptr));

    // The 65 entries that are read contain no end, and the one at index 65 comes too late to
    // count.
    std::vector<D3DVERTEXELEMENT9> unterminated(65, Element(D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3));
    unterminated.push_back(kEnd); // beyond the entries that are read
    EXPECT_FALSE(declaration.SetElements(unterminated.data()));

    // The longest list accepted: 64 elements with the end at index 64, 65 entries in all. The same
    // object is used again, so the two refusals have not spoiled it.
    std::vector<D3DVERTEXELEMENT9> longest(64, Element(D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3));
    longest.push_back(kEnd);
    ASSERT_TRUE(declaration.SetElements(longest.data()));
    EXPECT_EQ(declaration.GetElementCount(), 65u);
}

// Either argument of GetDeclaration may be null, but not both. The calls follow the usual pattern
// of asking for the count first and then copying into an array of that size, 3 here for two
// elements and the end.
TEST(VertexDeclaration, GetDeclarationCopiesElementsAndCount)
{
    TvrDirect3DVertexDeclaration9 declaration(nullptr);
    const auto elements = WithEnd({Element(D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0, 0),
                                   Element(D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, 0, 12)});
    ASSERT_TRUE(declaration.SetElements(elements.data()));

    UINT count = 0;
    EXPECT_EQ(declaration.GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    std::vector<D3DVERTEXELEMENT9> copy(3);
    EXPECT_EQ(declaration.GetDeclaration(copy.data(), nullptr), D3D_OK);
    EXPECT_EQ(copy[1].Offset, 12);
    EXPECT_EQ(copy[1].Usage, D3DDECLUSAGE_COLOR);
    EXPECT_EQ(copy[2].Stream, 0xFF);
    EXPECT_EQ(declaration.GetDeclaration(nullptr, nullptr), D3DERR_INVALIDCALL);

    // Both pointers start out non-null to show a difference: the refused QueryInterface clears its
    // output, while GetDevice without a device returns an error and leaves the pointer as it was.
    void* out = &count;
    EXPECT_EQ(declaration.QueryInterface(GUID{}, &out), HRESULT(0x80000004));
    EXPECT_EQ(out, nullptr);
    Tevra::IDirect3DDevice9* device = reinterpret_cast<Tevra::IDirect3DDevice9*>(&count);
    EXPECT_EQ(declaration.GetDevice(&device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, reinterpret_cast<Tevra::IDirect3DDevice9*>(&count));
}

// Covers every type with a row in the table, then UNUSED (17) and 200, which lie beyond it and
// must fall back to four floats.
TEST(VertexDeclaration, ElementTypesMapToArrayFormats)
{
    struct Case {
        BYTE type;
        GLenum glType;
        GLint components;
        bool normalised;
    };
    const Case cases[] = {
        {D3DDECLTYPE_FLOAT1, GL_FLOAT, 1, false},          {D3DDECLTYPE_FLOAT2, GL_FLOAT, 2, false},
        {D3DDECLTYPE_FLOAT3, GL_FLOAT, 3, false},          {D3DDECLTYPE_FLOAT4, GL_FLOAT, 4, false},
        {D3DDECLTYPE_D3DCOLOR, GL_UNSIGNED_BYTE, 4, true}, {D3DDECLTYPE_UBYTE4, GL_UNSIGNED_BYTE, 4, false},
        {D3DDECLTYPE_SHORT2, GL_SHORT, 2, false},          {D3DDECLTYPE_SHORT4, GL_SHORT, 4, false},
        {D3DDECLTYPE_UBYTE4N, GL_UNSIGNED_BYTE, 4, true},  {D3DDECLTYPE_SHORT2N, GL_SHORT, 2, true},
        {D3DDECLTYPE_SHORT4N, GL_SHORT, 4, true},          {D3DDECLTYPE_USHORT2N, GL_UNSIGNED_SHORT, 2, true},
        {D3DDECLTYPE_USHORT4N, GL_UNSIGNED_SHORT, 4, true}, {D3DDECLTYPE_UDEC3, GL_FLOAT, 4, false},
        {D3DDECLTYPE_DEC3N, GL_FLOAT, 4, false},           {D3DDECLTYPE_FLOAT16_2, GL_HALF_FLOAT, 2, false},
        {D3DDECLTYPE_FLOAT16_4, GL_HALF_FLOAT, 4, false},  {D3DDECLTYPE_UNUSED, GL_FLOAT, 4, false},
        {200, GL_FLOAT, 4, false},
    };
    // Either the hint or the capability alone turns the component count of D3DCOLOR into GL_BGRA,
    // so both have to be off for the plain value of 4 expected in the table.
    TvrHintSet(kTvrHintBGRAColourArrays, false);
    const uint8_t savedCap = GLCapsGet(kGLCapVertexArrayBGRA);
    GLCapsSet(kGLCapVertexArrayBGRA, 0);
    for (const Case& c : cases) {
        GLenum type = 0;
        GLint components = 0;
        // Starts as the opposite of the expected value, so the check fails if the method does not
        // write it.
        bool normalised = !c.normalised;
        TvrDirect3DVertexDeclaration9::GetGLArrayFormat(c.type, &type, &components, &normalised);
        EXPECT_EQ(type, c.glType) << int(c.type);
        EXPECT_EQ(components, c.components) << int(c.type);
        EXPECT_EQ(normalised, c.normalised) << int(c.type);
    }

    TvrHintSet(kTvrHintBGRAColourArrays, true);
    GLint components = 0;
    // Outputs that are not wanted may be null.
    TvrDirect3DVertexDeclaration9::GetGLArrayFormat(D3DDECLTYPE_D3DCOLOR, nullptr, &components, nullptr);
    EXPECT_EQ(components, GL_BGRA);
    EXPECT_TRUE(TvrHintTest(kTvrHintBGRAColourArrays)); // read, not consumed
    TvrHintSet(kTvrHintBGRAColourArrays, false);

    // Without the hint, OpenGL's BGRA arrays alone keep the byte order.
    components = 0;
    // The hint is off again at this point, so the capability is the only reason left for GL_BGRA.
    GLCapsSet(kGLCapVertexArrayBGRA, 1);
    TvrDirect3DVertexDeclaration9::GetGLArrayFormat(D3DDECLTYPE_D3DCOLOR, nullptr, &components, nullptr);
    EXPECT_EQ(components, GL_BGRA);
    // The capability table is shared by the whole process, so the saved value goes back for later
    // tests.
    GLCapsSet(kGLCapVertexArrayBGRA, savedCap);
}

} // namespace
