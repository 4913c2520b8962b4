/*
 * Keeps the AI groups of a level and carries out the script actions that change them. The manager
 * holds the groups in a doubly linked list, and each group holds its members in another, in
 * joining order. Membership is recorded three times, in the member node, in the creature's ai and
 * in its brain, so joining, leaving and disbanding must update them together. The script actions
 * look groups up by name and then go through these functions or the brain's own.
 */
#include "gameapi/ai/AIGroup.h"

#include "gameapi/ai/AILevelData.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/Brain.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ry2api/rycore/rymemorymanager.h"

// Takes the creature out of its group, which stays with the manager even when this empties it.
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
    // Reached whether or not a node was found, so the creature ends up without a group in either
    // case.
    member->ai->group = nullptr;
    if (member->brain)
        member->brain->group = nullptr;
    // Leadership passes to the member who joined earliest among those left, or to nobody when the
    // group is empty.
    if (old->leader == member)
        old->leader = old->first ? old->first->creature : nullptr;
}

void AIGroup_AddMember(AIGroup* group, AICreature* member)
{
    // A creature already in this group keeps its node and so its place in the order.
    if (!group || !member || !member->ai || member->ai->group == group)
        return;
    // A creature is in one group at a time, so it leaves the old one before a node is made. If the
    // allocation then fails, it is in no group.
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
    if (member->brain)
        member->brain->group = group;
    // The first to join leads; later members change nothing here.
    if (group->count == 1)
        group->leader = member;
}

// Finds the group by name without regard to case, or appends a new one. A null or empty name gives
// a group with no name, which no lookup matches, so each such call makes another.
AIGroup* AIGroup_FindOrCreate(AIManager* manager, const char* name)
{
    if (!manager)
        return nullptr;
    for (AIGroup* g = manager->firstGroup; g; g = g->nextGroup)
        if (g->name && name && RyStrICmp(g->name, name) == 0)
            return g;
    AIGroup* g = static_cast<AIGroup*>(RyMemAlloc(0, sizeof(AIGroup), alignof(AIGroup), "AIGroup"));
    if (!g)
        return nullptr;
    // Zeroing leaves the group with no members, no leader, no links and formation 0; only the
    // spacings need another start value.
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->sideSpacing = g->rankSpacing = 0.5f;
    if (name && *name) {
        // One length byte's worth: at most 253 characters.
        const size_t n = std::min<size_t>(std::strlen(name), 253);
        g->name = static_cast<char*>(RyMemAlloc(0, uint32_t(n + 1), 1, "AIGroup"));
        if (g->name) {
            std::memcpy(g->name, name, n);
            g->name[n] = 0;
        }
    }
    g->prevGroup = manager->lastGroup;
    if (manager->lastGroup)
        manager->lastGroup->nextGroup = g;
    else
        manager->firstGroup = g;
    manager->lastGroup = g;
    return g;
}

// Empties the group but keeps it, with its name and formation, in the manager's list, so it can be
// joined again.
void AIGroup_Disband(AIGroup* group)
{
    if (!group)
        return;
    group->leader = nullptr;
    // The list is detached before the walk, so the group already reads as empty while its members
    // are being released.
    AIGroupMember* n = group->first;
    group->first = group->last = nullptr;
    group->count = 0;
    while (n) {
        // Read before the node is freed below.
        AIGroupMember* next = n->next;
        if (n->creature && n->creature->ai && n->creature->ai->group == group)
            n->creature->ai->group = nullptr;
        if (n->creature && n->creature->brain)
            n->creature->brain->group = nullptr;
        RyMemFree(0, n);
        n = next;
    }
}

void AIManager_ReleaseBrainsAndGroups(AIManager* manager)
{
    if (!manager)
        return;
    while (Brain* b = manager->brains.First()) {
        // Reset comes first, while the brain is still listed and still knows its manager.
        // Unlinking then brings the next brain to the front, which is what ends the loop.
        Brain_Reset(b);
        manager->brains.Unlink(b);
        b->brainList = nullptr;
        b->manager = nullptr;
    }
    for (AIGroup* g = manager->firstGroup; g;) {
        // Taken before the group is freed; disbanding first releases the member nodes and the
        // creatures' pointers to the group.
        AIGroup* next = g->nextGroup;
        AIGroup_Disband(g);
        RyMemFree(0, g->name);
        RyMemFree(0, g);
        g = next;
    }
    manager->firstGroup = manager->lastGroup = nullptr;
}

// Places count from 1, the first one behind the leader. On false, point and radius are left
// untouched.
bool AIGroup_GetFormationPlace(const AIGroup* group, int32_t place, float* point, float* radius)
{
    if (!group || !group->leader || !group->leader->brain || place < 1)
        return false;
    const Brain* leader = group->leader->brain;
    if (group->formation == 1) {
        // Train: each member follows the one before it.
        const Brain* ahead = leader;
        int32_t seen = 0;
        // Walks past place - 1 followers, skipping the leader and creatures without a brain. Place
        // 1 follows the leader and place 3 the second follower; with too few followers it is the
        // last one found.
        for (const AIGroupMember* m = group->first; m && seen < place - 1; m = m->next)
            if (m->creature != group->leader && m->creature && m->creature->brain) {
                ahead = m->creature->brain;
                ++seen;
            }
        std::memcpy(point, ahead->Position(), 3 * sizeof(float));
        *radius = group->rankSpacing;
        return true;
    }
    const int32_t members = group->count;
    // With 10 members the root rounds down to 3 and 9 / 3 gives 3 per row. The inner maximum
    // prevents a division by zero for an empty group, the outer one keeps at least one place in a
    // row.
    const int32_t perRow = std::max(1, (members - 1) / std::max(1, int32_t(std::floor(std::sqrt(float(members))))));
    // With 3 per row, place 5 is row 1, column 1: the middle of the second row.
    const int32_t row = (place - 1) / perRow, column = (place - 1) % perRow;
    // Centres the row on the leader: three columns at spacing 0.5 lie at -0.5, 0 and 0.5.
    const float side = (float(column) - 0.5f * float(perRow - 1)) * group->sideSpacing;
    // Row 0 is already one spacing behind the leader, so nobody is placed on top of him.
    const float back = -float(row + 1) * group->rankSpacing;
    const float* m = leader->matrix;
    // Turns the offsets into world space with the leader's matrix: row 0 is the sideways axis, row
    // 2 the one pointing ahead, and elements 12 to 14 his position.
    for (int k = 0; k < 3; ++k)
        point[k] = m[12 + k] + side * m[k] + back * m[8 + k];
    *radius = 0.2f;
    return true;
}

namespace {

AIManager* ManagerOf(AISystem* system)
{
    return AISystem_Manager(system);
}

// Returns the text right after the key, as a pointer into the word itself and not a copy, or null
// when the key is absent. Case is ignored.
const char* ValueOf(const char* word, const char* key)
{
    if (!word)
        return nullptr;
    const char* at = RyStrIStr(word, key);
    return at ? at + std::strlen(key) : nullptr;
}

} // namespace

int32_t AIAction_JoinGroup(AISystem* system, AIScriptInstance*, AICreature* c, char** words, int32_t count, int32_t)
{
    AIManager* manager = ManagerOf(system);
    if (!manager || !c || !c->brain)
        return 1;
    // The first word that yields a group wins; an unknown name creates the group.
    for (int32_t i = 0; i < count; ++i)
        if (const char* name = ValueOf(words[i], "group="))
            if (AIGroup* g = AIGroup_FindOrCreate(manager, name)) {
                Brain_JoinGroup(c->brain, g);
                break;
            }
    return 1;
}

int32_t AIAction_DisbandGroup(AISystem* system, AIScriptInstance*, AICreature*, char** words, int32_t count, int32_t)
{
    AIManager* manager = ManagerOf(system);
    if (!manager)
        return 1;
    // The lookup creates what it does not find, so an unknown name leaves a new, empty group
    // behind.
    for (int32_t i = 0; i < count; ++i)
        if (const char* name = ValueOf(words[i], "group="))
            if (AIGroup* g = AIGroup_FindOrCreate(manager, name)) {
                AIGroup_Disband(g);
                break;
            }
    return 1;
}

int32_t AIAction_SetGroupLeader(AISystem* system, AIScriptInstance*, AICreature* c, char** words, int32_t count,
                                int32_t)
{
    AIManager* manager = ManagerOf(system);
    if (!manager)
        return 1;
    AICreature* candidate = c;
    AIGroup* group = nullptr;
    bool named = false;
    // The scan stops at the first word that yields a group, so a name= word counts only when it
    // comes before that.
    for (int32_t i = 0; i < count && !group; ++i) {
        if (const char* name = ValueOf(words[i], "name=")) {
            // The hook gives the character's ai, and the brain list is searched for the creature
            // owning it. Without a hook or a match, the calling creature stays the candidate.
            if (AIHook_FindCharacter)
                if (AICreatureAI** ai = AIHook_FindCharacter(system, name))
                    for (Brain* b = manager->brains.First(); b; b = CSListHeader<Brain>::Next(b))
                        if (b->owner && b->owner->ai == *ai)
                            candidate = b->owner;
            named = true;
        } else if (const char* g = ValueOf(words[i], "group=")) {
            group = AIGroup_FindOrCreate(manager, g);
        }
    }
    (void)named;
    if (!candidate || !candidate->ai)
        return 1;
    // With no group named, the candidate is made leader of the group it is already in.
    if (!group)
        group = candidate->ai->group;
    if (!group)
        return 1;
    // A leader has to be a member, so the candidate joins first, leaving any other group. The
    // check after it covers a join that failed for lack of memory.
    AIGroup_AddMember(group, candidate);
    if (candidate->ai->group == group)
        group->leader = candidate;
    return 1;
}

int32_t AIAction_SetGroupFormation(AISystem* system, AIScriptInstance*, AICreature*, char** words, int32_t count,
                                   int32_t)
{
    AIManager* manager = ManagerOf(system);
    if (!manager)
        return 1;
    AIGroup* group = nullptr;
    uint32_t formation = 0;
    // Every word is read, so the last group= and formation= count. Any formation other than Train,
    // or none given, sets 0, the rows behind the leader.
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = ValueOf(words[i], "group="))
            group = AIGroup_FindOrCreate(manager, name);
        else if (const char* f = ValueOf(words[i], "formation="))
            formation = RyStrICmp(f, "Train") == 0 ? 1 : 0;
    }
    if (group)
        group->formation = formation;
    return 1;
}

// Returns 0 once the brain has been told to follow, and 1 when there is no brain to tell.
int32_t AIAction_FollowGroupFormation(AISystem*, AIScriptInstance*, AICreature* c, char**, int32_t, int32_t)
{
    if (!c || !c->brain)
        return 1;
    Brain_FollowGroupFormation(c->brain);
    return 0;
}
