#include "platform/foundation/system/Pending.h"

#include <cstdio>

void ReportPending(const char* name)
{
    std::fprintf(stderr, "pending: %s\n", name);
}
