/*
 * Formats failed assertions and warnings into fixed stack buffers and passes the text to
 * replaceable handlers. The fatal path ends the process, while the warning path returns to its
 * caller. Both handlers live in file-wide variables, null until one is installed.
 */
#include "ry2api/rycore/ryassert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void DefaultFatalHandler(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

std::atomic<RyFatalHandler> g_fatalHandler{nullptr};

} // namespace

RyFatalHandler RySetFatalHandler(RyFatalHandler handler)
{
    RyFatalHandler previous = g_fatalHandler.exchange(handler);
    // Null stands for the default, so the first call returns DefaultFatalHandler, which the caller
    // can pass back to restore it.
    return previous ? previous : DefaultFatalHandler;
}

void RyAssertFail(const char* source, unsigned line, const char* expression)
{
    char text[512];
    // Text past 511 characters is cut off; null strings print as empty.
    std::snprintf(text, sizeof(text), "%s:%u: failed assertion `%s'\n", source ? source : "", line,
                  expression ? expression : "");
    if (RyFatalHandler handler = g_fatalHandler.load())
        handler(text);
    // A handler that returns still ends the program.
    DefaultFatalHandler(text);
}

namespace {
RyAssertMsgHandler gAssertMsgHandler = nullptr;
}

RyAssertMsgHandler RySetAssertMsgHandler(RyAssertMsgHandler handler)
{
    RyAssertMsgHandler previous = gAssertMsgHandler;
    gAssertMsgHandler = handler;
    return previous;
}

void RyAssertMsg(int channel, int condition, const char* format, ...)
{
    if (condition || !gAssertMsgHandler || !format)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gAssertMsgHandler(channel, text);
}
