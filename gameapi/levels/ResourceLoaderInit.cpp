/*
 * Creates and destroys the one loader behind gResourceLoader, along with its contexts and slots.
 * ResLoader_Create builds the root context and threads the slots onto the free list;
 * ResContext_Create hangs further contexts below a parent while also linking them into one flat
 * list. ResLoader_Destroy walks that flat list, so it needs no tree traversal.
 */
#include "gameapi/levels/ResourceLoaderInit.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstring>

ResourceLoader* gResourceLoader = nullptr;

namespace {

// Works for contexts and slots alike, since both carry next and prev. The node must not be in a
// list already, because its links are overwritten.
template <typename Node>
void Append(ResourceLoaderList* list, Node* node)
{
    node->next = nullptr;
    node->prev = static_cast<Node*>(list->last);
    if (list->last)
        static_cast<Node*>(list->last)->next = node;
    else
        list->first = node;
    list->last = node;
    ++list->count;
}

} // namespace

ResContext* ResContext_Create(ResourceLoader* loader, const char* name, ResContext* parent, intptr_t wordA,
                              intptr_t wordB)
{
    if (!loader)
        return nullptr;
    auto* context = static_cast<ResContext*>(RyMemAlloc(0, sizeof(ResContext), 8, "ResContext"));
    if (!context)
        return nullptr;
    std::memset(context, 0, sizeof *context);
    // The context owns this copy of the name, which ResLoader_Destroy frees; a null name becomes
    // an empty string.
    context->name = RyStrDup(0, name ? name : "", "ResContext");
    context->parent = parent ? parent : loader->current;
    context->words[0] = wordA;
    context->words[1] = wordB;
    if (context->parent)
        ++context->parent->childCount;
    Append(&loader->contexts, context);
    return context;
}

ResourceLoader* ResLoader_Create(intptr_t wordA, intptr_t wordB, int32_t slotCount)
{
    if (!gResourceLoader) {
        auto* loader = static_cast<ResourceLoader*>(RyMemAlloc(0, sizeof(ResourceLoader), 8, "ResourceLoader"));
        if (!loader)
            return nullptr;
        std::memset(loader, 0, sizeof *loader);
        // "ResourceLoader resource count protection"
        loader->lock = RyCriticalSectionCreate();
        gResourceLoader = loader;
    }
    ResourceLoader* loader = gResourceLoader;
    // With no current context, the null parent passed below stays null, which makes "Global" a
    // root.
    loader->current = nullptr;
    ResContext* global = ResContext_Create(loader, "Global", nullptr, wordA, wordB);
    loader->current = global;

    if (slotCount > 0 && !loader->slots) {
        auto* slots = static_cast<ResourceSlot*>(
            RyMemAlloc(0, static_cast<uint32_t>(slotCount) * sizeof(ResourceSlot), 8, "ResourceSlots"));
        if (slots) {
            loader->slots = slots;
            loader->slotCount = slotCount;
            for (int32_t i = 0; i < slotCount; ++i) {
                std::memset(&slots[i], 0, sizeof slots[i]);
                slots[i].resourceId = -1;
                Append(&loader->freeSlots, &slots[i]);
            }
        }
    }
    return loader;
}

int ResContext_IsWithin(const ResContext* context, const ResContext* other)
{
    if (!other)
        other = gResourceLoader ? gResourceLoader->current : nullptr;
    // Walks upward from other: with Level under Global, (Global, Level) gives 1 and (Level,
    // Global) gives 0. A null context gives 0, as the walk stops before comparing null.
    for (const ResContext* c = other; c; c = c->parent) {
        if (c == context)
            return 1;
    }
    return 0;
}

void ResLoader_Destroy()
{
    ResourceLoader* loader = gResourceLoader;
    if (!loader)
        return;
    auto* context = static_cast<ResContext*>(loader->contexts.first);
    while (context) {
        // Read before the context is freed, as the link lives inside it.
        ResContext* next = context->next;
        if (context->name)
            RyMemFree(0, context->name);
        RyMemFree(0, context);
        context = next;
    }
    if (loader->slots)
        RyMemFree(0, loader->slots);
    if (loader->lock > 0)
        RyCriticalSectionDestroy(loader->lock);
    RyMemFree(0, loader);
    gResourceLoader = nullptr;
}
