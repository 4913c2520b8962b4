// The application started as a process, headless, with a recording entry
// function linked in place of the game's.

#include "platform/foundation/system/ChildRun_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;
    double seconds = 0;
};

Outcome RunApplication(const std::string& arguments, const std::string& environment = "")
{
    // Headless whatever display earlier tests in this process started: an alert the
    // probe raises could otherwise wait on it for an answer.
    const std::string command = "env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + environment +
                                " '" RY_GAME_PROBE "' " + arguments + " 2>&1";
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const ry::test::ChildRun run = ry::test::RunChildPastLeakCheckerFaults(command);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.exitStatus = run.exitStatus;
    outcome.output = run.output;
    return outcome;
}

// Positions of the lines in order; npos for one that is missing or out of order.
bool InOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos)
            return false;
        at += line.size();
    }
    return true;
}

// The stored command line replaces the launch arguments (none is stored here),
// so the entry sees an empty command line.
TEST(Application, RunsTheChainCallsTheEntryFromTheTimerAndExitsCleanly)
{
    const Outcome outcome = RunApplication("-Windowed '/timeout:5' 'two words' last");
    RecordProperty("startup_wall_seconds", std::to_string(outcome.seconds));
    std::printf("application start to exit: %.3f s\n", outcome.seconds);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
    EXPECT_TRUE(InOrder(outcome.output,
                        {"start-up: InitLanguage", "start-up: PrepareSettings", "start-up: RegisterDisplayModule",
                         "start-up: MountDataImage", "start-up: MergeDefaultSettings",
                         "start-up: ApplyGameCommandLine", "start-up: OpenExtraResources", "start-up: CheckSystem",
                         "start-up: RunUpdater", "start-up: SelectDisplayAndShowOptions", "start-up: ShowSplash",
                         "start-up: CheckForUpdates", "start-up: ReadSuspendOptions", "start-up: LinkFolders",
                         "start-up: RepairPermissions", "start-up: StartupHook", "start-up: CheckDisplaySetup",
                         "start-up: SetMouseModifiers", "start-up: PauseOtherApplications", "main loop",
                         "entry: instance=1 previous=0 show=0 in-loop=1 main-thread=1 app=1",
                         "entry command line: []", "shutdown"}))
        << outcome.output;
    EXPECT_EQ(outcome.output.find("ConnectLauncherLobby"), std::string::npos);
}

TEST(Application, UnderTheLauncherSkipsTheUpdaterAndClearsTheInsertedLibraries)
{
    const Outcome outcome =
        RunApplication("-grhost -grport 2300 -grname Ann", "DYLD_INSERT_LIBRARIES=/tmp/inserted.so");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("start-up: RunUpdater"), std::string::npos) << outcome.output;
    EXPECT_TRUE(InOrder(outcome.output, {"start-up: SetMouseModifiers", "start-up: ConnectLauncherLobby",
                                         "start-up: PauseOtherApplications", "dyld=0",
                                         "entry command line: []"}))
        << outcome.output;
}

} // namespace
