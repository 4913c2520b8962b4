/*
 * Implements the counted list, the uncounted list and the reference-counted slots. List operations
 * change only link words and never allocate or free nodes, so the caller owns the nodes. The
 * counted list adds its count to the shared link helpers. A reference slot deletes its object when
 * the last reference goes.
 */
#include "ry2api/rycore/rylist.h"

void RyListNodeInit(RyListNode* node)
{
    node->next = node->prev = nullptr;
}

void RyListInit(RyList* list)
{
    list->first = list->last = nullptr;
    list->count = 0;
}

// Does not visit the nodes, which keep their old links.
void RyListReset(RyList* list)
{
    RyListInit(list);
}


void RyListInsertAfter(RyList* list, RyListNode* node, RyListNode* after)
{
    if (!after) {
        RyLinkAppend(list->first, list->last, node);
    } else {
        node->prev = after;
        // `after->next` has to be read here, before it is overwritten with the new node below.
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        else
            list->last = node;
        after->next = node;
    }
    list->count += 1;
}

void RyListInsertBefore(RyList* list, RyListNode* node, RyListNode* before)
{
    if (!before) {
        RyLinkPrepend(list->first, list->last, node);
    } else {
        node->next = before;
        node->prev = before->prev;
        if (before->prev)
            before->prev->next = node;
        else
            list->first = node;
        before->prev = node;
    }
    list->count += 1;
}

// The node must be in this list; nothing checks it. Its links are cleared only after the unlink,
// which reads them.
void RyListRemove(RyList* list, RyListNode* node)
{
    RyLinkUnlink(list->first, list->last, node);
    node->next = node->prev = nullptr;
    list->count -= 1;
}

int RyListContains(const RyList* list, const RyListNode* node)
{
    for (const RyListNode* at = list->first; at; at = at->next) {
        if (at == node)
            return 1;
    }
    return 0;
}

RyListNode* RyListFirst(const RyList* list) { return list->first; }
RyListNode* RyListLast(const RyList* list) { return list->last; }

RyListNode* RyListNext(const RyList* list, const RyListNode* node)
{
    return node ? node->next : list->first;
}

int32_t RyListCount(const RyList* list) { return list->count; }

// Gives null when n reaches the count, and the first node for a negative n.
RyListNode* RyListGetNth(const RyList* list, int32_t n)
{
    RyListNode* at = list->first;
    for (int32_t i = 0; at && i < n; ++i)
        at = at->next;
    return at;
}

int32_t RyListIndexOf(const RyList* list, const RyListNode* node)
{
    int32_t index = 0;
    for (const RyListNode* at = list->first; at; at = at->next, ++index) {
        if (at == node)
            return index;
    }
    return -1;
}

void RyDListAppend(RyDList* list, RyListNode* node) { RyLinkAppend(list->first, list->last, node); }
void RyDListPrepend(RyDList* list, RyListNode* node) { RyLinkPrepend(list->first, list->last, node); }
void RyDListRemove(RyDList* list, RyListNode* node) { RyLinkUnlink(list->first, list->last, node); }

namespace {

// A count already at 0 is left alone, so the unsigned count cannot wrap and the object is not
// deleted.
void Release(RyRefCounted* object)
{
    if (!object || object->m_refCount == 0)
        return;
    if (--object->m_refCount == 0)
        delete object;
}

} // namespace

// The slot's former value is not released, so the slot should hold no reference beforehand.
void RyRefPtrAssign(RyRefCounted** slot, RyRefCounted* object)
{
    *slot = object;
    if (object)
        object->m_refCount += 1;
}

// The new reference is added before the old one is released. Copying a slot onto itself with count
// 1 goes 1, 2, 1; the other order would delete the object.
RyRefCounted** RyRefPtrCopy(RyRefCounted** destination, RyRefCounted* const* source)
{
    RyRefCounted* object = *source;
    RyRefCounted* old = *destination;
    *destination = object;
    if (object)
        object->m_refCount += 1;
    Release(old);
    return destination;
}

// The slot is already null when the object's destructor runs.
void RyRefPtrRelease(RyRefCounted** slot)
{
    RyRefCounted* old = *slot;
    *slot = nullptr;
    Release(old);
}

void RyRefPtrClear(RyRefCounted** slot)
{
    RyRefPtrRelease(slot);
}
