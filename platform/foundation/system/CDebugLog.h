#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/system/CMutex.h"

#include <cstdarg>
#include <cstdio>
#include <string>

enum : UInt32 {
    kLogConsole = 1, // standard output
    kLogFile = 2,    // "<process> log.txt"
};

enum : SInt32 {
    kLogInfo = 0,    // "I"
    kLogDebug = 1,   // "D"
    kLogWarning = 2, // "W"
    kLogError = 3,   // "E"
};

// Folder types for the log file: the folder that holds the application, or
// (any other type) the user's data folder.
constexpr OSType kLogFolderApplication = FourCharCodeOf("nxtA");

// The process-wide diagnostic log. Lines carry a time stamp, a source name and
// a level letter; they go to the console and, when asked, to a file. Every
// operation runs under the log's own recursive lock, so lines from different
// threads never interleave. Failures to open an output are silent.
class CDebugLog {
public:
    typedef FILE* (*OpenHook)(const char* path, const char* mode);
    typedef int (*PrintHook)(FILE* stream, const char* format, ...);
    typedef int (*FlushHook)(FILE* stream);
    typedef int (*CloseHook)(FILE* stream);

    // The shared log, created on first use with every output off.
    static CDebugLog* GetInstance();

    explicit CDebugLog(UInt32 outputs = 0);
    virtual ~CDebugLog();
    CDebugLog(const CDebugLog&) = delete;
    CDebugLog& operator=(const CDebugLog&) = delete;

    // Closes what is turned off, opens what is turned on.
    void SetOutputs(UInt32 outputs);
    UInt32 GetOutputs() const;
    void SetMinimumLevel(SInt32 level);
    void SetBuffered(bool buffered);
    void SetTimeStamps(bool timeStamps);
    void SetFolderType(OSType folderType);
    void SetHooks(OpenHook open, PrintHook print, FlushHook flush, CloseHook close);

    // Source null means the process name.
    void Log(const char* source, SInt32 level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void WriteV(const char* source, SInt32 level, const char* format, va_list arguments);

    const std::string& GetProcessName() const { return fProcessName; }
    // Full path of the log file this log opens (empty without a process name).
    std::string GetLogFilePath() const;

    static constexpr size_t kLineBufferSize = 10240;

private:
    void OpenLogFile();
    template <typename T>
    void SetLocked(T& field, T value)
    {
        StMutexLock lock(&fLock);
        field = value;
    }

    UInt32 fOutputs = 0;
    SInt32 fMinimumLevel = 0;
    bool fBuffered = true;
    bool fTimeStamps = true;
    std::string fProcessName;
    mutable CMutex fLock{kMutexRecursive, true};
    char fLine[kLineBufferSize];
    OpenHook fOpen;
    PrintHook fPrint;
    FlushHook fFlush;
    CloseHook fClose;
    FILE* fConsole = nullptr;
    FILE* fFile = nullptr;
    OSType fFolderType = kLogFolderApplication;
};

// Hex dump of 16-byte lines: optional leading character, the offset, the
// bytes in groups of four and their printable characters.
std::string HexDump(UInt32 count, const void* data, char leading = 0, bool noPrefix = false);
std::string HexDumpLine(const void* data, UInt32 offset, char leading, UInt32 count, UInt32 padding, bool noPrefix);
