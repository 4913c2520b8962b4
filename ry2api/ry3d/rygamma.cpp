/*
 * Turns a brightness value into a 256-entry gamma ramp and gives it to the Direct3D device. The
 * settings are asked first, so a set "GammaAdjust" ends the call before a ramp is built. The ramp
 * is computed before the render lock is taken, which leaves just the device access inside it.
 */
#include "ry2api/ry3d/rygamma.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/rypow10.h"

#ifndef D3DSGR_CALIBRATE
#define D3DSGR_CALIBRATE 1u
#endif

namespace {

// True when the game's settings ask that the ramp be left alone.
bool GammaAdjustSet()
{
    CMacGame* game = CMacGame::GetInstance();
    const char* key = game ? game->GetStringProperty(FourCharCodeOf("regk")) : nullptr;
    if (!key || !RegValueExists(HKEY_CURRENT_USER, key, "GammaAdjust")) return false;
    bool on = false;
    return RegQueryBool(HKEY_CURRENT_USER, key, "GammaAdjust", &on) && on;
}

} // namespace

void RyGammaBuildRamp(float g, D3DGAMMARAMP* ramp)
{
    // Entry 0 is written directly because the logarithm of 0 has no finite value.
    ramp->red[0] = ramp->green[0] = ramp->blue[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const float x = (float)i / 255.0f;
        // The power x^g is taken through base-10 logarithms: entry 128 with g = 2 gives about
        // 0.502^2 x 65535, or 16512.
        double v = (double)RyPow10(RyLog10(x) * g) * 65535.0;
        // A negative gamma would overshoot the table's range.
        if (!(v >= 0.0)) v = 0.0;
        if (v > 65535.0) v = 65535.0;
        const WORD w = (WORD)v;
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = w;
    }
}

void RySetGamma(float gamma, uint8_t)
{
    if (GammaAdjustSet()) return;
    const float g = (float)((double)gamma * RyGetBrightnessCorrection());
    D3DGAMMARAMP ramp;
    RyGammaBuildRamp(g, &ramp);
    RyRenderLock();
    // Without a device the ramp is dropped, but the lock is still released below.
    if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device)
        device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
    RyRenderUnlock();
}

void RyApplyGamma()
{
    RySetGamma(ryFrameState.gamma, 0);
}
