/*
 * Keeps doubly linked lists in two forms: intrusive ones, whose links belong to the caller, and
 * pointer lists, whose nodes are allocated in PushBack and released in RemoveItem or Clear. Both
 * keep first, last and count in step on each change. The iterator walks intrusive lists: Begin
 * picks the starting end from the direction, then Next moves on, returning 0 when there is no link
 * to go to.
 */
#include "gameapi/framework/CSList.h"

#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/rymemorymanager.h"

uint32_t CSListHeaderBase::GetCount(const CSListHeaderBase* header)
{
    return header->count;
}

// The link must not be on a list already, because its old next and prev are overwritten without
// unlinking it. An anchor must belong to this header, or the wrong ends and count would be
// updated.
CSListLinkBase* CSListHeaderBase::InsertAfter(CSListHeaderBase* header, CSListLinkBase* link, CSListLinkBase* anchor)
{
    if (anchor) {
        link->prev = anchor;
        link->next = anchor->next;
        if (anchor->next)
            anchor->next->prev = link;
        else
            header->last = link;
        // Done last, because the lines above still need anchor->next to find the old successor.
        anchor->next = link;
    } else {
        link->next = nullptr;
        link->prev = header->last;
        if (header->last)
            header->last->next = link;
        header->last = link;
        if (!header->first)
            header->first = link;
    }
    ++header->count;
    return link;
}

CSListLinkBase* CSListHeaderBase::InsertFirst(CSListHeaderBase* header, CSListLinkBase* link)
{
    link->prev = nullptr;
    link->next = header->first;
    if (header->first)
        header->first->prev = link;
    else
        header->last = link;
    header->first = link;
    ++header->count;
    return link;
}

void CSListHeaderBase::Remove(CSListHeaderBase* header, CSListLinkBase* link)
{
    if (link->next)
        link->next->prev = link->prev;
    else
        header->last = link->prev;
    if (link->prev)
        link->prev->next = link->next;
    else
        header->first = link->next;
    // Cleared once the neighbours are joined. A walk standing on this link can no longer step from
    // it, so its neighbours must be saved before the removal.
    link->next = nullptr;
    link->prev = nullptr;
    --header->count;
}

// Header and direction must be set first. On an empty list current becomes null, and Next then
// returns 0 at once.
void CSListIterator::Begin(CSListIterator* iterator)
{
    CSListHeaderBase* header = iterator->header;
    iterator->current = iterator->direction == 1 ? header->last : header->first;
    iterator->flags &= ~(kWrapped | kResumePending);
    iterator->savedNext = nullptr;
    iterator->savedPrev = nullptr;
}

int32_t CSListIterator::Next(CSListIterator* iterator)
{
    const bool backward = iterator->direction == 1;
    // The saved neighbour replaces a normal step, so current is not dereferenced and may already
    // be unlinked. No wrapping happens here: a null neighbour ends the walk in each mode.
    if (iterator->flags & kResumePending) {
        iterator->current = backward ? iterator->savedPrev : iterator->savedNext;
        iterator->flags &= ~kResumePending;
        iterator->savedNext = nullptr;
        iterator->savedPrev = nullptr;
        return iterator->current != nullptr;
    }
    if (!iterator->current)
        return 0;
    CSListLinkBase* step = backward ? iterator->current->prev : iterator->current->next;
    CSListLinkBase* start = backward ? iterator->header->last : iterator->header->first;
    if (iterator->wrapMode == 0) {
        iterator->current = step;
        return step != nullptr;
    }
    // Going back to the start uses up the one wrap, and the following call ends the walk: links 1,
    // 2, 3 are visited as 1, 2, 3, 1.
    if (iterator->wrapMode == 1) {
        if (iterator->flags & kWrapped) {
            iterator->current = nullptr;
            return 0;
        }
        if (step) {
            iterator->current = step;
            return 1;
        }
        iterator->current = start;
        iterator->flags |= kWrapped;
        return start != nullptr;
    }
    // On a list of one link, step is null and start is that same link, so it is visited again on
    // each call.
    iterator->current = step ? step : start;
    return iterator->current != nullptr;
}

bool CMListBase::PushBack(CMListBase* header, void* item)
{
    KDBMac::ScopedGameFrameworkListenerCS lock;
    auto* node = static_cast<CMListNode*>(RyMemAlloc(0, sizeof(CMListNode), alignof(CMListNode), "CMList"));
    if (!node)
        return false;
    node->next = nullptr;
    node->prev = header->last;
    node->item = item;
    if (header->last)
        header->last->next = node;
    header->last = node;
    if (!header->first)
        header->first = node;
    ++header->count;
    return true;
}

bool CMListBase::RemoveItem(CMListBase* header, void* item)
{
    for (CMListNode* node = header->first; node; node = node->next) {
        if (node->item != item)
            continue;
        if (node->next)
            node->next->prev = node->prev;
        else
            header->last = node->prev;
        if (node->prev)
            node->prev->next = node->next;
        else
            header->first = node->next;
        node->next = nullptr;
        node->prev = nullptr;
        --header->count;
        RyMemFree(0, node);
        // Leaving here also keeps the loop from reading next out of the freed node.
        return true;
    }
    return false;
}

void CMListBase::Clear(CMListBase* header)
{
    CMListNode* node = header->first;
    while (node) {
        CMListNode* next = node->next;
        RyMemFree(0, node);
        node = next;
    }
    header->first = nullptr;
    header->last = nullptr;
    header->count = 0;
}
