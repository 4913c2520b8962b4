/*
 * Walks the global binding list in link order and stores a loaded scene in the first entry that
 * matches by name and, with filtering on, by both mask bits.
 */
#include "gameapi/effects/objects/SceneBinding.h"

#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystring.h"

SceneBindingList gSceneBindings;

namespace {

// The bit number wraps at 32, which keeps the shift in range: index 34 tests bit 2.
bool HasBit(uint32_t mask, int32_t bit) { return (mask >> (uint32_t(bit) & 31u)) & 1u; }

} // namespace

void SceneBinding_SetByName(int32_t, const char* name, RyGScene* scene)
{
    if (!name || !scene)
        return;
    const SceneBindingList& list = gSceneBindings;
    for (SceneBindingEntry* e = list.first; e; e = e->next) {
        const bool same = list.exactNames ? RyStrCmp(e->name, name) == 0 : RyStrICmp(e->name, name) == 0;
        if (!same)
            continue;
        // A filtered entry does not end the search, as a later one may share its name.
        if (list.filtered && (!HasBit(e->masks[0], list.filterIndex) || !HasBit(e->masks[1], RyLangGetCurrent())))
            continue;
        e->scene = scene;
        return;
    }
}
