/*
 * Keeps a member's group pointer, the group's list and its leader in step; adding runs through
 * removal, so the old group is put right first.
 */
#include "gameapi/AIGroup.h"

void AIGroup_RemoveMember(AIGroupMember* member)
{
    if (!member || !member->group)
        return;
    AIGroup* old = member->group;
    CMListBase::RemoveItem(&old->members, member);
    member->group = nullptr;
    if (old->leader == member)
        old->leader = old->members.first ? static_cast<AIGroupMember*>(old->members.first->item) : nullptr;
}

void AIGroup_AddMember(AIGroup* group, AIGroupMember* member)
{
    if (!group || !member || member->group == group)
        return;
    AIGroup_RemoveMember(member);
    // On failure the member stays without a group, having already left its old one.
    if (!CMListBase::PushBack(&group->members, member))
        return;
    member->group = group;
    if (group->members.count == 1)
        group->leader = member;
}
