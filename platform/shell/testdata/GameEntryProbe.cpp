// Linked into the application in place of the game's entry function: reports
// how it was called on standard output.
#include "host/events/EventLoop.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/shell/CMacGame.h"
#include "ry2api/rycore/rywinmain.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The start-up chain's log lines go to standard output too.
const bool gLogToConsole = [] {
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    return true;
}();

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)gLogToConsole;
    std::printf("entry: instance=%d previous=%d show=%d in-loop=%d main-thread=%d app=%d dyld=%d\n",
                instance != nullptr, previous != nullptr, show, host::events::IsApplicationLoopRunning(),
                host::events::IsMainThread(), CMacGame::GetInstance() != nullptr,
                std::getenv("DYLD_INSERT_LIBRARIES") != nullptr);
    std::printf("entry command line: [%s]\n", commandLine ? commandLine : "(null)");
    std::fflush(stdout);
    return 0;
}
