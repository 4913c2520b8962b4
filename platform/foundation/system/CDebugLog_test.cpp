#include "platform/foundation/system/CDebugLog.h"

#include "host/fs/Process.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> gOpened;

FILE* RecordingOpen(const char* path, const char* mode)
{
    gOpened.push_back(path);
    return std::fopen(path, mode);
}

std::string gPrinted;

int RecordingPrint(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[CDebugLog::kLineBufferSize + 16];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    gPrinted += buffer;
    return std::fputs(buffer, stream);
}

// Output of one console log call.
std::string Console(CDebugLog& log, const char* source, SInt32 level, const char* text)
{
    testing::internal::CaptureStderr();
    log.Log(source, level, "%s", text);
    return testing::internal::GetCapturedStderr();
}

// "[MM/DD hh:mm:ss] " followed by rest (a prefix of what follows).
bool HasStampedShape(const std::string& line, const std::string& rest)
{
    const std::string shape = "[00/00 00:00:00] ";
    if (line.size() < shape.size() + rest.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '0' ? !digit : line[i] != shape[i])
            return false;
    }
    return line.compare(shape.size(), rest.size(), rest) == 0;
}

using ry::test::ScopedEnv;

TEST(CDebugLog, OffWritesAndOpensNothing)
{
    gOpened.clear();
    CDebugLog log(0);
    log.SetHooks(&RecordingOpen, &std::fprintf, &std::fflush, &std::fclose);
    EXPECT_EQ(Console(log, "src", kLogError, "hidden"), "");
    log.SetOutputs(0);
    EXPECT_TRUE(gOpened.empty());
}

TEST(CDebugLog, LinePrefixAndNewlines)
{
    CDebugLog log(kLogConsole);
    std::string hello = Console(log, "src", kLogError, "hello");
    EXPECT_TRUE(HasStampedShape(hello, "src E: hello\n")) << hello;
    int month = std::atoi(hello.c_str() + 1);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    struct Case { SInt32 level; const char* text; const char* ending; };
    const Case cases[] = {
        {kLogInfo, "info", " I: info\n"},
        {kLogDebug, "dbg", " D: dbg\n"},
        {kLogWarning, "has newline\n", " W: has newline\n"},
        {7, "odd level", " ?: odd level\n"},
        {kLogError, "", " E: "},
    };
    for (const Case& c : cases) {
        std::string line = Console(log, "src", c.level, c.text);
        EXPECT_TRUE(line.size() >= std::strlen(c.ending) && line.compare(line.size() - std::strlen(c.ending), std::string::npos, c.ending) == 0)
            << line;
    }
    // No source names the process.
    std::string line = Console(log, nullptr, kLogInfo, "x");
    EXPECT_NE(line.find("] " + log.GetProcessName() + " I: x\n"), std::string::npos) << line;
    EXPECT_FALSE(log.GetProcessName().empty());
}

TEST(CDebugLog, MinimumLevelDropsLowerMessages)
{
    CDebugLog log(kLogConsole);
    log.SetMinimumLevel(kLogWarning);
    EXPECT_EQ(Console(log, "s", kLogDebug, "dropped"), "");
    EXPECT_NE(Console(log, "s", kLogWarning, "kept"), "");
}

TEST(CDebugLog, WithoutTimeStampsAnAssertionLineShrinksToItsText)
{
    CDebugLog log(kLogConsole);
    log.SetTimeStamps(false);
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"File.cpp, 12, the text, with comma", "the text, with comma"},
        {"one, two", "one, two"},
        {"trailing, ", "trailing, "},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Console(log, "s", kLogInfo, c.in), c.out);
}

TEST(CDebugLog, LongMessagesAreCutAndGetNoNewline)
{
    CDebugLog log(kLogConsole);
    std::string huge(20000, 'x');
    std::string line = Console(log, "s", kLogInfo, huge.c_str());
    EXPECT_EQ(line.size(), CDebugLog::kLineBufferSize - 1);
    EXPECT_NE(line.back(), '\n');
    // One that fits takes the newline.
    std::string head = Console(log, "s", kLogInfo, "");
    std::string fits(CDebugLog::kLineBufferSize - 3 - head.size(), 'y');
    line = Console(log, "s", kLogInfo, fits.c_str());
    EXPECT_EQ(line.size(), CDebugLog::kLineBufferSize - 2);
    EXPECT_EQ(line.back(), '\n');
}

TEST(CDebugLog, FileOutputInTheUserFolderTruncatesOnEachOpening)
{
    ry::test::TempDir dir;
    ScopedEnv env("XDG_DATA_HOME", (dir / "data").string());
    CDebugLog log(0);
    log.SetFolderType(FourCharCodeOf("asup"));
    std::filesystem::path expected = dir / "data" / (log.GetProcessName() + " log.txt");
    EXPECT_EQ(log.GetLogFilePath(), expected.string());

    gPrinted.clear();
    log.SetHooks(&std::fopen, &RecordingPrint, &std::fflush, &std::fclose);
    log.SetBuffered(false);
    log.SetOutputs(kLogFile);
    log.Log("s", kLogWarning, "first %d", 1);
    // Unbuffered: already on disk while the file is open.
    EXPECT_NE(ry::test::ReadFile(expected).find("s W: first 1\n"), std::string::npos);
    EXPECT_EQ(gPrinted, ry::test::ReadFile(expected));
    log.SetOutputs(0);
    log.SetOutputs(kLogFile);
    log.Log("s", kLogInfo, "second");
    log.SetOutputs(0);
    std::string text = ry::test::ReadFile(expected);
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("s I: second\n"), std::string::npos);
}

TEST(CDebugLog, FileOutputBesideTheApplication)
{
    CDebugLog log(0);
    std::filesystem::path path = log.GetLogFilePath();
    ASSERT_FALSE(path.empty());
    // The process bundle (set to a test bundle by the foundation's test environment).
    std::filesystem::path bundle = host::fs::ProcessBundlePath();
    ASSERT_EQ(bundle.extension(), ".app");
    EXPECT_EQ(path.parent_path(), bundle.parent_path());
    log.SetOutputs(kLogFile);
    log.Log(nullptr, kLogInfo, "beside");
    log.SetOutputs(0);
    EXPECT_NE(ry::test::ReadFile(path).find(" I: beside\n"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(CDebugLog, LinesFromManyThreadsDoNotInterleave)
{
    ry::test::TempDir dir;
    ScopedEnv env("XDG_DATA_HOME", dir.path().string());
    CDebugLog log(0);
    log.SetFolderType(FourCharCodeOf("asup"));
    log.SetOutputs(kLogFile);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.Log("t", kLogInfo, "thread %d line %d %s", t, i, "payload-payload-payload");
        });
    for (auto& t : threads)
        t.join();
    log.SetOutputs(0);
    std::istringstream in(ry::test::ReadFile(log.GetLogFilePath()));
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        ASSERT_TRUE(HasStampedShape(line, "t I: thread ")) << line;
        ASSERT_EQ(line.compare(line.size() - 24, 24, " payload-payload-payload"), 0) << line;
    }
    EXPECT_EQ(lines, 800);
}

TEST(HexDump, LinesOfSixteenBytes)
{
    UInt8 data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = UInt8('A' + i);
    const std::string first = "00000000  41 42 43 44  45 46 47 48  49 4A 4B 4C  4D 4E 4F 50  ABCDEFGHIJKLMNOP\n";
    const std::string gap(12, ' ');
    // Twelve padding positions: three groups of a group space and four gaps.
    const std::string padding = std::string(13, ' ') + std::string(13, ' ') + std::string(13, ' ');
    const std::string second = "00000010  51 52 53 54 " + padding + " QRST" + gap + "\n";
    EXPECT_EQ(HexDump(20, data), first + second);
    EXPECT_EQ(HexDump(0, data), "");
    EXPECT_EQ(HexDump(4, data, '>'), "> 00000000  41 42 43 44 " + padding + " ABCD" + gap + "\n");
    EXPECT_EQ(HexDump(4, data, '>', true), " 41 42 43 44 " + padding + "\n");
    const UInt8 odd[4] = {0x00, 0x7F, 0x20, 0xFF};
    EXPECT_EQ(HexDumpLine(odd, 0, 0, 4, 0, false), "00000000  00 7F 20 FF  .. .\n");
}

} // namespace
