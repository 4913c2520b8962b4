#include "gameapi/cutscene/CutsceneRenderPass.h"

#include "gameapi/levels/LevelEditor.h"

CutsceneRenderServices gCutsceneRenderServices{};
std::atomic<SceneAnimInstance*> gPublishedCutsceneScene{nullptr};

namespace {

float EvalTime(const SceneAnimInstance* p)
{
    return (p->state & kSceneAnimReverseEval) ? p->frames - p->evaluatedTime : p->evaluatedTime;
}

} // namespace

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
            if (slot.scene && s.drawSlotScene)
                s.drawSlotScene(&slot);
            if (slot.instance && s.drawSlotInstance)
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
    if (draw && s.objectCount && s.isLateObject) {
        const float t = EvalTime(p);
        const int32_t n = s.objectCount(p);
        for (int32_t i = 0; i < n; ++i)
            if (s.isLateObject(p, i))
                draw(i, p, t, 0);
    }
    if (s.popLights)
        s.popLights();
}
