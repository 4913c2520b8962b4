#include "ry2api/rycore/rywinmain.h"

#include "Pellum/CHThread.h"
#include "Pellum/IUnknown.h"
#include "Pellum/Win32System.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryentry.h"
#include "ry2api/rycore/ryglobals.h"
#include "ry2api/rycore/rylang.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    // The globals were built at load.
    (void)RyEngineGlobalsBuilt;
    RyInstance = instance;
    RyShowCommand = showCommand;
    RyCommandLine = commandLine;

    RySaveAccessibilityState();
    RyAllowAccessibilityShortcutKeys(false);
    BOOL screenSaver = FALSE;
    SystemParametersInfo(16, 0, &screenSaver, 2);
    SystemParametersInfo(17, FALSE, nullptr, 2);
    SetThreadExecutionState(0x80000003u);
    CoInitializeEx(nullptr, 2);
    RyLangCurrent = 2;
    RyParseCommandLine(commandLine);
    SetThreadPriority(GetCurrentThread(), 1);

    RunGameFramework(RyArgc, RyArgv);
    // The background jobs end before the process does: a job still loading
    // at quit would use files and objects the exit has already destroyed.
    RyBgProcShutdown();

    KDBMac::RequestQuit();
    return 0;
}
