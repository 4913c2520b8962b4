/*
 * Answers questions about a level's cutscenes by name, along definition chains and by sample, and
 * passes releases and gizmo steps on, keeping no state of its own. Name look-ups go through
 * LevelCutscenes_FindByName, and the chain walks are bounded by a guard because links may form a
 * loop.
 */
#include "game/cutscenes/CutsceneLookups.h"

#include "game/cutscenes/CutsceneInternal.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

LevelCutscene* ObjList_FindByName(LevelCutsceneSet* set, const char* name)
{
    return LevelCutscenes_FindByName(set, name);
}

CutScenePlayer* ObjList_FindInstanceByName(LevelCutsceneSet* set, const char* name)
{
    const LevelCutscene* c = LevelCutscenes_FindByName(set, name);
    return c ? c->instance : nullptr;
}

CutsceneDef* CutsceneDef_LastInChain(CutsceneDef* d)
{
    // A chain has at most one link per definition.
    for (int32_t guard = kCutsceneDefCapacity; d && d->nextCutscene && guard > 0; --guard)
        d = d->nextCutscene;
    return d;
}

// For levels 4, 4, 7 the answer is 7; for 4, 4, 4 the last definition's next level decides. A
// looping chain within one level runs the guard out and is then judged by the definition it
// stopped at.
int32_t CutsceneDef_ChainExitLevel(const CutsceneDef* d)
{
    if (!d)
        return -1;
    const int16_t level = d->level;
    for (int32_t guard = kCutsceneDefCapacity; d->nextCutscene && guard > 0; --guard) {
        d = d->nextCutscene;
        if (d->level != level)
            return d->level;
    }
    return d->nextLevel ? d->nextLevel->index : -1;
}

void Cutscenes_CollectSounds(const LevelCutsceneSet* set, uint16_t* list, int32_t* count, int32_t maximum)
{
    if (!set || !list || !count)
        return;
    for (int32_t i = 0; i < set->count; ++i) {
        const LevelCutscene* c = set->objects[i];
        for (int32_t k = 0; c && k < kCutsceneSounds; ++k) {
            const uint16_t sample = c->sounds[k].sample;
            if (sample == 0xFFFF)
                continue;
            bool listed = false;
            // The search covers what the caller's list already held, and a full list drops further
            // samples without an error.
            for (int32_t j = 0; j < *count && !listed; ++j)
                listed = list[j] == sample;
            if (!listed && *count < maximum)
                list[(*count)++] = sample;
        }
    }
}

void Cutscenes_ReleaseList(LevelCutscene** objects, int32_t count)
{
    for (int32_t i = 0; objects && i < count; ++i)
        Cutscene_Release(objects[i]);
}

void Cutscene_UpdateGizmos(WorldInfo* world)
{
    if (!world || !world->gizmoSys || !gCutscenes.current)
        return;
    GizmoSys_Update(world->gizmoSys, world, Cutscene_FrameTime());
}
