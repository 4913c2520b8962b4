/*
 * Checks the system report at three levels: the formatting functions against fixed values, the
 * writing of one report file, and a complete report from Generate. The formatting tests compare
 * Mac Roman bytes built from the two separator strings below. The file tests work in a temporary
 * folder whose Downloads and Trash stand in for the user's, with a recording function in place of
 * the alert. The last test sets process-wide overrides, runs everything against a made-up bundle
 * and puts the overrides back before it judges the result.
 */
#include "platform/shell/CReportGenerator.h"

#include "Pellum/KeyboardLayout.h"
#include "platform/shell/GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Converts to Mac Roman, the encoding of the written report, so that one expected string serves
// for text in memory and text on disk.
std::string Bytes(const CString& text)
{
    return text.GetStdString(kCFStringEncodingMacRoman);
}

const std::string kEnd = std::string(75, '*') + "\n\n";
const std::string kDivider = std::string(75, '-') + "\n\n";

ReportSummaryValues SampleSummary()
{
    ReportSummaryValues v;
    v.timeStamp.SetDate(2026, 12, 19, 12, 0, 0);
    v.checksum = 0x024A0126;
    v.buildLines = {CString("KUBO Dovan Brenik v1.0"), CString("Build 1194"), CString("Tag main")};
    v.shortVersion = CString("1.0");
    // The version is read digit by digit in hexadecimal: 0x10, 6 and 8 print as 10.6.8.
    v.systemVersion = 0x1068;
    v.deliveryKind = 1;
    v.languageName = CString("English");
    v.languageIndex = CString("0");
    v.keyboardLanguage = 1;
    return v;
}

TEST(ReportSummary, LinesKeepTheirColumnAndOrder)
{
    const std::string text = Bytes(FormatReportSummary(CString("KUBO Dovan Brenik Report"), SampleSummary()));
    const std::string date = Bytes(SampleSummary().timeStamp.GetText(true, true, abbrevDate, true));
    const std::string expected = kEnd + "KUBO Dovan Brenik Report\n" + date + "\n" + kDivider +
                                 " Build info: KUBO Dovan Brenik v1.0\n"
                                 "             Build 1194\n"
                                 "             Tag main\n"
                                 "App Version: 1.0\n"
                                 " OS Version: 10.6.8\n"
                                 "   Delivery: Download\n"
                                 "   Language: English (0)\n"
                                 "   Keyboard: EN (1)\n"
                                 "   Checksum: 024A0126\n\n" +
                                 kDivider + "Classic is not active.\n\n" + kEnd;
    EXPECT_EQ(text, expected);
}

TEST(ReportSummary, ValuesShowAsTheirTablesSay)
{
    struct Case {
        const char* name;
        void (*change)(ReportSummaryValues&);
        const char* line;
    };
    // A last version digit of 0 is dropped, so 0x1060 prints 10.6. Delivery kinds just outside 0
    // to 5 keep their label but have no name, and a region without a code still shows its number.
    const Case cases[] = {
        {"version without release", [](ReportSummaryValues& v) { v.systemVersion = 0x1060; }, " OS Version: 10.6\n"},
        {"failed version", [](ReportSummaryValues& v) { v.systemVersion = 0; }, " OS Version: 0.0\n"},
        {"delivery 5", [](ReportSummaryValues& v) { v.deliveryKind = 5; }, "   Delivery: Count\n"},
        {"delivery 0", [](ReportSummaryValues& v) { v.deliveryKind = 0; }, "   Delivery: DVD\n"},
        {"delivery 6", [](ReportSummaryValues& v) { v.deliveryKind = 6; }, "   Delivery: \n"},
        {"delivery -1", [](ReportSummaryValues& v) { v.deliveryKind = -1; }, "   Delivery: \n"},
        {"korean", [](ReportSummaryValues& v) { v.keyboardLanguage = 64; }, "   Keyboard:  (64)\n"},
        {"china", [](ReportSummaryValues& v) { v.keyboardLanguage = 141; }, "   Keyboard: China (141)\n"},
        {"small checksum", [](ReportSummaryValues& v) { v.checksum = 0xAB; }, "   Checksum: 000000AB\n\n"},
        {"zero checksum", [](ReportSummaryValues& v) { v.checksum = 0; }, "   Checksum: 00000000\n\n"},
        {"classic", [](ReportSummaryValues& v) { v.classicActive = true; }, "Classic is active.\n\n"},
        {"no build lines", [](ReportSummaryValues& v) { v.buildLines.clear(); }, " Build info: App Version: 1.0\n"},
    };
    for (const Case& c : cases) {
        ReportSummaryValues v = SampleSummary();
        c.change(v);
        // The newline that ends a fragment makes the match exact: "10.6" with its newline is not
        // found in a line that reads 10.6.8.
        const std::string text = Bytes(FormatReportSummary(CString("T"), v));
        EXPECT_NE(text.find(c.line), std::string::npos) << c.name << "\n" << text;
    }
}

TEST(ReportSummary, RegionCodes)
{
    const std::pair<SInt32, const char*> cases[] = {
        {1, "EN"},  {2, "GB"},  {3, "CN"},  {4, "TW"},  {26, "DE"},  {30, "ES"},  {34, "FI"},    {37, "FR"},
        {55, "IT"}, {57, "JP"}, {85, "NL"}, {86, "NO"}, {93, "PT"},  {98, "RU"},  {115, "SE"},   {141, "China"},
        {0, ""},    {5, ""},    {64, ""},   {142, ""},  {-1, ""},
    };
    for (const auto& [number, code] : cases)
        EXPECT_EQ(Bytes(GetRegionCodeForLanguage(number)), code) << number;
}

TEST(ReportProfile, CommandFollowsTheSystemVersion)
{
    // Values on both sides of 0x1030 and 0x1050 fix the points where the command appears and where
    // its detail level changes from 1 to basic.
    EXPECT_EQ(Bytes(GetSystemProfilerCommand(0x1028)), "");
    EXPECT_EQ(Bytes(GetSystemProfilerCommand(0x1030)), "/usr/sbin/system_profiler -detailLevel 1");
    EXPECT_EQ(Bytes(GetSystemProfilerCommand(0x1049)), "/usr/sbin/system_profiler -detailLevel 1");
    EXPECT_EQ(Bytes(GetSystemProfilerCommand(0x1050)), "/usr/sbin/system_profiler -detailLevel basic");
    EXPECT_EQ(Bytes(GetSystemProfilerCommand(0x1068)), "/usr/sbin/system_profiler -detailLevel basic");
}

TEST(ReportProfile, SectionCarriesTheProfileOrTheError)
{
    // Success with no text still counts as a failure and is reported as -3162. A nonzero status
    // wins over the text, which is why "ignored" does not show up.
    EXPECT_EQ(Bytes(FormatSystemProfile(0, CString())),
              "Apple System Profile:\n" + kDivider + "Unable to obtain ASP report due to error of type -3162.\n\n" + kEnd);
    EXPECT_EQ(Bytes(FormatSystemProfile(-120, CString("ignored"))),
              "Apple System Profile:\n" + kDivider + "Unable to obtain ASP report due to error of type -120.\n\n" + kEnd);
    EXPECT_EQ(Bytes(FormatSystemProfile(0, CString("Hardware: x\n"))),
              "Apple System Profile:\n" + kDivider + "Hardware: x\n" + kEnd);
    // What Mac Roman cannot hold becomes '?'.
    EXPECT_EQ(Bytes(FormatSystemProfile(0, CString("\xE2\x82\xAC\xE2\x86\x92", -1, kCFStringEncodingUTF8))),
              "Apple System Profile:\n" + kDivider + "\xDB?" + kEnd);
}

TEST(ReportProfile, OldSystemsLookForTheProfilerApplication)
{
    ry::test::TempDir temp;
    ry::test::ScopedEnv home("HOME", temp.path().string());
    OSStatus status = 0;
    // The local Applications folder has no "Utilities" here.
    EXPECT_TRUE(GatherSystemProfile(0x1028, status).IsEmpty());
    EXPECT_EQ(status, -120);
    // status still holds -120 here, so the 0 below shows that a successful call overwrites it.
    EXPECT_FALSE(GatherSystemProfile(0x1068, status).IsEmpty());
    EXPECT_EQ(status, 0);
}

TEST(ReportProfile, ProfilerAnswersBothCommandsFromThisMachine)
{
    for (const char* command :
         {"/usr/sbin/system_profiler -detailLevel 1", "/usr/sbin/system_profiler -detailLevel basic"}) {
        const std::string profile = Bytes(RunSystemProfiler(CString(command)));
        EXPECT_NE(profile.find("Kernel Version: Linux"), std::string::npos) << profile;
        EXPECT_NE(profile.find("Number Of Processors: "), std::string::npos);
        EXPECT_NE(profile.find("Memory: "), std::string::npos);
    }
    EXPECT_TRUE(RunSystemProfiler(CString("/bin/ls")).IsEmpty());
}

TEST(ReportPreferences, FilesShowTheirTextOrWhyNot)
{
    ry::test::TempDir temp;
    ry::test::WriteFile(temp / "prefs.txt", "Volume=3\n");
    ry::test::WriteFile(temp / "blank.txt", "  \n");
    ry::test::WriteFile(temp / "empty.txt", "");
    fs::create_directories(temp / "folder");
    auto hfs = [&](const char* name) {
        return CFile(CString((temp / name).c_str()), kCFURLPOSIXPathStyle).GetPath(kCFURLHFSPathStyle);
    };
    CString missing = hfs("prefs.txt");
    missing.ReplaceAll(CString("prefs.txt"), CString("missing.txt"));
    const std::vector<CString> paths = {hfs("prefs.txt"), missing, hfs("empty.txt"), hfs("blank.txt"),
                                        hfs("folder")};
    const std::string text = Bytes(DescribePreferenceFiles(CString("Game"), paths));
    // Must stay parallel to paths. A folder reads as empty, while a file of blanks counts as
    // having text; text that already ends in a newline still gets the two that close an entry.
    const char* contents[] = {"Volume=3\n", "Does not exist.", "Is empty.", "  \n", "Is empty."};
    std::string expected = "Game Preferences:\n";
    for (size_t i = 0; i < paths.size(); ++i)
        expected += kDivider + Bytes(paths[i]) + "\n" + kDivider + contents[i] + "\n\n";
    expected += kEnd;
    EXPECT_EQ(text, expected);

    EXPECT_EQ(Bytes(DescribePreferenceFiles(CString("Game"), {})), "Game Preferences:\n" + kEnd);
}

// ---- The report file

SInt16 g_answer = 0;
int g_asked = 0;
std::string g_askedText;
// Stands in for the alert. AlertProc is a plain function pointer and can carry no state, so the
// answer to give and the question received live in the globals above.
SInt16 RecordingAlert(SInt32 code, const CString& first, const CString& second)
{
    ++g_asked;
    g_askedText = std::to_string(code) + "|" + Bytes(first) + "|" + Bytes(second);
    return g_answer;
}

// Gives each test its own Downloads and Trash and the recording alert. SetAlertProc sets a static
// hook, so TearDown has to restore it for the tests that follow.
class ReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        downloads_ = temp_ / "Downloads";
        fs::create_directories(downloads_);
        trash_ = temp_ / "data" / "Trash" / "files";
        fs::create_directories(trash_);
        // Replaced reports go to the Trash under XDG_DATA_HOME; without this they would not land
        // in the test's own Trash.
        env_ = std::make_unique<ry::test::ScopedEnv>("XDG_DATA_HOME", (temp_ / "data").string());
        g_answer = 0;
        g_asked = 0;
        CReportGenerator::SetAlertProc(RecordingAlert);
    }
    void TearDown() override { CReportGenerator::SetAlertProc(nullptr); }

    // Call before WriteReportFile. The generator keeps its folder as an HFS path, so the POSIX
    // path is converted first.
    void Aim(CReportGenerator& report)
    {
        report.SetFolderPath(CFile(CString(downloads_.c_str()), kCFURLPOSIXPathStyle).GetPath(kCFURLHFSPathStyle));
    }

    // Declared first and so destroyed last: the environment is restored before the folder object
    // it points into is destroyed.
    ry::test::TempDir temp_;
    fs::path downloads_, trash_;
    std::unique_ptr<ry::test::ScopedEnv> env_;
};

TEST_F(ReportFile, WrittenWithTheTitleAsNameInMacRoman)
{
    CReportGenerator report(CString("Game"));
    Aim(report);
    report.AddEndOfReport();
    ASSERT_TRUE(report.WriteReportFile());
    EXPECT_EQ(ry::test::ReadFile(downloads_ / "Game Report.txt"), "End of report.\n\n" + kEnd);
    EXPECT_EQ(g_asked, 0);
    CFile written(CString((downloads_ / "Game Report.txt").c_str()), kCFURLPOSIXPathStyle);
    EXPECT_EQ(written.GetFileType(), kTextType);
}

TEST_F(ReportFile, LongNamesGoThroughATemporaryFile)
{
    // 27 characters of name and ".txt" make 31: written directly; one more goes through the temporary name.
    for (const char* product : {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSTU", "KUBO Dovan Brenik Deluxe Edition"}) {
        // The first product has 20 letters: with " Report" 27 and with the extension 31. The
        // second reaches 32 and the third 43, so both take the temporary route.
        CReportGenerator report{CString(product)};
        Aim(report);
        report.AddEndOfReport();
        ASSERT_TRUE(report.WriteReportFile()) << product;
        EXPECT_EQ(ry::test::ReadFile(downloads_ / (std::string(product) + " Report.txt")), "End of report.\n\n" + kEnd);
    }
    size_t items = 0;
    for (const auto& entry : fs::directory_iterator(downloads_)) {
        EXPECT_EQ(entry.path().filename().string().find(".Report"), std::string::npos);
        ++items;
    }
    EXPECT_EQ(items, 3u);
}

TEST_F(ReportFile, StaleTemporaryFileDoesNotBlockTheReport)
{
    // The full name has 43 characters, so the write needs a temporary file and finds the plain
    // temporary name taken. It has to pick another, as the unchanged content below shows.
    ry::test::WriteFile(downloads_ / ".Report.txt", "stale");
    CReportGenerator report(CString("KUBO Dovan Brenik Deluxe Edition"));
    Aim(report);
    report.AddEndOfReport();
    ASSERT_TRUE(report.WriteReportFile());
    EXPECT_EQ(ry::test::ReadFile(downloads_ / "KUBO Dovan Brenik Deluxe Edition Report.txt"),
              "End of report.\n\n" + kEnd);
    EXPECT_EQ(ry::test::ReadFile(downloads_ / ".Report.txt"), "stale");
}

TEST_F(ReportFile, ExistingReportIsReplacedOnlyWhenTheUserAgrees)
{
    ry::test::WriteFile(downloads_ / "Game Report.txt", "old report");
    CReportGenerator report(CString("Game"));
    Aim(report);
    report.AddEndOfReport();

    // Button 2 refuses: the write returns false and leaves the old file as it was. The alert gets
    // code 25, the title without extension and an empty second text.
    g_answer = 2;
    EXPECT_FALSE(report.WriteReportFile());
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(g_askedText, "25|Game Report|");
    EXPECT_EQ(ry::test::ReadFile(downloads_ / "Game Report.txt"), "old report");

    // The refusal didn't use up the text, so the same generator can write again without
    // rebuilding. Button 1 agrees, and the old report moves to the Trash instead of being
    // overwritten.
    g_answer = 1;
    EXPECT_TRUE(report.WriteReportFile());
    EXPECT_EQ(ry::test::ReadFile(downloads_ / "Game Report.txt"), "End of report.\n\n" + kEnd);
    EXPECT_EQ(ry::test::ReadFile(trash_ / "Game Report.txt"), "old report");
}

TEST_F(ReportFile, TrashIsMadeWhenMissing)
{
    // SetUp made this folder; removing it with its files subfolder means that both levels have to
    // be created before the old report can move.
    fs::remove_all(temp_ / "data" / "Trash");
    ry::test::WriteFile(downloads_ / "Game Report.txt", "old report");
    CReportGenerator report(CString("Game"));
    Aim(report);
    report.AddEndOfReport();
    EXPECT_TRUE(report.WriteReportFile());
    EXPECT_EQ(ry::test::ReadFile(trash_ / "Game Report.txt"), "old report");
}

TEST_F(ReportFile, FailedRenameLeavesNoTemporaryFile)
{
    // A folder of the report's name is no report to replace, and the rename onto it fails.
    const std::string name = "KUBO Dovan Brenik Deluxe Edition Report.txt";
    fs::create_directories(downloads_ / name);
    CReportGenerator report(CString("KUBO Dovan Brenik Deluxe Edition"));
    Aim(report);
    report.AddEndOfReport();
    EXPECT_FALSE(report.WriteReportFile());
    EXPECT_EQ(g_asked, 0);
    EXPECT_TRUE(fs::is_directory(downloads_ / name));
    size_t items = 0;
    for (const auto& entry : fs::directory_iterator(downloads_)) {
        (void)entry;
        ++items;
    }
    EXPECT_EQ(items, 1u);
}

TEST_F(ReportFile, NoFolderWritesNothing)
{
    CReportGenerator report(CString("Game"));
    // An empty path is one way to have no folder; the second is a path to a folder that doesn't
    // exist, closed with the colon that ends an HFS folder path.
    report.SetFolderPath(CString());
    EXPECT_FALSE(report.WriteReportFile());
    report.SetFolderPath(CFile(CString((temp_ / "gone").c_str()), kCFURLPOSIXPathStyle).GetPath(kCFURLHFSPathStyle) +
                         CString(":"));
    EXPECT_FALSE(report.WriteReportFile());
    EXPECT_FALSE(fs::exists(temp_ / "gone"));
}

TEST_F(ReportFile, CharactersOutsideMacRomanAreWrittenAsQuestionMarks)
{
    const CString product("Spiel\xC3\xA9\xE2\x86\x92", -1, kCFStringEncodingUTF8);
    CReportGenerator report(product);
    Aim(report);
    report.AddPreferences();
    ASSERT_TRUE(report.WriteReportFile());
    // The file name keeps the arrow in UTF-8, while in the text the accented e becomes 0x8E and
    // the arrow a question mark.
    const fs::path file = downloads_ / "Spiel\xC3\xA9\xE2\x86\x92 Report.txt";
    EXPECT_EQ(ry::test::ReadFile(file), "Spiel\x8E? Preferences:\n" + kEnd);
}

// ---- The whole report on this machine

class WholeReport : public ry::test::GameTest {};

TEST_F(WholeReport, GenerateWritesEverySectionInOrder)
{
    const fs::path downloads = temp_ / "Downloads";
    fs::create_directories(downloads);
    const fs::path crashes = temp_ / "Crashes";
    ry::test::WriteFile(crashes / "KUBO Dovan Brenik_2026-12-19-120000_host.crash",
                        "Process: KUBO Dovan Brenik\nDate/Time:       2026-12-19 12:00:00.123 +0000\nCrashed\n");
    // One line is 30 seconds before the crash at 12:00:00, the other 300 seconds after it; the
    // window that Generate uses has to take in the first and leave out the second.
    ry::test::WriteFile(temp_ / "syslog", "Dec 19 11:59:30 host kernel: near\nDec 19 12:05:00 host kernel: far\n");
    // The checksum of these three bytes can be worked by hand. Starting from 0, the first sum runs
    // 97, 195, 294 (0x126) and the second, which adds up those results, runs 97, 292, 586 (0x24A);
    // together they give the 024A0126 expected below.
    ry::test::WriteFile(bundle_ / "Contents" / "MacOS" / "KUBO Dovan Brenik", "abc");
    // With no bytes both sums stay 0, so this file is listed as 00000000.
    ry::test::WriteFile(bundle_ / "Contents" / "Resources" / "empty.dat", "");
    ry::test::WriteFile(bundle_ / "Contents" / "Info.plist",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>CFBundleExecutable</key><string>KUBO Dovan Brenik</string></dict></plist>\n");
    CReportGenerator::SetCrashLogFolderOverride(crashes.string());
    CReportGenerator::SetSystemLogPathOverride((temp_ / "syslog").string());
    CReportGenerator::SetAlertProc(RecordingAlert);
    KeyboardLayoutTable layout;
    // Korean maps to 64, a number without a region code, hence the blank in the Keyboard line
    // below.
    layout.language = "ko";
    SetKeyboardLayoutTable(&layout);

    // Must exist before the generator, whose default constructor takes the product name from the
    // application object.
    CKUBODovanBrenikGame game;
    bool written = false;
    {
        CReportGenerator report;
        EXPECT_EQ(Bytes(report.GetTitle()), "KUBO Dovan Brenik Report");
        report.SetFolderPath(CFile(CString(downloads.c_str()), kCFURLPOSIXPathStyle).GetPath(kCFURLHFSPathStyle));
        written = report.Generate();
    }
    // The overrides are global and the table is a local variable, so all are undone before the
    // ASSERT below, which would leave the test at once on failure.
    SetKeyboardLayoutTable(nullptr);
    CReportGenerator::SetCrashLogFolderOverride(std::string());
    CReportGenerator::SetSystemLogPathOverride(std::string());
    CReportGenerator::SetAlertProc(nullptr);
    ASSERT_TRUE(written);

    const std::string text = ry::test::ReadFile(downloads / "KUBO Dovan Brenik Report.txt");
    const char* sections[] = {"KUBO Dovan Brenik Report\n", "   Keyboard:  (64)\n", "   Checksum: 024A0126\n",
                              "Apple System Profile:\n", "KUBO Dovan Brenik Data Files:\n",
                              "KUBO Dovan Brenik Preferences:\n", "Display Info:\n", "GL_RENDERER:\n",
                              "KUBO Dovan Brenik Crash Log:\n", "KUBO Dovan Brenik System Log:\n",
                              "Dec 19 11:59:30 host kernel: near\n", "Number properties: ", "End of report.\n\n"};
    size_t at = 0;
    for (const char* section : sections) {
        // Each search starts where the previous section was found, so a section in the wrong place
        // fails like a missing one.
        const size_t found = text.find(section, at);
        ASSERT_NE(found, std::string::npos) << section << "\n" << text;
        at = found;
    }
    EXPECT_EQ(text.substr(0, kEnd.size()), kEnd);
    EXPECT_EQ(text.substr(text.size() - kEnd.size() - 16), "End of report.\n\n" + kEnd);
    EXPECT_EQ(text.find("far"), std::string::npos);
    EXPECT_NE(text.find("    00000000    "), std::string::npos) << "data files list the bundle's files";
    EXPECT_EQ(g_asked, 0);
}

} // namespace
