/*
 * Checks the material states and the lightmap and shadow bindings by reading back the calls a
 * recording device received. The fixture installs that device, turns state caching off and gives
 * each test a blank material and device record. Tests then set the engine globals they need, call
 * one function, and compare render states, textures or constant registers. Shader uniforms and
 * shadow filter passes are counted by the test doubles instead.
 */
#include "ry2api/ry3d/PC/rymtl_dlist.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Owns the recording device that the global ryDevice points to during a test. TearDown clears that
// pointer and the lightmap pointers, since they may refer to objects that die with the test.
class MaterialStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rytest::Doubles().Reset();
        ryDevice = &device_;
        RyStateCacheReset();
        ryStateCacheEnabled = 0; // every state reaches the device
        savedHires_ = RyEngineSettings.useHires;
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.targetCount = 3;
        ryDepthOnlyPass = 0;
        // The two views differ on purpose: equal values would send forward rendering down the
        // selected-view branch, which ignores the material's flags.
        ryRenderCamera.drawnView = 0;
        rySelectedView = 1;
        material_ = RYMTL{};
    }
    void TearDown() override
    {
        ryDevice = nullptr;
        ryStateCacheEnabled = 1;
        RyEngineSettings.useHires = savedHires_;
        ryDeviceRecord = RYDEVICE{};
        ryCurrentLightmap = nullptr;
        ryLastBoundLightmap = nullptr;
        ryCurrentMaterial = nullptr;
    }
    rytest::RecordingDevice device_;
    uint8_t savedHires_ = 0;
    RYMTL material_;
};

TEST_F(MaterialStatesTest, StencilReferenceCodesTheMaterial)
{
    RyEngineSettings.useHires = 1;
    struct Case {
        float surfaceB;
        unsigned flag; // 0: none
        uint64_t ref;
    } cases[] = {{0.0f, 12, 64}, {0.5f, 0, 1}, {100.0f, 0, 63}, {0.0f, 0, 0}, {50.0f, 40, 32 + 128}};
    // Traced cases: 0.5 scales to 0 and is raised to 1; 100 scales to 63.5 and is cut to 63; 50
    // gives 32, and flag 40 adds 128. Flag 12 alone gives 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surfaceB);
        device_.Clear();
        // A fresh material each round keeps the flag of one case from adding its bit to the next.
        material_ = RYMTL{};
        material_.desc.surface[5] = c.surfaceB;
        if (c.flag)
            RyMtlSetFlag(material_.desc, c.flag, true);
        RyMtlApplyStates(&material_);
        EXPECT_EQ(device_.LastRenderState(D3DRS_STENCILREF), c.ref);
        EXPECT_EQ(device_.LastRenderState(D3DRS_STENCILFUNC), 8u);
    }
}

TEST_F(MaterialStatesTest, ColourWritesByTargetCountAndBlending)
{
    RyEngineSettings.useHires = 1;
    // With one target, the masks of targets 1 to 3 must not be sent at all. The value ~0 below is
    // what the recorder reports for a state it never received.
    ryDeviceRecord.targetCount = 1;
    RyMtlApplyStates(&material_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE), 15u);
    for (DWORD state : {D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3})
        EXPECT_EQ(device_.LastRenderState(state), ~0ull);

    // A blended material with a full colour mask writes nothing to target 0.
    device_.Clear();
    ryDeviceRecord.targetCount = 4;
    RyMtlSetAlphaMode(material_, 2);
    material_.colourMask = 0x00FFFFFF;
    RyMtlApplyStates(&material_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE), 0u);
    // Without a depth texture target 1 is the third state, target 3 the first.
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE3), 8u);
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE1), 7u);
}

// Three steps on one material: an unselected view writes colour only (7), selecting view 0 opens
// all channels (15), and flag 53 then raises the stencil reference to 128.
TEST_F(MaterialStatesTest, ForwardRenderingWritesTheSelectedViewFully)
{
    RyEngineSettings.useHires = 0;
    RyMtlApplyStates(&material_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE), 7u);
    rySelectedView = 0;
    RyMtlApplyStates(&material_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE), 15u);
    RyMtlSetFlag(material_.desc, 53, true);
    RyMtlApplyStates(&material_);
    EXPECT_EQ(device_.LastRenderState(D3DRS_STENCILREF), 128u);
}

TEST_F(MaterialStatesTest, AMaskOtherThanAllOrNothingIsReported)
{
    // Red alone is neither 0 nor 0x00FFFFFF. The check runs before the choice between forward and
    // deferred, so the test does not need to set useHires.
    material_.colourMask = 0x00FF0000;
    std::string text = ry::test::FatalText([&] { RyMtlApplyStates(&material_); });
    EXPECT_NE(text.find("ry3d/PC/rymtl_dlist"), std::string::npos);
    EXPECT_NE(text.find("mask == 0x00FFFFFF || mask == 0x0000000"), std::string::npos);
}

TEST_F(MaterialStatesTest, ThreeMapLightmapBecomesOneMapWithoutDeferredRendering)
{
    RyEngineSettings.useHires = 0;
    // Levels of 2 and above put the single map on stage 0; a lower level would use stage 1 and
    // break the stage check below.
    ryShaderLevel = 4;
    RyLightmapRecord lightmap;
    RyLightmapRecordDefaults(&lightmap);
    lightmap.value = -4;
    ryCurrentLightmap = &lightmap;
    RyLightmapBind();
    // The defaults start at type 6, so 5 shows that the bind changed the caller's record. The
    // value of -4 is clamped to 0.
    EXPECT_EQ(lightmap.type, 5);
    EXPECT_EQ(ryLightmapValue, 0);
    // One call, not three, shows that the single-map branch ran. The default id of -1 still
    // reaches SetTexture, because a stage is set even when no texture is found.
    EXPECT_EQ(device_.Count("SetTexture"), 1u);
    EXPECT_EQ(device_.Named("SetTexture")[0].args[0].u, 0u);
    // Expects one upload because the cached offset differs from the default 0, 0, 1, 1. That cache
    // lives outside the fixture, so an earlier bind of the same offset would make the count 0.
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTMAP_OFFSET), 1u);
    // The same lightmap again binds nothing.
    RyLightmapBind();
    EXPECT_EQ(device_.Count("SetTexture"), 1u);
}

// Writes the highest byte first, matching the reader: the word 5 becomes the bytes 0, 0, 0, 5.
std::string BigEndianWords(const uint32_t* words, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(char((words[i] >> shift) & 0xFF));
    return s;
}

TEST_F(MaterialStatesTest, LightmapRecordsReadBigEndianAndShortRecordsKeepTheirDefaults)
{
    ry::test::FileLayerRoot files;
    const uint32_t words[10] = {5, 3, 7, 8, 9, 11, 0x3F800000u, 0x40000000u, 0, 0xBF800000u};
    // One complete record followed by four words. The second read starts at word 11 of the file
    // and fails on its fifth word.
    files.Write("lmdt.bin", BigEndianWords(words, 10) + BigEndianWords(words, 4));
    uint32_t h = RyFileOpen("lmdt.bin", 0);
    ASSERT_NE(h, 0u);
    auto archive = std::make_unique<RyArchive>();
    RyArchiveInitFile(archive.get(), h);
    RyLightmapRecord record;
    RyLightmapRecordDefaults(&record);
    ASSERT_TRUE(RyLightmapRecordRead(&record, archive.get()));
    EXPECT_EQ(record.type, 5);
    EXPECT_EQ(record.value, 3);
    EXPECT_EQ(record.threeIds[2], 9);
    EXPECT_EQ(record.oneId, 11);
    EXPECT_EQ(record.offset[0], 1.0f);
    EXPECT_EQ(record.offset[1], 2.0f);
    EXPECT_EQ(record.offset[3], -1.0f);

    RyLightmapRecord shortRecord;
    RyLightmapRecordDefaults(&shortRecord);
    // The four available words begin with type 5, yet the record must still say 6: values already
    // read are discarded when a later word is missing.
    EXPECT_FALSE(RyLightmapRecordRead(&shortRecord, archive.get()));
    EXPECT_EQ(shortRecord.type, 6);
    EXPECT_EQ(shortRecord.oneId, -1);
    EXPECT_EQ(shortRecord.offset[2], 1.0f);
    RyFileClose(h);
}

TEST_F(MaterialStatesTest, ShadowMapWithoutALightBindsTheUnshadowedDefault)
{
    // Every texture in the set is null, so the stage is cleared; the test looks at which stage and
    // registers are addressed, not at which map is chosen.
    RyShadowTextureSet set{};
    RyShadowMapBind(&set, nullptr, false);
    auto constants = device_.Named("SetPixelShaderConstantF");
    // Without a light both blocks are defaults: three registers from 150 for the shadow, seven
    // from 180 for the shading.
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0].args[0].u, 150u);
    EXPECT_EQ(constants[0].args[2].u, 3u);
    EXPECT_EQ(constants[1].args[0].u, 180u);
    EXPECT_EQ(constants[1].args[2].u, 7u);
    EXPECT_EQ(device_.Named("SetTexture")[0].args[0].u, 15u);

    // A spot light with shadows: the filter passes run and the record's blocks go to 197 and 190.
    device_.Clear();
    RyLightRenderRecord light{};
    light.type = 2;
    light.shadow = 1;
    light.cascadeBlockKind = RY_CASCADE_BLOCK_SPOT;
    RyShadowMapBind(&set, &light, true);
    EXPECT_EQ(rytest::Doubles().shadowFilterPasses, 1);
    constants = device_.Named("SetPixelShaderConstantF");
    // The first two uploads, at 197 and 200, come from the light's shadow record. The third is the
    // shading block, seven registers long because type 2 includes the four rows of the spot
    // matrix.
    ASSERT_EQ(constants.size(), 3u);
    EXPECT_EQ(constants[0].args[0].u, 197u);
    EXPECT_EQ(constants[1].args[0].u, 200u);
    EXPECT_EQ(constants[2].args[0].u, 190u);
    EXPECT_EQ(constants[2].args[2].u, 7u);
}

} // namespace
