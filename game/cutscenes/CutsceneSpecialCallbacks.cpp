/*
 * Maps the names of cutscene specials to draw callbacks and draws the objects of the
 * extra-attachment record. Registration publishes a null-ended table, the look-up walks it, and
 * the blaster callback turns the record's ids into special handles of the current world and draws
 * them through a replaceable function pointer. Until a table is registered the look-up gives null.
 */
#include "game/cutscenes/CutsceneSpecialCallbacks.h"

#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

CutsceneExtraRecord gCutsceneExtraRecord;
CutsceneExtraRecord* gCutsceneExtraAttachment = nullptr;
const CutsceneSpecialCallbackEntry* gCutsceneSpecialCallbacks = nullptr;

namespace {

void DrawWorldSpecial(const RyHSpecial* special, const float* matrix) { RySpecialDraw(special, matrix, nullptr); }

const CutsceneSpecialCallbackEntry kGameCallbacks[] = {
    {"blaster", Cutscene_BlasterCallback},
    {nullptr, nullptr},
};

} // namespace

void (*gCutsceneSpecialDraw)(const RyHSpecial* special, const float* matrix) = DrawWorldSpecial;

void Cutscene_RegisterSpecialCallbacks() { gCutsceneSpecialCallbacks = kGameCallbacks; }

CutsceneSpecialCallback Cutscene_FindSpecialCallback(const char* name)
{
    if (!name || !gCutsceneSpecialCallbacks)
        return nullptr;
    for (const CutsceneSpecialCallbackEntry* e = gCutsceneSpecialCallbacks; e->name; ++e)
        if (RyStrICmp(e->name, name) == 0)
            return e->callback;
    return nullptr;
}

void Cutscene_BlasterCallback(const RyHSpecial* special, float frame, const float* matrix)
{
    (void)frame; // the special's matrix is already sampled at the scene's frame
    const CutsceneExtraRecord* record = gCutsceneExtraAttachment;
    WorldInfo* world = gCurrentWorld;
    if (!special || !record || !world || !world->specialHandles || !gCutsceneSpecialDraw)
        return;
    const float* own = RySpecialGetMatrix(special);
    if (!own)
        return;
    float at[16];
    // Works on a copy, so the special's own matrix is left as it is. The own transform comes first
    // and the caller's second: an own x of 2 with a caller's shift of 3 draws at 5.
    std::memcpy(at, own, sizeof at);
    if (matrix)
        RyMtxMul(at, at, matrix);
    const int32_t count = SpecialNames_Count();
    // The third id is not drawn here. An id of -1, an id at or past the name count or an
    // unresolved handle skips that object alone.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t id = record->objectIds[k];
        if (id < 0 || id >= count)
            continue;
        const SpecialHandle& h = world->specialHandles[id];
        if (h.special.special)
            gCutsceneSpecialDraw(&h.special, at);
    }
}
