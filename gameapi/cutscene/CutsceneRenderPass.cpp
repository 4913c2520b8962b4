/*
 * Splits cutscene drawing over two passes that share one flag in byte 88 of an actor's record. The
 * scene pass hands the animation of each visible slot with a live resource to SceneAnim_Draw; the
 * late pass sends the late actors of the published instance straight to the draw hook. Both wrap
 * their drawing in one push and pop of the GUI light stack, which must stay paired.
 */
#include "gameapi/cutscene/CutsceneRenderPass.h"

#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"

std::atomic<SceneAnimInstance*> gPublishedCutsceneScene{nullptr};

namespace {

// The current data goes before the base data; null means no actors to the callers.
const CutSceneData* Actors(const SceneAnimInstance* p) { return p ? (p->current ? p->current : p->base) : nullptr; }

// Reverse evaluation mirrors the time: 12 of 40 frames gives 28. The instance must not be null.
float EvalTime(const SceneAnimInstance* p)
{
    return (p->state & kSceneAnimReverseEval) ? p->frames - p->evaluatedTime : p->evaluatedTime;
}

} // namespace

int32_t SceneAnim_ActorCount(const SceneAnimInstance* p)
{
    const CutSceneData* d = Actors(p);
    return d && d->actors ? d->actorCount : 0;
}

bool SceneAnim_IsLateActor(const SceneAnimInstance* p, int32_t i)
{
    const CutSceneData* d = Actors(p);
    return d && d->actors && i >= 0 && i < d->actorCount && d->actors[i].record &&
           (d->actors[i].record[88] & CU2_ACTOR_LATE);
}

bool SceneAnim_HasLateActors(const SceneAnimInstance* p)
{
    for (int32_t i = 0, n = SceneAnim_ActorCount(p); i < n; ++i)
        if (SceneAnim_IsLateActor(p, i))
            return true;
    return false;
}

bool SceneSlot_ResourceListed(const SceneSlot* slot)
{
    const auto* entry = slot ? static_cast<const ResourceSlot*>(slot->resource.resource) : nullptr;
    // A freed entry is out of its context's list: no type, no context.
    return !entry || (entry->resourceId >= 0 && entry->information);
}


void LevelEditor_RenderPass(LevelEditor* editor, int32_t pass, int32_t renderOverride)
{
    if (pass == kRenderPassScene) {
        if (!editor)
            return;
        GUILightStack_Push();
        for (SceneSlot& slot : editor->slots) {
            if (slot.state == kSceneSlotFree || !(slot.flags & kSceneSlotVisible))
                continue;
            if (!SceneSlot_ResourceListed(&slot))
                continue;
            if (slot.animation)
                SceneAnim_Draw(slot.animation, 0);
        }
        GUILightStack_Pop();
        return;
    }
    if (pass != kRenderPassLate || renderOverride != 0)
        return;
    // Tested before the push, so a frame without late actors leaves the light stack alone.
    SceneAnimInstance* p = gPublishedCutsceneScene.load();
    if (!p || !SceneAnim_HasLateActors(p))
        return;
    GUILightStack_Push();
    // Read once, so the pointer tested is the pointer called.
    const CutsceneDrawHook draw = cutSceneHooks.draw.load();
    if (draw && p->objectStates) {
        const float t = EvalTime(p);
        const int32_t n = SceneAnim_ActorCount(p);
        for (int32_t i = 0; i < n; ++i)
            if (SceneAnim_IsLateActor(p, i))
                draw(i, p, t, 0);
    }
    GUILightStack_Pop();
}
