#pragma once

// Runs a program through the shell for a test and keeps what it printed and
// how it ended.

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

namespace ry::test {

struct ChildRun {
    int exitStatus = -1; // -1 when it did not exit by itself
    std::string output;
};

inline ChildRun RunChild(const std::string& command)
{
    ChildRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The leak checker's own tracer now and then fails at exit in a process with
// many threads on a loaded machine; such a run says nothing of the program and
// is run once more, after `reset` puts its surroundings back.
inline ChildRun RunChildPastLeakCheckerFaults(const std::string& command, const std::function<void()>& reset = {})
{
    ChildRun run = RunChild(command);
    if (run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos) {
        if (reset)
            reset();
        run = RunChild(command);
    }
    return run;
}

} // namespace ry::test
