#pragma once

#include "platform/foundation/files/CFile.h"
#include "tools/testmain/TestSupport.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace ry::test {

// The tree every file test works in: HOME and the XDG folders point into it,
// and the process's bundle is "<root>/Apps/Game.app".
const std::filesystem::path& FilesRoot();
std::filesystem::path BundlePath();

CFile FileAt(const std::filesystem::path& path);
// The reference of an existing item (a test failure when there is none).
FSRef RefAt(const std::filesystem::path& path);

// A copy of a program at the path, running while the object lives: a file that
// no one, root included, can open for writing (ETXTBSY). Made once it is refused.
class RunningProgram {
public:
    explicit RunningProgram(const std::filesystem::path& copy);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

private:
    pid_t pid_ = -1;
};

} // namespace ry::test
