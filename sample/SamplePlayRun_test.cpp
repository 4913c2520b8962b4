#include "sample/SamplePlayRun_test.h"

#include "platform/foundation/system/ChildRun_test.h"
#include "tools/testmain/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace ry::test {
namespace {

namespace fs = std::filesystem;

// The game's sound goes to a file (SDL's disk driver, on the real clock), so
// the probe hears what a player would.
PlayRun Play(const fs::path& data, const fs::path& home, const fs::path& sound, const std::string& extra = {})
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + extra + " HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                                (home / "config").string() + "' XDG_DATA_HOME='" + (home / "data").string() +
                                "' RY_DATA_ROOT='" + data.string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() +
                                "' timeout 1800 '" RY_SAMPLE_PLAY_PROBE
                                "' 2>&1";
    // A second run starts from a fresh home.
    const ChildRun child = RunChildPastLeakCheckerFaults(command, [&] {
        fs::remove_all(home);
        fs::create_directories(home);
    });
    PlayRun run;
    run.exitStatus = child.exitStatus;
    run.output = child.output;
    return run;
}

} // namespace

std::string PlayRun::Saw(const std::string& what) const
{
    const std::string key = "saw: " + what;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0 && (line.size() == key.size() || line[key.size()] == ' '))
            return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    return "missing";
}

namespace {

// The set written by the writer program into a temporary data folder and
// played from a fresh home, the probe given the extra environment.
PlayRun WriteAndPlay(const std::string& extra)
{
    TempDir temp;
    const fs::path data = temp.path() / "data", home = temp.path() / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    const std::string write = std::string(RY_SAMPLEDATA) + " '" + data.string() + "' > /dev/null 2>&1";
    if (std::system(write.c_str()) != 0) {
        PlayRun failed;
        failed.output = "the sample data writer failed: " + write;
        return failed;
    }
    return Play(data, home, temp.path() / "sound.raw", extra);
}

} // namespace

const PlayRun& SampleForwardPlayRun()
{
    static const PlayRun run = WriteAndPlay("RY_PROBE_FORWARD=1");
    return run;
}

// Played once for every test: the suite runs in one process
// (sample/CMakeLists.txt), so the game boots once; the data and home folders
// go as soon as the run ends.
const PlayRun& SamplePlayRun()
{
    // The set as ./run.sh writes it: by the writer program.
    static const PlayRun run = WriteAndPlay({});
    return run;
}

} // namespace ry::test
