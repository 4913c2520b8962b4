#pragma once

// Failure reporting of the binding library: a failed check writes one line
// to standard error and execution goes on.

#include <cstdarg>

void CBReportAssertion(const char* file, int line, const char* text);
void CBReportError(const char* file, int line, long status);
void CBReportUnknownType(const char* file, int line, int type);

// The check's own text is the line written, so write the condition as it
// should read.
#define CBAssert(condition)                                                                        \
    do {                                                                                           \
        if (!(condition))                                                                          \
            CBReportAssertion(__FILE__, __LINE__, #condition);                                     \
    } while (0)

// Reports a non-zero status.
#define CBCheckStatus(status)                                                                      \
    do {                                                                                           \
        long cbStatus_ = static_cast<long>(status);                                                \
        if (cbStatus_ != 0)                                                                        \
            CBReportError(__FILE__, __LINE__, cbStatus_);                                          \
    } while (0)

#define CBUnknownType(type) CBReportUnknownType(__FILE__, __LINE__, static_cast<int>(type))
