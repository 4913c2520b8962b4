/*
 * Finds the folder the running program belongs to by reading the /proc/self/exe link and climbing
 * from there, unless an override is set. The override is shared between threads and guarded by
 * gLock.
 */
#include "host/fs/Process.h"

#include "host/fs/Names.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace host::fs {

namespace {

std::mutex gLock;
std::string gOverride;

std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string Leaf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && NamesEqualNoCase(s.substr(s.size() - tail.size()), tail);
}

} // namespace

std::string ProcessExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminator, so the returned length alone marks the end of the path.
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ProcessBundlePath()
{
    {
        std::lock_guard<std::mutex> guard(gLock);
        if (!gOverride.empty())
            return gOverride;
    }
    std::string exe = ProcessExecutablePath();
    if (exe.empty())
        return {};
    // For /opt/X.app/Contents/MacOS/x these are /opt/X.app/Contents/MacOS, /opt/X.app/Contents and
    // /opt/X.app. Parent stops at "/", so a short path simply fails the test below.
    std::string macos = Parent(exe), contents = Parent(macos), bundle = Parent(contents);
    if (NamesEqualNoCase(Leaf(macos), "MacOS") && NamesEqualNoCase(Leaf(contents), "Contents") &&
        EndsWithNoCase(bundle, ".app"))
        return bundle;
    return macos;
}

void SetProcessBundlePath(const std::string& posixPath)
{
    std::lock_guard<std::mutex> guard(gLock);
    // An empty path switches the override off again.
    gOverride = posixPath;
}

} // namespace host::fs
