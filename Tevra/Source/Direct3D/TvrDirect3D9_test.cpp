/*
 * Checks the Direct3D 9 factory against a faked OpenGL and display layer. The base fixture creates
 * one factory per test and demands at teardown that the last reference was returned. Refusals,
 * format answers and capability values are compared with the capability table and with settings
 * written through SettingsStore. Mode tests swap in a display module with five fixed modes, so
 * that counts, indices and refresh rates are known in advance. Several tests fill outputs with a
 * marker first, to tell a written zero from an untouched field.
 */
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrAdapter.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using d3dtest::SettingsStore;
using Tevra::IDirect3D9;

// Gives each test its own factory holding exactly one reference; a test has to give back whatever
// it adds.
class TvrDirect3D9Test : public d3dtest::Direct3DTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because Direct3DCreate9 already reaches for the shared
        // system.
        d3dtest::Direct3DTest::SetUp();
        d3d_ = Direct3DCreate9(32);
        ASSERT_NE(d3d_, nullptr);
    }
    void TearDown() override
    {
        // Googletest runs TearDown even when an ASSERT in SetUp failed, so the pointer can still
        // be null.
        if (d3d_) {
            // Any unbalanced AddRef or QueryInterface in a test body shows up here as a nonzero
            // count.
            EXPECT_EQ(d3d_->Release(), 0u);
        }
        d3dtest::Direct3DTest::TearDown();
    }

    IDirect3D9* d3d_ = nullptr;
};

TEST(TvrDirect3D9Create, OnlySDKVersion32)
{
    SettingsStore store;
    // The version is refused before anything is allocated, so there is nothing to release.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9(0), nullptr);
}

TEST_F(TvrDirect3D9Test, ReferenceCountsAndQueryInterface)
{
    // The factory arrives with one reference, hence 2 after the first AddRef.
    EXPECT_EQ(d3d_->AddRef(), 2u);
    EXPECT_EQ(d3d_->Release(), 1u);
    // A recognisable non-null value, to show that a failed query does not write to the output.
    void* out = reinterpret_cast<void*>(0x10);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(d3d_->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x10));
    // Null is refused even for the right identifier, because that test comes first.
    EXPECT_EQ(d3d_->QueryInterface(Tevra::IID_IDirect3D9, nullptr), Tevra::kTvrE_POINTER);
    ASSERT_EQ(d3d_->QueryInterface(Tevra::IID_IDirect3D9, &out), D3D_OK);
    // Compared as raw addresses: the result must be the IDirect3D9 part, not the start of the
    // whole object.
    EXPECT_EQ(out, static_cast<void*>(d3d_));
    // Returns the reference the successful query added, leaving the one that TearDown releases.
    EXPECT_EQ(d3d_->Release(), 1u);
}

TEST_F(TvrDirect3D9Test, OneAdapterAndTheAdapterCheck)
{
    EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
    EXPECT_EQ(d3d_->RegisterSoftwareDevice(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterMonitor(0), nullptr);
    D3DCAPS9 caps;
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE mode;
    // The structures can stay uninitialised, since a wrong adapter is refused before anything is
    // written.
    EXPECT_EQ(d3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterIdentifier(1, 0, &identifier), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterIdentifier(0, 0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 0, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
    EXPECT_EQ(d3d_->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
    // Format 0 passes because the match depends on the adapter and device type alone.
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, 0, 0, 0), D3D_OK);
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, 0, 0, 0), D3DERR_INVALIDCALL);
    // The null quality pointer is accepted; the refusal comes from the device type.
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_SW, 0, TRUE, 4, nullptr), D3DERR_NOTAVAILABLE);
    // Adapter 5 and type 9 do not exist, which shows that this method ignores them.
    EXPECT_EQ(d3d_->CheckDeviceFormatConversion(5, 9, 0, 0), D3D_OK);
}

TEST_F(TvrDirect3D9Test, DeviceTypeFormats)
{
    const D3DFORMAT accepted[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
    // All 16 pairs pass, mixed depths included: the two formats are judged separately and need not
    // match.
    for (D3DFORMAT a : accepted)
        for (D3DFORMAT b : accepted)
            EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, a, b, FALSE), D3D_OK);
    // R5G6B5 is refused on either side, so each argument is shown to be tested.
    EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
}

TEST_F(TvrDirect3D9Test, DeviceFormatsForTexturesAndTargets)
{
    // Fixes the arguments that stay the same; the adapter format given here does not affect the
    // answer.
    auto check = [&](DWORD usage, DWORD type, D3DFORMAT format) {
        return d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format);
    };
    const D3DFORMAT textures[] = {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4,
                                  D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5,
                                  D3DFMT_V8U8, D3DFMT_A8, D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F,
                                  D3DFMT_R32F, D3DFMT_G16R16, D3DFMT_A16B16G16R16, D3DFMT_D24X8, D3DFMT_D24S8};
    // The format number is printed on failure, as the loop alone would not tell which entry
    // failed.
    for (D3DFORMAT format : textures)
        EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, format), D3D_OK) << format;
    // Unknown formats map to 0, which the list's empty entries must not match.
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_UNKNOWN), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, 12345), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, 12345), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8), D3D_OK);
    // One extra usage flag is enough for a refusal, because the usage has to equal RENDERTARGET
    // exactly.
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    // Surface and texture are the only resource types answered, so a cube texture fails even with
    // a supported format.
    EXPECT_EQ(check(0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE);
    // Entry 33 is the depth-bounds capability that CheckDeviceFormat asks for; switching it off
    // and on must flip the NVDB answer.
    GLCapsSet(33, 0);
    EXPECT_EQ(check(0, D3DRTYPE_SURFACE, D3DFMT_NVDB), D3DERR_NOTAVAILABLE);
    GLCapsSet(33, 1);
    EXPECT_EQ(check(0, D3DRTYPE_SURFACE, D3DFMT_NVDB), D3D_OK);
    // With the capability still on, an ordinary format stays refused, so the capability alone is
    // not enough.
    EXPECT_EQ(check(0, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE);
}

TEST_F(TvrDirect3D9Test, DepthFormatsWithForceZDepth)
{
    // The double reports 256 MiB of video memory: every known format passes.
    EXPECT_TRUE(Tevra::IsDepthFormatSupported(kTvrFormatD24S8));
    EXPECT_FALSE(Tevra::IsDepthFormatSupported(kTvrFormatUnknown));
    // Forcing 24 bits must not shut out the 16-bit format tested below.
    SettingsStore::SetDWORD("ForceZDepth", 24);
    EXPECT_TRUE(Tevra::IsDepthFormatSupported(kTvrFormatD24X8));
    EXPECT_TRUE(Tevra::IsDepthFormatSupported(kTvrFormatD16));
    // Neither expected result is 99, so a call that wrote nothing would be noticed.
    TvrFormat format = 99;
    // Entry 6 is an empty slot: the call succeeds and yields 0. Entry 19 is the last one and 20 is
    // past the end, so callers must tell an empty slot from the end of the list.
    EXPECT_TRUE(Tevra::GetSupportedTextureFormat(6, &format));
    EXPECT_EQ(format, 0u);
    EXPECT_TRUE(Tevra::GetSupportedTextureFormat(19, &format));
    EXPECT_EQ(format, kTvrFormatD24S8);
    EXPECT_FALSE(Tevra::GetSupportedTextureFormat(20, &format));
}

TEST_F(TvrDirect3D9Test, DeviceCapsFromTheCapabilityTable)
{
    D3DCAPS9 caps;
    // A nonzero fill, so that the zero checks at the end prove GetDeviceCaps cleared the
    // structure.
    std::memset(&caps, 0xAB, sizeof(caps));
    // Type 7 is arbitrary; it shows that the type is copied back without a check.
    ASSERT_EQ(d3d_->GetDeviceCaps(0, 7, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, 7u);
    EXPECT_EQ(caps.Caps3, 0x20u);
    EXPECT_EQ(caps.PresentationIntervals, 0x8000000Fu);
    EXPECT_EQ(caps.DevCaps, 0x91000u);
    EXPECT_EQ(caps.RasterCaps, 0x7732191u);
    EXPECT_EQ(caps.TextureFilterCaps, 0x1F031F00u);
    EXPECT_EQ(caps.MaxTextureWidth, uint32_t(GLGetInteger(GL_MAX_TEXTURE_SIZE)));
    EXPECT_EQ(caps.MaxTextureHeight, caps.MaxTextureWidth);
    EXPECT_EQ(caps.MaxAnisotropy, DWORD(GLCapsGetFloat(1)));
    // Entry 47 adds one bit: 0xFF | 0x100 = 0x1FF.
    EXPECT_EQ(caps.StencilCaps, GLCapsGet(47) ? 0x1FFu : 0xFFu);
    const bool combine3 = GLIsExtensionSupported("GL_ATI_texture_env_combine3");
    // The extension adds 0x1000000 to 0x208BBFF, which gives 0x308BBFF.
    EXPECT_EQ(caps.TextureOpCaps, combine3 ? 0x308BBFFu : 0x208BBFFu);
    EXPECT_EQ(caps.MaxSimultaneousTextures, DWORD(GLGetMaxTextureUnits()));
    // Keeps the comparison above from passing merely because both sides are zero.
    EXPECT_GT(caps.MaxSimultaneousTextures, 0u);
    EXPECT_EQ(caps.MaxStreams, 8u);
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0300u);
    // Entry 43 adds 0x300 to 0x3F.
    EXPECT_EQ(caps.DeclTypes, GLCapsGet(43) ? 0x33Fu : 0x3Fu);
    EXPECT_EQ(caps.NumSimultaneousRTs, DWORD(GLCapsGetInt(2)));
    EXPECT_EQ(caps.PS20Caps.NumInstructionSlots, 128);
    // These three are never assigned by GetDeviceCaps, so they would still hold the fill pattern
    // without its clearing step.
    EXPECT_EQ(caps.ZCmpCaps, 0u);
    EXPECT_EQ(caps.MaxActiveLights, 0u);
    EXPECT_EQ(caps.MaxPixelShader30InstructionSlots, 0u);
}

TEST_F(TvrDirect3D9Test, DeviceCapsSettingsAreReadOnEveryCall)
{
    // 1 << 20 is 1048576; it must come back unchanged, as the setting is not limited by what
    // OpenGL reports.
    SettingsStore::SetDWORD("MaxTextureSize", 1u << 20);
    SettingsStore::SetDWORD("D3DVertexShaderVersion", 0xFFFE0200);
    // Switches are stored as numbers too: 1 reads as true and 0 as false.
    SettingsStore::SetDWORD("ATI_texture_env_combine3", 1);
    // An explicit 0 brings the unit count down to 0, whatever OpenGL offers.
    SettingsStore::SetDWORD("GL_ARB_multitexture", 0);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 1u << 20);
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0200u);
    EXPECT_EQ(caps.TextureOpCaps & 0x1000000u, 0x1000000u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 0u);
    // Changed on the same factory to show that nothing is remembered between calls. An explicit 0
    // must clear the bit even where the extension is present.
    SettingsStore::SetDWORD("ATI_texture_env_combine3", 0);
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.TextureOpCaps & 0x1000000u, 0u);
}

TEST_F(TvrDirect3D9Test, AdapterIdentifierFromTheDisplayLayer)
{
    d3dtest::Fake().gpuDeviceID = 0x1234;
    D3DADAPTER_IDENTIFIER9 identifier;
    std::memset(&identifier, 0xCD, sizeof(identifier));
    ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Driver, "HAL");
    EXPECT_STREQ(identifier.Description, "Accelerator Name");
    EXPECT_STREQ(identifier.DeviceName, "unknown");
    EXPECT_EQ(identifier.DeviceId, 0x1234u);
    // The upper half packs the OpenGL version as major and minor: 0x0210 gives (2 << 16) | 1 =
    // 0x20001. The lower half is zero.
    const unsigned version = GLGetVersion();
    EXPECT_EQ(uint64_t(identifier.DriverVersion) >> 32, ((version >> 8) << 16) | ((version >> 4) & 0xF));
    EXPECT_EQ(uint32_t(identifier.DriverVersion), 0u);
    // Not filled by the display layer, so zero here comes from clearing the 0xCD pattern.
    EXPECT_EQ(identifier.WHQLLevel, 0u);
    // The fake is shared, so the value is put back.
    d3dtest::Fake().gpuDeviceID = 0;

    // Four bytes hold "HAL" and its terminator exactly. The null outputs show that each one is
    // optional, and comparing all four bytes includes the terminator.
    char small[4];
    Tevra::FillAdapterIdentifier(small, sizeof(small), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(std::memcmp(small, "HAL", 4), 0);
}

TEST_F(TvrDirect3D9Test, WithoutADisplayModuleThereAreNoModes)
{
    // Removes the display modules, so both the mode list and the current mode are unavailable.
    CDisplayManager::ResetForTesting();
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_UNKNOWN), 0u);
    D3DDISPLAYMODE mode;
    EXPECT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3DERR_INVALIDCALL);
    DisplayModeRecord record;
    // The display layer's own status, which the factory turns into INVALIDCALL.
    EXPECT_EQ(Tevra::GetListedDisplayMode(0, 0, D3DFMT_UNKNOWN, &record), -50);
}

// A display module with a fixed mode list: 16- and 32-bit modes, the
// current one 1024 x 768 at 59.94 Hz, interlaced.
class ModeListModule : public CDMModule {
public:
    ModeListModule()
    {
        // The order counts: the tests use positions in this list, and GetCurrentMode picks
        // position 2. Append new modes at the end, and adjust the expected counts.
        Add(640, 480, 16, 60.0f, 0);
        Add(640, 480, 32, 60.0f, 0);
        Add(1024, 768, 32, 59.94f, 2);
        Add(1024, 768, 16, 75.0f, 0);
        // Neither 16 nor 32 bits deep, so it is counted only when no format is given.
        Add(800, 600, 8, 60.0f, 0);
    }
    int32_t GetKind() const override { return 99; }
    OSStatus SwitchToMode(const CDisplayRef&, int16_t, int16_t, int32_t, uint32_t, uint8_t, uint32_t) override
    {
        return -1;
    }
    void Release(uint8_t) override {}
    void Unused() override {}
    OSStatus Initialise(const CDisplayRef&) override { return 0; }
    void GetSpecForSelection(DisplayModeSpec&, uint32_t, uint32_t, uint32_t) override {}
    void FindSelectionForSpec(const DisplayModeSpec&, uint32_t*, uint32_t*, uint32_t*) override {}
    OSStatus GetCurrentMode(DisplayModeRecord& record) override
    {
        // The 1024 x 768 mode at 59.94 Hz, the sole entry with a nonzero flag, which lets the
        // packing test see the flag arrive.
        record = fModes[2];
        return 0;
    }
    void BuildModeList() override {}
    OSStatus GetGammaTable(const CDisplayRef&, GammaTable&) override { return -1; }
    OSStatus SetGammaTable(const CDisplayRef&, const GammaTable&) override { return -1; }
    bool CanSwitchApplications() const override { return true; }
    bool IsCapturedForDrawing() const override { return false; }
    bool HasSafeModes() const override { return false; }
    void FadeOut(const RGBColor*) override {}
    void FadeIn() override {}

private:
    void Add(int32_t width, int32_t height, int32_t depth, float refresh, uint32_t flags)
    {
        DisplayModeRecord record;
        record.width = width;
        record.height = height;
        record.depth = depth;
        record.refresh = refresh;
        record.flags = flags;
        fModes.push_back(record);
    }
};

// Runs the factory against the fixed list instead of the base fixture's display set-up.
class TvrDisplayModes : public TvrDirect3D9Test {
protected:
    void SetUp() override
    {
        TvrDirect3D9Test::SetUp();
        // Clears what the base set-up left before module 2 is added and made current.
        CDisplayManager::ResetForTesting();
        CDisplayManager::AddModule(2, new ModeListModule());
        ASSERT_TRUE(CDisplayManager::SetCurrentModule(2));
    }
    void TearDown() override
    {
        // The display manager is static, so the module has to be removed or later tests would see
        // its modes.
        CDisplayManager::ResetForTesting();
        TvrDirect3D9Test::TearDown();
    }
};

TEST_F(TvrDisplayModes, CountsAndListsModesByDepth)
{
    // Unknown counts all five; 32-bit and R5G6B5 each match two.
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_UNKNOWN), 5u);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_R5G6B5), 2u);
    D3DDISPLAYMODE mode;
    // Index 1 counts within the 16-bit modes: 640 x 480 is 0, 1024 x 768 at 75 Hz is 1.
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X1R5G5B5);
    // Without a filter index 4 is the 8-bit mode, reported as X1R5G5B5 like every depth but 32.
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_UNKNOWN, 4, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X1R5G5B5);
    // Two modes match, so index 2 is the first one past the end.
    EXPECT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);
}

TEST_F(TvrDisplayModes, RefreshRatesArePackedByDefault)
{
    D3DDISPLAYMODE current;
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &current), D3D_OK);
    EXPECT_EQ(current.Width, 1024u);
    EXPECT_EQ(current.Height, 768u);
    EXPECT_EQ(current.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(current.RefreshRate, DisplayPackRefreshRate(59.94f, 2));
    // The mode flag sits in the top byte, and the whole hertz start at bit 8.
    EXPECT_EQ(current.RefreshRate >> 24, 2u);
    EXPECT_EQ((current.RefreshRate & 0xFFFFFF) >> 8, 59u);
    D3DDISPLAYMODE enumerated;
    // Asks with a 16-bit format but gets the 32-bit current mode: the special index bypasses the
    // filter.
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_R5G6B5, 0xFFFFFFFFu, &enumerated), D3D_OK);
    EXPECT_EQ(enumerated.RefreshRate, current.RefreshRate);

    // The system is reset after the change so that the new setting takes effect.
    SettingsStore::SetDWORD("PackRefreshRate", 0);
    Tevra::TvrResetSystemForTesting();
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &current), D3D_OK);
    // Unpacked, 59.94 is cut to 59 rather than rounded to 60.
    EXPECT_EQ(current.RefreshRate, 59u);
}

TEST_F(TvrDirect3D9Test, CreateDeviceWithoutADeviceObjectFailsCleanly)
{
    // The null device pointer is refused before the null parameters are passed on.
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, nullptr, nullptr), D3DERR_INVALIDCALL);
}

} // namespace
