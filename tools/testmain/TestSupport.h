#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace ry::test {

// Path of a file in the source tree, given relative to the checkout's root
// (for testdata/ folders beside the tests).
std::filesystem::path SourcePath(const std::string& relative);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the object's lifetime, then puts back
// what was there before (or removes it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Puts globals back as they were when the object goes, in the reverse order they
// were kept, so a test may change the program's state freely.
class KeptGlobals {
public:
    KeptGlobals() = default;
    ~KeptGlobals() { Restore(); }
    KeptGlobals(const KeptGlobals&) = delete;
    KeptGlobals& operator=(const KeptGlobals&) = delete;

    template <class T>
    T& operator()(T& global)
    {
        if constexpr (std::is_array_v<T>)
            restore_.push_back([&global, saved = std::to_array(global)] { std::ranges::copy(saved, global); });
        else
            restore_.push_back([&global, saved = global] { global = saved; });
        return global;
    }
    // Keeps the global and gives it a value for the test.
    template <class T, class V>
    T& operator()(T& global, V&& value)
    {
        (*this)(global);
        global = std::forward<V>(value);
        return global;
    }

    // Runs an undo step with the others.
    void Later(std::function<void()> undo) { restore_.push_back(std::move(undo)); }
    // Puts everything back now; nothing is kept afterwards.
    void Restore()
    {
        for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
            (*it)();
        restore_.clear();
    }

private:
    std::vector<std::function<void()>> restore_;
};

// Waits until the thread whose kernel id (gettid()) the other thread stores in
// `thread` sleeps in the kernel, as one blocked on a lock or a wait does; false
// when it has not within the bound, or has ended. For checks that something has
// not happened while a thread waits: the check follows the wait, not a guessed delay.
bool WaitUntilBlocked(const std::atomic<pid_t>& thread);

// Writes bytes to a file, creating its parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

} // namespace ry::test
