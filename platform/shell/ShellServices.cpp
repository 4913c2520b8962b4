#include "platform/shell/ShellServices.h"

#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/DirectInput/XInput.h"
#include "platform/foundation/system/Pending.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rysound3/rysound.h"

#include <algorithm>

void CShellServices::EnsureGamePadController()
{
    InitGamePads();
}

bool CShellServices::GetEnhancedGraphics()
{
    PENDING("RySettings enhanced graphics");
    return false;
}

void CShellServices::SetEnhancedGraphics(bool)
{
    PENDING("RySettings enhanced graphics");
}

void CShellServices::SetResolution(int32_t width, int32_t height)
{
    RyEngineSettings.screenWidth = width;
    RyEngineSettings.screenHeight = height;
    RyEngineSettings.windowWidth = width;
    RyEngineSettings.windowHeight = height;
}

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
    PENDING("RySettings anti-alias mode");
    return 0;
}

void CShellServices::SetAntialiasMode(int32_t)
{
    PENDING("RySettings anti-alias mode");
}

bool CShellServices::GetEnhancedAntialiasing()
{
    PENDING("RySettings enhanced anti-aliasing");
    return false;
}

void CShellServices::SetEnhancedAntialiasing(bool)
{
    PENDING("RySettings enhanced anti-aliasing");
}

void CShellServices::SaveSettings()
{
    RySaveSettings(&RyEngineSettings);
}

void CShellServices::ReloadSettings()
{
    PENDING("RyLoadSettings");
}

CShellServices::SaveLocationNames CShellServices::GetSaveLocationNames()
{
    PENDING("RySaveLocationNames");
    return SaveLocationNames();
}

bool CShellServices::IsEnhancedGraphicsAvailable()
{
    PENDING("RyIsEnhancedGraphicsAvailable");
    return false;
}

void CShellServices::SetEnhancedGraphicsAvailable(bool)
{
    PENDING("RySetEnhancedGraphicsAvailable");
}

void CShellServices::RenderLock()
{
    RyRenderLock();
}

void CShellServices::ResetRenderer()
{
    PENDING("RyResetRenderer");
}

void CShellServices::ApplyBrightness()
{
    PENDING("RyApplyBrightness");
}

void* CShellServices::AddOptionsCheckBox(COptionsPanel*, const CString&, const char*, const char*)
{
    PENDING("COptionsPanel check box");
    return nullptr;
}

bool CShellServices::IsOptionsCheckBoxTicked(void*)
{
    PENDING("COptionsPanel check box");
    return false;
}

uint32_t CShellServices::GetRendererKind()
{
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
    PENDING("RyFrameTimer");
}

namespace {

std::unique_ptr<CShellServices>& Current()
{
    static std::unique_ptr<CShellServices> services = std::make_unique<CShellServices>();
    return services;
}

} // namespace

CShellServices& GetShellServices()
{
    return *Current();
}

void SetShellServices(std::unique_ptr<CShellServices> services)
{
    Current() = services ? std::move(services) : std::make_unique<CShellServices>();
}
