/*
 * Loads the Direct3D settings from the registry into plain structs, over the defaults those
 * structs start with. Device and context settings are cached in file-level globals on first use,
 * while context-creation settings are read afresh on each call. The context step also pushes
 * stored overrides into the GL capability flags and may change the cached device settings. The
 * device step consults those flags, so what it finds depends on their state at its first call.
 */
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/GLCaps.h"

#include <cstring>

namespace Tevra {

namespace {


// Each flag records that its struct has been filled. It is set before the reading starts and
// cleared only by TvrResetSettingsForTesting, so a registry change made later in the process is
// not picked up.
bool g_deviceRead = false;
TvrDeviceSettings g_device;
bool g_contextRead = false;
TvrContextSettings g_context;

struct CapsOverride {
    const char* key;
    unsigned flag;
};

// In the order they are read.
constexpr CapsOverride kCapsOverrides[] = {
    {"GL_EXT_fog_coord", 0},
    {"GL_EXT_secondary_color", 1},
    {"GL_APPLE_packed_pixel", 2},
    {"GL_ARB_multitexture", 3},
    {"GL_ARB_multisample", 4},
    {"GL_ARB_texture_env_combine", 5},
    {"GL_ARB_texture_env_dot3", 6},
    {"ATI_texture_env_combine3", 7},
    {"GL_ARB_texture_mirrored_repeat", 8},
    {"GL_EXT_texture_filter_anisotropic", 9},
    {"GL_EXT_texture_lod_bias", 10},
    {"GL_ARB_vertex_program", 11},
    {"GL_ARB_fragment_program", 12},
    {"GL_ARB_shading_language_100", 13},
    {"GL_ARB_texture_cube_map", 15},
    {"GL_EXT_texture_rectangle", 16},
    {"GL_ARB_texture_non_power_of_two", 17},
    {"GL_ARB_texture_float", 18},
    {"GL_EXT_framebuffer_object", 19},
    {"GL_EXT_framebuffer_blit", 20},
    {"GL_EXT_framebuffer_multisample", 21},
    {"GL_EXT_packed_depth_stencil", 23},
    {"GL_ARB_vertex_buffer_object", 24},
    {"GL_APPLE_flush_buffer_range", 26},
    {"GL_ARB_occlusion_query", 27},
    {"GL_ARB_draw_buffers", 28},
    {"GL_EXT_gpu_program_parameters", 30},
    {"GL_APPLE_vertex_array_range", 31},
    {"GL_EXT_texture_compression_s3tc", 32},
};

// The raw bytes of a value of exactly the given size.
bool ReadExact(const char* name, void* out, DWORD size)
{
    // The size must match exactly: a 4-byte value asked for as a double is refused, and so is an
    // 8-byte one asked for as a DWORD. The registry type is fetched but not compared. The output
    // is written only after every check has passed, which is what keeps a caller's default in
    // place.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kTvrDirect3DConfigKey, 0, 0, &key) != 0 || !key)
        return false;
    BYTE buffer[8] = {};
    DWORD got = sizeof(buffer);
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, buffer, &got) != 0 || got != size)
        return false;
    std::memcpy(out, buffer, size);
    return true;
}

} // namespace

bool TvrReadConfigDWORD(const char* name, uint32_t* out)
{
    return ReadExact(name, out, 4);
}

bool TvrReadConfigBool(const char* name, bool* out)
{
    // Goes through a local so that the output stays untouched on failure. A stored 5 reads as
    // true.
    uint32_t value = 0;
    if (!TvrReadConfigDWORD(name, &value))
        return false;
    *out = value != 0;
    return true;
}

bool TvrReadConfigBool(const char* name, uint8_t* out)
{
    bool value = false;
    if (!TvrReadConfigBool(name, &value))
        return false;
    *out = value ? 1 : 0;
    return true;
}

bool TvrReadConfigDouble(const char* name, double* out)
{
    return ReadExact(name, out, 8);
}

bool TvrReadConfigString(const char* name, CString* out)
{
    CString value;
    if (!RegQueryString(HKEY_CURRENT_USER, kTvrDirect3DConfigKey, name, value))
        return false;
    *out = value;
    return true;
}

const TvrDeviceSettings& TvrReadDeviceSettings()
{
    if (g_deviceRead)
        return g_device;
    g_deviceRead = true;
    TvrDeviceSettings& s = g_device;
    // The results of these reads are ignored on purpose: a missing value leaves the member's
    // default standing.
    TvrReadConfigBool("ExpandTextures", &s.expandTextures);
    TvrReadConfigBool("RepackTextures", &s.repackTextures);
    TvrReadConfigBool("WarnOnUnimplemented", &s.warnOnUnimplemented);
    TvrReadConfigBool("PreserveVertexState", &s.preserveVertexState);
    TvrReadConfigBool("AllowEndSceneToBlock", &s.allowEndSceneToBlock);
    TvrReadConfigBool("DrawEachPrimitive", &s.drawEachPrimitive);
    TvrReadConfigBool("ForceNoTextures", &s.forceNoTextures);
    TvrReadConfigBool("ForceNoFog", &s.forceNoFog);
    TvrReadConfigBool("ForceWireframe", &s.forceWireframe);
    TvrReadConfigBool("UseCorrectTransformations", &s.useCorrectTransformations);
    TvrReadConfigDWORD("DrawPrimitiveColourFormat", &s.drawPrimitiveColourFormat);
    TvrReadConfigBool("SetRenderTargetResetsState", &s.setRenderTargetResetsState);
    TvrReadConfigBool("ForceTextureConstantOnAlphaBlendCombine", &s.forceTextureConstantOnAlphaBlendCombine);
    TvrReadConfigBool("AutoHalfPixelOffsetOn2D", &s.autoHalfPixelOffsetOn2D);
    TvrReadConfigDouble("DepthBiasMagicValue", &s.depthBiasMagicValue);
    TvrReadConfigBool("UseVBO", &s.useVBO);
    TvrReadConfigBool("UseAllFBOs", &s.useAllFBOs);
    // Runs after the read because it can only withdraw the setting: one of the two framebuffer
    // capabilities is enough to keep it.
    if (s.useAllFBOs && !GLCapsGet(kGLCapFramebufferObjectARB) && !GLCapsGet(kGLCapFramebufferBlit))
        s.useAllFBOs = false;
    TvrReadConfigBool("ApplyBinaryDepthBias", &s.applyBinaryDepthBias);
    return g_device;
}

const TvrDeviceSettings& TvrGetDeviceSettings()
{
    // Does not trigger a read, so before TvrReadDeviceSettings has run it shows the defaults,
    // apart from an expandTextures forced on by the context step.
    return g_device;
}

const TvrContextSettings& TvrInitialiseContextSettings()
{
    if (g_contextRead)
        return g_context;
    g_contextRead = true;
    // Only keys that are present change a flag; an absent key leaves the capability as it was. A
    // stored 0 turns a capability off and any other number turns it on.
    for (const CapsOverride& entry : kCapsOverrides) {
        bool value = false;
        if (!TvrReadConfigBool(entry.key, &value))
            continue;
        GLCapsSet(entry.flag, value ? 1 : 0);
        // Flag 25 has no key of its own and follows the vertex buffer object override, so the two
        // change together.
        if (entry.flag == 24)
            GLCapsSet(25, value ? 1 : 0);
    }
    // Tested after the overrides, so a stored GL_APPLE_packed_pixel of 0 also forces expansion.
    // The result goes into the device settings, not the context ones.
    if (!GLCapsGet(kGLCapPackedPixels))
        g_device.expandTextures = true;
    TvrContextSettings& s = g_context;
    TvrReadConfigBool("ShowPerformanceStats", &s.showPerformanceStats);
    TvrReadConfigBool("FullPerformanceStats", &s.fullPerformanceStats);
    TvrReadConfigDWORD("PerformanceStatsCorner", &s.performanceStatsCorner);
    // Presence is kept apart from the value, so a stored colour of 0 can be told from no colour at
    // all.
    s.hasPerformanceStatsColor = TvrReadConfigDWORD("PerformanceStatsColor", &s.performanceStatsColor);
    s.hasPerformanceStatsFont = TvrReadConfigString("PerformanceStatsFont", &s.performanceStatsFont);
    s.hasPerformanceStatsFontSize = TvrReadConfigDWORD("PerformanceStatsFontSize", &s.performanceStatsFontSize);
    return g_context;
}

TvrContextCreationSettings TvrReadContextCreationSettings()
{
    TvrContextCreationSettings s;
    TvrReadConfigDWORD("FSAALevel", &s.fsaaLevel);
    TvrReadConfigBool("UseGCDMTGL", &s.useGCDMTGL);
    // UseMTGL is consulted only when UseGCDMTGL is off, so the two are never both true in the
    // result.
    if (!s.useGCDMTGL)
        TvrReadConfigBool("UseMTGL", &s.useMTGL);
    TvrReadConfigDWORD("AGLSwapInterval", &s.aglSwapInterval);
    return s;
}

bool TvrGetExpandTextures()
{
    return g_device.expandTextures;
}

bool TvrGetRepackTextures()
{
    return g_device.repackTextures;
}

void TvrResetSettingsForTesting()
{
    // Restores the defaults as well as the flags, since the readers leave members without a stored
    // value alone. Capability flags already set by overrides are not restored here.
    g_deviceRead = false;
    g_device = TvrDeviceSettings();
    g_contextRead = false;
    g_context = TvrContextSettings();
}

} // namespace Tevra
