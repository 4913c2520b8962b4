/*
 * Forwards pending-call reports to the debug log, with null as empty text.
 */
#include "platform/foundation/system/Pending.h"

#include "platform/foundation/system/CDebugLog.h"

void ReportPending(const char* name)
{
    CDebugLog::GetInstance()->Log(nullptr, kLogWarning, "pending: %s", name ? name : "");
}
