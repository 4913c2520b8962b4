#pragma once

#include <spawn.h>
#include <string>
#include <sys/types.h>

namespace host::system {

// Spawn attributes for a child that starts with a fresh signal state and, when
// asked, a session of its own so it outlives the parent's terminal.
bool SpawnAttributesInit(posix_spawnattr_t& attributes, bool newSession);
// Waits for the child on a detached thread so it never lingers as a zombie.
void ReapInBackground(pid_t child);

// Whether a desktop session (X11 or Wayland) is there to open things in.
bool HasDesktopSession();
// Hands a file path or an address to the desktop's opener ("xdg-open") as its
// only argument, never through a shell, and reaps it in the background.
// False when the opener cannot be started.
bool OpenWithDesktop(const std::string& target);

} // namespace host::system
