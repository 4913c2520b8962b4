#pragma once

// The engine's assertion. A failed assertion formats
// "<source>:<line>: failed assertion `<expression>'\n" and hands the text to the
// fatal handler, which does not return. The default handler writes the text to
// the standard error stream and ends the process with exit status 1.

typedef void (*RyFatalHandler)(const char* text);

// Installs a fatal handler and returns the previous one; null restores the default.
RyFatalHandler RySetFatalHandler(RyFatalHandler handler);

[[noreturn]] void RyAssertFail(const char* source, unsigned line, const char* expression);

#define RY_ASSERT_AT(source, condition)                                   \
    do {                                                                  \
        if (!(condition))                                                 \
            RyAssertFail(source, static_cast<unsigned>(__LINE__), #condition); \
    } while (0)

// The engine's warning hook: (channel, condition, format, ...). The default
// shows and logs nothing; a handler installed here receives the formatted text
// of every call whose condition is false.
typedef void (*RyAssertMsgHandler)(int channel, const char* text);
RyAssertMsgHandler RySetAssertMsgHandler(RyAssertMsgHandler handler);
void RyAssertMsg(int channel, int condition, const char* format, ...);
