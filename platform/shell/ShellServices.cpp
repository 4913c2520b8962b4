/*
 * Forwards the shell's requests to the engine's settings, render core, sound, movies and options
 * panel through virtual methods that a replacement object can override. Most settings calls work
 * on the shared RyEngineSettings record in memory, and separate calls save or reload it. One
 * owning pointer holds the current object, which is made on first use.
 */
#include "platform/shell/ShellServices.h"

#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/DirectInput/XInput.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/media/options/CRegistryOptionsPanel.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/rygamma.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rysound3/rysound.h"

#include <algorithm>

void CShellServices::EnsureGamePadController()
{
    InitGamePads();
}

// Reads the pending choice, so it returns what SetEnhancedGraphics stored rather than what the
// renderer uses now.
bool CShellServices::GetEnhancedGraphics()
{
    return RyEngineSettings.useHiresPending != 0;
}

void CShellServices::SetEnhancedGraphics(bool on)
{
    // The choice for the engine's next start; reading the file makes it current.
    RyEngineSettings.useHiresPending = on && RyIsEnhancedGraphicsAvailable() ? 1 : 0;
}

// Setting both pairs makes the largest-size getters return exactly this size afterwards.
void CShellServices::SetResolution(int32_t width, int32_t height)
{
    RyEngineSettings.screenWidth = width;
    RyEngineSettings.screenHeight = height;
    RyEngineSettings.windowWidth = width;
    RyEngineSettings.windowHeight = height;
}

// Screen and window sizes can differ: a 1024 screen width with a 1280 window width gives 1280.
int32_t CShellServices::GetLargestWidth()
{
    return std::max(RyEngineSettings.screenWidth, RyEngineSettings.windowWidth);
}

int32_t CShellServices::GetLargestHeight()
{
    return std::max(RyEngineSettings.screenHeight, RyEngineSettings.windowHeight);
}

int32_t CShellServices::GetRefreshRate()
{
    return RyEngineSettings.screenRefreshRate;
}

int32_t CShellServices::GetAntialiasMode()
{
    return RyEngineSettings.fsaa;
}

void CShellServices::SetAntialiasMode(int32_t mode)
{
    RyEngineSettings.fsaa = mode;
}

// This flag lives in RyPostEffects, apart from the record that SaveSettings passes on.
bool CShellServices::GetEnhancedAntialiasing()
{
    return RyPostEffects.edgeAAEnabled != 0;
}

void CShellServices::SetEnhancedAntialiasing(bool on)
{
    RyPostEffects.edgeAAEnabled = on ? 1 : 0;
}

void CShellServices::SaveSettings()
{
    RySaveSettings(&RyEngineSettings);
}

void CShellServices::ReloadSettings()
{
    // The old flag value is put back rather than cleared, so a reload inside another load leaves
    // the flag raised.
    const uint8_t loading = RySettingsLoading;
    RySettingsLoading = 1;
    RyLoadSettings(&RyEngineSettings);
    RySettingsLoading = loading;
}

CShellServices::SaveLocationNames CShellServices::GetSaveLocationNames()
{
    // The user-data folders are company\game; the settings store key sits
    // under the company as the developer.
    SaveLocationNames names;
    // The fields are plain pointers that own nothing. Publisher and developer share one string,
    // and a null store key becomes "".
    names.publisher = RyUserDataCompany();
    names.title = RyUserDataTitle();
    names.developer = names.publisher;
    names.titleKey = RyEngineSettings.storeKeyName ? RyEngineSettings.storeKeyName : "";
    return names;
}

bool CShellServices::IsEnhancedGraphicsAvailable()
{
    return RyIsEnhancedGraphicsAvailable();
}

void CShellServices::SetEnhancedGraphicsAvailable(bool available)
{
    RySetEnhancedGraphicsAvailable(available);
}

void CShellServices::RenderLock()
{
    RyRenderLock();
}

void CShellServices::ResetRenderer()
{
    RyResetRenderer();
}

void CShellServices::ApplyBrightness()
{
    RyApplyBrightness();
}

void* CShellServices::AddOptionsCheckBox(COptionsPanel* panel, const CString& label, const char* key,
                                         const char* name)
{
    // Only registry panels hold bound check boxes: on by default, left column, no relaunch.
    auto* registryPanel = dynamic_cast<CRegistryOptionsPanel*>(panel);
    // A null panel or one of another type fails the cast and gets no box, as does a null name. A
    // null key is passed on as "".
    if (!registryPanel || !name)
        return nullptr;
    CRegistryCheckBox* box = registryPanel->AddCheckBox(label, key ? key : "", name, true, true, false);
    // The pointer becomes a CControl* before it turns into void*, because IsOptionsCheckBoxTicked
    // casts it back to that type. Another base could have a different address.
    return static_cast<CControl*>(box);
}

bool CShellServices::IsOptionsCheckBoxTicked(void* control)
{
    // A null control or one of another type counts as not ticked.
    auto* box = dynamic_cast<CRegistryCheckBox*>(static_cast<CControl*>(control));
    return box && box->GetValue() != 0;
}

uint32_t CShellServices::GetRendererKind()
{
    // The display is looked up on each call, so the answer follows a change of the current
    // display.
    return GetRendererID(GetCurrentDisplay());
}

bool CShellServices::HasRadeonX1000Renderer()
{
    return DisplayHasRadeonX1000Renderer(GetCurrentDisplay());
}

void CShellServices::StopAllVoices()
{
    RyStopAllVoices();
}

void CShellServices::ResumeStreams()
{
    RyResumeStreams();
}

void CShellServices::StopMovie()
{
    RyStopMovie();
}

void CShellServices::SkipSuspendedTime()
{
    RyFrameTimerSkipPause();
}

namespace {

std::unique_ptr<CShellServices>& Current()
{
    static std::unique_ptr<CShellServices> services = std::make_unique<CShellServices>();
    return services;
}

} // namespace

// The reference is good until SetShellServices replaces the object, so fetch it anew rather than
// keep it.
CShellServices& GetShellServices()
{
    return *Current();
}

void SetShellServices(std::unique_ptr<CShellServices> services)
{
    // The assignment destroys the previous object. Null installs a new default one, so
    // GetShellServices has an object to return.
    Current() = services ? std::move(services) : std::make_unique<CShellServices>();
}
