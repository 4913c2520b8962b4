/*
 * Delivers events to lists of listeners and takes listeners out of those lists, even from inside a
 * handler that a delivery is calling. A dispatch puts its list on a stack while it walks it, and a
 * removal looks at that stack to choose between freeing the node and only clearing its item. The
 * dispatch that ends the last walk of a list then frees the cleared nodes. A listener's destructor
 * goes through the same removal for the framework's list and the containers' lists.
 */
#include "gameapi/framework/FrameworkEvent.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/rymemorymanager.h"

FrameworkEventData gFrameworkEventData;

namespace {

// The lists being walked by dispatches on the stack (under the listener
// lock). A listener removed from one of them has its node's item cleared;
// the node is freed when the outermost walk of that list ends.
constexpr int kMaxWalks = 64;
CMListBase* gWalking[kMaxWalks];
int gWalkDepth = 0;

bool IsWalking(const CMListBase* list)
{
    // The depth can count past the array's 64 entries, so the search is limited to entries that
    // exist.
    const int depth = gWalkDepth < kMaxWalks ? gWalkDepth : kMaxWalks;
    for (int i = 0; i < depth; ++i)
        if (gWalking[i] == list)
            return true;
    return false;
}

void UnlinkAndFree(CMListBase* list, CMListNode* node)
{
    if (node->next)
        node->next->prev = node->prev;
    else
        list->last = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        list->first = node->next;
    node->next = nullptr;
    node->prev = nullptr;
    --list->count;
    RyMemFree(0, node);
}

void SweepCleared(CMListBase* list)
{
    CMListNode* node = list->first;
    while (node) {
        // The next pointer is read first, because UnlinkAndFree clears node->next and frees the
        // node.
        CMListNode* next = node->next;
        if (!node->item)
            UnlinkAndFree(list, node);
        node = next;
    }
}

} // namespace

int32_t FrameworkListenerList_Dispatch(CMListBase* list, uint32_t type, FrameworkEventData* event)
{
    KDBMac::ScopedGameFrameworkListenerCS lock;
    event->type = type;
    if (gWalkDepth < kMaxWalks)
        gWalking[gWalkDepth] = list;
    ++gWalkDepth;

    int32_t result = 1;
    // node->next is read after the handler returns, so a listener appended by a handler is still
    // reached, and a node has to stay allocated while its list is being walked.
    for (CMListNode* node = list->first; node; node = node->next) {
        auto* listener = static_cast<IFrameworkEventListener*>(node->item);
        if (!listener)
            continue;
        if ((listener->eventMask & type) == 0)
            continue;
        // The channel is taken modulo 32 to keep the shift in range: channel 33 tests bit 1.
        if ((event->channelMask & (1u << (listener->channel & 31))) == 0)
            continue;
        // A 0 changes the result but does not stop the walk, so later listeners still get the
        // event.
        if (!listener->HandleEvent(type, event))
            result = 0;
    }

    // This walk leaves the stack before the check; otherwise IsWalking would find it and the
    // cleared nodes would stay in the list.
    --gWalkDepth;
    if (!IsWalking(list))
        SweepCleared(list);
    return result;
}

bool FrameworkListenerList_Remove(CMListBase* list, IFrameworkEventListener* listener)
{
    for (CMListNode* node = list->first; node; node = node->next) {
        if (node->item != listener)
            continue;
        if (IsWalking(list))
            node->item = nullptr;
        else
            UnlinkAndFree(list, node);
        return true;
    }
    return false;
}

void FrameworkEventRegistry_RemoveListener(LevelContainerManager* manager, IFrameworkEventListener* listener)
{
    if (!manager)
        return;
    CSListHeader<LevelContainer>* lists[] = {&manager->containers, &manager->active, &manager->others};
    for (CSListHeader<LevelContainer>* containers : lists)
        for (LevelContainer* container = containers->First(); container;
             container = CSListHeader<LevelContainer>::Next(container))
            FrameworkListenerList_Remove(&container->listeners, listener);
    if (manager->systemContainer)
        FrameworkListenerList_Remove(&manager->systemContainer->listeners, listener);
    if (manager->globalContainer)
        FrameworkListenerList_Remove(&manager->globalContainer->listeners, listener);
}

IFrameworkEventListener::~IFrameworkEventListener()
{
    GameFramework* framework = gGameFramework;
    if (!framework)
        return;
    if (this == static_cast<IFrameworkEventListener*>(framework)) {
        // The framework's own part goes last: its list nodes are already freed.
        gGameFramework = nullptr;
        return;
    }
    // The framework's container manager leaves in its own destructor, while
    // it is still a manager.
    if (static_cast<const void*>(&framework->levelContainers) == static_cast<const void*>(this))
        return;
    FrameworkListenerList_Remove(&framework->listeners, this);
    FrameworkEventRegistry_RemoveListener(&framework->levelContainers, this);
}

int32_t PressStartScreen_SendStartPressedRequest(int32_t value)
{
    FrameworkEventDataStartPressedRequest request;
    request.value = value;
    // Without a framework, or a listener that writes to the record, the answer stays 0.
    if (gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventStartPressedRequest, &request);
    return request.answer;
}
