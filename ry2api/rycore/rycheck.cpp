/*
 * Formats a failed check into a 320-byte buffer of the calling thread, cutting off longer text,
 * and sends that same text to the debug log as an error.
 */
#include "ry2api/rycore/rycheck.h"

#include "platform/foundation/system/CDebugLog.h"

#include <cstdio>

namespace {
thread_local char t_lastReport[320];
}

void RyReportCheck(const char* path, unsigned line, const char* condition)
{
    std::snprintf(t_lastReport, sizeof t_lastReport, "%s:%u: failed assertion `%s'\n", path, line, condition);
    CDebugLog::GetInstance()->Log("rycore", kLogError, "%s", t_lastReport);
}

const char* RyLastCheckReport()
{
    return t_lastReport;
}

void RyClearCheckReport()
{
    t_lastReport[0] = 0;
}
