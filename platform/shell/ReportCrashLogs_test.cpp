/*
 * Checks the crash log part of the report against small files made in a temporary folder. The
 * fixture points the generator's two overrides at that folder, so the machine's own logs are never
 * read. Some tests call single steps, the stamp comparison or the log scan, while others run the
 * whole collection and compare the text. Where a message is expected it is read from the report,
 * because the scan's return value does not carry it.
 */
#include "platform/shell/CReportGenerator.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

CFile FileAt(const fs::path& path)
{
    return CFile(CString(path.c_str()), kCFURLPOSIXPathStyle);
}

// Uses the encoding in which the generator reads log bytes, so they come back unchanged for the
// comparison.
std::string Bytes(const CString& text)
{
    return text.GetStdString(kCFStringEncodingMacRoman);
}

// These two must equal the generator's section end and divider lines character for character,
// since whole texts are compared.
const std::string kEnd = std::string(75, '*') + "\n\n";
const std::string kDivider = std::string(75, '-') + "\n\n";

CDateTime Noon()
{
    CDateTime t;
    t.SetDate(2026, 12, 19, 12, 0, 0);
    return t;
}

// The system log path is set but the file is not created, so a test that needs one must write it.
// The overrides are static and outlive a test, which is why they are cleared afterwards.
class CrashLogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        crashes_ = temp_ / "DiagnosticReports";
        fs::create_directories(crashes_);
        CReportGenerator::SetCrashLogFolderOverride(crashes_.string());
        CReportGenerator::SetSystemLogPathOverride((temp_ / "syslog").string());
    }
    void TearDown() override
    {
        CReportGenerator::SetCrashLogFolderOverride(std::string());
        CReportGenerator::SetSystemLogPathOverride(std::string());
    }
    // Replaces the system log and scans it around noon with a window of 60 seconds. A report may
    // be reused for several scans, because the extract is returned and is not added to it.
    std::string Extract(const std::string& log, CReportGenerator& report)
    {
        ry::test::WriteFile(temp_ / "syslog", log);
        return Bytes(report.ExtractSystemLog(FileAt(temp_ / "syslog"), Noon(), 60));
    }
    ry::test::TempDir temp_;
    fs::path crashes_;
};

TEST_F(CrashLogs, WindowIsLessThanAMinuteEitherWay)
{
    CReportGenerator report(CString("Game"));
    // The first five stamps lie around the two edges: 59 seconds off is near and 60 is not. The
    // others differ from the crash only in day or month, and the last has a day padded with a
    // space.
    const std::pair<const char*, bool> cases[] = {
        {"Dec 19 11:59:00", false}, {"Dec 19 11:59:01", true}, {"Dec 19 12:00:00", true},
        {"Dec 19 12:00:59", true},  {"Dec 19 12:01:00", false}, {"Dec 18 12:00:00", false},
        {"Nov 19 12:00:00", false}, {"Dec  9 12:00:00", false},
    };
    for (const auto& [stamp, near] : cases)
        EXPECT_EQ(report.IsLogLineNearCrash(CString(stamp), Noon(), 60), near) << stamp;
    // Stamps that can be read leave no message, even when they are too far away.
    EXPECT_TRUE(report.GetText().IsEmpty());

    CDateTime single;
    single.SetDate(2026, 3, 5, 8, 1, 2);
    // 28 seconds apart, with a one-digit day.
    EXPECT_TRUE(report.IsLogLineNearCrash(CString("Mar  5 08:01:30"), single, 60));

    // Late on 31 December the log's lines get the crash's year.
    CDateTime lateNight;
    lateNight.SetDate(2026, 12, 31, 23, 59, 50);
    // The line becomes 1 January 2026, almost a year before the crash, although only 15 seconds
    // separate the two on the clock.
    EXPECT_FALSE(report.IsLogLineNearCrash(CString("Jan  1 00:00:05"), lateNight, 60));
}

TEST_F(CrashLogs, MalformedStampsAddTheirMessages)
{
    // The first two fail on the month, "dec" for its case and "202" because it is no month. In the
    // fourth the day is all spaces and is empty after trimming. The last ends before the hour, so
    // the fields cut from it are empty.
    const std::pair<const char*, const char*> cases[] = {
        {"dec 19 12:00:00", "System log date format appears incorrect (month not recognised).\n"},
        {"2026-12-19T12:0", "System log date format appears incorrect (month not recognised).\n"},
        {"Dec 19 12:x0:00", "System log date format appears incorrect.\n"},
        {"Dec    12:00:00", "System log date format appears incorrect.\n"},
        {"Dec 19", "System log date format appears incorrect.\n"},
    };
    for (const auto& [stamp, message] : cases) {
        // A new report for each case, so that messages from earlier cases do not add up.
        CReportGenerator report(CString("Game"));
        EXPECT_FALSE(report.IsLogLineNearCrash(CString(stamp), Noon(), 60)) << stamp;
        EXPECT_EQ(Bytes(report.GetText()), std::string(message) + "No system log entries generated.\n") << stamp;
    }
}

TEST_F(CrashLogs, ExtractKeepsNearLinesAndStopsAtABlankLine)
{
    CReportGenerator report(CString("Game"));
    const std::string log = "Dec 19 11:58:00 host a: early\n"
                            "Dec 19 11:59:30 host b: near\r\n"
                            "Dec 19 12:00:10 host c: near too"; // no line end
    // The heading shows the stamp of the first line even though that line, two minutes early, is
    // not kept. The carriage return is dropped, and the last line stays without a line end.
    EXPECT_EQ(Extract(log, report), "Start of log: Dec 19 11:58:00\n" + kDivider +
                                        "Dec 19 11:59:30 host b: near\nDec 19 12:00:10 host c: near too");
    EXPECT_EQ(Extract("Dec 19 12:00:00 one\n\nDec 19 12:00:01 after blank\n", report),
              "Start of log: Dec 19 12:00:00\n" + kDivider + "Dec 19 12:00:00 one\n");
    // With nothing to scan the heading is missing too, as it is written only once a line long
    // enough to hold a stamp has been read.
    EXPECT_EQ(Extract("", report), "");
    EXPECT_EQ(Extract("short line\nDec 19 12:00:00 x\n", report), "");
}

TEST_F(CrashLogs, LongLinesAreJoinedWithinTheBuffer)
{
    CReportGenerator report(CString("Game"));
    // 16 + 3000 + 1 = 3017 characters, more than two buffers hold. The line after it shows that
    // joining does not swallow the next line.
    const std::string longLine = "Dec 19 12:00:00 " + std::string(3000, 'x') + "\n";
    EXPECT_EQ(Extract(longLine + "Dec 19 12:00:01 next\n", report),
              "Start of log: Dec 19 12:00:00\n" + kDivider + longLine + "Dec 19 12:00:01 next\n");
}

TEST_F(CrashLogs, ScanLimits)
{
    std::string log;
    for (int i = 0; i < 600; ++i)
        log += "Dec 19 12:00:00 kept\n";
    CReportGenerator report(CString("Game"));
    std::string text = Extract(log, report);
    // 41 is the length of the message with its line end.
    EXPECT_EQ(text.substr(text.size() - 41), "500 lines reached, skipping rest of log.\n");
    size_t kept = 0;
    // The word stands once in each log line and not in the messages, so counting it counts the
    // kept lines.
    for (size_t at = text.find("kept"); at != std::string::npos; at = text.find("kept", at + 1))
        ++kept;
    EXPECT_EQ(kept, 500u);

    log.clear();
    // Four hours before the crash, so no line is kept and only the limit on reads can stop the
    // scan.
    for (int i = 0; i < 30010; ++i)
        log += "Dec 19 08:00:00 far\n";
    text = Extract(log, report);
    EXPECT_EQ(text, "Start of log: Dec 19 08:00:00\n" + kDivider +
                        "30000 lines reached in system.log, skipping rest of log.\n");
}

TEST_F(CrashLogs, CrashLogsAreFoundByNameAndGetTheirSystemLogBlock)
{
    const std::string crash = "Process: Game\nDate/Time:  2026-12-19 12:00:00.000 +0100\nThread 0 Crashed\n";
    ry::test::WriteFile(crashes_ / "kubo dovan brenik_2026-12-19_host.crash", crash);
    // Left out because the extension is compared with its case, while the product name is not. The
    // next file has the right extension but another product's name.
    ry::test::WriteFile(crashes_ / "KUBO Dovan Brenik_2026-12-18_host.Crash", crash);
    ry::test::WriteFile(crashes_ / "Other_2026-12-18_host.crash", crash);
    // The name matches, so it gets its crash log block, but without a date the two messages take
    // the place of a system log block.
    ry::test::WriteFile(crashes_ / "zz KUBO Dovan Brenik.crash", "no date here\n");
    ry::test::WriteFile(temp_ / "syslog", "Dec 19 12:00:30 host kernel: near\n");

    CReportGenerator report(CString("KUBO Dovan Brenik"));
    report.AddCrashLogs();
    const std::string text = Bytes(report.GetText());
    const std::string first = Bytes(FileAt(crashes_ / "kubo dovan brenik_2026-12-19_host.crash").GetPath(kCFURLHFSPathStyle));
    const std::string last = Bytes(FileAt(crashes_ / "zz KUBO Dovan Brenik.crash").GetPath(kCFURLHFSPathStyle));
    const std::string log = Bytes(FileAt(temp_ / "syslog").GetPath(kCFURLHFSPathStyle));
    // Also fixes the order: each crash log is followed at once by its own system log part, before
    // the next crash log begins.
    const std::string expected = "KUBO Dovan Brenik Crash Log:\n" + first + "\n" + kDivider + crash + "\n\n" + kEnd +
                                 "KUBO Dovan Brenik System Log:\n" + log + "\n" + "Start of log: Dec 19 12:00:30\n" +
                                 kDivider + "Dec 19 12:00:30 host kernel: near\n" + "\n\n" + kEnd +
                                 "KUBO Dovan Brenik Crash Log:\n" + last + "\n" + kDivider + "no date here\n" +
                                 "\n\n" + kEnd + "Crash log format appears incorrect.\n" +
                                 "No system log entries generated.\n";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(IsCrashLogName(CString("kubo dovan brenik_x.crash"), CString("KUBO Dovan Brenik")));
    EXPECT_FALSE(IsCrashLogName(CString("KUBO Dovan Brenik_x.Crash"), CString("KUBO Dovan Brenik")));
}

TEST_F(CrashLogs, CrashDatesThatDoNotParse)
{
    struct Case {
        const char* crash;
        const char* message;
    };
    // The first case has 27 characters where the stamp would need 30. In the second the stamp
    // starts two characters early, so the year reads ": 26" and is no integer. In the third the
    // first dash is at position 0, which leaves no room for a year. The last has no date line at
    // all.
    const Case cases[] = {
        {"Date/Time: 2026-12-19 12:00", "Crash log format appears incorrect.\n"},
        {"Date/Time: 26-12-19 12:00:00", "Crash log date format appears incorrect.\n"},
        {"-Date/Time: 2026-12-19 12:00:00", "Crash log format appears incorrect.\n"},
        {"Date/Time: 2026-1x-19 12:00:00", "Crash log date format appears incorrect.\n"},
        {"Date/Time: 2026-12-19 12:0a:00", "Crash log date format appears incorrect.\n"},
        {"Nothing\n", "Crash log format appears incorrect.\n"},
    };
    for (const Case& c : cases) {
        ry::test::WriteFile(temp_ / "x.crash", c.crash);
        CReportGenerator report(CString("Game"));
        report.AddSystemLogForCrash(FileAt(temp_ / "x.crash"));
        EXPECT_EQ(Bytes(report.GetText()), std::string(c.message) + "No system log entries generated.\n") << c.crash;
    }
}

TEST_F(CrashLogs, MissingSystemLogIsSaid)
{
    ry::test::WriteFile(temp_ / "x.crash", "Date/Time: 2026-12-19 12:00:00\n");
    CReportGenerator report(CString("Game"));
    report.AddSystemLogForCrash(FileAt(temp_ / "x.crash"));
    const std::string text = Bytes(report.GetText());
    // 17 is the length of the heading with its line end.
    EXPECT_EQ(text.substr(0, 17), "Game System Log:\n");
    EXPECT_NE(text.find("\nNo system log found.\n\n" + kEnd), std::string::npos) << text;
}

TEST_F(CrashLogs, NoFolderOrNoMatchAddsNothing)
{
    // The folder exists here but is empty; further down it does not exist. Neither case adds even
    // a heading.
    CReportGenerator report(CString("Game"));
    report.AddCrashLogs();
    EXPECT_TRUE(report.GetText().IsEmpty());
    CReportGenerator::SetCrashLogFolderOverride((temp_ / "missing").string());
    report.AddCrashLogs();
    EXPECT_TRUE(report.GetText().IsEmpty());
}

} // namespace
