#include "platform/shell/ShellEngineServices.h"

#include "Pellum/WinUser.h"
#include "platform/foundation/strings/CString.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/DisplaySettings.h"
#include "platform/shell/ShellServices.h"

#include <SDL2/SDL.h>

int SetGameWindow(WindowRef window, int flag)
{
    CMacGame* game = CMacGame::GetInstance();
    if (!game)
        return 0;
    // The engine's window opens in the mode the options dialog showed and
    // stored: its device is made after this, at the engine's screen size.
    DisplaySettings settings;
    game->ReadDisplaySettings(settings, CString());
    if (!settings.useDesktopResolution && settings.width > 0 && settings.height > 0) {
        GetShellServices().SetResolution(settings.width, settings.height);
        if (SDL_Window* native = Pellum_SDLWindow(window))
            SDL_SetWindowSize(native, settings.width, settings.height);
    }
    game->AttachMainWindow(window, flag != 0);
    return 0;
}

CString& GetPreferredLocalisationIndex(CString& out, CMacGame* game, int flag)
{
    if (!game)
        game = CMacGame::GetInstance();
    out = game ? game->GetPreferredLanguage(flag != 0) : CString("0");
    return out;
}
