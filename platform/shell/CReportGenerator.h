#pragma once

#include "host/cf/MacTypes.h"
#include "host/qd/QuickDraw.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CDateTime.h"

#include <string>
#include <vector>

// The system report that the user sends to support: one text built section
// by section in memory and written once into the Downloads folder. Runs on
// the main thread; the event pump runs between sections.
class CReportGenerator {
public:
    // The product name is the application object's 'pnam'.
    CReportGenerator();
    explicit CReportGenerator(const CString& productName);
    virtual ~CReportGenerator();
    CReportGenerator(const CReportGenerator&) = delete;
    CReportGenerator& operator=(const CReportGenerator&) = delete;

    // Builds the whole report and writes "<product> Report.txt"; true when written.
    bool Generate();

    void AddSummary();
    void AddSystemProfile();
    void AddDataFiles();
    void AddPreferences();
    void AddDisplayInfo();
    void AddCrashLogs();
    void AddSystemLogForCrash(const CFile& crashLog);
    CString ExtractSystemLog(const CFile& log, const CDateTime& crashTime, SInt32 window);
    bool IsLogLineNearCrash(const CString& stamp, const CDateTime& crashTime, SInt32 window);
    void AddSystemProperties();
    void AddEndOfReport();
    bool WriteReportFile();

    const CString& GetProductName() const { return fProductName; }
    const CString& GetTitle() const { return fTitle; }
    const CString& GetText() const { return fText; }
    const CString& GetFolderPath() const { return fFolderPath; }
    void SetFolderPath(const CString& hfsPath) { fFolderPath = hfsPath; }

    // The question asked before an existing report is replaced: the alert's
    // code and its two texts, the button pressed. Null puts back the
    // application object's alert.
    typedef SInt16 (*AlertProc)(SInt32 code, const CString& first, const CString& second);
    static void SetAlertProc(AlertProc proc);

    // Where crash logs and the system log are looked for (POSIX paths);
    // empty strings put back the system's places.
    static void SetCrashLogFolderOverride(const std::string& posixPath);
    static void SetSystemLogPathOverride(const std::string& posixPath);
    // The system's log, "/var/log/syslog" unless overridden.
    static std::string GetSystemLogPath();
    // The folder of the crash logs for that system version.
    static CFile GetCrashLogFolder(UInt32 systemVersion);

private:
    CString fProductName;
    CString fTitle;
    CString fText;
    CString fFolderPath;
};

// The two separator lines every section uses.
const CString& ReportSectionEndLine();
const CString& ReportDividerLine();
// The event pump between report steps: everything pending, no waiting.
void PumpReportEvents();

// ---- Summary

// The values of the summary section, as gathered.
struct ReportSummaryValues {
    CDateTime timeStamp;
    UInt32 checksum = 0;
    std::vector<CString> buildLines;
    CString shortVersion;
    UInt32 systemVersion = 0;
    SInt32 deliveryKind = 0;
    CString languageName;
    CString languageIndex;
    SInt32 keyboardLanguage = 0;
    bool classicActive = false;
};

CString GetRegionCodeForLanguage(SInt32 language);
// The delivery kind's name; empty outside 0 to 5.
CString GetDeliveryKindName(SInt32 kind);
// Eight upper-case hexadecimal digits.
CString FormatChecksumText(UInt32 checksum);
// The whole summary section for the title.
CString FormatReportSummary(const CString& title, const ReportSummaryValues& values);

// ---- Checksums and the data-files listing

void AllocateChecksumBuffer();
void ReleaseChecksumBuffer();
// The recorded size of the shared buffer; 0 when there is none.
UInt64 GetChecksumBufferSize();
OSStatus ChecksumDataFork(CFile& file, UInt32& checksum);
UInt32 GetFileChecksum(CFile& file);
// The two sums of Adler-32 over the bytes, both started at 0.
UInt32 ComputeReportChecksum(const void* bytes, UInt64 length);
CString ListFolderWithChecksums(const CFile& folder, SInt32 depth, UInt32 prefixLength);
// The folder the data-files section lists: the bundle, or its parent when
// 'diab' is 0.
CFile GetDataFilesRoot(SInt32 diab);
CString DescribeDataFiles(const CString& productName, const CFile& root);

// ---- System profile and preferences

// The profiler command for the system version; empty below 0x1030, where
// the old profiler application was launched.
CString GetSystemProfilerCommand(UInt32 systemVersion);
// The profile that answers a profiler command here: the kernel, the
// distribution, processors, memory and the OpenGL renderer.
CString RunSystemProfiler(const CString& command);
// The profiler's output for the system version, with the status of the
// steps before it (0, or -120 and -43 below 0x1030 when the old profiler
// application is missing).
CString GatherSystemProfile(UInt32 systemVersion, OSStatus& status);
// The system-profile section for a status and the profiler's output.
CString FormatSystemProfile(OSStatus status, const CString& profile);
CString DescribePreferenceFiles(const CString& productName, const std::vector<CString>& paths);

// ---- Displays, renderers and OpenGL

// What a renderer offers, by the renderer properties the section prints.
struct ReportRendererInfo {
    UInt32 rendererID = 0;
    bool offscreen = false;
    bool fullScreen = false;
    bool window = false;
    bool accelerated = false;
    bool robust = false;
    bool backingStore = false;
    bool mpSafe = false;
    bool compliant = false;
    bool multiScreen = false;
    UInt32 bufferModes = 0;
    SInt32 minLevel = 0;
    SInt32 maxLevel = 0;
    UInt32 colorModes = 0;
    UInt32 accumModes = 0;
    UInt32 depthModes = 0;
    UInt32 stencilModes = 0;
    SInt32 maxAuxBuffers = 0;
    UInt32 videoMemory = 0;
    UInt32 textureMemory = 0;
};

inline constexpr UInt32 kAGL16Bit = 0x400;
inline constexpr UInt32 kAGL32Bit = 0x1000;

SInt32 CountActiveDisplays();
// The active screen devices in order.
std::vector<GDHandle> GetActiveScreenDevices();
CString DescribeDisplay(GDHandle device);
CString DescribeRenderers(GDHandle device);
CString DescribeAGLSizeBits(UInt32 mask);
CString DescribeAGLColorBits(UInt32 mask);
CString DescribeAGLBufferBits(UInt32 mask);
// The 32 digits of the display's identifier record.
CString FormatDisplayGUID(UInt32 displayID);
CString FormatDisplayBounds(const Rect& bounds);
// The renderers of a device; false when they cannot be queried.
bool QueryRendererInfo(GDHandle device, std::vector<ReportRendererInfo>& out);
// One renderer's block, numbered from 1.
CString FormatRendererInfo(SInt32 number, const ReportRendererInfo& info);
// True when a renderer is accelerated and offers a 16- or 32-bit depth buffer.
bool IsValidRendererList(const std::vector<ReportRendererInfo>& renderers);
// The OpenGL block of a device for the system version.
CString DescribeOpenGL(GDHandle device, UInt32 systemVersion);

// ---- Crash logs

// The product's crash log in the folder listing; the older format has one
// file named product + ".crash.log".
bool IsCrashLogName(const CString& name, const CString& productName);
