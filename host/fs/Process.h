#pragma once

#include <string>

namespace host::fs {

// Where the running program lives: the "<Name>.app" folder when the
// executable sits in its Contents/MacOS folder, else the executable's own
// folder. An override (set before first use, for tests and tools) wins.
std::string ProcessBundlePath();
void SetProcessBundlePath(const std::string& posixPath);

// The running executable's path.
std::string ProcessExecutablePath();

} // namespace host::fs
