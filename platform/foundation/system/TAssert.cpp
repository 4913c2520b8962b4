/*
 * Formats an assertion, may ask the user about it, and then writes it to the debug log. LogMessage
 * takes the lock of the one AssertState and keeps it to the end, because the message buffer and
 * the table of decisions are shared by all threads. ShowAlert runs under that lock, and its early
 * returns skip only the alert, not the log line. The alert switch and the presenter are atomics
 * outside the lock, so they can be read and set without waiting for an assertion in progress.
 */
#include "platform/foundation/system/TAssert.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/CMutex.h"
#include "platform/foundation/system/KeyModifiers.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> gShowAlerts{false};
std::atomic<TAssert::AlertPresenter> gPresenter{nullptr};

struct AssertState {
    CMutex lock{kMutexRecursive, true};
    char message[TAssert::kMessageBufferSize] = {};
    std::map<UInt32, UInt32> decisions; // key hash -> 0 ask, 1 suppressed
};

// Allocated once and not deleted, so assertions raised by destructors at program exit still find a
// valid lock and table.
AssertState& State()
{
    static AssertState* state = new AssertState;
    return *state;
}

// Made before main so that the lock exists before any thread asserts.
[[maybe_unused]] AssertState& gEarlyState = State();

bool IsMainThread()
{
    // On Linux the main thread's thread id equals the process id.
    return gettid() == getpid();
}

// Reads the tracer's process id, which is 0 when nothing is attached; offset 10 skips
// "TracerPid:". An unreadable status file counts as no debugger. The check matters because an
// unhandled SIGTRAP ends the process by default.
bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    return false;
}

// The first bytes of a text, at most 255, cut at a whole UTF-8 character.
std::string Cut255(const char* text)
{
    std::string s(text);
    if (s.size() <= 255)
        return s;
    // s[n] is the first byte to be dropped. While it is a continuation byte, the cut moves back to
    // the start of that character. With a three-byte character at 254 to 256, n goes from 255 to
    // 254 and the whole character is left out.
    size_t n = 255;
    while (n > 0 && (UInt8(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

TAssert::AlertChoice ShowStandardAlert(const char* errorText, const char* explanation)
{
    // The button ids are the AlertChoice values, so the chosen id converts straight back.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, TAssert::kAlertContinue, "Continue"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, TAssert::kAlertSuppress, "Suppress"},
        {0, TAssert::kAlertDebug, "Debug"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = errorText;
    box.message = explanation;
    box.numbuttons = 3;
    box.buttons = buttons;
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0)
        return TAssert::kAlertFailed;
    return TAssert::AlertChoice(chosen);
}

// Must be called with the state's lock held, as it reads and writes the decisions. The key covers
// file and line but not the message, so different texts from one place share one decision.
void ShowAlert(const char* file, int line, const char* message)
{
    // Leaves before the table is touched, so assertions met while alerts are off record no
    // decision.
    if (!gShowAlerts.load())
        return;
    CString keyText;
    keyText.Format("%s (line %lu)", file, static_cast<unsigned long>(line));
    UInt32 key = keyText.Hash();
    AssertState& state = State();
    auto found = state.decisions.find(key);
    if (found != state.decisions.end() && found->second == 1)
        return;
    // A blocking box belongs to the main thread; elsewhere the log line is all.
    if (!IsMainThread())
        return;
    std::string errorText = Cut255(keyText.GetUTF8());
    std::string explanation = Cut255(message);
    TAssert::AlertPresenter presenter = gPresenter.load();
    TAssert::AlertChoice choice = (presenter ? presenter : &ShowStandardAlert)(errorText.c_str(), explanation.c_str());
    UInt32 decision = 0;
    switch (choice) {
    case TAssert::kAlertSuppress:
        decision = 1;
        // Suppress with Option held turns off every alert until SetShowAlerts(true), beyond the
        // one place recorded below.
        if (IsOptionKeyDown())
            gShowAlerts.store(false);
        break;
    case TAssert::kAlertDebug:
        // Without a debugger attached there is nothing to break into.
        if (DebuggerAttached())
            std::raise(SIGTRAP);
        break;
    // Continue and a failed alert keep decision 0, as Debug does, so the same place asks again
    // next time.
    default:
        break;
    }
    state.decisions[key] = decision;
}

} // namespace

bool TAssert::GetShowAlerts()
{
    return gShowAlerts.load();
}

void TAssert::SetShowAlerts(bool show)
{
    gShowAlerts.store(show);
}

void TAssert::SetAlertPresenter(AlertPresenter presenter)
{
    gPresenter.store(presenter);
}

// Clears only the decisions. The alert switch stays as it is, so alerts turned off with Option
// remain off.
void TAssert::ResetSuppressions()
{
    AssertState& state = State();
    StMutexLock lock(&state.lock);
    state.decisions.clear();
}

// The lock stays held while an alert is open, so another thread that asserts waits until it is
// answered.
void TAssert::LogMessage(const char* file, int line, const char* format, ...)
{
    AssertState& state = State();
    StMutexLock lock(&state.lock);

    if (format) {
        // The host's C strings are UTF-8; other bytes are read as Mac Roman.
        CFStringRef cfFormat = CFStringCreateWithCString(GetFrameworkAllocator(), format, kCFStringEncodingUTF8);
        if (!cfFormat)
            cfFormat = CFStringCreateWithCString(GetFrameworkAllocator(), format, kCFStringEncodingMacRoman);
        va_list args;
        va_start(args, format);
        CFStringRef text = cfFormat ? CFStringCreateWithFormatAndArguments(GetFrameworkAllocator(), nullptr, cfFormat, args) : nullptr;
        va_end(args);
        if (text) {
            // Fails when the text and its terminator do not fit the buffer; a fixed note then
            // replaces the message instead of a partial text.
            if (!CFStringGetCString(text, state.message, sizeof(state.message), kCFStringEncodingUTF8))
                std::snprintf(state.message, sizeof(state.message), "%s", "** TAssert::LogMessage overflow **");
            CFRelease(text);
        }
        if (cfFormat)
            CFRelease(cfFormat);
    }

    const char* name = file ? file : "";
    // The directory is dropped before both the alert and the log, so the suppression key also uses
    // the bare file name.
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;

    // The alert comes first, so the log line is written only after the user has answered.
    ShowAlert(name, line, state.message);
    CDebugLog::GetInstance()->Log(nullptr, kLogError, "%s, %d, %s", name, line, state.message);
}
