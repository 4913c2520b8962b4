#include "ry2api/rycore/ryassert.h"

#include <atomic>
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
    return previous ? previous : DefaultFatalHandler;
}

void RyAssertFail(const char* source, unsigned line, const char* expression)
{
    char text[512];
    std::snprintf(text, sizeof(text), "%s:%u: failed assertion `%s'\n", source ? source : "", line,
                  expression ? expression : "");
    if (RyFatalHandler handler = g_fatalHandler.load())
        handler(text);
    // A handler that returns still ends the program.
    DefaultFatalHandler(text);
}
