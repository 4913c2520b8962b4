/*
 * Tests the relaunch with a separate probe program, and the process utilities directly. The probe
 * plays the old instance, and the moments of its exit and of the new start are read back from a
 * marker file named in an environment variable. The file is polled because the new instance is no
 * child of the test and cannot be waited for.
 */
#include "platform/shell/ProcessUtilities.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Monotonic time is not moved by changes to the wall clock. Seconds and nanoseconds are joined
// into milliseconds: 2 s and 500000000 ns give 2500.
long long NowMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

struct Note {
    long long time = -1;
    int argc = -1;
};

// A file that does not exist yet gives an empty map, which lets the caller poll. Reading stops at
// the first incomplete entry, and a repeated word keeps its last entry.
std::map<std::string, Note> ReadNotes(const std::filesystem::path& path)
{
    std::map<std::string, Note> notes;
    std::ifstream in(path);
    std::string what;
    Note note;
    while (in >> what >> note.time >> note.argc)
        notes[what] = note;
    return notes;
}

// Runs the probe as the "old instance" and waits for it to exit.
void RunOldInstance(const std::string& delay, const std::string& liveOnMs)
{
    std::string probe = RY_RELAUNCH_PROBE;
    char* argv[] = {probe.data(), const_cast<char*>(delay.c_str()), const_cast<char*>(liveOnMs.c_str()), nullptr};
    pid_t child = 0;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(posix_spawn(&child, probe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

TEST(RelaunchTest, StartsAgainAfterTheDelayAndTheOldInstanceHasExited)
{
    struct Case {
        const char* delay;
        const char* liveOnMs;
    } cases[] = {
        {"1", "0"},     // the delay is the later condition
        {"0", "1200"},  // the old instance's exit is
    };
    for (const Case& c : cases) {
        ry::test::TempDir dir;
        const std::filesystem::path marker = dir / "notes";
        setenv("RY_RELAUNCH_MARKER", marker.c_str(), 1);
        const long long start = NowMilliseconds();
        RunOldInstance(c.delay, c.liveOnMs);
        std::map<std::string, Note> notes;
        // At most 200 rounds of 50 ms, so the wait gives up after about 10 seconds.
        for (int i = 0; i < 200 && !notes.count("relaunched"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            notes = ReadNotes(marker);
        }
        // Cleared before the assertions, so that a failing case does not leave the variable set
        // for later tests.
        unsetenv("RY_RELAUNCH_MARKER");
        ASSERT_TRUE(notes.count("exited")) << c.delay;
        ASSERT_TRUE(notes.count("relaunched")) << c.delay;
        EXPECT_EQ(notes["relaunched"].argc, 1);  // no arguments
        EXPECT_GE(notes["relaunched"].time, notes["exited"].time);
        // For the delay "1" the new start must come at least 1000 ms after the test began. For "0"
        // this asks little, and the comparison with the exit time above does the work.
        EXPECT_GE(notes["relaunched"].time - start, std::atol(c.delay) * 1000);
    }
}

TEST(RelaunchTest, RefusesARelativeProgram)
{
    EXPECT_FALSE(RelaunchProgram("", 0));
    EXPECT_FALSE(RelaunchProgram("Game", 0));
}

TEST(ProcessUtilitiesTest, OpenDocumentsNeedsItems)
{
    // The record can stay unfilled, since the count and the pointer are checked before an item is
    // read.
    FSSpec spec;
    EXPECT_EQ(SendOpenDocumentsToFinder(0, &spec), paramErr);
    EXPECT_EQ(SendOpenDocumentsToFinder(-1, &spec), paramErr);
    EXPECT_EQ(SendOpenDocumentsToFinder(1, nullptr), paramErr);
}

TEST(ProcessUtilitiesTest, WithoutADesktopSessionNothingIsOpened)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "readme.txt", "text");
    const char* display = std::getenv("DISPLAY");
    // Copied into a string because the pointer from getenv may not outlive the unsetenv below.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CFile file(CString((dir / "readme.txt").c_str()), kCFURLPOSIXPathStyle);
    EXPECT_EQ(RevealInFinder(file), noErr);
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

TEST(ProcessUtilitiesTest, CurrentProcessInfo)
{
    ProcessInfoRec info{};
    ASSERT_EQ(GetCurrentProcessInfo(&info), noErr);
    EXPECT_EQ(info.processInfoLength, sizeof(ProcessInfoRec));
    EXPECT_EQ(info.processNumber.lowLongOfPSN, UInt32(getpid()));
    ASSERT_NE(info.processName, nullptr);
    // The first byte gives the length and the text begins at the second.
    const std::string name(reinterpret_cast<const char*>(info.processName + 1), info.processName[0]);
    EXPECT_EQ(name, "shell_tests");
    EXPECT_EQ(GetCurrentProcessInfo(nullptr), paramErr);
    // No window of ours has the focus in a headless test.
    EXPECT_FALSE(IsFrontProcess());
}
