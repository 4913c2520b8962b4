/*
 * Formats a fatal message, frames it with newlines, shows it in a message box, then gives the
 * framed text to the current handler and requests the quit if that returns.
 */
#include "ry2api/rycore/ryfatalerror.h"

#include "Pellum/WinUser.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymainwindow.h"

#include <cstdarg>
#include <cstdio>

char RyFatalErrorText[RY_FATAL_TEXT_BYTES];
char RyFatalErrorFramed[RY_FATAL_TEXT_BYTES];

void RyFatalError(void*, const char* format, ...)
{
    // A null format shows the text already in the buffer again.
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(RyFatalErrorText, sizeof RyFatalErrorText, format, args);
        va_end(args);
    }
    // 2045 characters, two newlines and the terminator fill the 2048 bytes.
    std::snprintf(RyFatalErrorFramed, sizeof RyFatalErrorFramed, "\n%.2045s\n", RyFatalErrorText);
    MessageBoxA(RyMainWindow, RyFatalErrorFramed, "Fatal Error!", MB_ICONHAND);
    // The one fatal handler ends the program; nothing raises a signal here.
    RyFatalHandler handler = RySetFatalHandler(nullptr);
    // The handler was read by swapping in null, so it is put back before it is called.
    RySetFatalHandler(handler);
    handler(RyFatalErrorFramed);
    KDBMac::RequestQuit();
}
