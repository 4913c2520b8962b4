#pragma once

// The restart boots' runner: the play probe as a child process on a data
// folder and a home of the test's, its mode in RY_PROBE_RESTART, its output
// read as it comes. Only for the files that are given RY_SAMPLE_PLAY_PROBE.

#include "sample/SamplePlayRun_test.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace ry::test {

using Bytes = std::vector<char>;

inline Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Whether a whole line of the output starts with the text.
inline bool HasLine(const std::string& output, const std::string& start)
{
    for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1))
        if ((at == 0 || output[at - 1] == '\n') && output.find('\n', at) != std::string::npos)
            return true;
    return false;
}

// The probe as a child whose output the test reads as it comes.
class Probe {
public:
    Probe(const std::filesystem::path& data, const std::filesystem::path& home, const std::string& mode, long stopAt)
    {
        static const char* const kOwn[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "RY_DATA_ROOT=",
                                           "RY_PROBE_", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "DISPLAY=",
                                           "WAYLAND_DISPLAY="};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            bool own = false;
            for (const char* prefix : kOwn)
                own = own || std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
            if (!own)
                environment.push_back(*entry);
        }
        environment.push_back("HOME=" + home.string());
        environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
        environment.push_back("RY_DATA_ROOT=" + data.string());
        environment.push_back("RY_PROBE_RESTART=" + mode);
        if (stopAt > 0)
            environment.push_back("RY_PROBE_RESTART_STOP_AT=" + std::to_string(stopAt));
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
        std::string program = RY_SAMPLE_PLAY_PROBE;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        fd_ = pipe[0];
    }
    ~Probe()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Started() const { return pid_ > 0; }
    const std::string& Output() const { return output_; }
    // Reads until a line starting with the text has come; false when the
    // output ends first.
    bool ReadUntil(const std::string& start)
    {
        while (!HasLine(output_, start))
            if (!ReadSome())
                return false;
        return true;
    }
    void Signal(int number)
    {
        if (pid_ > 0)
            kill(pid_, number);
    }
    // Reads to the end of the output and waits for the child: its exit
    // status, or -1 with the signal that ended it.
    int End(int* signal = nullptr)
    {
        if (signal)
            *signal = 0;
        while (ReadSome()) {
        }
        if (pid_ <= 0)
            return -1;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        if (signal)
            *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool ReadSome()
    {
        if (fd_ < 0)
            return false;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            output_.append(buffer, size_t(got));
            return true;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool waited_ = false;
    std::string output_;
};

// The leak checker's tracer now and then fails at exit on a loaded machine;
// such a boot says nothing of the game and is run once more.
inline bool LeakCheckerFault(const PlayRun& run)
{
    return run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

// A boot that ends by itself, or by SIGTERM once the line has come.
inline PlayRun Boot(const std::filesystem::path& data, const std::filesystem::path& home, const std::string& mode,
                    const std::string& endAfter)
{
    Probe probe(data, home, mode, 0);
    PlayRun run;
    if (!probe.Started()) {
        run.output = "the probe did not start";
        return run;
    }
    if (!endAfter.empty() && probe.ReadUntil(endAfter))
        probe.Signal(SIGTERM);
    run.exitStatus = probe.End();
    run.output = probe.Output();
    return run;
}

} // namespace ry::test
