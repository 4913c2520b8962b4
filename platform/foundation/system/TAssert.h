#pragma once

#include "host/cf/MacTypes.h"

#include <cstddef>

// The assertion reporter: formats the message, offers an alert with
// "Continue", "Suppress" and "Debug" while alerts are switched on (never from
// a thread other than the main thread), remembers suppressed assertions by
// file and line, and always writes the assertion to the debug log at error
// level as "file, line, message".
class TAssert {
public:
    static void LogMessage(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

    static bool GetShowAlerts();
    static void SetShowAlerts(bool show);

    // Answers of an alert: kAlertFailed when it could not be shown.
    enum AlertChoice { kAlertFailed = 0, kAlertContinue = 1, kAlertSuppress = 2, kAlertDebug = 3 };
    // Shows a modal stop alert; replaceable so that callers without a display
    // (and tests) can answer. Null restores the default box.
    typedef AlertChoice (*AlertPresenter)(const char* errorText, const char* explanation);
    static void SetAlertPresenter(AlertPresenter presenter);

    // Forgets every remembered decision.
    static void ResetSuppressions();

    static constexpr size_t kMessageBufferSize = 8192;
};
