// Generated vertex and pixel texts of a small material source, compiled
// through the shader compile bridge and loaded as ARB programs on Mesa.

#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "host/cg/ArbProgramLoader_test.h"
#include "host/cg/ShaderCompiler.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ry::test {
namespace {

// Binary mode keeps the fixture's line ends as they are on disk. A file that cannot be opened
// gives an empty string, not an error, so a wrong name shows up only in later expectations.
std::string ReadFixture(const char* name)
{
    std::ifstream in(SourcePath(std::string("ry2api/shaderbuilder/testdata/") + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns one reference to each object the compiler hands back and releases it at scope end. Copying
// a Program would release the same objects twice, so the loop over both stages goes through
// pointers.
struct Program {
    Tevra::ID3DXBuffer* code = nullptr;
    Tevra::ID3DXConstantTable* constants = nullptr;
    ~Program()
    {
        if (code)
            code->Release();
        if (constants)
            constants->Release();
    }
    // Reads the code buffer as a terminated string; without code, after a failed compile, the
    // answer is empty.
    std::string Text() const { return code ? static_cast<const char*>(code->GetBufferPointer()) : ""; }
};

struct MaterialCase {
    const char* what;
    int32_t level;
    bool textured;
    bool vertexColour;
    bool normalMap;
    uint32_t blendMode;
    uint32_t request;
};

TEST(ShaderBuilderEndToEnd, GeneratedPairsCompileAndLoadOnMesa)
{
    host::cg::test::ArbProgramLoader* loader = host::cg::test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr);
    // The level and the vendor are process-wide, so both are kept here and put back after the last
    // case.
    const int32_t savedLevel = ryShaderLevel;
    const uint32_t savedVendor = ryDeviceRecord.gpuVendorId;
    ryDeviceRecord.gpuVendorId = 0x10DE;

    FileLayerRoot root;
    // The include has to exist under the search folder before a builder parses the material
    // source.
    root.Write("shaders\\surface.fxh", ReadFixture("surface.fxh"));
    const std::string source = ReadFixture("material.fx");

    const MaterialCase cases[] = {
        {"untextured at level 6", 6, false, false, false, 0, 0},
        {"textured at level 6", 6, true, false, false, 0, 0},
        {"textured with vertex colour at level 6", 6, true, true, false, 0, 0},
        {"normal map and texture at level 3", 3, true, false, true, 0, 0},
        {"blended texture at level 3", 3, true, false, false, 3, 0},
        {"textured shadow pass at level 6", 6, true, false, false, 0, 1},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the builder is constructed, because the constructor initialises the uniform
        // table. SetShaderModel below gives the same level to the interpreter.
        ryShaderLevel = c.level;
        HLSLShaderBuilder builder(0, 1);
        // Has to come before Parse, which copies the paths into its graph builder.
        builder.SetSearchPaths("shaders");
        builder.Parse(source.c_str(), static_cast<int32_t>(source.size()));
        builder.SetShaderModel(c.level, 8, 2);
        builder.AddUniformArrayLimit("skinMatrix", 24);

        RYMTL material{};
        // The alpha test mode sits from bit 28 and the blend mode from bit 8: blend mode 3 gives
        // 0x10000300.
        material.stateA = (1u << 28) | (c.blendMode << 8);
        if (c.textured) {
            material.desc.diffuseMapTID[0] = 1;
            material.desc.textured = 1;
        }
        if (c.vertexColour)
            material.desc.bitsA |= 1u << 8;
        if (c.normalMap) {
            RyMtlSetFlag(material.desc, 0, true); // feature word B bit 8
            // Puts the normal map on coordinate set 1; with 0 it would get no SURFACE_UVSET.
            material.desc.bytes6[0] = 1;
        }
        const ShaderMtlDescFilter filter(&material.desc, &material, c.request, 0);
        StringBuffer vertex{}, pixel{};
        StringBufferCreate(&vertex, 1024);
        StringBufferCreate(&pixel, 1024);
        ShaderBuilderGen::Generate(&builder, &filter, &vertex, &pixel);

        // Level 6 compiles for the 3_0 profiles, the level 3 cases for 2_0.
        const char* vsProfile = c.level >= 6 ? "vs_3_0" : "vs_2_0";
        const char* psProfile = c.level >= 6 ? "ps_3_0" : "ps_2_0";
        Program vs, ps;
        // The text can be passed as a plain C string because Generate ends it with a zero. EXPECT
        // lets the pixel stage compile even when this one fails.
        EXPECT_EQ(RyCompileShaderCg(vertex.buffer, 0, nullptr, nullptr, "vs_main", vsProfile, 0, &vs.code, nullptr,
                                    &vs.constants),
                  0)
            << host::cg::LastErrorString() << "\n" << vertex.buffer;
        EXPECT_EQ(RyCompileShaderCg(pixel.buffer, 0, nullptr, nullptr, "ps_main", psProfile, 0, &ps.code, nullptr,
                                    &ps.constants),
                  0)
            << host::cg::LastErrorString() << "\n" << pixel.buffer;
        for (const Program* p : {&vs, &ps}) {
            // A failed compile has been reported above, so there is nothing to load.
            if (!p->code)
                continue;
            const host::cg::test::ArbLoad load = loader->Load(p->Text());
            EXPECT_TRUE(load.accepted) << load.message << " at " << load.errorPosition << "\n" << p->Text();
        }
        // The Lambert branch reads the ambient colour (a shadow pass is unlit);
        // nothing reads the glow.
        uint32_t flags = 0xFFFFu;
        // Starting from 0xFFFF, lit cases must end at 0xFEFF (bit 8 cleared) and the shadow pass
        // at 0xFE7F (bit 7 cleared too).
        RyShaderObjectFlagsFromConstants(&flags, vs.constants, ps.constants);
        EXPECT_EQ(flags, 0xFFFFu & ~(1u << 8) & ~(c.request & 1 ? 1u << 7 : 0u));
        // Only a textured layer samples its texture.
        EXPECT_EQ(ps.Text().find("TEX ") != std::string::npos, c.textured) << ps.Text();
        // The world matrix sits at its fixed register in every vertex program.
        if (vs.constants) {
            Tevra::D3DXHANDLE world = vs.constants->GetConstantByName(nullptr, "world");
            ASSERT_NE(world, nullptr);
            Tevra::D3DXCONSTANT_DESC desc{};
            // Goes in as the room for descriptions and comes back as the number found.
            UINT count = 1;
            vs.constants->GetConstantDesc(world, &desc, &count);
            EXPECT_EQ(desc.RegisterIndex, 39u);
        }
        StringBufferDestroy(&vertex);
        StringBufferDestroy(&pixel);
    }
    ryShaderLevel = savedLevel;
    ryDeviceRecord.gpuVendorId = savedVendor;
    // Runs after the level is restored, so the table left for later tests matches it.
    UniformTableInitAt(ryShaderLevel);
}

} // namespace
} // namespace ry::test
