/*
 * Gives tests scoped changes to the file system and environment, plus a way to see a thread
 * asleep. Constructors make the change and destructors undo it, so nested objects unwind in
 * reverse order. A temporary folder is created under whatever TMPDIR names at that moment, so
 * setting that variable first redirects later folders.
 */
#include "tools/testmain/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ry::test {

std::filesystem::path SourcePath(const std::string& relative)
{
    const char* root = std::getenv("RY_SOURCE_DIR");
    return std::filesystem::path(root ? root : RY_SOURCE_DIR_DEFAULT) / relative;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rytest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Only the pointer to the name is kept, so the name must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name)
{
    if (const char* old = std::getenv(name)) {
        had_ = true;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        old_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_, old_.c_str(), 1);
    else
        unsetenv(name_);
}

bool WaitUntilBlocked(const std::atomic<pid_t>& thread)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const pid_t id = thread.load();
        // Zero means the thread has not stored its id yet.
        if (id == 0) {
            std::this_thread::yield();
            continue;
        }
        std::ifstream in("/proc/self/task/" + std::to_string(id) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The state follows the name, which is in parentheses and may hold spaces.
        const size_t close = text.rfind(')');
        // In "7 (a b) S 1" close is 6 and the state is at 8. An ended thread's file cannot be
        // read, which leaves text empty and gives false.
        if (close == std::string::npos || close + 2 >= text.size())
            return false;
        const char state = text[close + 2];
        if (state == 'S' || state == 'D')
            return true;
        std::this_thread::yield();
    }
    return false;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ry::test
