/*
 * Builds a plain-text report about the application and the machine and saves it in the Downloads
 * folder. Generate() drives it: the Add methods append their sections to fText in a fixed order,
 * events are pumped between them, and WriteReportFile() saves the result. The summary, system
 * profile and preferences are laid out by free functions that take their input as arguments.
 * Product, build and preference details come from the current CMacGame, and these sections are
 * still written when there is none.
 */
#include "platform/shell/CReportGenerator.h"

#include "Pellum/KeyboardLayout.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/shell/CMacGame.h"

namespace {

constexpr OSType kReportCreator = FourCharCodeOf("ttxt");
constexpr SInt32 kReplaceReportAlert = 25;
// File names longer than this are written under a temporary name and then renamed. The ".txt"
// takes 4 characters, so a title of up to 27 is created directly.
constexpr UInt32 kLongestDirectName = 31;

// Shared by all generators; while it is null, WriteReportFile asks through the running game.
CReportGenerator::AlertProc g_alertProc = nullptr;

// Without a game there is nobody to ask and the answer is 0. WriteReportFile stops only on 2, so
// the old report is then moved to the trash.
SInt16 AskWithApplicationAlert(SInt32 code, const CString& first, const CString& second)
{
    CMacGame* game = CMacGame::GetInstance();
    return game ? game->ShowErrorAlert(code, first, second) : 0;
}

CString ProductNameProperty()
{
    CMacGame* game = CMacGame::GetInstance();
    const char* name = game ? game->GetStringProperty(FourCharCodeOf("pnam")) : nullptr;
    return name ? CString(name) : CString();
}

CString Repeated(char c, int count)
{
    return CString(std::string(size_t(count), c).c_str());
}

} // namespace

const CString& ReportSectionEndLine()
{
    static const CString line = Repeated('*', 75) + CString("\n\n");
    return line;
}

const CString& ReportDividerLine()
{
    static const CString line = Repeated('-', 75) + CString("\n\n");
    return line;
}

void PumpReportEvents()
{
    PumpEvents(kPumpAll, 0, 0, kNoThreadID, 0);
}

// ---- The generator

CReportGenerator::CReportGenerator() : CReportGenerator(ProductNameProperty()) {}

// If Downloads isn't a folder, fFolderPath stays empty; the report can still be gathered, but
// WriteReportFile returns false. A product name of Game gives the title "Game Report" and the file
// "Game Report.txt".
CReportGenerator::CReportGenerator(const CString& productName) : fProductName(productName)
{
    fTitle = fProductName + CString(" Report");
    CFile downloads = GetDownloadsFolder();
    if (downloads.IsFolder())
        fFolderPath = downloads.GetPath(kCFURLHFSPathStyle);
}

CReportGenerator::~CReportGenerator() = default;

void CReportGenerator::SetAlertProc(AlertProc proc)
{
    g_alertProc = proc;
}

// Clearing fText first lets the same object generate again without repeating old sections. The
// checksum buffer is allocated before the first section and released after the last. The result is
// that of the file write alone.
bool CReportGenerator::Generate()
{
    fText.Clear();
    AllocateChecksumBuffer();
    AddSummary();
    PumpReportEvents();
    AddSystemProfile();
    PumpReportEvents();
    AddDataFiles();
    PumpReportEvents();
    AddPreferences();
    PumpReportEvents();
    AddDisplayInfo();
    PumpReportEvents();
    AddCrashLogs();
    PumpReportEvents();
    AddSystemProperties();
    PumpReportEvents();
    AddEndOfReport();
    ReleaseChecksumBuffer();
    PumpReportEvents();
    return WriteReportFile();
}

void CReportGenerator::AddEndOfReport()
{
    fText += CString("End of report.\n\n");
    fText += ReportSectionEndLine();
}

bool CReportGenerator::WriteReportFile()
{
    const CString fileName = fTitle + CString(".txt");
    if (fFolderPath.IsEmpty())
        return false;
    CFile folder(fFolderPath, kCFURLHFSPathStyle);
    if (!folder.IsFolder())
        return false;

    CFile existing(folder, fileName);
    if (existing.IsFile()) {
        AlertProc ask = g_alertProc ? g_alertProc : AskWithApplicationAlert;
        // Answer 2 keeps the old report and gives up the new one; any other answer goes on to the
        // trash step.
        if (ask(kReplaceReportAlert, fTitle, CString()) == 2)
            return false;
        // A trash that was never made is made now, so the old report is kept there.
        CFile::FindFolder(host::fs::kOnSystemDisk, host::fs::FourCC("trsh"), true);
        if (existing.MoveToTrash() != 0)
            return false;
        // Without a trash the old report would still block the new one.
        if (CFile(folder, fileName).IsFile())
            return false;
    }

    const bool viaTemporary = fileName.GetLength() > kLongestDirectName;
    CFile file;
    if (viaTemporary)
        file.MakeUnique(folder, CString(".Report.txt"), true, false);
    else
        file = CFile(folder, fileName);

    // Each later step runs only while err is 0, so a file that failed to write is not renamed. On
    // the temporary route the report's own name therefore appears only after the text has been
    // written.
    OSErr err = file.Create(kReportCreator, kTextType, kDataForkSelector, 0);
    if (err == 0)
        err = file.WriteString(fText, kCFStringEncodingMacRoman);
    if (err == 0 && viaTemporary)
        err = file.Rename(fileName, false);
    if (err != 0 && viaTemporary && file.Exists())
        file.Delete(false); // a stale temporary file would block every later report
    return err == 0;
}

// ---- Summary

CString GetRegionCodeForLanguage(SInt32 language)
{
    // A number not listed gives an empty string, so the summary's keyboard line then shows just
    // the number in brackets. Callers can't count on two letters: 141 gives "China".
    switch (language) {
    case 1: return CString("EN");
    case 2: return CString("GB");
    case 3: return CString("CN");
    case 4: return CString("TW");
    case 26: return CString("DE");
    case 30: return CString("ES");
    case 34: return CString("FI");
    case 37: return CString("FR");
    case 55: return CString("IT");
    case 57: return CString("JP");
    case 85: return CString("NL");
    case 86: return CString("NO");
    case 93: return CString("PT");
    case 98: return CString("RU");
    case 115: return CString("SE");
    case 141: return CString("China");
    default: return CString();
    }
}

CString GetDeliveryKindName(SInt32 kind)
{
    static const char* const kNames[] = {"DVD", "Download", "AppStore", "LegacyDVD", "Unknown", "Count"};
    // The upper bound must follow the table above: its six names have indexes 0 to 5. A kind
    // outside them gives an empty text.
    if (kind < 0 || kind > 5)
        return CString();
    return CString(kNames[kind]);
}

CString FormatChecksumText(UInt32 checksum)
{
    CString text;
    // Padded to eight upper-case hex digits: 0x1A2B becomes 00001A2B.
    text.Format("%08X", unsigned(checksum));
    return text;
}

CString FormatReportSummary(const CString& title, const ReportSummaryValues& values)
{
    CString text = ReportSectionEndLine();
    text += title + CString("\n");
    text += values.timeStamp.GetText(true, true, abbrevDate, true) + CString("\n");
    text += ReportDividerLine();

    text += CString(" Build info: ");
    for (size_t i = 0; i < values.buildLines.size(); ++i) {
        if (i > 0)
            text += CString("             ");
        text += values.buildLines[i] + CString("\n");
    }
    text += CString("App Version: ") + values.shortVersion + CString("\n");
    text += CString(" OS Version: ") + GetVersionString(values.systemVersion) + CString("\n");
    text += CString("   Delivery: ") + GetDeliveryKindName(values.deliveryKind) + CString("\n");
    text += CString("   Language: ") + values.languageName + CString(" (") + values.languageIndex + CString(")\n");
    text += CString("   Keyboard: ") + GetRegionCodeForLanguage(values.keyboardLanguage) + CString(" (") +
            CString(int(values.keyboardLanguage)) + CString(")\n");
    text += CString("   Checksum: ") + FormatChecksumText(values.checksum) + CString("\n\n");
    text += ReportDividerLine();
    text += CString(values.classicActive ? "Classic is active.\n\n" : "Classic is not active.\n\n");
    text += ReportSectionEndLine();
    return text;
}

void CReportGenerator::AddSummary()
{
    ReportSummaryValues values;
    values.timeStamp = CDateTime::Now();
    CFile executable = FindBundleExecutable(CFile::GetApplicationBundle(), 2);
    // An executable that can't be found is reported as checksum 00000000.
    values.checksum = executable.IsFile() ? GetFileChecksum(executable) : 0;

    // Without a game these fields keep their initial values, and the rest of the summary is still
    // written.
    if (CMacGame* game = CMacGame::GetInstance()) {
        const CString versionTitle = game->GetVersionTitle();
        game->GetBuildInfo(versionTitle, &values.buildLines);
        values.shortVersion = game->GetShortVersionString();
        values.deliveryKind = game->GetReportedDeliveryType();
        values.languageIndex = game->GetPreferredLanguage(true);
        values.languageName = game->GetLanguageName(values.languageIndex.GetIntValue());
    }
    values.systemVersion = GetSystemVersion();
    SInt32 keyboard = 0;
    // An unreadable layout shows no code and the number 0.
    if (GetKeyboardLayoutLanguage(&keyboard) != 0)
        keyboard = 0;
    values.keyboardLanguage = keyboard;
    values.classicActive = IsClassicActive();
    fText += FormatReportSummary(fTitle, values);
}

// ---- System profile and preferences

CString GetSystemProfilerCommand(UInt32 systemVersion)
{
    // Versions compare as hexadecimal numbers: 0x1049 still gets level 1, 0x1050 gets basic. Below
    // 0x1030 the result is empty, and GatherSystemProfile uses its own command instead.
    if (systemVersion < 0x1030)
        return CString();
    if (systemVersion < 0x1050)
        return CString("/usr/sbin/system_profiler -detailLevel 1");
    return CString("/usr/sbin/system_profiler -detailLevel basic");
}

CString FormatSystemProfile(OSStatus status, const CString& profile)
{
    CString body = profile;
    // A run that reports no error but gives no text is treated as a failure, so the section shows
    // error -3162 instead of nothing.
    if (status == 0 && body.IsEmpty())
        status = -3162;
    if (status != 0)
        body.Format("Unable to obtain ASP report due to error of type %d.\n\n", int(status));
    CString text("Apple System Profile:\n");
    text += ReportDividerLine();
    // What Mac Roman cannot hold comes back as '?'.
    text += CString(body.GetMacRoman(), -1, kCFStringEncodingMacRoman);
    text += ReportSectionEndLine();
    return text;
}

// The status becomes non-zero only for a missing folder or profiler on systems below 0x1030.
// Running a command leaves it at 0, so a command without output is recognised later, by
// FormatSystemProfile, from the empty text.
CString GatherSystemProfile(UInt32 systemVersion, OSStatus& status)
{
    status = 0;
    if (systemVersion < 0x1030) {
        const CFile utilities =
            CFile::FindFolder(host::fs::kLocalDomain, host::fs::FourCC("apps"), false, CString("Utilities"));
        if (!utilities.IsFolder()) {
            status = -120;
            return CString();
        }
        if (!CFile(utilities, CString("Apple System Profiler.app")).IsFolder()) {
            status = -43;
            return CString();
        }
        // Nothing here launches the old profiler; its command gives no output.
        PumpReportEvents();
        return RunSystemProfiler(CString("/usr/sbin/AppleSystemProfiler -detailLevel 1"));
    }
    PumpReportEvents();
    return RunSystemProfiler(GetSystemProfilerCommand(systemVersion));
}

void CReportGenerator::AddSystemProfile()
{
    OSStatus status = 0;
    const CString profile = GatherSystemProfile(GetSystemVersion(), status);
    PumpReportEvents();
    fText += FormatSystemProfile(status, profile);
}

CString DescribePreferenceFiles(const CString& productName, const std::vector<CString>& paths)
{
    CString text = productName + CString(" Preferences:\n");
    for (const CString& path : paths) {
        CFile file;
        file.SetPath(path, kCFURLHFSPathStyle);
        // The text for a missing file isn't empty, so the check below replaces only empty content
        // read from a file that exists.
        CString content = file.Exists() ? file.ReadString(kCFStringEncodingMacRoman) : CString("Does not exist.");
        if (content.IsEmpty())
            content = CString("Is empty.");
        text += ReportDividerLine();
        text += path + CString("\n");
        text += ReportDividerLine();
        text += content + CString("\n\n");
        PumpReportEvents();
    }
    text += ReportSectionEndLine();
    return text;
}

void CReportGenerator::AddPreferences()
{
    std::vector<CString> paths;
    // With no game the list stays empty, and the section has just its heading and end line.
    if (CMacGame* game = CMacGame::GetInstance())
        paths = game->GetPreferencesFiles();
    fText += DescribePreferenceFiles(fProductName, paths);
}
