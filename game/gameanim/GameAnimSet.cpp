/*
 * Keeps a set's objects in a singly linked list and derives the set's counts and frame lengths
 * from it. The set owns its objects and each object owns its user data, while the special is only
 * pointed to and is never deleted here. Creation by name looks the special up and then takes the
 * same path as creation from a special. The length pass rebuilds its results from the whole list,
 * so a caller adding several objects can leave recompute at zero until the last one.
 */
#include "game/gameanim/GameAnimSet.h"

#include "game/specials/KuboSpecial.h"
#include "platform/foundation/system/Pending.h"

#include <algorithm>
#include <cmath>
#include <new>

GameAnimObj::~GameAnimObj() { delete[] userData; }

GameAnimSet::~GameAnimSet()
{
    // The head moves on before the delete, because the next pointer is gone once the object is
    // freed.
    while (GameAnimObj* o = objects) {
        objects = o->next;
        delete o;
    }
}

GameAnimObj* GameAnimObj_Create(GameAnimSet* set, KuboSpecial* special, float start, float end, int32_t append,
                                int32_t recompute)
{
    if (!set || !special)
        return nullptr;
    auto* object = new (std::nothrow) GameAnimObj;
    if (!object)
        return nullptr;
    if (set->userDataSize) {
        // Allocated before the object is linked or counted, so a failure here leaves the set as it
        // was.
        object->userData = new (std::nothrow) uint8_t[set->userDataSize]();
        if (!object->userData) {
            delete object;
            return nullptr;
        }
    }
    object->special = special;
    ++set->objectCount;
    if (append) {
        // Walking the links rather than the objects makes an empty list no special case: the tail
        // is then the head pointer itself.
        GameAnimObj** tail = &set->objects;
        while (*tail)
            tail = &(*tail)->next;
        *tail = object;
    } else {
        object->next = set->objects;
        set->objects = object;
    }
    if (special->Anim()) {
        object->flags |= kGameAnimObjAnimated;
        const float n = special->GetAnimFrameCount();
        if (n > 0.0f) {
            // Frames count from 1: with 30 frames, a request for 0 to 50 is stored as 1 to 30.
            object->startFrame = std::clamp(start, 1.0f, n);
            object->endFrame = std::clamp(end, 1.0f, n);
            ++set->animatedCount;
        }
    }
    if (recompute)
        GameAnimSet_RecomputeLengths(set);
    return object;
}

GameAnimObj* GameAnimObj_CreateByName(GameAnimSet* set, const char* name, float start, float end, int32_t append,
                                      int32_t recompute)
{
    if (!set || !name || !set->system || !set->system->specialSystem)
        return nullptr;
    KuboSpecial* special = SpecialSystem_FindSpecial(set->system->specialSystem, name, 1);
    return special ? GameAnimObj_Create(set, special, start, end, append, recompute) : nullptr;
}

void GameAnimSet_RecomputeLengths(GameAnimSet* set)
{
    if (!set)
        return;
    set->animatedCount = 0;
    set->minFrames = set->maxFrames = 1.0f;
    // Assumed until an animated object with differing start and end clears it, so a set with
    // nothing animated keeps the mark.
    set->flags |= kGameAnimSetAllZeroLength;
    for (GameAnimObj* o = set->objects; o; o = o->next) {
        o->flags &= ~kGameAnimObjZeroLength;
        if (!(o->flags & kGameAnimObjAnimated))
            continue;
        // Both ends count and direction does not matter: 5 to 20 and 20 to 5 each give 16 frames.
        set->maxFrames = std::max(set->maxFrames, std::fabs(o->endFrame - o->startFrame) + 1.0f);
        ++set->animatedCount;
        if (o->startFrame == o->endFrame)
            o->flags |= kGameAnimObjZeroLength;
        else
            set->flags &= ~kGameAnimSetAllZeroLength;
    }
    if (set->animatedCount == 0)
        set->minFrames = set->maxFrames = 0.0f;
}

// The world keeps no game animation objects or their progress record yet:
// placement and progress come with the rest of the unit.
void GameAnimSys_RestoreProgress(WorldInfo*) { PENDING("GameAnimSys_RestoreProgress"); }
