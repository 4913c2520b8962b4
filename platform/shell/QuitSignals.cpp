#include "platform/shell/QuitSignals.h"

#include "platform/foundation/system/CDebugLog.h"

#include <SDL.h>
#include <glib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {

std::atomic<bool> gReceived{false};
int gPipe[2] = {-1, -1};
double gGraceSeconds = 1.2;

// Only async-signal-safe work here: the watcher thread does the rest.
void OnQuitSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    if (gPipe[1] >= 0)
        (void)!write(gPipe[1], &byte, 1);
    errno = saved;
}

std::atomic<QuitSignalHandler> gHandler{nullptr};
std::atomic<void*> gHandlerData{nullptr};

// On the main thread, from the toolkit's loop (the options dialog's).
gboolean RunHandler(gpointer)
{
    if (QuitSignalHandler handler = gHandler.load())
        handler(gHandlerData.load());
    return G_SOURCE_REMOVE;
}

void Watch()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = read(gPipe[0], &byte, 1);
        if (got == 1)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
    gReceived.store(true);
    CDebugLog::GetInstance()->Log("CMacGame", kLogInfo, "quit signal %d: quitting", int(byte));
    // The game's loop ends on the application's quit event, which SDL's quit event becomes.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    g_idle_add(RunHandler, nullptr);
    std::this_thread::sleep_for(std::chrono::duration<double>(gGraceSeconds));
    // Still here: start-up or shutdown is busy. Nothing half-written is left
    // behind by stopping now (no log line: the log may be gone by now).
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

void InstallQuitSignals(double graceSeconds)
{
    if (gPipe[0] >= 0)
        return;
    gGraceSeconds = graceSeconds;
    if (pipe2(gPipe, O_CLOEXEC) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::thread(Watch).detach();
}

void SetQuitSignalHandler(QuitSignalHandler handler, void* data)
{
    gHandlerData.store(data);
    gHandler.store(handler);
}

bool QuitSignalReceived()
{
    return gReceived.load();
}

} // namespace shell
