// The application started as a process, headless, running the engine's frame
// loop until its main window is asked to close.

#include "platform/foundation/system/ChildRun_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;
};

Outcome RunProbe(const std::string& environment)
{
    const ry::test::TempDir folder;
    const std::string home = folder.path().string();
    // Headless whatever display the test program has (an earlier test may
    // have started a server and pointed DISPLAY at it).
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + home + " XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" +
                                home + "/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + environment +
                                " timeout 120 '" RY_ENGINE_PROBE "' 2>&1";
    const ry::test::ChildRun run = ry::test::RunChildPastLeakCheckerFaults(command);
    Outcome outcome;
    outcome.exitStatus = run.exitStatus;
    outcome.output = run.output;
    return outcome;
}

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

// Each test boots the engine alone: the request it makes (close, quit,
// suspend) is given at start-up and ends the run its own way.
TEST(EngineRun, StartsRunsFramesAndQuitsWhenTheWindowCloses)
{
    const Outcome outcome = RunProbe("RY_PROBE_CLOSE_AFTER=5");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
    EXPECT_TRUE(InOrder(outcome.output, {"main loop", "engine running: window=1 d3d=1 device=1",
                                         "class=VendrelWindow", "threads:", "close posted", "shutdown",
                                         "quitting=1 quit-requested=1"}))
        << outcome.output;
    // The engine's own threads run while it does.
    for (const char* thread : {"[Render]", "[TextureDecode]", "[bgprocThread]", "[m_readThread]", "[m_decodeThread]"})
        EXPECT_NE(outcome.output.find(thread), std::string::npos) << thread;
    EXPECT_EQ(outcome.output.find("engine never ran frames"), std::string::npos) << outcome.output;
}

TEST(EngineRun, TheApplicationQuitEventEndsTheEngineLoopAndTheProcessExitsCleanly)
{
    // SDL's quit event becomes the application's quit event; the shell posts
    // WM_QUIT to the game's window and the engine's loop ends on it.
    const Outcome outcome = RunProbe("RY_PROBE_CLOSE_AFTER=5 RY_PROBE_REQUEST=quit");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
    EXPECT_TRUE(InOrder(outcome.output, {"main loop", "engine running: window=1", "quit posted", "shutdown",
                                         "quit-requested=1"}))
        << outcome.output;
    EXPECT_EQ(outcome.output.find("engine never ran frames"), std::string::npos) << outcome.output;
}

TEST(EngineRun, FocusLostAndGainedSuspendAndResumeTheRunningGame)
{
    const Outcome outcome = RunProbe("RY_PROBE_CLOSE_AFTER=5 RY_PROBE_REQUEST=suspend");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
    // Suspended, the engine runs no frames; resumed, it runs them again.
    EXPECT_TRUE(InOrder(outcome.output, {"engine running: window=1", "suspended: active=0 frames-while-suspended=0",
                                         "resumed: active=1", "quit posted", "shutdown", "quit-requested=1"}))
        << outcome.output;
    EXPECT_EQ(outcome.output.find("frames-after-resume=0"), std::string::npos) << outcome.output;
}

} // namespace
