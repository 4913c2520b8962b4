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

class AIManager;

// The manager's group of that name (case-insensitive), made and appended
// when none has it; a group without a name never matches. Null without a
// manager.
AIGroup* AIGroup_FindOrCreate(AIManager* manager, const char* name);
// Clears the leader and every member's group; frees the member nodes.
void AIGroup_Disband(AIGroup* group);
// Unlinks the manager's brains and frees its groups.
void AIManager_ReleaseBrainsAndGroups(AIManager* manager);
// The place of member p (1-based, the leader not counted) in the leader's
// frame: the point (x, y, z) and the arrival radius; false without a leader.
bool AIGroup_GetFormationPlace(const AIGroup* group, int32_t place, float* point, float* radius);

// The group script actions ("LeaveGroup" is AIAction_LeaveGroup) (system, instance, creature, words, count, first).
struct AIScriptInstance;
int32_t AIAction_JoinGroup(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_DisbandGroup(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetGroupLeader(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetGroupFormation(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FollowGroupFormation(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
