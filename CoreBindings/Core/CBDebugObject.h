#pragma once

#include "CoreBindings/Core/CBString.h"
#include "host/cf/MacTypes.h"

// Base of stores and observers: a printable description of each object, and
// the library's process-wide trace (a switch and an indentation level).
class CBDebugObject {
public:
    CBDebugObject() = default;
    virtual ~CBDebugObject() = default;

    // The object's address as "0x%.8lX".
    virtual CBString GetDescription() const;

    static bool IsLogging() { return sLogging; }
    // The trace is off at start; nothing in the library turns it on.
    static void SetLogging(bool on) { sLogging = on; }
    static void Indent();
    static void Outdent();
    // "CB: ", four spaces for each level above 1, the message and a newline
    // on standard error, while the trace is on.
    static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static UInt32 mIndent;

protected:
    // "0x%.8lX" of an address.
    static CBString DescribeAddress(const void* address);

private:
    static bool sLogging;
};
