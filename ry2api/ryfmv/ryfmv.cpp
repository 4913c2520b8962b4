#include "ry2api/ryfmv/ryfmv.h"

#include "platform/foundation/system/Pending.h"

void RyRunPendingStreamJobs()
{
    PENDING("RyRunPendingStreamJobs");
}

void RyStopMovie()
{
    PENDING("RyStopMovie");
}
