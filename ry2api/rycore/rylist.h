#pragma once

// Intrusive doubly linked lists and reference-counted pointers. Nothing here
// locks: a list or object is used by one thread at a time or under its owner's lock.

#include <cstdint>

// Link helpers shared by every intrusive list whose nodes carry next and prev.
template <typename Node>
void RyLinkAppend(Node*& first, Node*& last, Node* node)
{
    node->next = nullptr;
    node->prev = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
}

template <typename Node>
void RyLinkPrepend(Node*& first, Node*& last, Node* node)
{
    node->prev = nullptr;
    node->next = first;
    if (first)
        first->prev = node;
    else
        last = node;
    first = node;
}

// Unlinks the node from its neighbours and leaves its own links unchanged.
template <typename Node>
void RyLinkUnlink(Node*& first, Node*& last, Node* node)
{
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
}

// The two link words at the start of every listed object.
struct RyListNode {
    RyListNode* next;
    RyListNode* prev;
};

struct RyList {
    RyListNode* first;
    RyListNode* last;
    int32_t count;
};

// A list without a count.
struct RyDList {
    RyListNode* first;
    RyListNode* last;
};

void RyListNodeInit(RyListNode* node);
void RyListInit(RyList* list);
void RyListReset(RyList* list);
// Inserts after `after`, or appends at the tail when `after` is null.
void RyListInsertAfter(RyList* list, RyListNode* node, RyListNode* after);
// Inserts before `before`, or prepends at the head when `before` is null.
void RyListInsertBefore(RyList* list, RyListNode* node, RyListNode* before);
void RyListRemove(RyList* list, RyListNode* node);
int RyListContains(const RyList* list, const RyListNode* node);
RyListNode* RyListFirst(const RyList* list);
RyListNode* RyListLast(const RyList* list);
// The node after `node`; the first node for a null node.
RyListNode* RyListNext(const RyList* list, const RyListNode* node);
int32_t RyListCount(const RyList* list);
RyListNode* RyListGetNth(const RyList* list, int32_t n);
int32_t RyListIndexOf(const RyList* list, const RyListNode* node);

void RyDListAppend(RyDList* list, RyListNode* node);
void RyDListPrepend(RyDList* list, RyListNode* node);
// Unlinks the node and leaves its own link words unchanged.
void RyDListRemove(RyDList* list, RyListNode* node);

// An object whose count is its second word; the deleting destructor runs when
// the last reference is released.
class RyRefCounted {
public:
    virtual ~RyRefCounted() = default;
    uint32_t m_refCount = 0;
};

void RyRefPtrAssign(RyRefCounted** slot, RyRefCounted* object);
RyRefCounted** RyRefPtrCopy(RyRefCounted** destination, RyRefCounted* const* source);
void RyRefPtrRelease(RyRefCounted** slot);
void RyRefPtrClear(RyRefCounted** slot);
