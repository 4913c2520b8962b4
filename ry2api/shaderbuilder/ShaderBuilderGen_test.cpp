/*
 * Checks the symbols that a material and a request produce, the texts generated from them, and the
 * packing of varyings into interpolators. The preamble tests write symbols into one shared builder
 * and look them up by name without parsing a source. The generation tests build on the same
 * fixture but parse small sources into builders of their own and search the resulting texts. The
 * packing tests mostly skip parsing and hand declarations straight to the emitter. Level, device
 * record, preamble inputs and uniform table are process-wide, so the preamble fixture pins them
 * before a test and puts back the level, the device fields it changed and a level 6 table
 * afterwards.
 */
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/shaderbuilder/ShaderBuilderTestSupport_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ry::test {
namespace {

// Keeps the bytes unchanged; a missing fixture reads as an empty string.
std::string ReadFixture(const char* name)
{
    std::ifstream in(SourcePath(std::string("ry2api/shaderbuilder/testdata/") + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A material with its description; B, D and environment bits are set through
// the option bits they overlay.
struct Material {
    RYMTL m{};
    // Refers into this object's own m, so m has to be declared first.
    RYMTLDESC& d = m.desc;

    // Blend mode 0 with alpha test mode 1 is what the preamble reports as OPAQUE; a zeroed
    // material is not opaque.
    Material() { SetBlend(0), SetAlphaTest(1); }
    // Copies m alone and lets d bind to the new m.desc. An implicit copy would leave d pointing at
    // the description of the source object, and changes to the copy would land there.
    Material(const Material& other) : m(other.m) {}
    Material& operator=(const Material&) = delete;
    // Returns the object, like the other setters, so that calls can be chained.
    Material& Pass(unsigned bit) { d.bitsA |= 1u << bit; return *this; }
    // The low eight bits live in the textured byte and the rest are flags counted from 0: B(0)
    // sets textured to 1, B(14) sets flag 6.
    Material& B(unsigned bit)
    {
        if (bit < 8)
            d.textured = static_cast<uint8_t>(d.textured | 1u << bit);
        else
            RyMtlSetFlag(d, bit - 8, true);
        return *this;
    }
    // D follows the 24 flags used for B, so D(5) is flag 29.
    Material& D(unsigned bit) { RyMtlSetFlag(d, bit + 24, true); return *this; }
    // The environment bits follow 32 flags of D, so Env(4) is flag 60.
    Material& Env(unsigned bit) { RyMtlSetFlag(d, bit + 56, true); return *this; }
    // Clears the four-bit field at bits 8 to 11 before setting it, so a second call replaces the
    // first. The mode is not masked and must stay below 16.
    Material& SetBlend(uint32_t mode) { m.stateA = (m.stateA & ~(15u << 8)) | mode << 8; return *this; }
    // The same for the three-bit field at bits 28 to 30; the mode must stay below 8.
    Material& SetAlphaTest(uint32_t mode) { m.stateA = (m.stateA & ~(7u << 28)) | mode << 28; return *this; }
    Material& Texture(int layer, int32_t id) { d.diffuseMapTID[layer] = id; return *this; }
};

class PreambleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLevel_ = ryShaderLevel;
        // The whole record is kept, although TearDown puts back just the three fields that are
        // changed here or in tests.
        savedDevice_ = ryDeviceRecord;
        ryDeviceRecord.gpuVendorId = 0x10DE;
        ryDeviceRecord.depthSamplingMode = 2;
        ryDeviceRecord.shadowFilterMode = 0;
        // Clears options that an earlier test may have switched on, such as those for lightmaps.
        ryShaderPreambleInputs = {};
        Level(6);
    }
    void TearDown() override
    {
        ryShaderLevel = savedLevel_;
        ryDeviceRecord.gpuVendorId = savedDevice_.gpuVendorId;
        ryDeviceRecord.depthSamplingMode = savedDevice_.depthSamplingMode;
        ryDeviceRecord.shadowFilterMode = savedDevice_.shadowFilterMode;
        // Tests may rebuild the table for another level or edit its records, so it is filled again
        // for the next one.
        UniformTableInitAt(6);
    }
    // Keeps the global level and the shared builder in step. Builders that a test makes itself
    // need their own SetShaderModel call.
    void Level(int32_t level)
    {
        ryShaderLevel = level;
        builder_.SetShaderModel(level, 8, 2);
    }
    // Writes the preamble of a request and answers the symbols.
    PreInterpretor& Preamble(const Material& mat, uint32_t request = 0)
    {
        // The builder is shared, so symbols of the previous request would otherwise still be found
        // and hide a missing define.
        builder_.interpretor.ResetSymbols();
        // The filter gets pointers to the material and is used up within this call; the symbols
        // read later belong to the interpreter.
        const ShaderMtlDescFilter filter(&mat.d, &mat.m, request, 0);
        builder_.WritePreamble(&filter, &builder_.interpretor);
        return builder_.interpretor;
    }
    // Tells three states apart: an absent symbol gives "(undefined)", one defined without a value
    // gives an empty string, and others give their value. An expected "" therefore means that the
    // symbol must exist.
    std::string Value(const char* name) const
    {
        const PreSymbol* s = builder_.interpretor.FindSymbol(name);
        return !s ? "(undefined)" : s->value ? s->value : "";
    }
    // False for an absent symbol as well as for a hidden one, so by itself it does not prove that
    // the symbol is defined.
    bool Shown(const char* name) const
    {
        const PreSymbol* s = builder_.interpretor.FindSymbol(name);
        return s && s->shown;
    }

    // One builder serves all tests of the fixture, which avoids allocating its source buffer and
    // its 778240-byte arena for each of them. It has no graph, as writing a preamble needs none.
    static inline HLSLShaderBuilder builder_{0, 1};

private:
    int32_t savedLevel_ = 0;
    RYDEVICE savedDevice_{};
};

TEST_F(PreambleTest, PlainLitOpaqueMaterialAtLevelSix)
{
    // Has a texture id but not the textured byte, which is why LAYER0_DIFFUSEENABLE is among the
    // absent symbols while the UV set of layer 0 is defined.
    Material mat;
    mat.Texture(0, 1);
    Preamble(mat);
    // The shown column matters as much as the value: shown symbols are written as #define lines
    // into the text, hidden ones steer conditions during the run.
    const struct {
        const char* name;
        const char* value;
        bool shown;
    } expected[] = {
        {"VERTEX_SHADER_VERSION", "30", false},
        {"PIXEL_SHADER_VERSION", "30", false},
        {"OPAQUE", "", false},
        {"SURFACE_TYPE", "SURFACE_SMOOTH", false},
        {"SURFACE_TYPE2", "SURFACE_SMOOTH", false},
        {"COMBINE_OP_0", "COMBINE_BASE", false},
        {"LIGHTING_MODEL", "LIGHTING_LAMBERT", false},
        {"LIGHTMAP_STAGE", "DISABLE", false},
        {"FRESNEL_STAGE", "DISABLE", false},
        {"REFRACTION_STAGE", "DISABLE", false},
        {"UVSET_COUNT", "1", true},
        {"LAYER0_UVSET", "varying_uvSet0", true},
        {"varying_uvSet0_source", "vs_uvSet0", true},
        {"FUNC_UVSET_0", "UVSET_ANIMATION", false},
        {"HDR_OUTPUT", "", false},
        {"RENDER_TARGET_COUNT", "1", true},
        {"SHADERTYPE_CUSTOM", "", false},
        {"BACKBUFFER_INVERTED", "", false},
        {"LIGHTING_LIGHTS_COUNT", "2", false},
        {"COLOR_FACTOR", "2.0", true},
        {"HLSL_LANGUAGE", "", false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Value(e.name), e.value);
        EXPECT_EQ(Shown(e.name), e.shown);
    }
    // Looks for symbols that belong to other blend modes, vendors and passes and must not leak
    // into a plain lit material.
    for (const char* absent : {"ALPHA_BLENDED", "ATI", "FORCE_ALPHA_TO_ONE", "MRT_ALPHABLEND", "RENDER_FOR_SHADOW",
                               "LAYER0_DIFFUSEENABLE", "DEFERRED_MATERIAL", "ENVMAP_STAGE"})
        EXPECT_EQ(Value(absent), "(undefined)") << absent;
}

TEST_F(PreambleTest, ShaderVersionsByLevel)
{
    // Vertex and pixel versions part at level 2, with 20 against 14, and levels 4 and 5 share 21.
    const struct {
        int32_t level;
        const char* vs;
        const char* ps;
    } cases[] = {{2, "20", "14"}, {3, "20", "20"}, {4, "21", "21"}, {5, "21", "21"}, {6, "30", "30"}};
    for (const auto& c : cases) {
        // Also hands the level to the shared builder, whose interpreter would otherwise keep the
        // previous one.
        Level(c.level);
        Preamble(Material());
        EXPECT_EQ(Value("VERTEX_SHADER_VERSION"), c.vs) << c.level;
        EXPECT_EQ(Value("PIXEL_SHADER_VERSION"), c.ps) << c.level;
    }
}

TEST_F(PreambleTest, TextureCoordinateSetsPackAtLowLevelsExceptParallax)
{
    // Surface map and layer 0 both read set 1. At level 2 they get slots 0 and 1 with the same
    // source, so the count is 2; at level 3 they share slot 0 and the count is 1. A vertex-texture
    // normal map in front pushes a normal map to slot 1 and layer 0 to slot 2, whereas a parallax
    // map stays in slot 0.
    const struct {
        const char* what;
        int32_t level;
        unsigned surfaceBit;
        bool vtfNormal;
        const char* surface;
        const char* layer0;
        const char* slot1Source;
        const char* count;
    } cases[] = {
        {"normal map and layer 0 on set 1 at level 2", 2, 8, false, "varying_uvSet0", "varying_uvSet1", "vs_uvSet0", "2"},
        {"the same at level 3 shares the slot", 3, 8, false, "varying_uvSet0", "varying_uvSet0", "(undefined)", "1"},
        {"normal map behind a vertex-texture normal map moves", 2, 8, true, "varying_uvSet1", "varying_uvSet2",
         "vs_uvSet0", "3"},
        {"parallax map keeps its slot", 2, 9, true, "varying_uvSet0", "varying_uvSet1", "vs_uvSet0", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Level(c.level);
        Material mat;
        // Bit 8 selects the normal map and bit 9 the parallax map; both take their set from
        // bytes6[0].
        mat.Texture(0, 1).B(c.surfaceBit);
        mat.d.bytes6[0] = 1; // normal map on set 1
        if (c.vtfNormal) {
            // The feature needs both its bit and a set number, here set 1 again, so that a new
            // slot cannot be explained by a new source set.
            mat.B(22);
            mat.d.bytes6[5] = 1; // vertex-texture set 1
        }
        Preamble(mat);
        EXPECT_EQ(Value("SURFACE_UVSET"), c.surface);
        EXPECT_EQ(Value("LAYER0_UVSET"), c.layer0);
        EXPECT_EQ(Value("varying_uvSet1_source"), c.slot1Source);
        EXPECT_EQ(Value("UVSET_COUNT"), c.count);
    }
}

TEST_F(PreambleTest, LayersAndCombineOperations)
{
    Material mat;
    // Bits 14, 15 and 16 switch on layers 1, 2 and 3, which are blended over the base layer 0.
    mat.Texture(0, 1).Texture(1, 2).Texture(2, 3).B(14).B(15).B(16).Pass(9);
    // The operations are stored from layer 1 on, so index 0 belongs to layer 1. Value 2 comes out
    // as COMBINE_ADD and value 4 as COMBINE_MULTIPLY.
    mat.d.bytes4[0] = 2;
    // This operation drops layer 2 altogether, although its bit and its texture are set; the layer
    // behind it keeps its number.
    mat.d.bytes4[1] = RY_REMOVED_BLEND;
    mat.d.bytes4[2] = 4;
    mat.d.bytes6[2] = 2; // layer 1 on set 2
    Preamble(mat);
    EXPECT_EQ(Value("COMBINE_OP_1"), "COMBINE_ADD");
    EXPECT_TRUE(Shown("COMBINE_OP_1"));
    EXPECT_EQ(Value("LAYER1_UVSET"), "varying_uvSet1");
    EXPECT_EQ(Value("LAYER1_ALPHA"), "");
    EXPECT_EQ(Value("LAYER1_COLORSET"), "varying_colorSet1");
    for (const char* absent : {"COMBINE_OP_2", "LAYER2_UVSET", "LAYER2_DIFFUSEENABLE", "LAYER2_ALPHA"})
        EXPECT_EQ(Value(absent), "(undefined)") << absent;
    EXPECT_EQ(Value("COMBINE_OP_3"), "COMBINE_MULTIPLY");
    // Layer 3 has no texture of its own.
    EXPECT_EQ(Value("LAYER3_DIFFUSEENABLE"), "");
    // Two slots suffice: layer 0 uses the first, and layer 1, on set 2, takes the second.
    EXPECT_EQ(Value("UVSET_COUNT"), "2");
}

TEST_F(PreambleTest, MotionBlurPassEndsEarly)
{
    Level(5);
    Material opaque;
    opaque.Texture(0, 1);
    // Brings in COMPUTE_PREVIOUS_WORLD_POS, which is expected below.
    opaque.m.prevWorldPosition = 1;
    Preamble(opaque, 0x20);
    EXPECT_EQ(Value("MOTION_BLUR_PASS"), "");
    // The sample count of the material is still 0 here and is written as 1.
    EXPECT_EQ(Value("MOTION_BLUR_SAMPLES"), "1");
    EXPECT_EQ(Value("RENDER_TARGET_COUNT"), "1");
    EXPECT_EQ(Value("LIGHTING_STAGE"), "DISABLE");
    EXPECT_EQ(Value("COMPUTE_PREVIOUS_WORLD_POS"), "");
    // The layer symbols are absent because the preamble of this pass stops before them.
    EXPECT_EQ(Value("COMBINE_OP_0"), "(undefined)");
    EXPECT_EQ(Value("MOTION_BLUR_TEXTURED_ALPHA_CLIP"), "(undefined)");

    // The copy keeps the texture and the previous-position flag but has its own description and
    // state, so the opaque material stays unchanged.
    Material blended = opaque;
    blended.SetBlend(3);
    blended.m.motionBlurSamples = 6;
    Preamble(blended, 0x20);
    EXPECT_EQ(Value("MOTION_BLUR_SAMPLES"), "6");
    // A blended material needs its texture for the clip, so the pass defines one UV set after all,
    // with the swizzle already in the value.
    EXPECT_TRUE(Shown("MOTION_BLUR_TEXTURED_ALPHA_CLIP"));
    EXPECT_EQ(Value("LAYER0_UVSET_VAL"), "varying_uvSet0.xy");
    EXPECT_EQ(Value("UVSET_COUNT"), "1");
    EXPECT_FALSE(Shown("FUNC_UVSET_0"));
    EXPECT_EQ(Value("HDR_OUTPUT"), "(undefined)");
}

TEST_F(PreambleTest, ShadowPasses)
{
    Material tested;
    // Bit 0 sets the textured byte; together with the texture id it gives the alpha-tested variant
    // of the pass.
    tested.Texture(0, 1).B(0);
    ryDeviceRecord.depthSamplingMode = 0;
    // Request bit 0 asks for the shadow pass and bit 1 for the dual paraboloid form. With depth
    // sampling mode 0 the depth goes to colour target 0.
    Preamble(tested, 0x01 | 0x02);
    EXPECT_EQ(Value("RENDER_FOR_SHADOW"), "");
    EXPECT_EQ(Value("RENDER_FOR_SHADOW_ALPHATESTED"), "");
    EXPECT_EQ(Value("LAYER0_UVSET"), "varying_uvSet0");
    EXPECT_EQ(Value("DEPTHRT_OUTPUT"), "0");
    EXPECT_EQ(Value("GENERATE_DUAL_PARABOLOID_SHADOWMAP"), "");
    EXPECT_EQ(Value("LIGHTING_MODEL"), "DISABLE");
    EXPECT_EQ(Value("FRESNEL_STAGE"), "DISABLE");

    // The counterpart without the textured byte: the pass then needs no layer and no texture
    // coordinates.
    Material plain;
    plain.Texture(0, 1);
    ryDeviceRecord.depthSamplingMode = 2;
    Preamble(plain, 0x01);
    EXPECT_EQ(Value("LAYER0_UVSET"), "(undefined)");
    EXPECT_EQ(Value("COMBINE_OP_0"), "(undefined)"); // layer 0 absent without the byte
    // With depth sampling mode 2 this plain shadow pass writes no depth into a colour target.
    EXPECT_EQ(Value("DEPTHRT_OUTPUT"), "(undefined)");
    // A cube shadow map does write depth to target 0, even though the sampling mode is still 2.
    Preamble(plain, 0x01 | 0x08);
    EXPECT_EQ(Value("DEPTHRT_OUTPUT"), "0");
    EXPECT_EQ(Value("GENERATE_CUBE_SHADOWMAP"), "");
}

TEST_F(PreambleTest, DeferredLightmappedAndLitVariants)
{
    ryDeviceRecord.depthSamplingMode = 0;
    Material mat;
    mat.Texture(0, 1).D(2).B(11);
    mat.d.layerCount = 2; // lightmap on set 2
    // Request bit 4 selects the deferred pass. Depth, albedo and normal go to targets 1, 2 and 3,
    // and the count of 4 includes target 0.
    Preamble(mat, 0x10);
    EXPECT_EQ(Value("DEFERRED_MATERIAL"), "");
    EXPECT_EQ(Value("ALBEDO_OUTPUT"), "2");
    EXPECT_EQ(Value("NORMAL_OUTPUT"), "3");
    EXPECT_EQ(Value("NORMAL_OUTPUT_IS_NULL"), "");
    EXPECT_EQ(Value("DEPTHRT_OUTPUT"), "1");
    EXPECT_EQ(Value("RENDER_TARGET_COUNT"), "4");
    EXPECT_EQ(Value("LIGHTING_MODEL"), "LIGHTING_PHONG");
    EXPECT_EQ(Value("LIGHTMAP_STAGE"), "LIGHTMAP_SMOOTH_PHONG");
    EXPECT_EQ(Value("LIGHTMAP_UVSET"), "varying_uvSet0");
    EXPECT_EQ(Value("REFLECTIVITY_STAGE"), "");
    EXPECT_EQ(Value("SPECULAR_SPECULARENABLE"), "");

    // The option is read whenever a preamble is written, so the same material changes from the
    // smooth to the directional lightmap.
    ryShaderPreambleInputs.directionalLightmapOption = 1;
    Preamble(mat);
    EXPECT_EQ(Value("LIGHTMAP_STAGE"), "LIGHTMAP_DIRECTIONAL_PHONG");
    // Adds to the directional option, which is still on: the stage stays directional and falls
    // from Phong to Lambert.
    ryShaderPreambleInputs.lightmapToDiffuseOption = 1;
    Preamble(mat);
    EXPECT_EQ(Value("LMAPTODIFFUSEHACK"), "");
    EXPECT_EQ(Value("LIGHTMAP_STAGE"), "LIGHTMAP_DIRECTIONAL_LAMBERT");
}

TEST_F(PreambleTest, SymbolRulesByFeatureBits)
{
    // One row of feature bits and the symbols they decide. The bit numbers are those of the
    // Material helpers, and symbols not listed are left unchecked.
    struct Case {
        const char* what;
        std::vector<unsigned> b, d, env;
        uint32_t request;
        std::vector<std::pair<const char*, const char*>> expected; // "(undefined)" for absent
    };
    // Several rows share bits to show which one wins. B 20 alone disables lighting, but with
    // environment bit 6 it gives LIGHTING_EMISSIVE; B 18 gives glass refraction with D 5 and water
    // together with B 17. The last row sets bits that other rows use for environment maps,
    // refraction, dapple and glow, and expects the shadow pass to drop them.
    const Case cases[] = {
        {"cube environment map with phong specular", {13}, {5}, {}, 0,
         {{"ENVMAP_STAGE", "ENVMAP_CUBE"}, {"SPECULAR_STAGE", "SPECULAR_PHONG"}, {"REFLECTIVITY_STAGE", ""},
          {"SPECULAR_SPECULARENABLE", ""}, {"FRESNEL_STAGE", "DISABLE"}}},
        {"shine map counts as an environment", {23}, {}, {}, 0,
         {{"ENVMAP_STAGE", "PS2_SHINEMAP"}, {"REFLECTIVITY_STAGE", ""}}},
        {"fresnel with a factor below one", {10, 11}, {}, {}, 0,
         {{"FRESNEL_STAGE", "FRESNEL_PERPIXEL"}, {"LIGHTING_MODEL", "LIGHTING_PHONG"}}},
        {"edge alpha fresnel", {}, {17, 18, 20}, {}, 0,
         {{"FRESNEL_STAGE", "FRESNEL_PERPIXEL"}, {"FRESNEL_EDGE_ALPHA", ""}, {"FRESNEL_FIN_ALPHA", ""},
          {"FRESNEL_CENTRE_ALPHA", ""}}},
        {"water refraction", {17, 18}, {}, {}, 0,
         {{"REFRACTION_STAGE", "REFRACTION_WATER"}, {"HORIZONTAL_ONLY_REFRACTION", ""},
          {"FUNC_computeWorldPosition", "VERTEX_TRANSFORM_WATER"}}},
        {"glass refraction", {18}, {5}, {}, 0, {{"REFRACTION_STAGE", "REFRACTION_GLASS"}}},
        {"skin lighting", {}, {}, {5}, 0,
         {{"LIGHTING_MODEL", "LIGHTING_SKIN"}, {"INDEPENDENT_SPECULAR", ""}}},
        {"emissive wins over unlit", {20}, {}, {6}, 0, {{"LIGHTING_MODEL", "LIGHTING_EMISSIVE"}}},
        {"unlit", {20}, {}, {}, 0, {{"LIGHTING_MODEL", "DISABLE"}}},
        {"anisotropic with flip", {12}, {1}, {}, 0, {{"LIGHTING_MODEL", "LIGHTING_ANISO"}, {"ANISO_FLIP", ""}}},
        {"kubo shader type", {}, {6}, {}, 0,
         {{"SHADERTYPE_KUBO", ""}, {"KUBO", ""}, {"SHADERTYPE_CUSTOM", "(undefined)"}, {"ENVMAP_STAGE", "ENVMAP_CUBE"}}},
        {"fog, dapple, glow and double-range maps", {19, 24, 29}, {9, 16, 25}, {4}, 0,
         {{"FOG_STAGE", "FOG_VERTEX_PLANAR_EXPONENTIAL2"}, {"DAPPLE", ""}, {"GLOW", ""},
          {"DOUBLE_RANGE_NORMAL_MAP_1", ""}, {"DOUBLE_RANGE_NORMAL_MAP_2", ""}, {"DONT_RECEIVE_SHADOW", ""},
          {"FLIP_PARALLAX", ""}}},
        {"receiving shadows with depth textures", {}, {}, {}, 0x04,
         {{"USE_SHADOWMAP", ""}, {"CASCADE", ""}, {"_DEPTH_BOTH_ARG", ""}, {"NVIDIA_SHADOWS", ""}}},
        {"forward lights", {}, {}, {}, 0x80, {{"USE_FORWARD_DYNAMIC_LIGHTS", ""}, {"USE_FORWARD_DIRECTIONAL_LIGHT", ""},
                                              {"USE_FORWARD_POINT_LIGHT", "(undefined)"}}},
        {"low cost", {}, {}, {}, 0x40, {{"LOW_COST_SHADER", ""}}},
        {"shadow passes drop the lit features", {13, 18, 24, 29}, {4}, {4}, 0x01,
         {{"ENVMAP_STAGE", "(undefined)"}, {"REFRACTION_STAGE", "DISABLE"}, {"GLOW", "(undefined)"},
          {"DAPPLE", "(undefined)"}, {"FOG_STAGE", "(undefined)"}, {"FRACTAL", "(undefined)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new material for each row, so no bits carry over from the one before.
        Material mat;
        mat.Texture(0, 1);
        // Set for all rows, though the row about a factor below one is the one named after it.
        mat.d.shading[3] = 0.5f; // the fresnel factor
        // The first byte turns on the directional forward light and the second, left at 0, keeps
        // the point light undefined. This takes effect in the row with request 0x80.
        mat.d.bytes3[0] = 1;     // the directional forward light
        mat.d.bytes3[1] = 0;
        for (unsigned bit : c.b)
            mat.B(bit);
        for (unsigned bit : c.d)
            mat.D(bit);
        for (unsigned bit : c.env)
            mat.Env(bit);
        Preamble(mat, c.request);
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(Value(name), value) << name;
    }
}

TEST_F(PreambleTest, PreambleOfADescriptionAloneUsesANeutralMaterial)
{
    Material mat;
    mat.Texture(0, 1);
    // This test bypasses the Preamble helper, so it has to clear the shared symbols itself.
    builder_.interpretor.ResetSymbols();
    // Passes the description alone; the blend and alpha test state that the Material constructor
    // set is not seen.
    builder_.WritePreambleForDesc(&mat.d, &builder_.interpretor);
    EXPECT_EQ(Value("VERTEX_SHADER_VERSION"), "30");
    EXPECT_EQ(Value("LAYER0_UVSET"), "varying_uvSet0");
    // Added by the HLSL override, so finding it proves that the whole preamble ran and not just
    // the base part.
    EXPECT_EQ(Value("COLOR_FACTOR"), "2.0");
    // The neutral material is neither opaque nor blended.
    EXPECT_EQ(Value("OPAQUE"), "(undefined)");
    EXPECT_EQ(Value("ALPHA_BLENDED"), "(undefined)");
}

TEST_F(PreambleTest, BrokenDescriptionsDefineNoSlotInsteadOfReadingOutsideTheTables)
{
    Material mat;
    mat.Texture(0, 1).B(8).B(14);
    // Sets are numbered from 1, so 0 names none. The surface type is still defined and just its UV
    // set is left out.
    mat.d.bytes6[0] = 0;  // normal map without a set
    // An operation outside the known range gives DISABLE for layer 1.
    mat.d.bytes4[0] = 9;  // combine operation out of range
    Preamble(mat);
    EXPECT_EQ(Value("SURFACE_TYPE"), "SURFACE_NORMAL_MAP");
    EXPECT_EQ(Value("SURFACE_UVSET"), "(undefined)");
    EXPECT_EQ(Value("COMBINE_OP_1"), "DISABLE");
}

// ---------------------------------------------------------------------------
// Generation

class GenerateTest : public PreambleTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because it pins the level and device values that generation
        // depends on.
        PreambleTest::SetUp();
        // The starting size is less than the material texts need, so the buffers have to grow
        // while they are written.
        StringBufferCreate(&vertex_, 256);
        StringBufferCreate(&pixel_, 256);
    }
    void TearDown() override
    {
        StringBufferDestroy(&vertex_);
        StringBufferDestroy(&pixel_);
        // The base comes last here, in the reverse order of SetUp.
        PreambleTest::TearDown();
    }
    // Takes the builder as an argument because the shared one has no graph. Both outputs restart
    // at length 0 on each call, so a test may generate repeatedly.
    void Generate(ShaderBuilderGen& b, const Material& mat, uint32_t request = 0)
    {
        const ShaderMtlDescFilter filter(&mat.d, &mat.m, request, 0);
        ShaderBuilderGen::Generate(&b, &filter, &vertex_, &pixel_);
    }
    // Built from the length and not up to the first zero, so the terminator that Generate counts
    // is part of the string and can be checked.
    std::string VertexText() const { return std::string(vertex_.buffer, static_cast<size_t>(vertex_.length)); }
    std::string PixelText() const { return std::string(pixel_.buffer, static_cast<size_t>(pixel_.length)); }

    StringBuffer vertex_{};
    StringBuffer pixel_{};
};

TEST_F(GenerateTest, TextsBeginWithTheShownDefinesAndTheReserveLine)
{
    FileLayerRoot root;
    root.Write("shaders\\surface.fxh", ReadFixture("surface.fxh"));
    HLSLShaderBuilder b(0, 1);
    // Without the path set before Parse, the include written above could not be found in its
    // folder.
    b.SetSearchPaths("shaders");
    const std::string source = ReadFixture("material.fx");
    b.Parse(source.c_str(), static_cast<int32_t>(source.size()));
    // May follow Parse, since the level goes to the interpreter and is needed only when text is
    // generated.
    b.SetShaderModel(6, 8, 2);
    Material mat;
    mat.Texture(0, 1);
    Generate(b, mat);
    const std::string v = VertexText(), p = PixelText();
    // Shown defines are written before all other text, so the vertex text has to start with
    // exactly these two lines.
    const std::string head = "#define varying_uvSet0_source vs_uvSet0\r\n#define LAYER0_UVSET varying_uvSet0\r\n";
    EXPECT_EQ(v.substr(0, head.size()), head);
    // The reserve line follows the last define directly. Its size is the highest vertex register
    // plus one, so 251 stands for c250.
    EXPECT_NE(v.find("#define RENDER_TARGET_COUNT 1\r\n#define COLOR_FACTOR 2.0\r\nuniform float4 reserve[251] : c0;\r\n"),
              std::string::npos);
    // The pixel stage has its own register range, which ends at c71 here.
    EXPECT_NE(p.find("uniform float4 reserve[72] : c0;\r\n"), std::string::npos);
    EXPECT_EQ(v.back(), '\0');
    EXPECT_EQ(p.back(), '\0');
    // Hidden defines steer conditions but are not written.
    EXPECT_EQ(v.find("#define LIGHTING_LAMBERT"), std::string::npos);
    EXPECT_NE(v.find("#define STATIC static\r\n"), std::string::npos);
    // The include's Lambert branch pulled in the ambient colour.
    EXPECT_NE(p.find("return c * ambientColor;"), std::string::npos);
    EXPECT_NE(p.find("ambientColor" + std::string(44, ' ') + ": c15;\r\n"), std::string::npos) << p;
    // Lists the attributes that the material uses, each behind a USE_ define that the source can
    // test.
    EXPECT_NE(v.find("struct VertexInput { \r\n\t#define USE_attribute_position\r\n\tfloat4 position: ATTR0;\r\n"
                     "\t#define USE_attribute_vs_uvSet0\r\n\tfloat2 vs_uvSet0: ATTR5;\r\n};\r\n"),
              std::string::npos)
        << v;
    // A used local becomes a member of a static struct, and a macro with the plain name lets the
    // shader code read it without knowing about the struct.
    EXPECT_NE(v.find("struct VertexLocalVars\r\n{\r\n\tfloat4 m_worldPos;\r\n};\r\nSTATIC VertexLocalVars vs_local_vars;\r\n"
                     "#define USE_worldPos\r\n#define worldPos vs_local_vars.m_worldPos\r\n"),
              std::string::npos);
    EXPECT_NE(p.find("struct FragmentLocalVars\r\n{\r\n\tfloat4 m_albedo;\r\n};\r\n"), std::string::npos);
    // Names are right-aligned in a column 36 wide, hence 31 blanks before the five letters of
    // "world". The register c39 is part of the exact match.
    const std::string worldLine = "       uniform float4x4    " + std::string(31, ' ') + "world" + std::string(6, ' ') +
                                  "  " + std::string(36, ' ') + ": c39;\r\n";
    EXPECT_NE(v.find(worldLine), std::string::npos) << v;
    // In the pixel text the vertex uniform has no register.
    const std::string worldInPixel = "       uniform float4x4    " + std::string(31, ' ') + "world" + std::string(6, ' ') +
                                     "  " + std::string(36, ' ') + ";\r\n";
    EXPECT_NE(p.find(worldInPixel), std::string::npos);
    EXPECT_NE(v.find("\t#define hpos vout._hpos\r\n\tfloat4 _hpos: POSITION;\r\n"), std::string::npos);
    // The varying is a macro for a swizzle of a shared interpolator; with just two components
    // taken, the member is declared as float2.
    EXPECT_NE(v.find("\t#define varying_uvSet0 vout.texcoord0.xy\r\n"), std::string::npos);
    EXPECT_NE(v.find("\tfloat2 texcoord0: TEXCOORD0;\r\n"), std::string::npos);
    EXPECT_EQ(v.find("varying_uvSet1 vout"), std::string::npos); // not used
}

TEST_F(GenerateTest, ReserveIsEmptyWithoutVertexUniformsAndGenerationNeedsAGraph)
{
    HLSLShaderBuilder b(0, 1);
    // Parse has not run yet, so the graph is null and generation must stop with this message.
    EXPECT_NE(FatalText([&] { Generate(b, Material()); }).find("shaderGraph"), std::string::npos);
    // The length of -1 makes the parser measure the string itself.
    b.Parse("body\n", -1);
    // Takes the vertex bit from all records, so no vertex register is found and the highest stays
    // at -1, which gives reserve[0]. It must follow the builder's construction, which fills the
    // table anew.
    for (RyUniformRecord& r : ryUniformTable)
        r.scope &= ~1;
    Generate(b, Material());
    EXPECT_NE(VertexText().find("uniform float4 reserve[0] : c0;\r\nbody\n"), std::string::npos);
    // The graph exists by now, so the check for the filter is the one that fires.
    EXPECT_NE(FatalText([&] { ShaderBuilderGen::Generate(&b, nullptr, &vertex_, nullptr); }).find("descFilter"),
              std::string::npos);
}

TEST_F(GenerateTest, LevelTwoPixelUniformsAboveRegisterSevenAreLeftOut)
{
    Level(2);
    // Rebuilds the shared table for level 2, where the register limits of pixel uniforms differ.
    UniformTableInitAt(2);
    HLSLShaderBuilder b(0, 1);
    // The anchor stands before the uses. Their declarations can still appear there because
    // Generate collects uses in earlier runs.
    b.Parse("#pragma ry2_anchorPoint(uniform)\n#pragma ry2_use(uniform, fog_color)\n#pragma ry2_use(uniform, time)\n", -1);
    b.SetShaderModel(2, 8, 2);
    Generate(b, Material());
    const std::string p = PixelText();
    // Register 2 is within reach of the level 2 pixel stage, so this uniform stays.
    EXPECT_NE(p.find("fog_color" + std::string(6, ' ') + "  " + std::string(36, ' ') + ": c2;"), std::string::npos) << p;
    EXPECT_EQ(p.find(" time"), std::string::npos);
    // The limit concerns the pixel text alone; the vertex text still declares the same uniform.
    EXPECT_NE(VertexText().find(" time"), std::string::npos);
}

// The emitter places the varyings in declaration order; the list is set here
// directly so that any order can be tried.
class VaryingPackingTest : public ::testing::Test {
protected:
    // Runs the vertex output emitter on a hand-made list. Each pair gives the type and the
    // semantic number of one varying, named v0, v1 and so on in list order.
    std::string Emit(int32_t level, std::vector<std::pair<int32_t, int32_t>> varyings, int32_t colours = 2)
    {
        PreInterpretor in(1);
        in.level = level;
        in.colourInterpolators = colours;
        // Sized in full before the loop, because the interpreter stores pointers to the elements.
        std::vector<PreDeclaration> records(varyings.size());
        names_.clear();
        // The records keep c_str() pointers into these strings. Growth of the vector would move
        // the strings and leave earlier pointers dangling.
        names_.reserve(varyings.size());
        for (size_t i = 0; i < varyings.size(); ++i) {
            names_.push_back("v" + std::to_string(i));
            records[i] = {PRE_KIND_VARYING, varyings[i].first, -1, names_[i].c_str(), varyings[i].second, nullptr, -1, -1, 1, 1};
            in.variables[in.variablesCount++] = &records[i];
        }
        StringBuffer out{};
        StringBufferCreate(&out, 64);
        in.EmitVertexOutput(&out);
        // Copied out before the buffer is destroyed.
        const std::string text = Text(out);
        StringBufferDestroy(&out);
        return text;
    }
    std::vector<std::string> names_;
};

TEST_F(VaryingPackingTest, DefaultVaryingsShareRegistersAboveLevelTwo)
{
    // Two float2 fill xy and zw of the first register, and the float3 opens a second one that is
    // declared just three components wide.
    const std::string three = Emit(3, {{RY_STYPE_FLOAT2, 1}, {RY_STYPE_FLOAT2, 1}, {RY_STYPE_FLOAT3, 1}});
    EXPECT_NE(three.find("\t#define v0 vout.texcoord0.xy\r\n"), std::string::npos);
    EXPECT_NE(three.find("\t#define v1 vout.texcoord0.zw\r\n"), std::string::npos);
    EXPECT_NE(three.find("\t#define v2 vout.texcoord1.xyz\r\n"), std::string::npos);
    EXPECT_NE(three.find("\tfloat4 texcoord0: TEXCOORD0;\r\n\tfloat3 texcoord1: TEXCOORD1;\r\n};\r\n"), std::string::npos);

    // At level 2 the second float2 may not use zw and opens a register of its own, while the
    // single float still fits into z of the first. Both registers are declared as float4, whatever
    // is used of them.
    const std::string two = Emit(2, {{RY_STYPE_FLOAT2, 1}, {RY_STYPE_FLOAT2, 1}, {RY_STYPE_FLOAT, 1}});
    EXPECT_NE(two.find("\t#define v0 vout.texcoord0.xy\r\n"), std::string::npos);
    EXPECT_NE(two.find("\t#define v1 vout.texcoord1.xy\r\n"), std::string::npos);
    EXPECT_NE(two.find("\t#define v2 vout.texcoord0.z\r\n"), std::string::npos);
    EXPECT_NE(two.find("\tfloat4 texcoord0: TEXCOORD0;\r\n\tfloat4 texcoord1: TEXCOORD1;\r\n"), std::string::npos);
}

TEST_F(VaryingPackingTest, ColoursPositionsAndGenericTexcoords)
{
    // The two colour interpolators go to v0 and v1. The third colour falls back to xyz of the
    // first texture coordinate; the one component left there is too small for the float2 v5, which
    // starts the next register.
    const std::string text = Emit(6, {{RY_STYPE_FLOAT4, 9}, {RY_STYPE_FLOAT4, 9}, {RY_STYPE_FLOAT3, 9},
                                      {RY_STYPE_FLOAT4, 2}, {RY_STYPE_FLOAT, 12}, {RY_STYPE_FLOAT2, 13}});
    EXPECT_NE(text.find("\t#define v0 vout._v0\r\n\tfloat4 _v0: COLOR0;\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tfloat4 _v1: COLOR1;\r\n"), std::string::npos);
    // A third colour takes a texture coordinate.
    EXPECT_NE(text.find("\t#define v2 vout.texcoord0.xyz\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tfloat4 _v3: POSITION;\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tfloat _v4: FOG;\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t#define v5 vout.texcoord1.xy\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t#define USE_v5\r\n"), std::string::npos);
}

TEST_F(VaryingPackingTest, SortedDeclarationsPlaceTheLargerVaryingFirst)
{
    // This fixture pins nothing, so the test fills the shared table itself.
    UniformTableInitAt(6);
    HLSLShaderBuilder b(0, 1);
    // Declared as float2, float2, float3. In that order a and b would fill the first register;
    // sorting moves c to the front, and a and b then share the second.
    b.Parse("#pragma ry2_declare(varying, float2, a, default)\n#pragma ry2_declare(varying, float2, b, default)\n"
            "#pragma ry2_declare(varying, float3, c, default)\n#pragma ry2_use(varying, a)\n"
            "#pragma ry2_use(varying, b)\n#pragma ry2_use(varying, c)\n#pragma ry2_anchorPoint(varying)\n", -1);
    b.SetShaderModel(3, 8, 2);
    RYMTL m{};
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    StringBuffer out{};
    StringBufferCreate(&out, 64);
    // A null pixel output skips that stage.
    ShaderBuilderGen::Generate(&b, &filter, &out, nullptr);
    const std::string text = Text(out);
    EXPECT_NE(text.find("\t#define c vout.texcoord0.xyz\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t#define a vout.texcoord1.xy\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t#define b vout.texcoord1.zw\r\n"), std::string::npos);
    StringBufferDestroy(&out);
}

TEST(ShaderModelTest, CentroidSuffixByNamingModeAndLevel)
{
    // Both conditions are needed: naming mode 0 loses the suffix at level 2, and mode 1 has none
    // even at level 6.
    const struct {
        int32_t namingMode, level;
        const char* suffix;
    } cases[] = {{0, 2, ""}, {0, 3, "_centroid"}, {0, 6, "_centroid"}, {1, 3, ""}, {1, 6, ""}};
    for (const auto& c : cases) {
        HLSLShaderBuilder b(0, c.namingMode);
        b.SetShaderModel(c.level, 8, 2);
        EXPECT_STREQ(b.interpretor.centroidSuffix, c.suffix) << c.namingMode << "/" << c.level;
        // Depends on the naming mode alone, so it stays the same for all levels of a mode.
        EXPECT_STREQ(b.interpretor.registerFormat, c.namingMode == 1 ? ": c%d" : ": register(c%d)");
    }
}

} // namespace
} // namespace ry::test
