// Stands in for the game in the relaunch test. With arguments (delay in
// seconds, then how long to live on in milliseconds) it asks to be started
// again and notes when it exits; started without arguments it notes that
// it ran. Notes go to the file named by RY_RELAUNCH_MARKER.
#include "platform/shell/ProcessUtilities.h"

#include "host/fs/Process.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

long long NowMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void Note(const std::string& path, const char* what, int argc)
{
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s %lld %d\n", what, NowMilliseconds(), argc);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* marker = std::getenv("RY_RELAUNCH_MARKER");
    if (!marker)
        return 2;
    if (argc == 1) {
        Note(marker, "relaunched", argc);
        return 0;
    }
    const unsigned delay = unsigned(std::strtoul(argv[1], nullptr, 10));
    const long liveOn = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (!RelaunchProgram(host::fs::ProcessExecutablePath(), delay))
        return 3;
    usleep(useconds_t(liveOn) * 1000);
    Note(marker, "exited", argc);
    return 0;
}
