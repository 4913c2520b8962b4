// Replays a fuzz target's corpus: every file below the folder given on the
// command line goes through the named target once. A crash or a sanitizer report
// ends the process with a failure; a hang meets the test's time-out.
#include "FuzzReplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>\n", argv[0]);
        return 2;
    }
    const FuzzReplayTarget* target = kFuzzReplayTargets;
    while (target->name && std::strcmp(target->name, argv[1]) != 0) ++target;
    if (!target->name) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    // What the target writes in the temporary folder goes with the replay.
    std::string scratch = (std::filesystem::temp_directory_path() / "fuzz-replay-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("TMPDIR", scratch.c_str(), 1);
    std::error_code error;
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2], error))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    if (error || inputs.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", argv[2]);
        std::filesystem::remove_all(scratch, error);
        return 2;
    }
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty input still gets a valid pointer, as libFuzzer gives one.
        uint8_t none = 0;
        target->run(bytes.empty() ? &none : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    std::filesystem::remove_all(scratch, error);
    return 0;
}
