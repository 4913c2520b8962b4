/*
 * Tests the selector answers and the function registry, and also the shell runner: its output,
 * exit status, size cap, time-out and quoting. The shell cases start real processes through
 * /bin/sh, so they need the usual tools such as head, printf and sleep.
 */
#include "host/system/Gestalt.h"
#include "host/system/ShellCommand.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace host::system {
namespace {

// Selector codes are built here the same way as in the code under test, first character in the top
// byte.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

TEST(Gestalt, AnswersItsTable)
{
    struct Row {
        uint32_t selector;
        int32_t expected;
    } rows[] = {
        {Code("sysv"), 0x1068}, {Code("sys1"), 10}, {Code("sys2"), 6}, {Code("sys3"), 8},
        {Code("qtim"), 0x07688000}, {Code("bbox"), 0}, {Code("menu"), 2},
    };
    for (const Row& r : rows) {
        // Starting from -1 shows that an expected 0, as for 'bbox', was really written.
        int32_t value = -1;
        EXPECT_EQ(Gestalt(r.selector, &value), 0);
        EXPECT_EQ(value, r.expected) << std::hex << r.selector;
    }
    // The QuickTime version is at least what the start-up check asks for (768).
    EXPECT_GE(uint32_t(kQuickTimeVersion) >> 16, 768u);

    // These depend on the machine, so only their sign or their agreement with the direct query is
    // checked.
    int32_t mhz = 0, cpus = 0, ram = 0;
    EXPECT_EQ(Gestalt(Code("mclk"), &mhz), 0);
    EXPECT_GT(mhz, 0);
    EXPECT_EQ(Gestalt(Code("cpus"), &cpus), 0);
    EXPECT_EQ(cpus, ProcessorCount());
    EXPECT_EQ(Gestalt(Code("ram "), &ram), 0);
    EXPECT_GT(ram, 0);
    EXPECT_GT(PhysicalMemoryBytes(), 0u);

    // An unknown selector must leave the caller's variable as it was.
    int32_t untouched = 77;
    EXPECT_EQ(Gestalt(Code("powr"), &untouched), kGestaltUndefSelector);
    EXPECT_EQ(untouched, 77);
}

void Probe() {}

TEST(Gestalt, FrameworkRegistry)
{
    EXPECT_NE(FindFrameworkFunction("CoreServices.framework", "UpdateSystemActivity"), nullptr);
    EXPECT_EQ(FindFrameworkFunction("CoreServices.framework", "NoSuchFunction"), nullptr);
    EXPECT_FALSE(HasFramework("Probe.framework"));
    // The table lasts for the whole process, so the framework must be absent before this line and
    // stays registered after the test.
    RegisterFrameworkFunction("Probe.framework", "Probe", &Probe);
    EXPECT_TRUE(HasFramework("Probe.framework"));
    EXPECT_EQ(FindFrameworkFunction("Probe.framework", "Probe"), &Probe);
    // Names are matched with their case.
    EXPECT_EQ(FindFrameworkFunction("Probe.framework", "probe"), nullptr);
}

TEST(ShellCommand, ReadsOutputToTheEnd)
{
    // The output has no newline at its end and must not gain one; the status 3 is the shell's own.
    CommandResult r = RunCommand("printf 'a\\nb'; printf '%s' \"$0\" >/dev/null; exit 3");
    EXPECT_EQ(r.output, "a\nb");
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_FALSE(r.truncated);

    // More than a pipe buffer holds.
    r = RunCommand("head -c 300000 /dev/zero");
    EXPECT_EQ(r.output.size(), 300000u);

    r = RunCommand("true");
    EXPECT_TRUE(r.output.empty());
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(ShellCommand, CapsOutputAndTimesOut)
{
    CommandLimits limits;
    limits.maxOutputBytes = 1000;
    CommandResult r = RunCommand("head -c 100000 /dev/zero", limits);
    // The output stops at the cap, yet the command ends with 0 because the rest is read and
    // dropped rather than left in the pipe.
    EXPECT_EQ(r.output.size(), 1000u);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.exitStatus, 0);

    limits.timeoutMilliseconds = 200;
    // What arrived before the deadline is kept, while a killed command reports -1 instead of a
    // status.
    r = RunCommand("echo early; sleep 30", limits);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.output, "early\n");
    EXPECT_EQ(r.exitStatus, -1);
}

TEST(ShellCommand, QuotedTextStaysOneWord)
{
    ry::test::TempDir dir;
    const std::string marker = (dir / "marker").string();
    // Each text must come back byte for byte as one argument. Were one of the substitutions or the
    // second command run by the shell, touch would create the marker checked at the end.
    const std::string hostile[] = {
        "plain", "with space", "it's", "$(touch " + marker + ")", "`touch " + marker + "`",
        "a;touch " + marker, "\"dq\" \\ back", "line\nfeed", "",
    };
    for (const std::string& text : hostile) {
        CommandResult r = RunCommand("printf '%s' " + ShellQuote(text));
        EXPECT_EQ(r.output, text);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
} // namespace host::system
