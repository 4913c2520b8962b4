// Recording doubles linked into the shell's tests in place of the subsystems
// the shell calls that are not built yet.
#include "platform/shell/ShellDoubles.h"

#include "gameapi/framework/GameFrameworkQuit.h"
#include "platform/foundation/files/CFile.h"
#include "platform/media/movies/MoviePlayback.h"
#include "platform/media/ui/Alerts.h"
#include "platform/shell/CMacGame.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rysound3/rysound.h"

// The state is built on first use and shared by the doubles and the tests, so a test can set an
// answer before the call and read the records after it.
ShellDoubleState& ShellDoubles()
{
    static ShellDoubleState state;
    return state;
}

// Assigns a fresh state to the same object: references to it stay good, but its records and preset
// answers are gone.
void ResetShellDoubles()
{
    ShellDoubles() = ShellDoubleState();
}

namespace {
void Record(const char* call)
{
    ShellDoubles().calls.push_back(call);
}
} // namespace

// The name goes to the common call list and the argument to its own list, so the second
// "SetLobbyLaunchRecord" in calls belongs to lobbyRecords[1].
void SetLobbyLaunchRecord(const LobbyLaunchRecord& record)
{
    Record("SetLobbyLaunchRecord");
    ShellDoubles().lobbyRecords.push_back(record);
}

void SetMovieLanguage(SInt32 language)
{
    Record("SetMovieLanguage");
    ShellDoubles().movieLanguages.push_back(language);
}

bool MoviePlayerContinueTest()
{
    return true;
}

// Comparing the function's address shows whether the caller passed the player's own continue test.
// Path and target are pushed together, so equal indexes describe one movie.
void PlayMovieFile(const CFile& file, WindowRef, const Rect& target, bool, MovieContinueTest test, COpenGLContext*)
{
    Record(test == &MoviePlayerContinueTest ? "PlayMovieFile" : "PlayMovieFile without the player's test");
    ShellDoubles().moviesPlayed.push_back(file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8));
    ShellDoubles().movieTargets.push_back(target);
}

void TestAlertTable(SInt16 tableId)
{
    Record("TestAlertTable");
    ShellDoubles().alertTables.push_back(tableId);
}

// These only log their names. The lock doubles take no lock, so pairing shows only in the order of
// calls.
void RyStopAllVoices() { Record("RyStopAllVoices"); }
void RyResumeStreams() { Record("RyResumeStreams"); }
void RyStreamLock() { Record("RyStreamLock"); }
void RyStreamUnlock() { Record("RyStreamUnlock"); }
void RyRunPendingStreamJobs() { Record("RyRunPendingStreamJobs"); }
void RyStopMovie() { Record("RyStopMovie"); }
void RyRenderLock() { Record("RyRenderLock"); }
void RyRenderUnlock() { Record("RyRenderUnlock"); }
void RyWaitRenderHandle() { Record("RyWaitRenderHandle"); }
void GameFrameworkSetQuitFlag() { Record("GameFrameworkSetQuitFlag"); }

// Answers from the preset state without recording, so it leaves no trace in calls.
CString CMacGame::GetLanguageSetting()
{
    return ShellDoubles().languageSetting;
}

CString CMacGame::GetCurrentLanguageName()
{
    return ShellDoubles().currentLanguageName;
}

OSStatus CMacGame::CheckForUpdates(bool forced)
{
    Record(forced ? "CheckForUpdates(forced)" : "CheckForUpdates");
    return ShellDoubles().updateCheckStatus;
}
