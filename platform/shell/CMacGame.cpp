/*
 * Builds the one application object and takes it from start-up through the main loop to shutdown.
 * The constructor publishes the object in a file-level pointer, and the main loop's plain callback
 * goes through that pointer to reach the game's entry function. Run chains the start-up operations
 * in a fixed order and stops at the first nonzero status. The shutdown operations follow in either
 * case, so they also have to cope with steps that did not run.
 */
#include "platform/shell/CMacGame.h"

#include "Pellum/CHModule.h"
#include "Pellum/Win32System.h"
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/KeyModifiers.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/movies/MoviePlayback.h"
#include "platform/media/ui/Alerts.h"
#include "platform/media/ui/CHIView.h"
#include "platform/shell/CSplashWindow.h"
#include "platform/shell/MainEventLoop.h"
#include "ry2api/rycore/rywinmain.h"

#include <cstdlib>
#include <cstring>

namespace {

CMacGame* gApplication = nullptr;

const char* const kLogSource = "CMacGame";

// The main loop takes a bare function pointer that carries no object, so the instance is looked up
// at the moment of the call; without one nothing happens.
void MainLoopCallbackProc()
{
    if (CMacGame* game = CMacGame::GetInstance())
        game->CallGameEntry();
}

} // namespace

CMacGame::CMacGame()
{
    std::memset(fDisplaySaveArea, 0x88, sizeof fDisplaySaveArea);
    // The subclass is not built yet: the base table answers, not the virtual query.
    fPauseITunes = GetBaseIntProperty(FourCharCodeOf("itun")) != 0;
    fSetIChatAway = GetBaseIntProperty(FourCharCodeOf("icht")) != 0;
    fIChatAwayMessage = GetIndexedString(kStringsStartup, 74);
    // From here GetInstance returns this object, although a derived class's constructor has yet to
    // run.
    gApplication = this;
}

CMacGame::~CMacGame()
{
    // The derived part is already gone, so this runs the class's own CloseSplash and not an
    // override.
    CloseSplash();
    // The id stays 0 until a handler is installed; a start-up that stopped earlier has nothing to
    // remove.
    if (fEventHandler)
        host::events::RemoveEventHandler(fEventHandler);
    // Late event handlers find no object while the members go.
    if (gApplication == this)
        gApplication = nullptr;
}

CMacGame* CMacGame::GetInstance()
{
    return gApplication;
}

void CMacGame::RecordGLContext()
{
    fGLContext = GetCurrentGLContext();
}

OSStatus CMacGame::Run()
{
    CDebugLog* log = CDebugLog::GetInstance();
    OSStatus status = noErr;
    // Runs one step; false once a step has stopped start-up.
    auto step = [&](const char* name, auto&& operation) {
        log->Log(kLogSource, kLogDebug, "start-up: %s", name);
        status = operation();
        if (status != noErr)
            log->Log(kLogSource, kLogError, "start-up stopped at %s (%d)", name, int(status));
        return status == noErr;
    };

    // Asked once, as the answer decides three things: the environment clean-up here, skipping
    // RunUpdater, and adding the lobby step.
    const bool underLauncher = fGameRanger.IsLaunchedByLauncher();
    // The loader read this variable when the process started; removing it now keeps child
    // processes from inheriting it.
    if (underLauncher)
        unsetenv("DYLD_INSERT_LIBRARIES");
    log->Log(kLogSource, kLogDebug, "start-up: InitLanguage");
    InitLanguage();
    fCommandKeyAtLaunch = IsCommandKeyDown();
    // The dialogs wrap the toolkit's views in the framework's classes.
    RegisterFrameworkViewClasses();
    // Cocoa inside the application needs nothing loaded here.

    const bool started =
        step("PrepareSettings", [&] { return PrepareSettings(); }) &&
        step("RegisterDisplayModule", [&] { return RegisterDisplayModule(); }) &&
        step("MountDataImage", [&] { return MountDataImage(); }) &&
        step("MergeDefaultSettings", [&] { return MergeDefaultSettings(); }) &&
        step("ApplyGameCommandLine", [&] { return ApplyGameCommandLine(); }) &&
        step("OpenExtraResources", [&] { return OpenExtraResources(); }) &&
        step("CheckSystem", [&] { return CheckSystem(); }) &&
        (underLauncher || step("RunUpdater", [&] { return RunUpdater(); })) &&
        step("SelectDisplayAndShowOptions", [&] { return SelectDisplayAndShowOptions(); }) &&
        step("ShowSplash", [&] {
            ShowSplash();
            return OSStatus(noErr);
        }) &&
        step("CheckForUpdates", [&] { return CheckForUpdates(false); }) &&
        step("ReadSuspendOptions", [&] { return ReadSuspendOptions(); }) &&
        step("LinkFolders", [&] { return LinkFolders(); }) &&
        step("RepairPermissions", [&] {
            const OSStatus repaired = RepairPermissions();
            // A failed repair stops start-up only when 'rprm' is nonzero. With a status of -128
            // and 'rprm' 0 the chain goes on; with 'rprm' 1 Run ends with -128.
            if (repaired != noErr && GetIntProperty(FourCharCodeOf("rprm")) == 0) {
                log->Log(kLogSource, kLogWarning, "permission repair failed (%d); going on", int(repaired));
                return OSStatus(noErr);
            }
            return repaired;
        }) &&
        step("StartupHook", [&] { return StartupHook(); }) &&
        step("CheckDisplaySetup", [&] { return CheckDisplaySetup(); }) &&
        step("SetMouseModifiers", [&] { return SetMouseModifiers(); }) &&
        (!underLauncher || step("ConnectLauncherLobby", [&] { return ConnectLauncherLobby(fGameRanger); })) &&
        step("PauseOtherApplications", [&] { return PauseOtherApplications(); });

    if (started) {
        log->Log(kLogSource, kLogDebug, "main loop");
        RunMainEventLoop(&MainLoopCallbackProc);
    }

    log->Log(kLogSource, kLogDebug, "shutdown");
    // Displays are restored between the two hooks: an override of the first runs before that, an
    // override of the second after it.
    OnShutdownBegin();
    RestoreDisplaysAtExit();
    OnDisplaysRestored();
    ExitQuickTime();
    CloseResourceFile();
    ShutdownCleanup();
    return status;
}

void CMacGame::CallGameEntry()
{
    const CString commandLine = JoinArguments(GetCommandLineArguments(), 1, -1);
    HMODULE module = GetModuleHandleA(nullptr);
    FunctionProperty entry = GetFunctionProperty(FourCharCodeOf("main"));
    if (!entry)
        return;
    // The entry may cut its command line in place: hand it a copy of its own.
    std::string line = commandLine.GetStdString(GetDefaultStringEncoding());
    // The property is stored as a function without parameters, so the 'main' entry must really
    // have the GameEntryFunction signature. The arguments follow WinMain's order, and the text in
    // line lasts only until the entry returns.
    reinterpret_cast<GameEntryFunction>(entry)(HINSTANCE(module), nullptr, line.data(), 0);
}

OSStatus CMacGame::OpenExtraResources()
{
    const char* pattern = GetStringProperty(FourCharCodeOf("mspt"));
    if (GetIntProperty(FourCharCodeOf("bloc")) == 0 && pattern) {
        CString formatted;
        // The pattern serves as the format string with the language name as its only argument, so
        // it may hold one string conversion at most.
        formatted.Format(pattern, GetCurrentLanguageName().GetCString(GetDefaultStringEncoding()));
        CString path = CMacFilePath(formatted, 1).GetPath();
        ResolveAliasesInPath(path);
        fResourceFile = OpenResourceFileAtPath(path);
    }

    SetJapaneseRegionFlag();

    SInt32 language = GetLanguageSetting().GetIntValue();
    // Language 99 is passed on as 0; other indices go through unchanged, 3 as 3.
    SetMovieLanguage(language == 99 ? 0 : language);

    if (HasArgument(GetCommandLineArguments(), CString("-testdialogs"))) {
        TestAlertTable(SInt16(GetIntProperty(FourCharCodeOf("erst"))));
        TestAlertTable(SInt16(GetIntProperty(FourCharCodeOf("gert"))));
    }
    return noErr;
}

OSStatus CMacGame::ConnectLauncherLobby(CGameRanger& launcher)
{
    LobbyLaunchRecord record;
    record.isHost = launcher.IsHost() ? 1 : 0;
    record.maxPlayers = launcher.GetMaxPlayers();
    record.gameTitle = launcher.GetGameTitle();
    record.playerName = launcher.GetPlayerName();
    record.hostAddress = launcher.GetHostAddress();
    record.port = launcher.GetPort();
    // The record has to be complete before it is handed over. This step returns noErr in every
    // case, so it cannot stop start-up.
    SetLobbyLaunchRecord(record);
    return noErr;
}

// Does nothing by default. An override runs after the permission repair and before the display
// checks, and a nonzero status from it ends start-up.
OSStatus CMacGame::StartupHook()
{
    return noErr;
}

void CMacGame::OnShutdownBegin() {}

void CMacGame::OnDisplaysRestored() {}
