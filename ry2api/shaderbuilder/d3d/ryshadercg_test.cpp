// The compile bridge: stage by profile, the fog semantic, failures that leave
// the caller's context and the bridge free, the code buffer and constant table.

#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "host/cg/ShaderCompiler.h"
#include "host/gl/GLContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>

namespace {

// World is a 4 x 4 matrix and fills c0 to c3, which is why the scale sits at c4. TEXCOORD8 appears
// both as a semantic and inside a uniform's name, so the fog test can check both places.
const char kVertex[] =
    "uniform float4 reserve[0] : c0;\r\n"
    "uniform float4x4 World : c0;\r\n"
    "uniform float4 TEXCOORD8_scale : c4;\r\n"
    "struct VOut { float4 pos : POSITION; float fog : TEXCOORD8; };\r\n"
    "VOut vertexProgram(float4 p : ATTR0)\r\n"
    "{\r\n"
    "  VOut o;\r\n"
    "  o.pos = mul(p, World);\r\n"
    "  o.fog = o.pos.z * TEXCOORD8_scale.x;\r\n"
    "  return o;\r\n"
    "}\r\n";

// Here reserve[1] takes c0 and Tint has no register of its own, so the table test can see where
// Tint is placed. Diffuse is bound to unit 2 with Unused declared before it, so its index cannot
// come from declaration order alone.
const char kPixel[] =
    "uniform float4 reserve[1] : c0;\n"
    "uniform float4 Tint;\n"
    "sampler2D Unused;\n"
    "sampler2D Diffuse : TEXUNIT2;\n"
    "float4 fragmentProgram(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "  return tex2D(Diffuse, uv) * Tint;\n"
    "}\n";

// Owns what one compile returned, so a test that leaves early at an ASSERT still releases it. It
// is passed by reference, since a copy would release the same pointers twice. The starting result
// of -1 is neither success nor the bridge's error code.
struct Compiled {
    int32_t result = -1;
    Tevra::ID3DXBuffer* code = nullptr;
    Tevra::ID3DXConstantTable* constants = nullptr;
    ~Compiled()
    {
        if (code)
            code->Release();
        if (constants)
            constants->Release();
    }
    // Relies on the terminating zero inside the buffer; without a buffer the text is empty.
    std::string Text() const { return code ? static_cast<const char*>(code->GetBufferPointer()) : ""; }
};

// A null source gets length 0, because strlen must not be called on null. With wantConstants false
// the bridge receives a null table pointer, not a pointer to a null table.
void Compile(Compiled& out, const char* source, const char* entry, const char* profile, bool wantConstants = true)
{
    out.result = RyCompileShaderCg(source, source ? uint32_t(std::strlen(source)) : 0, nullptr, nullptr, entry,
                                   profile, 0, &out.code, nullptr, wantConstants ? &out.constants : nullptr);
}

TEST(ShaderCompileBridge, ProfileChoosesTheStage)
{
    // The shader model varies within each stage while the expected first line does not, since only
    // the "ps" prefix selects the stage.
    struct Case {
        const char* source;
        const char* entry;
        const char* profile;
        const char* first;
    } cases[] = {
        {kVertex, "vertexProgram", "vs_2_0", "!!ARBvp1.0"}, {kVertex, "vertexProgram", "vs_2_a", "!!ARBvp1.0"},
        {kVertex, "vertexProgram", "vs_3_0", "!!ARBvp1.0"}, {kPixel, "fragmentProgram", "ps_2_0", "!!ARBfp1.0"},
        {kPixel, "fragmentProgram", "ps_1_4", "!!ARBfp1.0"}, {kPixel, "fragmentProgram", "ps_3_0", "!!ARBfp1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Compiled out;
        Compile(out, c.source, c.entry, c.profile);
        ASSERT_EQ(out.result, 0) << host::cg::LastErrorString();
        ASSERT_NE(out.code, nullptr);
        const std::string text = out.Text();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind(c.first, 0), 0u);
        // The buffer holds the text and its terminating zero.
        EXPECT_EQ(out.code->GetBufferSize(), text.size() + 1);
        EXPECT_EQ(static_cast<const char*>(out.code->GetBufferPointer())[text.size()], '\0');
        // The full profile name reaches the compiler as an option, although the target is chosen
        // by stage.
        EXPECT_NE(text.find(std::string("tvr_shader_model=") + c.profile), std::string::npos);
        EXPECT_NE(out.constants, nullptr);
    }
}

TEST(ShaderCompileBridge, OptionsReachTheCompilerInOrder)
{
    Compiled out;
    Compile(out, kVertex, "vertexProgram", "vs_3_0");
    ASSERT_EQ(out.result, 0) << host::cg::LastErrorString();
    const std::string text = out.Text();
    // One unbroken string is searched for, so a missing, changed or reordered option fails the
    // test.
    EXPECT_NE(text.find("-po NumTemps=64 -po NumInstructionSlots=4096 -po NumTexInstructionSlots=2048 "
                        "-po NumMathInstructionSlots=2048 -po MaxTexIndirections=2048 -po MaxLocalParams=1024 "
                        "-po MaxDrawBuffers=4 -po ATI_draw_buffers=0 -po tvr_shader_model=vs_3_0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("tvr_shader_model=vs_3"), std::string::npos);
}

TEST(ShaderCompileBridge, EveryTexcoord8BecomesFogc)
{
    Compiled out;
    Compile(out, kVertex, "vertexProgram", "vs_2_a");
    ASSERT_EQ(out.result, 0) << host::cg::LastErrorString();
    const std::string text = out.Text();
    // Covers the semantic and the uniform's name alike. The rename leaves the register alone: the
    // scale declared at c4 is still listed at c[4] below.
    EXPECT_EQ(text.find("TEXCOORD8"), std::string::npos);
    EXPECT_NE(text.find("#var float4 FOGC_scale :  : c[4] : -1 : 1"), std::string::npos) << text;
    EXPECT_NE(text.find("$vout.FOGC"), std::string::npos);
    EXPECT_NE(text.find("result.fogcoord"), std::string::npos);
}

TEST(ShaderCompileBridge, FailuresLeaveTheCallersContextAndTheBridgeFree)
{
    auto context = host::gl::GLContext::Create();
    ASSERT_NE(context, nullptr) << host::gl::LastError();
    ASSERT_TRUE(context->MakeCurrent());

    // The null profile and the null source are refused before a Cg context is made. The malformed
    // text gets as far as the compiler and fails there in both attempts, so the later clean-up
    // path runs too.
    struct Case {
        const char* source;
        const char* profile;
    } cases[] = {
        {kVertex, nullptr},
        {"float4 main( : COLOR { }", "ps_2_0"},
        {nullptr, "vs_2_0"},
    };
    for (const Case& c : cases) {
        Compiled out;
        Compile(out, c.source, "main", c.profile);
        EXPECT_EQ(out.result, RY_D3DXERR_INVALIDDATA);
        EXPECT_EQ(out.code, nullptr);
        EXPECT_EQ(out.constants, nullptr);
        EXPECT_EQ(host::gl::GLContext::Current(), context.get());
    }
    // Another thread gets through the bridge at once.
    auto other = std::async(std::launch::async, [] {
        // A context is current per thread, so this compile starts with none.
        Compiled out;
        Compile(out, kPixel, "fragmentProgram", "ps_2_0");
        return out.result;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(other.get(), 0);

    // A compile that succeeds also leaves the context current.
    Compiled out;
    Compile(out, kPixel, "fragmentProgram", "ps_2_0");
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(host::gl::GLContext::Current(), context.get());
    // Leaves the thread without a current context before the context object goes away; the next
    // test asserts that none is current.
    host::gl::GLContext::ReleaseCurrent();
}

TEST(ShaderCompileBridge, FailureWithoutAContextLeavesNoneCurrent)
{
    ASSERT_EQ(host::gl::GLContext::Current(), nullptr);
    Compiled out;
    // The syntax is valid but the identifier is undeclared, so the compiler's message has a name
    // to look for.
    Compile(out, "float4 main() : COLOR { return missing; }\n", "main", "ps_2_0");
    EXPECT_EQ(out.result, RY_D3DXERR_INVALIDDATA);
    // The bridge has already fetched the error text once, so this also checks that it can still be
    // read after the call returns.
    EXPECT_NE(std::string(host::cg::LastErrorString()).find("missing"), std::string::npos)
        << host::cg::LastErrorString();
    EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
}

TEST(ShaderCompileBridge, NoConstantsPointerStillGivesTheCode)
{
    Compiled out;
    // Without a table pointer the table step is skipped and the result rests on the buffer alone.
    Compile(out, kPixel, "fragmentProgram", "ps_2_b", false);
    ASSERT_EQ(out.result, 0) << host::cg::LastErrorString();
    ASSERT_NE(out.code, nullptr);
    EXPECT_EQ(out.Text().rfind("!!ARBfp1.0", 0), 0u);
}

TEST(ShaderCompileBridge, ConstantTableDescribesRegistersAndSamplers)
{
    Compiled vertex, pixel;
    Compile(vertex, kVertex, "vertexProgram", "vs_2_0");
    Compile(pixel, kPixel, "fragmentProgram", "ps_2_0");
    ASSERT_EQ(vertex.result, 0) << host::cg::LastErrorString();
    ASSERT_EQ(pixel.result, 0) << host::cg::LastErrorString();

    // A null parent handle looks the name up among the top-level constants.
    Tevra::D3DXHANDLE world = vertex.constants->GetConstantByName(nullptr, "World");
    ASSERT_NE(world, nullptr) << vertex.Text();
    Tevra::D3DXCONSTANT_DESC desc{};
    // The count goes in as the room in desc and may be overwritten by the call, so it is set to 1
    // again before each later query.
    UINT count = 1;
    ASSERT_EQ(vertex.constants->GetConstantDesc(world, &desc, &count), 0);
    EXPECT_EQ(desc.RegisterSet, Tevra::D3DXRS_FLOAT4);
    EXPECT_EQ(desc.RegisterIndex, 0u);
    // One float4 register for each of the matrix's four vectors, c0 to c3.
    EXPECT_EQ(desc.RegisterCount, 4u);
    EXPECT_EQ(desc.Class, DWORD(Tevra::D3DXPC_MATRIX_COLUMNS));
    EXPECT_EQ(desc.Rows, 4u);
    EXPECT_EQ(desc.Columns, 4u);

    Tevra::D3DXHANDLE diffuse = pixel.constants->GetConstantByName(nullptr, "Diffuse");
    ASSERT_NE(diffuse, nullptr) << pixel.Text();
    count = 1;
    ASSERT_EQ(pixel.constants->GetConstantDesc(diffuse, &desc, &count), 0);
    EXPECT_EQ(desc.RegisterSet, Tevra::D3DXRS_SAMPLER);
    // The index follows TEXUNIT2 in the declaration.
    EXPECT_EQ(desc.RegisterIndex, 2u);
    EXPECT_EQ(desc.Class, DWORD(Tevra::D3DXPC_OBJECT));
    EXPECT_EQ(desc.Type, DWORD(Tevra::D3DXPT_SAMPLER2D));

    // An unbound uniform takes the lowest register no declaration binds.
    Tevra::D3DXHANDLE tint = pixel.constants->GetConstantByName(nullptr, "Tint");
    ASSERT_NE(tint, nullptr);
    count = 1;
    ASSERT_EQ(pixel.constants->GetConstantDesc(tint, &desc, &count), 0);
    // With c0 held by reserve[1], the first free register is c1.
    EXPECT_EQ(desc.RegisterIndex, 1u);
}

TEST(ShaderCompileBridge, ConstantTableFromProgramRefusesNull)
{
    Tevra::ID3DXConstantTable* table = nullptr;
    EXPECT_EQ(RyConstantTableFromProgram(nullptr, &table), RY_D3DXERR_INVALIDDATA);
    EXPECT_EQ(RyConstantTableFromProgram("!!ARBfp1.0\nEND\n", nullptr), RY_D3DXERR_INVALIDDATA);
    // A program that lists no variables is still accepted and gives a table, which the test must
    // release.
    ASSERT_EQ(RyConstantTableFromProgram("!!ARBfp1.0\n# cgc version\nEND\n", &table), 0);
    ASSERT_NE(table, nullptr);
    table->Release();
}

}  // namespace
