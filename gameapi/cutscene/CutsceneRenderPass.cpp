#include "gameapi/cutscene/CutsceneRenderPass.h"

#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"

std::atomic<SceneAnimInstance*> gPublishedCutsceneScene{nullptr};

namespace {

const CutSceneData* Actors(const SceneAnimInstance* p) { return p ? (p->current ? p->current : p->base) : nullptr; }

int32_t ActorCount(const SceneAnimInstance* p)
{
    const CutSceneData* d = Actors(p);
    return d && d->actors ? d->actorCount : 0;
}

bool IsLateActor(const SceneAnimInstance* p, int32_t i)
{
    const CutSceneData* d = Actors(p);
    return d && d->actors && i >= 0 && i < d->actorCount && d->actors[i].record &&
           (d->actors[i].record[88] & CU2_ACTOR_LATE);
}

bool HasLateActors(const SceneAnimInstance* p)
{
    for (int32_t i = 0, n = ActorCount(p); i < n; ++i)
        if (IsLateActor(p, i))
            return true;
    return false;
}

void DrawSlotAnimation(SceneSlot* slot) { SceneAnim_Draw(slot->animation, 0); }

constexpr CutsceneRenderServices kDefaults{GUILightStack_Push, GUILightStack_Pop, SceneSlot_ResourceListed,
                                           DrawSlotAnimation,  HasLateActors,     IsLateActor, ActorCount};

float EvalTime(const SceneAnimInstance* p)
{
    return (p->state & kSceneAnimReverseEval) ? p->frames - p->evaluatedTime : p->evaluatedTime;
}

} // namespace

bool SceneSlot_ResourceListed(const SceneSlot* slot)
{
    const auto* entry = slot ? static_cast<const ResourceSlot*>(slot->resource.resource) : nullptr;
    // A freed entry is out of its context's list: no type, no context.
    return !entry || (entry->resourceId >= 0 && entry->information);
}

CutsceneRenderServices CutsceneRenderServices_Defaults() { return kDefaults; }
CutsceneRenderServices gCutsceneRenderServices = kDefaults;
void CutsceneRenderServices_Reset() { gCutsceneRenderServices = kDefaults; }

void LevelEditor_RenderPass(LevelEditor* editor, int32_t pass, int32_t renderOverride)
{
    const CutsceneRenderServices& s = gCutsceneRenderServices;
    if (pass == kRenderPassScene) {
        if (!editor)
            return;
        if (s.pushLights)
            s.pushLights();
        for (SceneSlot& slot : editor->slots) {
            if (slot.state == kSceneSlotFree || !(slot.flags & kSceneSlotVisible))
                continue;
            if (s.resourceListed && !s.resourceListed(&slot))
                continue;
            if (slot.animation && s.drawSlotInstance)
                s.drawSlotInstance(&slot);
        }
        if (s.popLights)
            s.popLights();
        return;
    }
    if (pass != kRenderPassLate || renderOverride != 0)
        return;
    SceneAnimInstance* p = gPublishedCutsceneScene.load();
    if (!p || !s.hasLateObjects || !s.hasLateObjects(p))
        return;
    if (s.pushLights)
        s.pushLights();
    const CutsceneDrawHook draw = cutSceneHooks.draw.load();
    if (draw && p->objectStates && s.objectCount && s.isLateObject) {
        const float t = EvalTime(p);
        const int32_t n = s.objectCount(p);
        for (int32_t i = 0; i < n; ++i)
            if (s.isLateObject(p, i))
                draw(i, p, t, 0);
    }
    if (s.popLights)
        s.popLights();
}
