/*
 * Prepares spawn attributes, starts the desktop's opener with them and collects finished children
 * on a detached thread. OpenWithDesktop shows the intended order: initialise the attributes,
 * spawn, destroy the attributes, then hand the child over for reaping.
 */
#include "host/system/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace host::system {

// After true the caller must destroy the attributes; after false there is nothing to destroy.
// Ignored signals and the signal mask would otherwise pass from the parent to the child.
bool SpawnAttributesInit(posix_spawnattr_t& attributes, bool newSession)
{
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, flags);
    return true;
}

void ReapInBackground(pid_t child)
{
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool HasDesktopSession()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x && *x) || (wayland && *wayland);
}

bool OpenWithDesktop(const std::string& target)
{
    posix_spawnattr_t attributes;
    if (!SpawnAttributesInit(attributes, false))
        return false;
    char opener[] = "xdg-open";
    // The argument array wants writable, zero-terminated text, so the target is copied.
    std::vector<char> item(target.begin(), target.end());
    item.push_back(0);
    char* argv[] = {opener, item.data(), nullptr};
    pid_t child = 0;
    const int status = posix_spawnp(&child, opener, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (status != 0)
        return false;
    ReapInBackground(child);
    return true;
}

} // namespace host::system
