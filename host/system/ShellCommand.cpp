/*
 * Runs a shell command in its own process group and collects its standard output through a pipe
 * under a size cap and a deadline. RunCommand spawns the shell, polls and reads until end of file
 * or time-out, then reaps the child. ShellQuote prepares text that callers put into such a
 * command.
 */
#include "host/system/ShellCommand.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host::system {
namespace {

int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

std::string ShellQuote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text) {
        // Single quotes cannot be escaped inside single quotes, so the word is closed, an escaped
        // quote added and the word reopened: it's becomes 'it'\''s'.
        if (ch == '\'')
            out += "'\\''";
        else
            out.push_back(ch);
    }
    out.push_back('\'');
    return out;
}

CommandResult RunCommand(const std::string& command, const CommandLimits& limits)
{
    CommandResult result;
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made on descriptor
    // 1 below does not inherit that flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // A process group of its own, so a time-out ends the whole pipeline.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write end, or read would never report end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }

    // The monotonic clock keeps the deadline unaffected by changes of the wall clock.
    const int64_t deadline = NowMs() + limits.timeoutMilliseconds;
    char buffer[65536];
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left > 1000 ? 1000 : left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The output never grows past the cap, so this subtraction cannot wrap.
        const size_t room = limits.maxOutputBytes - result.output.size();
        if (size_t(n) > room) {
            result.output.append(buffer, room);
            result.truncated = true;  // keep reading so the command is not blocked on a full pipe
        } else {
            result.output.append(buffer, size_t(n));
        }
    }
    close(fds[0]);
    // The negative id addresses the whole group, which the spawn attributes numbered after the
    // child. It has to come before the wait, which would otherwise last until the command ended by
    // itself.
    if (result.timedOut)
        kill(-pid, SIGKILL);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

} // namespace host::system
