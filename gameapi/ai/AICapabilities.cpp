// The capability names scripts may test.

#include "gameapi/ai/AIBuiltInTables.h"

#include "platform/foundation/system/Pending.h"

const AICapabilityName* AI_CapabilityTable()
{
    PENDING("AI_CapabilityTable");
    return nullptr;
}
