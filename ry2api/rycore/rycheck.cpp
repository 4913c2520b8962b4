#include "ry2api/rycore/rycheck.h"

#include <cstdio>

namespace {
thread_local char t_lastReport[320];
}

void RyReportCheck(const char* path, unsigned line, const char* condition)
{
    std::snprintf(t_lastReport, sizeof t_lastReport, "%s:%u: failed assertion `%s'\n", path, line, condition);
    std::fputs(t_lastReport, stderr);
}

const char* RyLastCheckReport()
{
    return t_lastReport;
}

void RyClearCheckReport()
{
    t_lastReport[0] = 0;
}
