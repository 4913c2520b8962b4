/*
 * Adds the product's crash logs to the report and, beside each one, the system log lines written
 * close to the time of the crash. The crash time is taken from the crash log's own date line, then
 * the system log is scanned once from its start and each line's stamp is compared with that time.
 * Text gathers in fText, so the order of the calls is the order of the report. Problems with the
 * format are written into the report as sentences and not returned as errors.
 */
#include "platform/shell/CReportGenerator.h"

#include "host/fs/SpecialFolders.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/CFileList.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLineBufferSize = 1024;
// The buffer also holds the terminating null, so a piece of this length filled it and the line may
// go on in the next piece.
constexpr size_t kLongestPiece = kLineBufferSize - 1;
// The length of a stamp such as "Dec 19 11:59:30".
constexpr size_t kStampLength = 15;
// The closing messages in ExtractSystemLog spell out this limit and the next as text, so a change
// here needs one there too.
constexpr SInt32 kMostKeptLines = 500;
constexpr SInt32 kMostReads = 30000;
constexpr SInt32 kCrashWindowSeconds = 60;

// Both overrides are shared by all generators in the process. An empty one selects the default
// place.
std::string g_crashFolderOverride;
std::string g_systemLogOverride;

// Log bytes kept as they are: every byte has a Mac Roman character, so the
// report written in Mac Roman gives the same bytes back.
CString LogText(const std::string& bytes)
{
    return CString(bytes.data(), int(bytes.size()), kCFStringEncodingMacRoman);
}

// One line or piece of the stream; false at its end.
bool ReadPiece(FILE* stream, std::string& out)
{
    char buffer[kLineBufferSize];
    if (!ReadTextLine(buffer, kLineBufferSize, stream)) {
        out.clear();
        return false;
    }
    out.assign(buffer);
    return true;
}

// The separate test for emptiness rejects a field cut from beyond the end of a short text.
bool IsIntegerText(const CString& text)
{
    return text.IsNotEmpty() && text.IsInteger();
}

} // namespace

void CReportGenerator::SetCrashLogFolderOverride(const std::string& posixPath)
{
    g_crashFolderOverride = posixPath;
}

void CReportGenerator::SetSystemLogPathOverride(const std::string& posixPath)
{
    g_systemLogOverride = posixPath;
}

std::string CReportGenerator::GetSystemLogPath()
{
    return g_systemLogOverride.empty() ? std::string("/var/log/syslog") : g_systemLogOverride;
}

// An override is returned without checking that it exists; AddCrashLogs does that check. Otherwise
// the version picks the folder: 0x1060 and above gives DiagnosticReports, 0x1050 gives
// CrashReporter.
CFile CReportGenerator::GetCrashLogFolder(UInt32 systemVersion)
{
    if (!g_crashFolderOverride.empty())
        return CFile(StringFromUTF8(g_crashFolderOverride), kCFURLPOSIXPathStyle);
    CFile logs = CFile::FindFolder(host::fs::kUserDomain, host::fs::FourCC("dlib"), true, CString("Logs"));
    if (!logs.IsFolder())
        return CFile();
    return CFile(logs, CString(systemVersion >= 0x1060 ? "DiagnosticReports" : "CrashReporter"));
}

bool IsCrashLogName(const CString& name, const CString& productName)
{
    return name.Contains(productName, true) && GetPathExtension(name) == CString("crash");
}

void CReportGenerator::AddCrashLogs()
{
    const UInt32 version = GetSystemVersion();
    const CFile folder = GetCrashLogFolder(version);
    if (!folder.IsFolder())
        return;

    auto addBlock = [this](CFile& log, bool exists) {
        fText += fProductName + CString(" Crash Log:\n");
        fText += log.GetPath(kCFURLHFSPathStyle) + CString("\n");
        fText += ReportDividerLine();
        if (exists)
            fText += log.ReadString(kCFStringEncodingMacRoman);
        else
            fText += CString("No crashes recorded for ") + fProductName + CString(".");
        fText += CString("\n\n");
        fText += ReportSectionEndLine();
    };

    // In this branch a single file with a fixed name is expected, so its block is written even
    // when it is missing, with a sentence saying there were no crashes. The branch below writes
    // nothing when no file matches.
    if (version < 0x1050) {
        CFile log(folder, fProductName + CString(".crash.log"));
        addBlock(log, log.IsFile());
        return;
    }
    CFileList items(folder, false);
    for (CFile& item : items) {
        if (!IsCrashLogName(item.GetName(), fProductName))
            continue;
        addBlock(item, true);
        AddSystemLogForCrash(item);
    }
}

// A crash log that cannot be opened leaves dateLines empty and ends in the same message as one
// without a date.
void CReportGenerator::AddSystemLogForCrash(const CFile& crashLog)
{
    std::string dateLines;
    if (FILE* stream = crashLog.FOpen("r")) {
        std::string line;
        while (ReadPiece(stream, line))
            if (line.find("Date/Time:") != std::string::npos)
                dateLines += line;
        fclose(stream);
    }

    // The first dash is taken as the one after a four-digit year, so the stamp starts four
    // characters before it. In "Date/Time:  2026-12-19 12:00:00.000 +0100" the dash is at 16, and
    // the 19 characters from 12 are "2026-12-19 12:00:00"; the fraction and zone are left out. The
    // test for dash < 4 must come before the subtraction, which would wrap around in an unsigned
    // type.
    const size_t dash = dateLines.find('-');
    if (dash == std::string::npos || dash < 4 || dateLines.size() < dash - 4 + 19) {
        fText += CString("Crash log format appears incorrect.\n");
        fText += CString("No system log entries generated.\n");
        return;
    }
    const CString stamp = LogText(dateLines.substr(dash - 4, 19));
    const CString year(stamp, 0, 4), month(stamp, 5, 2), day(stamp, 8, 2), hour(stamp, 11, 2),
        minute(stamp, 14, 2), second(stamp, 17, 2);
    if (!IsIntegerText(year) || !IsIntegerText(month) || !IsIntegerText(day) || !IsIntegerText(hour) ||
        !IsIntegerText(minute) || !IsIntegerText(second)) {
        fText += CString("Crash log date format appears incorrect.\n");
        fText += CString("No system log entries generated.\n");
        return;
    }
    CDateTime crashTime;
    crashTime.SetDate(year.GetIntValue(), month.GetIntValue(), day.GetIntValue(), hour.GetIntValue(),
                      minute.GetIntValue(), second.GetIntValue());

    const CFile log(StringFromUTF8(GetSystemLogPath()), kCFURLPOSIXPathStyle);
    const CString extract = log.IsFile() ? ExtractSystemLog(log, crashTime, kCrashWindowSeconds)
                                         : CString("No system log found.");
    // The block is put together apart from fText because the scan above may itself have added
    // messages there. Those messages therefore stand before this heading.
    CString block = fProductName + CString(" System Log:\n");
    block += log.GetPath(kCFURLHFSPathStyle) + CString("\n");
    block += extract + CString("\n\n");
    block += ReportSectionEndLine();
    fText += block;
}

// Returns the extract and leaves the heading to the caller. The scan ends at the first line of 15
// characters or fewer, its line end included, so a blank line stops it just as the end of the file
// does.
CString CReportGenerator::ExtractSystemLog(const CFile& log, const CDateTime& crashTime, SInt32 window)
{
    FILE* stream = log.FOpen("r");
    if (!stream)
        return CString("The system log could not be opened.");

    CString text;
    std::string current, lookAhead;
    ReadPiece(stream, current);
    lookAhead = current;
    SInt32 reads = 0;
    SInt32 kept = 0;
    bool first = true;
    while (current.size() > kStampLength) {
        if (first) {
            text += CString("Start of log: ") + LogText(current.substr(0, kStampLength)) + CString("\n");
            text += ReportDividerLine();
            first = false;
        }
        // A line longer than the buffer came in pieces: join them.
        while (reads < kMostReads && !lookAhead.empty() && lookAhead.size() >= kLongestPiece) {
            // For a line of 3017 characters the pieces are 1023, 1023 and 971 long: two more
            // reads, and the short last piece ends the loop. Only lookAhead is measured, since
            // current grows with each join.
            ReadPiece(stream, lookAhead);
            ++reads;
            current += lookAhead;
        }
        if (IsLogLineNearCrash(LogText(current.substr(0, kStampLength)), crashTime, window)) {
            text += LogText(current);
            ++kept;
        }
        ReadPiece(stream, current);
        // Counts pieces and not whole lines, so long lines use up the limit sooner. The very first
        // read is not counted.
        ++reads;
        lookAhead = current;
        if (reads >= kMostReads || kept >= kMostKeptLines)
            break;
    }
    if (kept >= kMostKeptLines)
        text += CString("500 lines reached, skipping rest of log.\n");
    if (reads >= kMostReads)
        text += CString("30000 lines reached in system.log, skipping rest of log.\n");
    fclose(stream);
    return text;
}

// False means either too far from the crash or not readable. Only the second adds messages to
// fText, and it does so for each such line.
bool CReportGenerator::IsLogLineNearCrash(const CString& stamp, const CDateTime& crashTime, SInt32 window)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SInt32 month = 0;
    const CString name(stamp, 0, 3);
    for (SInt32 i = 0; i < 12; ++i)
        if (name == CString(kMonths[i]))
            month = i + 1;
    if (month == 0) {
        fText += CString("System log date format appears incorrect (month not recognised).\n");
        fText += CString("No system log entries generated.\n");
        return false;
    }
    // Days below 10 are padded with a space, so " 9" must lose it before the integer test.
    CString day(stamp, 4, 2);
    day.TrimLeft(UniChar(' '));
    const CString hour(stamp, 7, 2), minute(stamp, 10, 2), second(stamp, 13, 2);
    if (stamp.GetLength() < kStampLength || !IsIntegerText(day) || !IsIntegerText(hour) ||
        !IsIntegerText(minute) || !IsIntegerText(second)) {
        fText += CString("System log date format appears incorrect.\n");
        fText += CString("No system log entries generated.\n");
        return false;
    }
    CDateTime lineTime;
    // The stamp carries no year, so the line gets the crash's year.
    lineTime.SetDate(crashTime.GetYear(), month, day.GetIntValue(), hour.GetIntValue(), minute.GetIntValue(),
                     second.GetIntValue());
    const SInt64 difference = lineTime.GetSeconds() - crashTime.GetSeconds();
    return (difference < 0 ? -difference : difference) < window;
}
