#pragma once

// Helpers shared by the engine core's tests: waiting on other threads, a gate
// threads pass once it opens, and capturing the engine's fatal assertions.

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace ry::test {

// Polls for up to three seconds.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> entered{0};
    std::atomic<int> left{0};

    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        changed.notify_all();
    }
    void Pass()
    {
        entered.fetch_add(1);
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return open; });
        left.fetch_add(1);
    }
};

// The test process's main thread takes its engine thread record once.
inline void EnsureMainThread()
{
    static bool done = false;
    if (!done) {
        RyThreadInitMain();
        done = true;
    }
}

struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowFatal(const char* text)
{
    throw FatalError(text);
}

// The text of the fatal assertion the action raises, or "" when it raises none.
template <typename Action>
std::string FatalText(Action action)
{
    RyFatalHandler previous = RySetFatalHandler(ThrowFatal);
    std::string text;
    try {
        action();
    } catch (const FatalError& error) {
        text = error.what();
    }
    RySetFatalHandler(previous);
    return text;
}

} // namespace ry::test
