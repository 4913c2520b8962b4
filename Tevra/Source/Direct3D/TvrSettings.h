#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>

// Readers of the Direct3D settings under HKEY_CURRENT_USER
// "Software\Tevra\Direct3D\Config". Each leaves its out value alone and
// answers false when the value is absent (or of another size).
namespace Tevra {

inline constexpr const char kTvrDirect3DConfigKey[] = "Software\\Tevra\\Direct3D\\Config";

bool TvrReadConfigDWORD(const char* name, uint32_t* out);
// A 4-byte value; true when non-zero.
bool TvrReadConfigBool(const char* name, bool* out);
bool TvrReadConfigBool(const char* name, uint8_t* out);
// An 8-byte IEEE double.
bool TvrReadConfigDouble(const char* name, double* out);
bool TvrReadConfigString(const char* name, CString* out);

// The settings a device reads once per process, at its construction, with
// their defaults.
struct TvrDeviceSettings {
    bool expandTextures = false;
    bool repackTextures = false;
    bool warnOnUnimplemented = true;
    bool preserveVertexState = true;
    bool allowEndSceneToBlock = false;
    bool drawEachPrimitive = false;
    bool forceNoTextures = false;
    bool forceNoFog = false;
    bool forceWireframe = false;
    bool useCorrectTransformations = false;
    uint32_t drawPrimitiveColourFormat = 1;
    bool setRenderTargetResetsState = true;
    bool forceTextureConstantOnAlphaBlendCombine = false;
    bool autoHalfPixelOffsetOn2D = true;
    double depthBiasMagicValue = 1000000.0;
    bool useVBO = false;
    bool useAllFBOs = false;
    bool applyBinaryDepthBias = true;
};

// The settings read once, at the first context.
struct TvrContextSettings {
    bool showPerformanceStats = false;
    bool fullPerformanceStats = false;
    uint32_t performanceStatsCorner = 0;
    bool hasPerformanceStatsColor = false;
    uint32_t performanceStatsColor = 0;
    bool hasPerformanceStatsFont = false;
    CString performanceStatsFont;
    bool hasPerformanceStatsFontSize = false;
    uint32_t performanceStatsFontSize = 0;
};

// The settings read at every context creation.
struct TvrContextCreationSettings {
    uint32_t fsaaLevel = 0;
    bool useGCDMTGL = false;
    bool useMTGL = false;
    uint32_t aglSwapInterval = 0;
};

// Reads the device settings the first time; later calls return the first
// values. UseAllFBOs stays true only with capability 22 or 20.
const TvrDeviceSettings& TvrReadDeviceSettings();
const TvrDeviceSettings& TvrGetDeviceSettings();
// The first context's part: the capability-flag overrides, the performance
// overlay settings, and ExpandTextures forced on without packed pixels (flag 2).
const TvrContextSettings& TvrInitialiseContextSettings();
TvrContextCreationSettings TvrReadContextCreationSettings();

bool TvrGetExpandTextures();
bool TvrGetRepackTextures();

// Forgets what was read once so the next call reads again (tests only).
void TvrResetSettingsForTesting();

} // namespace Tevra
