#pragma once

// Named groups of AI characters: each character belongs to at most one group,
// and a group has a leader.

#include "gameapi/CSList.h"

struct AIGroup;

// The membership part of a character's AI record.
struct AIGroupMember {
    AIGroup* group = nullptr;
};

struct AIGroup {
    CMList<AIGroupMember> members; // nodes hold AIGroupMember pointers
    AIGroupMember* leader = nullptr;
};

// Moves the member into the group (out of the group it was in): appended at
// the tail, leader when it is the only member. A group left without members
// has no leader; one that loses its leader takes its first remaining member.
void AIGroup_AddMember(AIGroup* group, AIGroupMember* member);
// Takes the member out of its group (nothing when it has none).
void AIGroup_RemoveMember(AIGroupMember* member);
