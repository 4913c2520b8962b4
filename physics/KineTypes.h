#pragma once

#include <cstdint>

// Basic records shared by the whole physics library.

struct KineScene;
class Entity;
class Geom;

// Four floats: points carry w = 1, directions usually w = 1 as well.
struct alignas(16) KineVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    float* Data() { return &x; }
    const float* Data() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

inline KineVec4 KineVec(float x, float y, float z, float w = 1.0f)
{
    KineVec4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}

// Row-vector 4x4 matrix: rows 0-2 are the axes, row 3 the position.
struct alignas(16) KineMatrix {
    KineVec4 row[4];

    float* Data() { return row[0].Data(); }
    const float* Data() const { return row[0].Data(); }
};

KineMatrix KineIdentity();

// Intrusive list links; a class with a virtual table has them right after it.
template <class T>
struct ListNode {
    T* next = nullptr;
    T* prev = nullptr;
};

// Pushes node at the head of a doubly linked list.
template <class T>
inline void KineListPush(T*& head, T* node)
{
    node->prev = nullptr;
    node->next = head;
    if (head)
        head->prev = node;
    head = node;
}

// Unlinks node from the list whose head is given; the node's links are cleared.
template <class T>
inline void KineListUnlink(T*& head, T* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else if (head == node)
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

// {count, capacity, array} lists that callers provide for results.
// Appending to a full list is refused and counted (KineStats::listRefusals).
template <class T>
struct KineList {
    int32_t count = 0;
    int32_t capacity = 0;
    T** array = nullptr;

    bool Append(T* item);
};

// Counters of refused work: the library prints nothing, so tests read these.
struct KineStats {
    uint32_t listRefusals = 0;          // appends to a full caller or local list
    uint32_t proxyRefusals = 0;         // proxies past the broad phase's capacity
    uint32_t disabledPairRefusals = 0;  // DisablePairCollision with 128 entries
    uint32_t candidateRefusals = 0;     // sweep-and-prune candidates past 2048
    uint32_t castStackRefusals = 0;     // tree walk entries past 256
    uint32_t queryStackRefusals = 0;    // tree query entries past 1024
    uint32_t islandEntityRefusals = 0;  // island split past 1024 entities
    uint32_t contactRefusals = 0;       // contacts past 512 in one pair
    uint32_t silhouetteRefusals = 0;    // EPA silhouette entries past 30
    uint32_t kdStackRefusals = 0;       // kd-tree traversal entries past the stack
    uint32_t poolTableGrowths = 0;      // page table or spare stack grown past 512
    uint32_t poolCallbackFailures = 0;  // allocation callback returned null
};

KineStats& KineGetStats();
void KineResetStats();

template <class T>
inline bool KineList<T>::Append(T* item)
{
    if (count >= capacity || !array) {
        KineGetStats().listRefusals++;
        return false;
    }
    array[count++] = item;
    return true;
}

// A list over a local array of fixed capacity.
template <class T, int N>
struct KineLocalList : KineList<T> {
    T* storage[N];
    KineLocalList()
    {
        this->capacity = N;
        this->array = storage;
    }
};
