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

// The passes keep the lighting on the GUI's light stack, skip a slot whose
// resource entry is no longer live, draw a slot's scene animation and read
// the late flag of the ".cu2" actors. A slot's static scene is not drawn
// here: the frame hands its visibility to the engine, whose scene list draws
// it once.
// A slot without a resource reference, or whose referenced entry is still
// held by the resource loader.
bool SceneSlot_ResourceListed(const SceneSlot* slot);
// The scene's actors (up to the end-of-list mark), whether actor n is drawn
// late, and whether any is.
int32_t SceneAnim_ActorCount(const SceneAnimInstance* instance);
bool SceneAnim_IsLateActor(const SceneAnimInstance* instance, int32_t actor);
bool SceneAnim_HasLateActors(const SceneAnimInstance* instance);

// Actor flag bit 6: drawn by the late pass.
constexpr uint8_t CU2_ACTOR_LATE = 0x40;

// The current cutscene's scene, published by playback (null: none).
extern std::atomic<SceneAnimInstance*> gPublishedCutsceneScene;

// One pass; renderOverride is the render context's override word.
void LevelEditor_RenderPass(LevelEditor* editor, int32_t pass, int32_t renderOverride);
