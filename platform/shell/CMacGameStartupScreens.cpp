// Start-up screens, the menu bar and the options dialog.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

CAdvancedOptionsPanel* CMacGame::NewAdvancedOptionsPanel(WindowRef, const Rect&)
{
    PENDING("CMacGame::NewAdvancedOptionsPanel");
    return nullptr;
}

void CMacGame::AddAdvancedOptions(COptionsPanel*) {}

const char* CMacGame::GetAdvancedOptionsKey()
{
    return "";
}

void CMacGame::AddGameOptions(COptionsPanel*) {}

void CMacGame::PumpWhileSplash()
{
    PENDING("CMacGame::PumpWhileSplash");
}

OSStatus CMacGame::InstallMenuBar()
{
    PENDING("CMacGame::InstallMenuBar");
    return noErr;
}

OSStatus CMacGame::SelectDisplayAndShowOptions()
{
    PENDING("CMacGame::SelectDisplayAndShowOptions");
    return noErr;
}

COptionsDialog* CMacGame::BuildOptionsDialog()
{
    PENDING("CMacGame::BuildOptionsDialog");
    return nullptr;
}

// The desktop display module is module 2; the 'dmdl' property names the module to use.
OSStatus CMacGame::RegisterDisplayModule()
{
    CDisplayManager::AddModule(2, new CDMModuleCG());
    if (const SInt32 module = GetIntProperty(FourCharCodeOf("dmdl")))
        CDisplayManager::SetCurrentModule(module);
    return noErr;
}

bool CMacGame::IsDisplayModeAllowed(SInt32, SInt32)
{
    return true;
}

bool CMacGame::IsDepthAllowed(SInt32)
{
    return true;
}

bool CMacGame::IsDisplayModeAllowedAlt(SInt32, SInt32)
{
    return true;
}

bool CMacGame::IsDepthAllowedAlt(SInt32)
{
    return true;
}

bool CMacGame::IsAntialiasLevelAllowed(SInt32)
{
    return true;
}

void CMacGame::ShowSplash()
{
    PENDING("CMacGame::ShowSplash");
}

void CMacGame::CloseSplash()
{
    PENDING("CMacGame::CloseSplash");
}
