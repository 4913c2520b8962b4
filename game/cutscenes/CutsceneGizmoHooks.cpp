#include "game/cutscenes/CutsceneGizmoHooks.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace {

LevelCutscene* Object(void* cs) { return static_cast<LevelCutscene*>(cs); }
CutsceneDef* Def(void* d) { return static_cast<CutsceneDef*>(d); }

void* FindDefinition(WorldInfo* world, const char* name, const char* levelName)
{
    if (!name || !name[0])
        return nullptr;
    CutsceneDef* d = nullptr;
    if (levelName && levelName[0]) {
        char joined[160];
        if (snprintf(joined, sizeof joined, "%s|%s", levelName, name) < static_cast<int>(sizeof joined))
            d = Cutscene_FindByName(joined);
    } else {
        d = Cutscene_FindByName(name);
    }
    if (!d)
        return nullptr;
    // A clip gizmo plays object cutscenes, and those of its own level.
    const int32_t level = world ? world->levelIndex : -1;
    return (d->flags & kCutsceneDefObject) || d->level == level || d->level < 0 ? d : nullptr;
}

const char* DefinitionName(void* d) { return d ? Def(d)->name : nullptr; }
const char* DefinitionLevelName(void* d)
{
    const LevelRecord* level = d ? Level_FindByIndex(Def(d)->level) : nullptr;
    return level ? level->name : "";
}
int32_t DefinitionOrder(void* d) { return d ? Def(d)->index : 0; }

void* LevelCutsceneOf(WorldInfo* world, void* d)
{
    LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    for (int32_t i = 0; set && i < set->count; ++i)
        if (set->objects[i]->def == d)
            return set->objects[i];
    return nullptr;
}

void* CutsceneDefinition(void* cs) { return cs ? Object(cs)->def : nullptr; }
uint32_t* ObjectFlags(void* cs) { return cs && Object(cs)->instance ? &Object(cs)->instance->state : nullptr; }
float CurrentFrame(void* cs) { return cs && Object(cs)->instance ? Object(cs)->instance->time : 0.0f; }
void SetFrame(void* cs, float frame)
{
    if (SceneAnimInstance* i = cs ? Object(cs)->instance : nullptr)
        i->time = i->evaluatedTime = i->previousTime = frame;
}
float Length(void* cs) { return cs && Object(cs)->instance ? Object(cs)->instance->frames : 0.0f; }

uint32_t* SceneFlags(void* cs)
{
    SceneAnimInstance* i = cs ? Object(cs)->instance : nullptr;
    SceneSlot* slot = i ? SceneTable_GetSlotState(&gLevelEditor, i->sceneSlot) : nullptr;
    return slot && slot->state != kSceneSlotFree ? &slot->flags : nullptr;
}

void Place(void* cs, const float* matrix)
{
    SceneAnimInstance* i = cs ? Object(cs)->instance : nullptr;
    if (!i)
        return;
    if (!matrix) {
        i->state &= ~(kSceneAnimPlaced | CUTSCENE_USE_ORIGIN);
        return;
    }
    memcpy(i->origin, matrix, sizeof i->origin);
    i->state |= kSceneAnimPlaced | CUTSCENE_USE_ORIGIN;
}

void Start(void* cs, void* previous)
{
    LevelCutscene* c = Object(cs);
    if (!c)
        return;
    if (previous && Object(previous)->instance)
        c->blendSource = Object(previous)->instance;
    Cutscene_Start(gCurrentWorld, c);
    if (c->instance)
        c->instance->state &= ~kSceneAnimStarted;
    // The new state shows in the same frame.
    Cutscene_Update(gCurrentWorld, 1);
}

void Stop(void* cs)
{
    if (!cs)
        return;
    Cutscene_Release(Object(cs));
    Cutscene_Update(gCurrentWorld, 1);
}

bool GizmosReferTo(WorldInfo* world, const CutsceneDef* d)
{
    if (!world || !world->gizmoSys || gGizmoCutsceneType < 0)
        return false;
    GizmoManager* m = GizmoSys_GetManager(world->gizmoSys, gGizmoCutsceneType);
    return m && GizmoCutscene_UsesDefinition(m, const_cast<CutsceneDef*>(d));
}

} // namespace

void Cutscene_InstallGizmoHooks()
{
    GizmoCutsceneHooks& h = gGizmoCutscene;
    h.findDefinition = FindDefinition;
    h.definitionName = DefinitionName;
    h.definitionSecondName = DefinitionLevelName;
    h.definitionOrder = DefinitionOrder;
    h.levelCutscene = LevelCutsceneOf;
    h.cutsceneDefinition = CutsceneDefinition;
    h.objectFlags = ObjectFlags;
    h.currentFrame = CurrentFrame;
    h.setFrame = SetFrame;
    h.length = Length;
    h.place = Place;
    h.start = Start;
    h.stop = Stop;
    h.sceneFlags = SceneFlags;
    gCutsceneServices.gizmosReferTo = GizmosReferTo;
}
