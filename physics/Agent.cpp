#include "physics/Agent.h"

#include "physics/Geom.h"
#include "platform/foundation/system/Pending.h"

KineAgentCreator KineAgentTable[15 * 15] = {};

void KineAgentTable_Init()
{
    PENDING("KineAgentTable_Init");
}

Agent* KineCreateAgent(Geom* a, Geom* b)
{
    if (!a || !b || a->kind >= GEOM_KIND_COUNT || b->kind >= GEOM_KIND_COUNT)
        return nullptr;
    KineAgentCreator create = KineAgentTable[a->kind * 15 + b->kind];
    return create ? create(a, b) : nullptr;
}

void KineReduceContacts(KineContactList&)
{
    PENDING("KineReduceContacts");
}

KineContact* KineContactAdd(KineContactList& list)
{
    if (!list.contacts || list.count >= list.capacity) {
        KineGetStats().contactRefusals++;
        return nullptr;
    }
    return &list.contacts[list.count++];
}
