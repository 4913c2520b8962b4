#include "platform/foundation/system/CDebugLog.h"

#include "platform/foundation/system/ProcessName.h"
#include "host/fs/Process.h"
#include "host/fs/SpecialFolders.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder that holds the application: the parent of the "<name>.app"
// bundle, else the executable's own folder.
std::string ApplicationFolder()
{
    std::string bundle = host::fs::ProcessBundlePath();
    if (bundle.size() > 4 && strcasecmp(bundle.c_str() + bundle.size() - 4, ".app") == 0)
        return bundle.substr(0, bundle.rfind('/'));
    return bundle;
}

// The user's data folder (Application Support), created when missing.
std::string UserDataFolder()
{
    std::string folder;
    if (host::fs::FindFolderPath(host::fs::kUserDomain, host::fs::FourCC("asup"), true, folder) != 0)
        return std::string();
    return folder;
}

char LevelLetter(SInt32 level)
{
    static const char kLetters[] = "IDWE";
    return level >= 0 && level < 4 ? kLetters[level] : '?';
}

} // namespace

CDebugLog* CDebugLog::GetInstance()
{
    static CDebugLog* log = new CDebugLog(0);
    static struct Closer {
        ~Closer() { log->SetOutputs(0); }
    } closer;
    return log;
}

CDebugLog::CDebugLog(UInt32 outputs)
    : fOpen(&std::fopen), fPrint(&std::fprintf), fFlush(&std::fflush), fClose(&std::fclose)
{
    StMutexLock lock(&fLock);
    fProcessName = GetCurrentProcessName();
    fLine[0] = 0;
    SetOutputs(outputs);
}

CDebugLog::~CDebugLog()
{
    StMutexLock lock(&fLock);
    SetOutputs(0);
}

UInt32 CDebugLog::GetOutputs() const
{
    StMutexLock lock(&fLock);
    return fOutputs;
}

void CDebugLog::SetMinimumLevel(SInt32 level)
{
    SetLocked(fMinimumLevel, level);
}

void CDebugLog::SetBuffered(bool buffered)
{
    SetLocked(fBuffered, buffered);
}

void CDebugLog::SetTimeStamps(bool timeStamps)
{
    SetLocked(fTimeStamps, timeStamps);
}

void CDebugLog::SetFolderType(OSType folderType)
{
    SetLocked(fFolderType, folderType);
}

void CDebugLog::SetHooks(OpenHook open, PrintHook print, FlushHook flush, CloseHook close)
{
    StMutexLock lock(&fLock);
    fOpen = open;
    fPrint = print;
    fFlush = flush;
    fClose = close;
}

void CDebugLog::SetOutputs(UInt32 outputs)
{
    StMutexLock lock(&fLock);
    UInt32 off = fOutputs & ~outputs;
    UInt32 on = outputs & ~fOutputs;
    if (off & kLogConsole) {
        if (fClose && fConsole) {
            fClose(fConsole);
            fConsole = nullptr;
        }
    }
    if (off & kLogFile) {
        if (fFile) {
            (fClose ? fClose : &std::fclose)(fFile);
            fFile = nullptr;
        }
    }
    // The console here is the standard error stream, where a terminal, a
    // pipe or a file sees each line as it is written; the console stream is
    // that output reopened, only flushed and closed.
    if ((on & kLogConsole) && fOpen && !fConsole)
        fConsole = fOpen("/dev/stderr", "a");
    if ((on & kLogFile) && !fFile)
        OpenLogFile();
    fOutputs = outputs;
}

std::string CDebugLog::GetLogFilePath() const
{
    StMutexLock lock(&fLock);
    if (fProcessName.empty())
        return std::string();
    std::string folder = fFolderType == kLogFolderApplication ? ApplicationFolder() : UserDataFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + fProcessName + " log.txt";
}

void CDebugLog::OpenLogFile()
{
    std::string path = GetLogFilePath();
    if (path.empty())
        return;
    fFile = (fOpen ? fOpen : &std::fopen)(path.c_str(), "w");
}

void CDebugLog::Log(const char* source, SInt32 level, const char* format, ...)
{
    StMutexLock lock(&fLock);
    va_list args;
    va_start(args, format);
    WriteV(source, level, format, args);
    va_end(args);
}

void CDebugLog::WriteV(const char* source, SInt32 level, const char* format, va_list arguments)
{
    StMutexLock lock(&fLock);
    if (fOutputs == 0 || level < fMinimumLevel || !format)
        return;
    constexpr size_t kLimit = kLineBufferSize - 1; // text bytes, before the terminator
    if (fTimeStamps) {
        time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        int prefix = std::snprintf(fLine, kLineBufferSize, "[%02d/%02d %02d:%02d:%02d] %s %c: ", local.tm_mon + 1,
                                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                   source ? source : fProcessName.c_str(), LevelLetter(level));
        size_t used = prefix < 0 ? 0 : std::min<size_t>(size_t(prefix), kLimit);
        fLine[used] = 0;
        va_list copy;
        va_copy(copy, arguments);
        int written = std::vsnprintf(fLine + used, kLineBufferSize - used, format, copy);
        va_end(copy);
        size_t message = written < 0 ? 0 : std::min<size_t>(size_t(written), kLimit - used);
        size_t total = used + message;
        if (message > 0 && fLine[total - 1] != '\n' && total <= kLimit - 2) {
            fLine[total] = '\n';
            fLine[total + 1] = 0;
        }
    } else {
        va_list copy;
        va_copy(copy, arguments);
        std::vsnprintf(fLine, kLineBufferSize, format, copy);
        va_end(copy);
        // "file, line, text" becomes "text".
        const char* first = std::strstr(fLine, ", ");
        if (first && first[2]) {
            const char* second = std::strstr(first + 2, ", ");
            if (second)
                std::memmove(fLine, second + 2, std::strlen(second + 2) + 1);
        }
    }
    if (fOutputs & kLogConsole)
        std::fputs(fLine, stderr);
    if ((fOutputs & kLogFile) && fFile) {
        if (fPrint)
            fPrint(fFile, "%s", fLine);
        else
            std::fputs(fLine, fFile);
    }
    if (!fBuffered) {
        if (fOutputs & kLogConsole)
            std::fflush(stderr);
        if (fFlush && fConsole)
            fFlush(fConsole);
        if (fFile)
            (fFlush ? fFlush : &std::fflush)(fFile);
    }
}

std::string HexDumpLine(const void* data, UInt32 offset, char leading, UInt32 count, UInt32 padding, bool noPrefix)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    std::string line;
    char text[16];
    if (!noPrefix) {
        if (leading) {
            line.push_back(leading);
            line.push_back(' ');
        }
        std::snprintf(text, sizeof(text), "%.8lX ", static_cast<unsigned long>(offset));
        line += text;
    }
    for (UInt32 i = 0; i < count + padding; ++i) {
        if (i % 4 == 0)
            line.push_back(' ');
        if (i < count) {
            std::snprintf(text, sizeof(text), "%.2X ", bytes[offset + i]);
            line += text;
        } else {
            line += "   ";
        }
    }
    if (!noPrefix) {
        line.push_back(' ');
        for (UInt32 i = 0; i < count + padding; ++i) {
            if (i >= count) {
                line.push_back(' ');
                continue;
            }
            UInt8 c = bytes[offset + i];
            bool printable = c < 127 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == ' ' || (c > 32 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c)));
            line.push_back(printable ? char(c) : '.');
        }
    }
    line.push_back('\n');
    return line;
}

std::string HexDump(UInt32 count, const void* data, char leading, bool noPrefix)
{
    std::string dump;
    if (!data)
        return dump;
    for (UInt32 offset = 0; offset < count; offset += 16) {
        UInt32 n = std::min<UInt32>(16, count - offset);
        dump += HexDumpLine(data, offset, leading, n, 16 - n, noPrefix);
    }
    return dump;
}
