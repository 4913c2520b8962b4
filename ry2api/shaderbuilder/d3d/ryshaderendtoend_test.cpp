// A material's shaders end to end: generated from a description source by the
// builder, compiled through the bridge, created on the emulated device and
// drawn with the material command into a 16 x 16 target; the cache then holds
// the version file and the object's file, and a later run creates the same
// object from the cache without compiling.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"
#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include "Pellum/GamePath.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string Fixture()
{
    std::ifstream in(ry::test::SourcePath("ry2api/shaderbuilder/d3d/testdata/flatmaterial.fx"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path OnDisk(const std::string& path)
{
    std::string posix;
    Pellum::ResolveGamePath(CString(path.c_str(), -1, kCFStringEncodingUTF8), posix);
    return posix;
}

class ShaderEndToEnd : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        level_ = ryShaderLevel;
        level = GetParam();
        ryShaderLevel = level;
        RyEngineSettings.allowVendorExtensions = 1;
        ASSERT_TRUE(store_.Opened());
        ry::test::ResetEmulationForTesting();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(16, 16, &d3d_, &device_));
        ryDevice = device_;
        previousRecordDevice_ = ryDeviceRecord.device;
        ryDeviceRecord.device = device_;
        ryStateCacheEnabled = 0;
        // The render thread's section: the device's context is current throughout.
        RyGLContextAcquire();
        previous_ = ryShaderManager;
        source_ = Fixture();
        ASSERT_FALSE(source_.empty());
        char writable[1024], prebuilt[1024];
        ASSERT_TRUE(RyShaderCacheFolders(writable, prebuilt, level));
        writable_ = writable;
        // Start from an empty cache: the first lookup writes a new version file.
        RyShaderCacheVersionCheck(writable);
        std::filesystem::remove(OnDisk(writable_ + ":VERSION.DAT"));
        RyShaderCacheVersionReset();
    }
    void TearDown() override
    {
        RyGLContextRelease();
        ryDeviceRecord.device = previousRecordDevice_;
        for (RyShaderObjectPC& o : ryShaderTable.entries)
            RyShaderObjectReleaseShaders(&o);
        Destroy();
        ryShaderManager = previous_;
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
        }
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        ryDevice = nullptr;
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        ry::test::ResetEmulationForTesting();
        ry::test::DestroyDeviceTestWindow();
        ryShaderLevel = level_;
        UniformTableInitAt(ryShaderLevel);
    }
    void Create() { Create(source_.c_str(), uint32_t(source_.size())); }
    void Create(const char* source, uint32_t length)
    {
        Destroy();
        block_.assign(RY_SHADER_MANAGER_BYTES, 0);
        RyShaderManagerCreate(block_.data(), source, length);
    }
    void Destroy()
    {
        if (!block_.empty() && ryShaderManager == reinterpret_cast<RyShaderManagerPC*>(block_.data()))
            ryShaderManager->~RyShaderManagerPC();
        block_.clear();
    }
    static void Material(RYMTL& m)
    {
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        m.stateA = (1u << 28) | (2u << 20) | (3u << 22); // opaque, no culling, no depth test
        m.desc.word0 = 2;
        m.desc.diffuseColour = 0xFF3366CCu; // red 0xCC, green 0x66, blue 0x33
    }
    // Draws a full-target quad of positions through the bound programs and
    // reads the 16 x 16 target back (0xAARRGGBB, rows top first).
    std::vector<uint32_t> DrawQuadAndRead(Tevra::IDirect3DSurface9* target)
    {
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        std::vector<uint32_t> pixels;
        Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
        if (device_->CreateVertexDeclaration(elements, &declaration) != D3D_OK)
            return pixels;
        Keep(declaration);
        device_->SetVertexDeclaration(declaration);
        // Positions, a normal towards the viewer and a white vertex colour.
        struct Vertex {
            float position[3];
            float normal[3];
            uint32_t colour;
        };
        const Vertex quad[6] = {{{-1, -1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu}, {{1, -1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu},
                                {{1, 1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu},   {{-1, -1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu},
                                {{1, 1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu},   {{-1, 1, 0.5f}, {0, 0, -1}, 0xFFFFFFFFu}};
        if (device_->DrawPrimitiveUP(4 /* triangle list */, 2, quad, sizeof quad[0]) != D3D_OK)
            return pixels;
        Tevra::IDirect3DSurface9* memory = nullptr;
        if (device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) != D3D_OK)
            return pixels;
        Keep(memory);
        D3DLOCKED_RECT read{};
        if (device_->GetRenderTargetData(target, memory) != D3D_OK ||
            memory->LockRect(&read, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return pixels;
        pixels.resize(16 * 16);
        for (int y = 0; y < 16; ++y)
            std::memcpy(&pixels[size_t(y) * 16], static_cast<const uint8_t*>(read.pBits) + size_t(y) * size_t(read.Pitch),
                        16 * 4);
        memory->UnlockRect();
        return pixels;
    }
    // A 16 x 16 colour target with a depth-stencil surface, bound, with
    // lighting, depth test and culling off; null when the device refuses.
    Tevra::IDirect3DSurface9* BindTarget()
    {
        Tevra::IDirect3DTexture9* target = nullptr;
        Tevra::IDirect3DSurface9* surface = nullptr;
        Tevra::IDirect3DSurface9* depth = nullptr;
        if (device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr) != D3D_OK)
            return nullptr;
        Keep(target);
        if (target->GetSurfaceLevel(0, &surface) != D3D_OK)
            return nullptr;
        Keep(surface);
        if (device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, 0, 0, FALSE, &depth, nullptr) != D3D_OK)
            return nullptr;
        Keep(depth);
        if (device_->SetRenderTarget(0, surface) != D3D_OK || device_->SetDepthStencilSurface(depth) != D3D_OK)
            return nullptr;
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        return surface;
    }
    template <typename T> T* Keep(T* object)
    {
        if (object)
            objects_.push_back(object);
        return object;
    }

    ry::test::FileLayerRoot root_;
    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
    std::vector<uint8_t> block_;
    RyShaderManagerPC* previous_ = nullptr;
    Tevra::IDirect3DDevice9* previousRecordDevice_ = nullptr;
    std::string source_;
    std::string writable_;
    int32_t level_ = 0;
    int32_t level = 0; // the shader-model level under test
};

TEST_P(ShaderEndToEnd, MaterialDrawsItsColourAndLaterRunsLoadFromTheCache)
{
    Create();
    RYMTL m;
    Material(m);
    RyMtlUpdate(&m);
    ASSERT_GE(m.shaderId, 1);
    const RyShaderObjectPC& object = ryShaderTable.entries[m.shaderId];
    ASSERT_NE(object.vertexShader, nullptr);
    ASSERT_NE(object.pixelShader, nullptr);
    ASSERT_GE(object.slots[52].reg, 0); // layer0_diffuse is bound per object
    // Drawn into a 16 x 16 target with the material command.
    Tevra::IDirect3DSurface9* surface = BindTarget();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    RyDrawMaterial(&m);
    EXPECT_EQ(ryShaderManager->current, &object);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(RyShaderSetUniform(0, 18, identity), D3D_OK);
    EXPECT_EQ(RyShaderSetUniform(0, 20, identity), D3D_OK);
    const std::vector<uint32_t> pixels = DrawQuadAndRead(surface);
    ASSERT_EQ(pixels.size(), 256u);
    for (int y : {1, 8, 14})
        for (int x : {1, 8, 14}) {
            const uint32_t pixel = pixels[size_t(y) * 16 + size_t(x)];
            EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0xCC, 1) << x << "," << y << " " << std::hex << pixel;
            EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x66, 1) << x << "," << y;
            EXPECT_NEAR(int(pixel & 0xFF), 0x33, 1) << x << "," << y;
        }

    // The cache holds the version file and the object's file.
    char name[1100];
    RyShaderCacheFileName(name, sizeof name, writable_.c_str(), level, object.keyHash);
    const std::filesystem::path cached = OnDisk(name);
    ASSERT_TRUE(std::filesystem::exists(cached)) << name;
    EXPECT_TRUE(std::filesystem::exists(OnDisk(writable_ + ":VERSION.DAT")));
    const uint32_t hash = object.keyHash;

    // A later run: a new manager over the same source, and the version check
    // due again. A compile would rewrite the file; the cache leaves it alone.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(cached, old);
    const auto size = std::filesystem::file_size(cached);
    for (RyShaderObjectPC& o : ryShaderTable.entries)
        RyShaderObjectReleaseShaders(&o);
    RyShaderCacheVersionReset();
    Create();
    RYMTL again;
    Material(again);
    RyMtlUpdate(&again);
    ASSERT_GE(again.shaderId, 1);
    const RyShaderObjectPC& loaded = ryShaderTable.entries[again.shaderId];
    EXPECT_EQ(loaded.keyHash, hash);
    EXPECT_NE(loaded.vertexShader, nullptr);
    EXPECT_NE(loaded.pixelShader, nullptr);
    EXPECT_GE(loaded.slots[52].reg, 0);
    EXPECT_EQ(std::filesystem::last_write_time(cached), old);
    EXPECT_EQ(std::filesystem::file_size(cached), size);
}

TEST_P(ShaderEndToEnd, ProgramsFromProgramTextShareTheirVertexShaderOnTheDevice)
{
    RyShaderProgramsReset();
    // Program text the device takes as shader code, each block by its address.
    static const char vs[] = "!!ARBvp1.0\nMOV result.position, vertex.attrib[0];\nEND\n";
    static const char red[] = "!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND\n";
    static const char green[] = "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
    alignas(4) static char vsCode[sizeof vs], redCode[sizeof red], greenCode[sizeof green];
    std::memcpy(vsCode, vs, sizeof vs);
    std::memcpy(redCode, red, sizeof red);
    std::memcpy(greenCode, green, sizeof green);
    const auto code = [](const char* c) { return reinterpret_cast<const uint32_t*>(c); };
    const int32_t a = RyShaderProgramCreate(code(vsCode), code(redCode));
    const int32_t b = RyShaderProgramCreate(code(vsCode), code(greenCode));
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    RyShaderProgram* pa = RyShaderProgramGet(a);
    RyShaderProgram* pb = RyShaderProgramGet(b);
    ASSERT_NE(pa->vertexShader, nullptr);
    EXPECT_EQ(pa->vertexShader, pb->vertexShader);
    EXPECT_NE(pa->pixelShader, pb->pixelShader);
    // Shaders made here live for the run; the test gives them back itself.
    pa->vertexShader->Release();
    pa->pixelShader->Release();
    pb->pixelShader->Release();
    RyShaderProgramsReset();
}

// An alternate-pass material draws with the fixed program of its class
// instead of its own shaders.
TEST_P(ShaderEndToEnd, AlternatePassMaterialsDrawWithTheFixedProgramOfTheirClass)
{
    RyShaderProgramsReset();
    static const char vs[] = "!!ARBvp1.0\nMOV result.position, vertex.attrib[0];\nEND\n";
    static const char red[] = "!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND\n";
    alignas(4) static char vsCode[sizeof vs], redCode[sizeof red];
    std::memcpy(vsCode, vs, sizeof vs);
    std::memcpy(redCode, red, sizeof red);
    const int32_t program =
        RyShaderProgramCreate(reinterpret_cast<const uint32_t*>(vsCode), reinterpret_cast<const uint32_t*>(redCode));
    ASSERT_NE(program, 0);
    const RyFixedPrograms programsBefore = ryFixedPrograms;
    ryFixedPrograms.alternate[4][0][0][0] = program; // class 4: neither environment flag

    Tevra::IDirect3DSurface9* surface = BindTarget();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    RYMTL m;
    Material(m);
    ryMaterialDraw.alternatePass = 1;
    RyDrawMaterial(&m);
    ryMaterialDraw.alternatePass = 0;
    const std::vector<uint32_t> pixels = DrawQuadAndRead(surface);
    ASSERT_EQ(pixels.size(), 256u);
    const uint32_t pixel = pixels[8 * 16 + 8];
    EXPECT_EQ(pixel & 0x00FFFFFFu, 0xFF0000u) << std::hex << pixel;

    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    ryFixedPrograms = programsBefore;
    RyShaderProgram* p = RyShaderProgramGet(program);
    p->vertexShader->Release();
    p->pixelShader->Release();
    RyShaderProgramsReset();
}

// The forward shadow: a shadow-receiving material of the built-in shader,
// drawn with the material command under the frame's forward light, reads the
// light's map and cascade block where the render core binds them. A receiver
// inside the light's one cascade, behind the caster in the map's first band,
// is darker than one outside the cascade; over a clear map it is as bright.
TEST_P(ShaderEndToEnd, ForwardLitMaterialInACascadesShadowIsDarkerThanOutsideIt)
{
    const RyShaderPreambleInputs preamble = ryShaderPreambleInputs;
    const uint32_t filterMode = ryDeviceRecord.shadowFilterMode;
    const int32_t passMode = ryPassMode;
    const RyShadowTextureSet textures = ryShadowTextures;
    const RyLightRenderRecord* forward = ryForwardShadowLight;
    // Shadow depth packed in colour, read through alternative map A.
    ryShaderPreambleInputs.sceneDepthFormat = 1;
    ryShaderPreambleInputs.shadowDepthFormat = 1;
    ryDeviceRecord.shadowFilterMode = 0;
    ryPassMode = 0;
    Create(RyEmbeddedShaderSource, uint32_t(RyEmbeddedShaderSourceLength));

    RYMTL m;
    Material(m);
    m.desc.diffuseColour = 0xFFFFFFFFu;
    RyShaderEntry* entry = RyShaderRequest(&ryShaderTable, &m.desc, &m, 4 /* receives the shadow map */);
    ASSERT_NE(entry, nullptr);
    m.shaderId = int16_t(entry->id);
    ASSERT_NE(entry->vertexShader, nullptr);
    ASSERT_NE(entry->pixelShader, nullptr);
    EXPECT_TRUE(RyShaderReceivesShadow(entry));

    Tevra::IDirect3DSurface9* surface = BindTarget();
    ASSERT_NE(surface, nullptr);

    // The map: 4 x 16, four bands of four rows; depth 0.25 (packed most
    // significant byte first) across the first band when a caster is there,
    // the cleared 1.0 elsewhere.
    auto map = [&](bool caster) {
        Tevra::IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(4, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t)
            return t;
        Keep(t);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t v = caster && y < 4 ? 0xFF3FFFFFu : 0xFFFFFFFFu;
                std::memcpy(static_cast<uint8_t*>(r.pBits) + size_t(y) * size_t(r.Pitch) + 4 * size_t(x), &v, 4);
            }
        t->UnlockRect(0);
        return t;
    };
    RyTexHardware hardware{};
    uint32_t sampler = 0;
    sampler = RySamplerWordWith(sampler, RY_SAMPLER_ADDRESSU_SHIFT, 3 /* clamp */);
    sampler = RySamplerWordWith(sampler, RY_SAMPLER_ADDRESSV_SHIFT, 3);
    sampler = RySamplerWordWith(sampler, RY_SAMPLER_MAGFILTER_SHIFT, 1 /* point */);
    sampler = RySamplerWordWith(sampler, RY_SAMPLER_MINFILTER_SHIFT, 1);
    hardware.samplerPair[0] = sampler;
    RyTexture shadowMap{};
    shadowMap.hardwareRecord = &hardware;
    ryShadowTextures = {};
    ryShadowTextures.alternativeA = &shadowMap;

    // A directional light with one cascade: the receivers' projection is
    // twice their position, so the cascade (squared radius below 1) covers
    // the middle half of the target; every receiver lies at depth 0.5.
    RyLightRenderRecord light{};
    light.type = 0;
    light.shadow = 1;
    light.shadowKind = 1;
    light.cascadeBlockKind = RY_CASCADE_BLOCK_RINGS;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(light.cameraView, identity, sizeof identity);
    RyCascadeBlockRings& rings = light.cascade.rings;
    const float projection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
    std::memcpy(rings.textureMatrix, projection, sizeof projection);
    const float inner[4] = {0, 1e6f, 1e6f, 1e6f}, outer[4] = {1, 0, 0, 0}, one[4] = {1, 0, 0, 0};
    std::memcpy(rings.innerRing, inner, sizeof inner);
    std::memcpy(rings.outerRing, outer, sizeof outer);
    std::memcpy(rings.stripScales, one, sizeof one);
    std::memcpy(rings.zScales, one, sizeof one);
    ryForwardShadowLight = &light;

    // The frame's constants: the sun straight at the quad, a dim ambient.
    auto draw = [&](Tevra::IDirect3DTexture9* texture) {
        hardware.deviceTexture = texture;
        RyForwardShadowForget();
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        RyDrawMaterial(&m);
        const float white[4] = {1, 1, 1, 1}, towards[4] = {0, 0, -1, 0}, dim[4] = {0.25f, 0.25f, 0.25f, 1};
        RyShaderSetUniform(0, 18, identity);  // world
        RyShaderSetUniform(0, 20, identity);  // viewProj
        RyShaderSetUniform(0, 4, white);      // the first light's colour
        RyShaderSetUniform(0, 7, towards);    // and direction
        RyShaderSetUniform(0, 1, dim);        // the scene's ambient
        RyShaderSetUniform(0, 0, white);      // the material's ambient
        RyShaderSetUniform(0, 119, white);    // exposure
        RyShaderSetUniform(0, 57, white);     // the draw's tint
        return DrawQuadAndRead(surface);
    };
    auto brightness = [](const std::vector<uint32_t>& pixels, int x, int y) {
        const uint32_t p = pixels[size_t(y) * 16 + size_t(x)];
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    const std::vector<uint32_t> shadowed = draw(map(true));
    ASSERT_EQ(shadowed.size(), 256u);
    // The binding went where the material's programs read it.
    Tevra::IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(15, &bound), D3D_OK);
    EXPECT_EQ(bound, hardware.deviceTexture);
    if (bound)
        bound->Release();
    const std::vector<uint32_t> clear = draw(map(false));
    ASSERT_EQ(clear.size(), 256u);
    for (auto [x, y] : {std::pair{7, 7}, {8, 8}, {5, 10}}) {
        EXPECT_GT(brightness(shadowed, 1, 1), brightness(shadowed, x, y) + 30) << x << "," << y;
        EXPECT_NEAR(brightness(clear, x, y), brightness(clear, 1, 1), 3) << x << "," << y;
        EXPECT_NEAR(brightness(shadowed, 14, 14), brightness(clear, 14, 14), 3);
    }
    // Without a forward light the receivers are unshadowed, even when the
    // default texture holds a caster: no receiver falls in a cascade.
    ryForwardShadowLight = nullptr;
    ryShadowTextures.unshadowedPrimary = &shadowMap;
    const std::vector<uint32_t> unlit = draw(map(true));
    ASSERT_EQ(unlit.size(), 256u);
    EXPECT_NEAR(brightness(unlit, 8, 8), brightness(unlit, 1, 1), 3);
    EXPECT_NEAR(brightness(unlit, 8, 8), brightness(clear, 1, 1), 3);

    device_->SetTexture(15, nullptr);
    ryShaderPreambleInputs = preamble;
    ryDeviceRecord.shadowFilterMode = filterMode;
    ryPassMode = passMode;
    ryShadowTextures = textures;
    ryForwardShadowLight = forward;
    RyForwardShadowForget();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShaderEndToEnd, ::testing::Values(3, 6));

} // namespace
