#pragma once

// Named groups of AI characters: a character belongs to at most one group
// (its AI record names it), and a group has a leader.

#include "gameapi/ai/AISystem.h"

// Moves the creature into the group, out of the group it was in: appended at
// the tail, leader when it is the only member. A group that loses its leader
// takes its first remaining member; one left empty has no leader. Nothing
// happens for a creature without an AI record or already in the group.
void AIGroup_AddMember(AIGroup* group, AICreature* member);
// Takes the creature out of its group (nothing when it has none).
void AIGroup_RemoveMember(AICreature* member);
