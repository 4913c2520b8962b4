/*
 * Answers name, index and count queries over a level's lists of AI objects, and fills the system's
 * two player slots. The list queries go through Lists, which redirects a record to its manager, so
 * callers need not know which kind of record they hold. Name queries share FindNamed, a linear
 * walk that picks the NameOf overload for the element type. Nothing is cached, so a result holds
 * only while the object stays in its list.
 */
#include "gameapi/ai/AILevelData.h"

#include "gameapi/ai/AISystem.h"

#include "gameapi/framework/ShortString.h"
#include "gameapi/scene/WanderSpline.h"
#include "ry2api/rycore/rystring.h"

namespace {

bool Named(const char* text, const char* name)
{
    // A null on either side fails, so an unnamed object is not found even by a null name.
    return text && name && RyStrICmp(text, name) == 0;
}

const char* NameOf(AIConvexLocator* l) { return l->name ? ShortString_Text(l->name) : nullptr; }
const char* NameOf(AIConvexLocatorSet* s) { return s->name ? ShortString_Text(s->name) : nullptr; }
const char* NameOf(AIConvexArea* a) { return a->name ? ShortString_Text(a->name) : nullptr; }
const char* NameOf(AISpline* s) { return s->GetName(); }

// The first object of the list with that name (any case): the earliest placed wins.
template <class T>
T* FindNamed(const CSListHeader<T>& list, const char* name)
{
    for (T* o = list.First(); o; o = CSListHeader<T>::Next(o))
        if (Named(NameOf(o), name))
            return o;
    return nullptr;
}

// The lists a record reaches: its world's, or its own when it is a manager's.
const AILevelData* Lists(const AILevelData* data)
{
    return data->world ? static_cast<const AILevelData*>(data->world) : data;
}

} // namespace

AIConvexLocator* AILevelData_FindLocator(AILevelData* data, const char* name)
{
    return data ? FindNamed(Lists(data)->locators, name) : nullptr;
}

AIConvexLocatorSet* AILevelData_FindLocatorSet(AILevelData* data, const char* name)
{
    return data ? FindNamed(Lists(data)->locatorSets, name) : nullptr;
}

AIConvexArea* AILevelData_FindArea(AILevelData* data, const char* name)
{
    return data ? FindNamed(Lists(data)->areas, name) : nullptr;
}

AIManager* AISystem_Manager(AISystem* system)
{
    return system && system->levelData ? system->levelData->world : nullptr;
}

void AISystem_SetPlayers(AISystem* system, AICharacter* first, AICharacter* second)
{
    if (!system)
        return;
    AICharacter* players[2] = {first, second};
    AIPlayer** slots[2] = {&system->firstPlayer, &system->secondPlayer};
    for (int32_t i = 0; i < 2; ++i) {
        // The record is written for a null character too, which clears what it held, and the slot
        // then becomes null. A filled slot points into the system itself, so it must not outlive
        // the system.
        system->playerRecords[i].character = players[i];
        *slots[i] = players[i] ? &system->playerRecords[i] : nullptr;
    }
}

AISpline* AILevelData_FindSpline(AILevelData* data, const char* name)
{
    return data ? FindNamed(Lists(data)->splines, name) : nullptr;
}

int32_t AILevelData_GetAreaIndex(AILevelData* data, const AIConvexArea* area)
{
    if (!data)
        return -1;
    int32_t i = 0;
    for (AIConvexArea* a = Lists(data)->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a), ++i)
        if (a == area)
            return i;
    return -1;
}

int32_t AILevelData_GetAreaCount(AILevelData* data)
{
    return data ? int32_t(Lists(data)->areas.count) : 0;
}

int32_t AILevelData_GetCreatureCount(AILevelData* data)
{
    return data ? int32_t(Lists(data)->spawners.count) : 0;
}

AIConvexCreature* AILevelData_GetCreature(AILevelData* data, int32_t index)
{
    if (!data)
        return nullptr;
    const CSListHeader<AIConvexCreature>& spawners = Lists(data)->spawners;
    const int32_t count = int32_t(spawners.count);
    if (index < 0 || index >= count)
        return nullptr;
    // The tail is nearer for the upper half.
    if (index > (count >> 1)) {
        // With 5 spawners, count >> 1 is 2: index 3 starts at the tail and takes 5 - 3 - 1 = 1
        // step back, while index 2 takes two steps from the head.
        CSListLinkBase* link = spawners.last;
        for (int32_t i = count - index - 1; i > 0 && link; --i)
            link = link->prev;
        return link ? CSListLink<AIConvexCreature>::ObjectOf(link) : nullptr;
    }
    AIConvexCreature* c = spawners.First();
    for (int32_t i = 0; i < index && c; ++i)
        c = CSListHeader<AIConvexCreature>::Next(c);
    return c;
}
