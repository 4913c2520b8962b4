#pragma once

// The level editor thing's render passes: the scene pass draws every
// drawable scene slot (its static scene and its animation), the late pass
// the late-drawn actors of the published cutscene scene.

#include "gameapi/cutscene/SceneAnimInstance.h"

#include <atomic>
#include <cstdint>

class LevelEditor;
struct SceneSlot;

constexpr int32_t kRenderPassScene = 1850;
constexpr int32_t kRenderPassLate = 2600;

// What the passes draw with. Null entries draw nothing. The defaults keep
// the lighting on the GUI's light stack, skip a slot whose resource entry is
// no longer live, draw a slot's scene animation and read the late flag of
// the ".cu2" actors. A slot's static scene is not drawn here: the frame
// hands its visibility to the engine, whose scene list draws it once.
struct CutsceneRenderServices {
    void (*pushLights)();
    void (*popLights)();
    bool (*resourceListed)(const SceneSlot* slot);
    void (*drawSlotInstance)(SceneSlot* slot);
    // Whether the published scene has late-drawn actors, and whether actor n is one.
    bool (*hasLateObjects)(const SceneAnimInstance* instance);
    bool (*isLateObject)(const SceneAnimInstance* instance, int32_t object);
    int32_t (*objectCount)(const SceneAnimInstance* instance); // up to the end-of-list mark
};
extern CutsceneRenderServices gCutsceneRenderServices;
// A slot without a resource reference, or whose referenced entry is still
// held by the resource loader.
bool SceneSlot_ResourceListed(const SceneSlot* slot);
CutsceneRenderServices CutsceneRenderServices_Defaults();
void CutsceneRenderServices_Reset();

// Actor flag bit 6: drawn by the late pass.
constexpr uint8_t CU2_ACTOR_LATE = 0x40;

// The current cutscene's scene, published by playback (null: none).
extern std::atomic<SceneAnimInstance*> gPublishedCutsceneScene;

// One pass; renderOverride is the render context's override word.
void LevelEditor_RenderPass(LevelEditor* editor, int32_t pass, int32_t renderOverride);
