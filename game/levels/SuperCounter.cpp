#include "game/levels/SuperCounter.h"

#include "platform/foundation/system/Pending.h"

#include <cstring>

SuperCounterRecord* gSuperCounters = nullptr;
int32_t gSuperCounterCount = 0;

void SuperCounter_Init(SuperCounterRecord* record)
{
    if (record)
        *record = SuperCounterRecord{};
}

int32_t SuperCounter_ParseLine(RyParser* parser, SuperCounterRecord* record)
{
    (void)parser;
    (void)record;
    PENDING("SuperCounter_ParseLine");
    return 1;
}
