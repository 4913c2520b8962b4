#pragma once

// The framework's resource loader: its slots and the tree of named contexts
// under which resources are loaded and released as a group.

#include <cstdint>

struct ResourceLoaderList {
    void* first;
    void* last;
    int32_t count;
};

// A loader entry, the target of a resource handle.
struct ResourceSlot {
    ResourceSlot* next;
    ResourceSlot* prev;
    int32_t resourceId; // the resource type; -1 = free
    void* resource;     // the Resource object, null for types without one
    void* information;  // the owning ResContext
    uint16_t referenceCount;
    uint16_t flags;     // the serial number
};

constexpr int kResContextLists = 11;

struct ResContext {
    ResContext* next;
    ResContext* prev;
    char* name;
    ResContext* parent;
    intptr_t words[2]; // request parameters: addresses of an arena's cursor and end words, or 0
    ResourceLoaderList lists[kResContextLists];
    int32_t childCount;
};

struct ResourceLoader {
    ResourceLoaderList contexts;
    ResContext* current;
    ResourceSlot* slots;
    int32_t slotCount;
    ResourceLoaderList freeSlots;
    int lock; // critical section guarding the two counts
    int32_t pendingCount; // resources that exist and are not loaded
    int32_t loadedCount;
};

// The framework's loader (null until created).
extern ResourceLoader* gResourceLoader;

class ResourceRef;
struct RyGScene;
class ResourceInfo;

constexpr int32_t RES_TYPE_COUNT = 11;
enum ResourceType : int32_t {
    RES_LED = 0,
    RES_SCENE = 1,
    RES_CHARACTER = 2,
    RES_ANIM = 3,
    RES_SFX = 4,
    RES_PAKFILE = 5,
    RES_TEXTURE = 6,
    RES_MATERIAL = 7,
    RES_CHARSYS_PROJECT = 8,
    RES_CHARDEF = 9,
    RES_CHARANIMSET = 10,
};

// A referenced handle to the resource the info describes in the context
// (null: the current context), made and loaded when none matches; with
// searchParents a match in an enclosing context is used. A full entry table
// gives a null handle.
void ResourceLoader_Request(ResourceRef* out, ResourceLoader* loader, const ResourceInfo* info, ResContext* context,
                            int searchParents);
// As Request with searchParents; then every queued file request is processed
// so the resource is loaded on return.
void ResourceLoader_RequestNow(ResourceRef* out, ResourceLoader* loader, const ResourceInfo* info,
                               ResContext* context);
// Processes every queued file request when resources wait to load.
void ResourceLoader_FinishPending(ResourceLoader* loader);
// The lookup part of Request.
void ResourceLoader_Find(ResourceRef* out, ResContext* context, const ResourceInfo* info, int searchParents);
// Drops the reference and clears the handle (the count drops even while
// quitting; only the unload is skipped then).
void ResourceRef_ReleaseAndClearEntry(ResourceRef* handle);
// Unlinks and frees the context, clearing the caller's pointer.
void ResourceLoader_FreeContext(ResourceLoader* loader, ResContext** context);
// The scene of each loaded scene and character resource the context holds.
void ResContext_VisitScenes(const ResContext* context, void (*visit)(RyGScene* scene, void* arg), void* arg);

// Entry references as handles take and drop them: the first loads the
// resource, the last unloads it (not while quitting) and frees the entry.
void ResourceEntry_TakeReference(ResourceSlot* entry);
void ResourceEntry_DropReference(ResourceSlot* entry);
// The framework is quitting or engine frees are disabled.
bool ResourceLoader_Quitting();
