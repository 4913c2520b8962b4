/*
 * Answers who the current process is, opens files through the desktop's opener, and starts a
 * program again once this process is gone. The relaunch hands a small shell script the read end of
 * a pipe whose write end stays open here, so the end of this process is what lets the script go
 * on. Opening goes through one helper that treats a missing desktop session as success, so callers
 * see an error only when the opener could not be started.
 */
#include "platform/shell/ProcessUtilities.h"

#include "host/events/EventLoop.h"
#include "host/fs/Process.h"
#include "host/system/Spawn.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/ProcessName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr OSType kUnknownSignature = FourCharCodeOf("????");

// Waits for the given delay, then for the end of its standard input (the
// parent's end of a pipe closes when the parent exits), then becomes the
// program. The paths are arguments, never part of the command text.
const char kRelauncherScript[] = "sleep \"$1\"; cat >/dev/null; exec \"$2\" </dev/null";

void Log(SInt32 level, const char* format, const char* detail)
{
    CDebugLog::GetInstance()->Log("ProcessUtilities", level, format, detail);
}

OSErr OpenWithDesktop(const std::string& path)
{
    if (!host::system::HasDesktopSession()) {
        Log(kLogInfo, "no desktop session to open %s", path.c_str());
        return noErr;
    }
    if (!host::system::OpenWithDesktop(path)) {
        Log(kLogWarning, "cannot start the desktop opener for %s", path.c_str());
        return fnfErr;
    }
    return noErr;
}

} // namespace

bool IsFrontProcess()
{
    return host::events::HasInputFocus();
}

// The name is built once, under call_once, into a static buffer, and each caller gets a pointer to
// that same buffer, so nobody may free or change it. It is a Pascal string: the first byte is the
// length and no null follows by rule, so "Game" is stored as 4, G, a, m, e.
OSErr GetCurrentProcessInfo(ProcessInfoRec* info)
{
    if (!info)
        return paramErr;
    static Str255 name;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string text = GetCurrentProcessName();
        // A Pascal length must fit in one byte, so a longer name is cut at 255 bytes.
        const size_t length = std::min<size_t>(text.size(), 255);
        name[0] = UInt8(length);
        std::memcpy(name + 1, text.data(), length);
    });
    info->processInfoLength = sizeof(ProcessInfoRec);
    info->processName = name;
    info->processNumber.highLongOfPSN = 0;
    info->processNumber.lowLongOfPSN = UInt32(getpid());
    info->processType = kApplicationType;
    info->processSignature = kUnknownSignature;
    return noErr;
}

// The script sleeps first and reads its standard input to the end afterwards, so the program
// starts at the later of the two events. With 1 second and an exit after 5, it starts after about
// 5.
bool RelaunchProgram(const std::string& program, UInt32 seconds)
{
    if (program.empty() || program[0] != '/')
        return false;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    // The read end becomes the child's standard input; the write end stays
    // here (close-on-exec, so no other child inherits it) until we exit.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    const bool haveAttributes = host::system::SpawnAttributesInit(attributes, true);
    std::string delay = std::to_string(seconds);
    std::vector<char> shell{'/', 'b', 'i', 'n', '/', 's', 'h', 0};
    std::vector<char> flag{'-', 'c', 0};
    // The sizeof counts the terminating null, which the argument needs.
    std::vector<char> script(kRelauncherScript, kRelauncherScript + sizeof(kRelauncherScript));
    std::vector<char> name{'t', 'k', '_', 'r', 'e', 'l', 'a', 'u', 'n', 'c', 'h', 'e', 'r', 0};
    std::vector<char> delayArg(delay.begin(), delay.end());
    delayArg.push_back(0);
    std::vector<char> programArg(program.begin(), program.end());
    programArg.push_back(0);
    // After -c and the script, the next argument becomes $0, so the delay is $1 and the program
    // $2.
    char* argv[] = {shell.data(), flag.data(), script.data(), name.data(), delayArg.data(), programArg.data(), nullptr};
    pid_t child = 0;
    const int status =
        posix_spawn(&child, shell.data(), &actions, haveAttributes ? &attributes : nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (haveAttributes)
        posix_spawnattr_destroy(&attributes);
    // Only the child needs the read end now. The write end is closed on failure alone, because
    // closing it after a successful start would end the script's wait at once.
    close(pipeEnds[0]);
    if (status != 0) {
        close(pipeEnds[1]);
        Log(kLogWarning, "cannot start the relauncher for %s", program.c_str());
        return false;
    }
    // Deliberately kept open for the rest of the process.
    static std::vector<int>* heldEnds = new std::vector<int>;
    heldEnds->push_back(pipeEnds[1]);
    host::system::ReapInBackground(child);
    return true;
}

void RelaunchApplication(UInt32 seconds)
{
    RelaunchProgram(host::fs::ProcessExecutablePath(), seconds);
}

// A failure does not stop the loop: the remaining items are still tried, and the first error is
// the one returned.
OSErr SendOpenDocumentsToFinder(SInt32 count, const FSSpec* items)
{
    if (count <= 0 || !items)
        return paramErr;
    OSErr first = noErr;
    for (SInt32 i = 0; i < count; ++i) {
        const CFile file(items[i]);
        const OSErr status = OpenWithDesktop(file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8));
        if (status != noErr && first == noErr)
            first = status;
    }
    return first;
}

OSErr RevealInFinder(const CFile& file)
{
    FSSpec spec;
    const OSErr status = file.GetFSSpec(spec);
    if (status != noErr)
        return status;
    // Bringing the file manager to the front has no counterpart here.
    return SendOpenDocumentsToFinder(1, &spec);
}
