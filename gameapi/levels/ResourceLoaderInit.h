#pragma once

// Creating the resource loader, its slots and its contexts.

#include "gameapi/levels/ResourceLoader.h"

#include <cstdint>

// Creates the loader when absent (lists, lock), the context "Global" as the
// current context, and the slots, all free and on the free list in order.
// Returns the loader, null when memory ran out.
ResourceLoader* ResLoader_Create(intptr_t wordA, intptr_t wordB, int32_t slotCount);
inline ResourceLoader* ResourceLoader_Init(intptr_t wordA, intptr_t wordB, int32_t slotCount)
{
    return ResLoader_Create(wordA, wordB, slotCount);
}
// A context with empty lists under the parent (the loader's current context
// when null), counted in the parent and appended to the loader's list.
ResContext* ResContext_Create(ResourceLoader* loader, const char* name, ResContext* parent, intptr_t wordA,
                              intptr_t wordB);
// 1 when context is other (the current context when null) or one of its ancestors.
int ResContext_IsWithin(const ResContext* context, const ResContext* other);
// Frees the loader, its slots and every context.
void ResLoader_Destroy();
