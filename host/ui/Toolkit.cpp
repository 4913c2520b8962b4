/*
 * Starts GTK, can start a private X server for it, and runs GTK together with the host event loop
 * by polling both. EnsureDisplay has to come before InitToolkit to have an effect, since GTK reads
 * DISPLAY as it opens. Two variables carry the state: whether GTK is up, and the process id of the
 * server started here.
 */
#include "host/ui/Toolkit.h"

#include "host/events/EventLoop.h"

#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace host::ui {

namespace {

bool sReady = false;
// Positive only while a server started here is running. StopServer relies on that, since kill with
// -1 would signal every process it may reach.
pid_t sServer = -1;

void StopServer()
{
    if (sServer > 0) {
        kill(sServer, SIGTERM);
        int status = 0;
        // Collects the exit status, so the server does not linger as a zombie.
        waitpid(sServer, &status, 0);
        sServer = -1;
    }
}

double Now()
{
    // The monotonic clock is not moved by changes to the system time, so deadlines hold.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

bool EnsureDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0')
        return true;
    if (sServer > 0)
        return false;
    int fds[2];
    // Both ends close on exec. The child passes on a dup of the write end, which does not inherit
    // that flag and so stays open in the server.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        // The server goes with the process that started it, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server writes its display number to the pipe once it listens.
        int out = dup(fds[1]);
        char fdText[16];
        std::snprintf(fdText, sizeof fdText, "%d", out);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers copied from the parent, and
        // the closing pipe tells the parent that no number is coming.
        _exit(127);
    }
    // With this copy still open, the read below would not see end of file if the child died.
    close(fds[1]);
    sServer = child;
    std::atexit(StopServer);
    std::string number;
    double deadline = Now() + 20.0;
    while (Now() < deadline) {
        pollfd poller{fds[0], POLLIN, 0};
        // Waits 200 ms at most, so the 20 second deadline is checked regularly.
        if (poll(&poller, 1, 200) <= 0)
            continue;
        char c = 0;
        ssize_t got = read(fds[0], &c, 1);
        // The number ends at a newline or when the pipe closes: "99" and a newline give DISPLAY
        // ":99".
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        StopServer();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool InitToolkit()
{
    if (sReady)
        return true;
    // No accessibility bus: the program's dialogs do not use one, and its
    // start-up waits on a session bus that may not exist.
    setenv("NO_AT_BRIDGE", "1", 0);
    // Reports failure instead of ending the process. A failure is not remembered, so a later call
    // tries again, for instance once DISPLAY is set.
    sReady = gtk_init_check(nullptr, nullptr);
    return sReady;
}

bool IsToolkitReady()
{
    return sReady;
}

void PumpToolkit()
{
    if (!sReady)
        return;
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// Makes at least one full pass, even for zero seconds. done() is asked before the deadline, so a
// condition met in the last pass still counts; running out of time is true without a done() and
// false with one.
bool RunToolkitFor(double seconds, bool (*done)(void*), void* userData)
{
    double deadline = Now() + seconds;
    for (;;) {
        PumpToolkit();
        events::FireDueTimers();
        events::LoopEvent event;
        while (events::ReceiveNextEvent(nullptr, 0, 0.0, &event) == noErr)
            events::SendEvent(event);
        if (done != nullptr && done(userData))
            return true;
        if (Now() >= deadline)
            return done == nullptr;
        // Yields for 2 ms between passes, so waiting does not occupy a processor.
        usleep(2000);
    }
}

} // namespace host::ui
