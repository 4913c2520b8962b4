// Compiler-written program text: parameter lines into constant tables, and
// the per-variant patch of fragment programs, checked on Mesa.

#include "Tevra/Source/Direct3D/TvrCGUtilities.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tevra::D3DXCONSTANT_DESC;
using Tevra::D3DXCONSTANTTABLE_DESC;
using Tevra::TvrCGUtilities;
using Tevra::TvrD3DXConstantTable;

// Covers the reader's separate paths: a matrix, an array split over three lines, a sampler, a
// struct with one unreferenced member, an unreferenced constant and two '$' lines. The FOG line
// ends in 1, which is what makes WritesFog true.
const char kVertexProgram[] = "!!ARBvp1.0\n"
                              "# cgc version 3.1.0013, build date Apr 18 2012\n"
                              "# command line args: -profile arbvp1 tvr_shader_model=vs_2\n"
                              "#var float4x4 mvp :  : c[0], 4 : 1 : 1\n"
                              "#var float4 arr[0] :  : c[10] : 2 : 1\n"
                              "#var float4 arr[1] :  : c[11] : 2 : 1\n"
                              "#var float4 arr[2] :  : c[12] : 2 : 1\n"
                              "#var sampler2D tex :  : texunit 2 : 3 : 1\n"
                              "#var float light.intensity :  : c[20] : 4 : 1\n"
                              "#var float4x4 light.frame :  : c[21], 4 : 4 : 1\n"
                              "#var float2 light.spare :  : c[25], 2 : 4 : 0\n"
                              "#var float unused :  : c[30] : 5 : 0\n"
                              "#var float4 position : $vin.POSITION : ATTR0 : 6 : 1\n"
                              "#var float $vout.FOG : $vout.FOG : FOGC : -1 : 1\n"
                              "PARAM c[26] = { program.local[0..25] };\n"
                              "MOV result.position, vertex.attrib[0];\n"
                              "END\n";

// One row of the expected table. The enum values are written as plain numbers, so the test also
// pins the values a caller sees.
struct Expected {
    const char* name;
    uint32_t set, index, count, cls, type, rows, columns, elements, bytes;
};

TEST(CGUtilities, ParameterLinesMakeTheTable)
{
    TvrCGUtilities utilities(kVertexProgram);
    EXPECT_FALSE(utilities.IsFragmentProgram());
    EXPECT_TRUE(utilities.WritesFog());
    EXPECT_FALSE(utilities.HasShaderModel3());
    TvrD3DXConstantTable table;
    utilities.BuildConstantTable(&table);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(table.GetDesc(&desc), D3D_OK);
    // mvp, arr, tex, two members of light, and light itself.
    EXPECT_EQ(desc.Constants, 6u);
    EXPECT_EQ(table.IsPixelShader(), 0u);
    // The rows follow the order of the lines, with the struct last. The elements of arr at c[10]
    // to c[12] fold into one row of 3 registers and 48 bytes. The row for light has 1 + 4 + 2 = 7
    // registers because light.spare counts although it has no row of its own.
    const Expected expected[] = {
        {"mvp", 2, 0, 4, 3, 3, 4, 4, 1, 64},
        {"arr", 2, 10, 3, 1, 3, 1, 4, 3, 48},
        {"tex", 3, 2, 1, 4, 12, 1, 1, 1, 0},
        {"light.intensity", 2, 20, 1, 0, 3, 1, 1, 1, 16},
        {"light.frame", 2, 21, 4, 3, 3, 4, 4, 1, 64},
        {"light", 2, 0, 7, 5, 0, 1, 1, 1, 112},
    };
    for (UINT i = 0; i < desc.Constants; ++i) {
        const Expected& e = expected[i];
        Tevra::D3DXHANDLE handle = table.GetConstant(nullptr, i);
        ASSERT_NE(handle, nullptr);
        // Lookup by index and by name must lead to the same handle, not merely to equal contents.
        EXPECT_EQ(handle, table.GetConstantByName(nullptr, e.name)) << e.name;
        D3DXCONSTANT_DESC d{};
        ASSERT_EQ(table.GetConstantDesc(handle, &d, nullptr), D3D_OK);
        EXPECT_STREQ(d.Name, e.name);
        EXPECT_EQ(d.RegisterSet, e.set) << e.name;
        EXPECT_EQ(d.RegisterIndex, e.index) << e.name;
        EXPECT_EQ(d.RegisterCount, e.count) << e.name;
        EXPECT_EQ(d.Class, e.cls) << e.name;
        EXPECT_EQ(d.Type, e.type) << e.name;
        EXPECT_EQ(d.Rows, e.rows) << e.name;
        EXPECT_EQ(d.Columns, e.columns) << e.name;
        EXPECT_EQ(d.Elements, e.elements) << e.name;
        EXPECT_EQ(d.Bytes, e.bytes) << e.name;
    }
    // "unused" is left out because its line ends in 0, and "position" because its semantic
    // contains a '$'.
    EXPECT_EQ(table.GetConstantByName(nullptr, "unused"), nullptr);
    EXPECT_EQ(table.GetConstantByName(nullptr, "position"), nullptr);
}

TEST(CGUtilities, TheTableThroughTheD3DXEntryPoint)
{
    Tevra::ID3DXConstantTable* table = nullptr;
    // The entry point takes DWORDs, so the text is passed through a cast. The line uses register
    // 3, so a description left at zero would fail the index check.
    const std::string fragment = std::string("!!ARBfp1.0\n# cgc version 3.1\n#var float4 tint :  : c[3] : 0 : 1\nEND\n");
    ASSERT_EQ(Tevra::D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(fragment.c_str()), &table), D3D_OK);
    ASSERT_NE(table, nullptr);
    // The pixel shader flag comes from the 'f' in the header and shows that the text went through
    // the program reader.
    EXPECT_EQ(static_cast<TvrD3DXConstantTable*>(table)->IsPixelShader(), 1u);
    D3DXCONSTANT_DESC d{};
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "tint"), &d, nullptr), D3D_OK);
    EXPECT_EQ(d.RegisterIndex, 3u);
    table->Release();

    TvrCGUtilities none("!!ARBvp1.0\n# cgc version 3.1\nEND\n");
    TvrD3DXConstantTable empty;
    none.BuildConstantTable(&empty);
    // Filled with non-zero values first, so the zero count has to come from GetDesc.
    D3DXCONSTANTTABLE_DESC desc{"x", 1, 1};
    ASSERT_EQ(empty.GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Constants, 0u);
}

TEST(CGUtilities, TypeRules)
{
    struct Case {
        const char* type;
        uint32_t cls, type_, rows, columns;
    };
    // Three rows are less obvious. "half4" is a numeric vector whose type stays 0, as no prefix
    // matches it. "samplerRECT" gets the general sampler type 10. "struct" counts as an object
    // with no dimensions.
    const Case cases[] = {
        {"float", 0, 3, 1, 1},         {"float3", 1, 3, 1, 3},       {"float3x4", 3, 3, 3, 4},
        {"half4", 1, 0, 1, 4},         {"int2", 1, 2, 1, 2},         {"bool", 0, 1, 1, 1},
        {"sampler1D", 4, 11, 0, 0},    {"samplerCUBE", 4, 14, 0, 0}, {"samplerRECT", 4, 10, 0, 0},
        {"texture", 4, 5, 0, 0},       {"struct", 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvrCGUtilities::ParameterClass(c.type), c.cls) << c.type;
        EXPECT_EQ(TvrCGUtilities::ParameterType(c.type), c.type_) << c.type;
        // Starting at 9 shows that the zeros for object types are written, not left over.
        uint32_t rows = 9, columns = 9;
        TvrCGUtilities::ParameterDimensions(c.type, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.type;
        EXPECT_EQ(columns, c.columns) << c.type;
    }
    struct Resource {
        const char* text;
        uint32_t index, count;
    };
    // The empty text shows the defaults, index 0 and count 1. The last entry has more digits than
    // 32 bits can hold and must saturate instead of wrapping.
    const Resource resources[] = {
        {"c[7]", 7, 1}, {"c[3], 12", 3, 12}, {"texunit 5", 5, 1}, {"", 0, 1}, {"c[99999999999]", 0xFFFFFFFFu, 1}};
    for (const Resource& r : resources) {
        // Set to the opposite of those defaults, so a value that was not written would show.
        uint32_t index = 1, count = 0;
        TvrCGUtilities::ParseResource(r.text, index, count);
        EXPECT_EQ(index, r.index) << r.text;
        EXPECT_EQ(count, r.count) << r.text;
    }
}

TEST(CGUtilities, MalformedLinesStayInsideTheText)
{
    // Lines cut anywhere: each is read without running past the text.
    const std::string line = "#var float4x4 light.frame :  : c[21], 4 : 4 : 1";
    // Runs up to and including the full length, so the uncut line is tried as well.
    for (size_t cut = 0; cut <= line.size(); ++cut) {
        const std::string text = "!!ARBvp1.0\n# cgc version\n" + line.substr(0, cut);
        TvrCGUtilities utilities(text.c_str());
        TvrD3DXConstantTable table;
        utilities.BuildConstantTable(&table);
        D3DXCONSTANTTABLE_DESC desc{};
        ASSERT_EQ(table.GetDesc(&desc), D3D_OK);
        // The whole line gives two descriptions, light.frame and its struct light. A shorter cut
        // does not end in " 1", so it counts as unreferenced and adds none.
        EXPECT_LE(desc.Constants, 2u) << cut;
        // Asks for a flip of unit 0 and the first fog option, so that the patch walks the cut text
        // too. The result is not compared; the call has to get through without reading past the
        // end.
        utilities.PatchFragmentProgram(0x10001);
    }
    TvrCGUtilities null(nullptr);
    EXPECT_EQ(null.GetText(), "");
    // Even with a flip flag set, an empty text has no header line to copy or to add to.
    EXPECT_EQ(null.PatchFragmentProgram(1), "");
    EXPECT_FALSE(Tevra::IsCgProgramText(nullptr));
    EXPECT_TRUE(Tevra::IsCgProgramText("!!ARBfp1.0\n# cgc version 3.1\n"));
    EXPECT_FALSE(Tevra::IsCgProgramText("!!ARBfp1.0\n# cgc\n"));
}

// Unit 0 is sampled twice, once with a swizzle on the coordinate, and unit 1 once with a
// projective lookup. The last line has no line end, so the patch must also finish a line at the
// end of the text.
const char kFragmentProgram[] = "!!ARBfp1.0\n"
                                "# cgc version 3.1.0013\n"
                                "#var sampler2D base :  : texunit 0 : 0 : 1\n"
                                "#var sampler2D detail :  : texunit 1 : 1 : 1\n"
                                "PARAM c[1] = { program.local[0] };\n"
                                "TEMP R0, R1, R2;\n"
                                "TEX R0, fragment.texcoord[0], texture[0], 2D;\n"
                                "TXP R1, fragment.texcoord[1], texture[1], 2D;\n"
                                "TEX R2, fragment.texcoord[0].xyzw, texture[0], 2D;\n"
                                "MUL R0, R0, R1;\n"
                                "MUL result.color, R0, R2;\n"
                                "END";

TEST(CGUtilities, PatchKeepsTheTextWithoutFlags)
{
    TvrCGUtilities utilities(kFragmentProgram);
    EXPECT_TRUE(utilities.IsFragmentProgram());
    // The comments are still there: with no flip or fog bit the text is returned without being
    // rewritten.
    EXPECT_EQ(utilities.PatchFragmentProgram(0), kFragmentProgram);
    // Bits beyond the flips and the fog mode are not the patch's.
    EXPECT_EQ(utilities.PatchFragmentProgram(1u << 20), kFragmentProgram);
}

TEST(CGUtilities, PatchAddsTheFogOptionAndDropsComments)
{
    TvrCGUtilities utilities(kFragmentProgram);
    // The value 2 in bits 16-17 picks the exp2 option. Any rewriting drops the comment lines, so
    // the "#var" lines are gone from the result although no lookup changed.
    const std::string patched = utilities.PatchFragmentProgram(2u << 16);
    EXPECT_EQ(patched, "!!ARBfp1.0\n"
                       "OPTION ARB_fog_exp2;\n"
                       "PARAM c[1] = { program.local[0] };\n"
                       "TEMP R0, R1, R2;\n"
                       "TEX R0, fragment.texcoord[0], texture[0], 2D;\n"
                       "TXP R1, fragment.texcoord[1], texture[1], 2D;\n"
                       "TEX R2, fragment.texcoord[0].xyzw, texture[0], 2D;\n"
                       "MUL R0, R0, R1;\n"
                       "MUL result.color, R0, R2;\n"
                       "END");
}

TEST(CGUtilities, PatchFlipsTheLookupsOfFlaggedUnits)
{
    TvrCGUtilities utilities(kFragmentProgram);
    // Bit 0 flips both lookups of unit 0 but declares the parameter and the temporary once. The
    // swizzled coordinate is carried over whole, the lookup of unit 1 stays as it was, and no
    // option line appears because the fog bits are 0.
    EXPECT_EQ(utilities.PatchFragmentProgram(1), "!!ARBfp1.0\n"
                                                 "PARAM texFlipParam = { 1.0, -1.0, 0.0, 0.0 };\n"
                                                 "TEMP texCoord;\n"
                                                 "PARAM c[1] = { program.local[0] };\n"
                                                 "TEMP R0, R1, R2;\n"
                                                 "MAD texCoord, fragment.texcoord[0], texFlipParam.xyxx, texFlipParam.zxzz;\n"
                                                 "TEX R0, texCoord, texture[0], 2D;\n"
                                                 "TXP R1, fragment.texcoord[1], texture[1], 2D;\n"
                                                 "MAD texCoord, fragment.texcoord[0].xyzw, texFlipParam.xyxx, texFlipParam.zxzz;\n"
                                                 "TEX R2, texCoord, texture[0], 2D;\n"
                                                 "MUL R0, R0, R1;\n"
                                                 "MUL result.color, R0, R2;\n"
                                                 "END");
    const std::string projective = utilities.PatchFragmentProgram(2 | (1u << 16));
    // With fog and a flip together, the option must come before the declarations, or the program
    // would not assemble.
    EXPECT_NE(projective.find("!!ARBfp1.0\nOPTION ARB_fog_exp;\nPARAM texFlipParam"), std::string::npos) << projective;
    // For the projective lookup t becomes q - t. Using 1 - t here would be wrong once the lookup
    // divides by q.
    EXPECT_NE(projective.find("MUL texCoord, fragment.texcoord[1], texFlipParam.xyxx;\n"
                              "ADD texCoord.y, texCoord, texCoord.w;\n"
                              "TXP R1, texCoord, texture[1], 2D;\n"),
              std::string::npos)
        << projective;
    // Unit 0 is not flagged, so its lookup must keep its own coordinate.
    EXPECT_NE(projective.find("TEX R0, fragment.texcoord[0], texture[0], 2D;\n"), std::string::npos);
}

class CGPatchOnMesa : public d3dtest::GLContextTest {};

// Text comparison cannot show that a patched program is valid, so the 16 combinations of fog mode
// and flips are handed to a real ARB assembler.
TEST_F(CGPatchOnMesa, EveryVariantLoads)
{
    TvrCGUtilities utilities(kFragmentProgram);
    GLuint program = 0;
    GLCalls().GenProgramsARB(1, &program);
    GLCalls().BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    for (uint32_t fog = 0; fog < 4; ++fog) {
        for (uint32_t flips : {0u, 1u, 2u, 3u}) {
            const std::string text = utilities.PatchFragmentProgram(flips | (fog << 16));
            // Clears errors left by earlier calls, so the GetError check below speaks for this
            // load alone.
            GLDrainErrors();
            GLCalls().ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()),
                                       text.data());
            // GL reports -1 when the program string was accepted. Starting at 0 makes the test
            // fail if the query writes nothing.
            GLint position = 0;
            GLCalls().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
            EXPECT_EQ(position, -1) << text << "\n" << reinterpret_cast<const char*>(GLCalls().GetString(GL_PROGRAM_ERROR_STRING_ARB));
            EXPECT_EQ(GLCalls().GetError(), GLenum(GL_NO_ERROR));
        }
    }
    // Unbound first, so the program is no longer current when it is deleted.
    GLCalls().BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    GLCalls().DeleteProgramsARB(1, &program);
}

} // namespace
