// Suspension, activation, window handling and the application's events.
#include "platform/shell/CMacGame.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/system/Pending.h"

void CMacGame::ListenToMessage(UInt32, void*)
{
    PENDING("CMacGame::ListenToMessage");
}

void CMacGame::SetFullScreen(bool fullScreen)
{
    fFullScreen = fullScreen;
}

void CMacGame::CaptureDisplays()
{
    PENDING("CMacGame::CaptureDisplays");
}

void CMacGame::ReleaseDisplays()
{
    PENDING("CMacGame::ReleaseDisplays");
}

void CMacGame::SetGamma(float)
{
    PENDING("CMacGame::SetGamma");
}

bool CMacGame::IsQuitAllowed()
{
    PENDING("CMacGame::IsQuitAllowed");
    return fQuitAllowed;
}

bool CMacGame::SetQuitAllowed(bool allowed)
{
    const bool previous = fQuitAllowed;
    fQuitAllowed = allowed;
    return previous;
}

void CMacGame::OpenDocument(const CFile&) {}

OSStatus CMacGame::OnQuitCommand()
{
    PENDING("CMacGame::OnQuitCommand");
    return host::events::kEventNotHandledErr;
}

SInt32 CMacGame::OnSuspendEvent()
{
    return 0;
}

SInt32 CMacGame::OnResumeEvent()
{
    return 0;
}

void CMacGame::OnResume(bool) {}

void CMacGame::OnSuspend() {}

bool CMacGame::CanQuit()
{
    return IsQuitAllowed();
}

void CMacGame::SetCursorCaptured(bool)
{
    PENDING("CMacGame::SetCursorCaptured");
}

void CMacGame::RestoreDisplaysAtExit()
{
    PENDING("CMacGame::RestoreDisplaysAtExit");
}

void CMacGame::ShowGameInDockTile()
{
    PENDING("CMacGame::ShowGameInDockTile");
}
