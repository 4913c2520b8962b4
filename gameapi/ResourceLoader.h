// Owner: N2
#pragma once

// The framework's resource loader: its slots and the tree of named contexts
// under which resources are loaded and released as a group.

#include <cstdint>

struct ResourceLoaderList {
    void* first;
    void* last;
    int32_t count;
};

struct ResourceSlot {
    ResourceSlot* next;
    ResourceSlot* prev;
    int32_t resourceId; // -1 = free
    void* resource;
    void* information;
    uint16_t referenceCount;
    uint16_t flags;
};

constexpr int kResContextLists = 11;

struct ResContext {
    ResContext* next;
    ResContext* prev;
    char* name;
    ResContext* parent;
    int32_t words[2];
    ResourceLoaderList lists[kResContextLists];
    int32_t childCount;
};

struct ResourceLoader {
    ResourceLoaderList contexts;
    ResContext* current;
    ResourceSlot* slots;
    int32_t slotCount;
    ResourceLoaderList freeSlots;
    int lock;
};

// The framework's loader (null until created).
extern ResourceLoader* gResourceLoader;
