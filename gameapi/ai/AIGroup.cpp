#include "gameapi/ai/AIGroup.h"

#include "ry2api/rycore/rymemorymanager.h"

void AIGroup_RemoveMember(AICreature* member)
{
    if (!member || !member->ai || !member->ai->group)
        return;
    AIGroup* old = member->ai->group;
    for (AIGroupMember* n = old->first; n; n = n->next) {
        if (n->creature != member)
            continue;
        if (n->prev)
            n->prev->next = n->next;
        else
            old->first = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            old->last = n->prev;
        RyMemFree(0, n);
        --old->count;
        break;
    }
    member->ai->group = nullptr;
    if (old->leader == member)
        old->leader = old->first ? old->first->creature : nullptr;
}

void AIGroup_AddMember(AIGroup* group, AICreature* member)
{
    if (!group || !member || !member->ai || member->ai->group == group)
        return;
    AIGroup_RemoveMember(member);
    AIGroupMember* node = static_cast<AIGroupMember*>(RyMemAlloc(0, sizeof(AIGroupMember), alignof(AIGroupMember), "AIGroup"));
    if (!node)
        return;
    node->creature = member;
    node->next = nullptr;
    node->prev = group->last;
    if (group->last)
        group->last->next = node;
    else
        group->first = node;
    group->last = node;
    ++group->count;
    member->ai->group = group;
    if (group->count == 1)
        group->leader = member;
}
