#pragma once
// A benchmark of the whole application runs in a home of its own, on the
// sample set written by ry_sampledata unless RY_DATA_ROOT names one; the folder
// goes when the process ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace bench {

inline void PrepareSampleHome(const char* program)
{
    static std::string folder =
        (std::filesystem::temp_directory_path() / (std::string(program) + "." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder + "/home/config");
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/home/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/home/data").c_str(), 1);
    if (!std::getenv("RY_DATA_ROOT")) {
        const std::string data = folder + "/data";
        const std::string write = std::string(RY_SAMPLEDATA) + " '" + data + "' > /dev/null";
        if (std::system(write.c_str()) != 0)
            std::fprintf(stderr, "%s: could not write the sample set into %s\n", program, data.c_str());
        setenv("RY_DATA_ROOT", data.c_str(), 1);
    }
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

// Runs what the program registered once its own frames have measured it; the
// application's arguments are not the benchmark library's.
inline void RunRegistered(const char* program)
{
    int argc = 1;
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace bench
