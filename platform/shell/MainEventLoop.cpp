/*
 * Hands the callback to a timer on the application loop, so that it runs inside the loop and its
 * return ends it.
 */
#include "platform/shell/MainEventLoop.h"

#include "platform/foundation/system/CDebugLog.h"

namespace {

MainLoopCallback gMainLoopCallback = nullptr;

} // namespace

void MainLoopTimerProc(host::events::TimerId timer, void*)
{
    // Removed first, as the callback may pump events itself.
    host::events::RemoveTimer(timer);
    if (gMainLoopCallback)
        gMainLoopCallback();
    host::events::QuitApplicationLoop();
}

void RunMainEventLoop(MainLoopCallback callback)
{
    gMainLoopCallback = callback;
    host::events::TimerId timer = 0;
    const OSStatus status = host::events::InstallTimer(0.0, 0.0, &MainLoopTimerProc, nullptr, &timer);
    if (status != noErr) {
        // The callback does not run then.
        CDebugLog::GetInstance()->Log("RunMainEventLoop", kLogError, "no main-loop timer (%d)", int(status));
        return;
    }
    host::events::RunApplicationLoop();
}
