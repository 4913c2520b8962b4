#pragma once

// Intrusive lists (the link lives in the listed object), the iterator the
// game walks them with, and pointer lists whose nodes point at their items.

#include <cstdint>

struct CSListLinkBase {
    CSListLinkBase* next = nullptr;
    CSListLinkBase* prev = nullptr;
};

// A class that can be listed derives from its typed link.
template <class T>
struct CSListLink : CSListLinkBase {
    // The object a link belongs to; null for a null link.
    static T* ObjectOf(CSListLinkBase* link)
    {
        return link ? static_cast<T*>(static_cast<CSListLink<T>*>(link)) : nullptr;
    }
    static CSListLinkBase* LinkOf(T* object)
    {
        return object ? static_cast<CSListLinkBase*>(static_cast<CSListLink<T>*>(object)) : nullptr;
    }
};

struct CSListHeaderBase {
    CSListLinkBase* first = nullptr;
    CSListLinkBase* last = nullptr;
    uint32_t count = 0;

    static uint32_t GetCount(const CSListHeaderBase* header);
    // Puts the link after the anchor, or at the tail without one.
    static CSListLinkBase* InsertAfter(CSListHeaderBase* header, CSListLinkBase* link, CSListLinkBase* anchor);
    // Puts the link at the head.
    static CSListLinkBase* InsertFirst(CSListHeaderBase* header, CSListLinkBase* link);
    // Unlinks the link; it must be on this list.
    static void Remove(CSListHeaderBase* header, CSListLinkBase* link);
};

template <class T>
struct CSListHeader : CSListHeaderBase {
    T* First() const { return CSListLink<T>::ObjectOf(first); }
    T* Last() const { return CSListLink<T>::ObjectOf(last); }
    static T* Next(T* object)
    {
        return object ? CSListLink<T>::ObjectOf(CSListLink<T>::LinkOf(object)->next) : nullptr;
    }
    void Append(T* object) { InsertAfter(this, CSListLink<T>::LinkOf(object), nullptr); }
    void Prepend(T* object) { InsertFirst(this, CSListLink<T>::LinkOf(object)); }
    void Unlink(T* object) { Remove(this, CSListLink<T>::LinkOf(object)); }
};

struct CSListIterator {
    static constexpr uint32_t kWrapped = 1;
    static constexpr uint32_t kResumePending = 2;

    CSListHeaderBase* header = nullptr;
    CSListLinkBase* current = nullptr;
    CSListLinkBase* savedNext = nullptr;
    CSListLinkBase* savedPrev = nullptr;
    int32_t direction = 0; // 1 backward, else forward
    int32_t wrapMode = 0;  // 0 stop, 1 wrap once, else wrap for ever
    uint32_t flags = 0;

    static void Begin(CSListIterator* iterator);
    static int32_t Next(CSListIterator* iterator);
};

struct CMListNode {
    CMListNode* next;
    CMListNode* prev;
    void* item;
};

struct CMListBase {
    CMListNode* first = nullptr;
    CMListNode* last = nullptr;
    uint32_t count = 0;

    // Appends a node for the item under the framework-listener lock; false
    // when no node could be allocated (the list is then unchanged).
    static bool PushBack(CMListBase* header, void* item);
    // Unlinks and frees the first node holding the item; false when absent.
    static bool RemoveItem(CMListBase* header, void* item);
    // Unlinks and frees every node (the items are not the list's).
    static void Clear(CMListBase* header);
};

template <class T>
struct CMList : CMListBase {};
