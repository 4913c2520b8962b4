#pragma once

// Scene animation instances: the ".cu2" player record seen as the clock of
// a scene's animation. The per-frame step with its time rules (start, loop,
// ping-pong, hold, chain, end), the step of every instance once a frame,
// finishing, rewinding and destroying, and the current instance.

#include "gameapi/cutscene/CutScenePlayer.h"

#include <cstdint>

using SceneAnimInstance = CutScenePlayer;

// Flag word bits.
constexpr uint32_t kSceneAnimStarted = 1u << 0;
constexpr uint32_t kSceneAnimAnimating = 1u << 1;
constexpr uint32_t kSceneAnimPaused = 1u << 2;
constexpr uint32_t kSceneAnimRepeat = 1u << 3;
constexpr uint32_t kSceneAnimPingPong = 1u << 4;
constexpr uint32_t kSceneAnimClampStart = 1u << 5;
constexpr uint32_t kSceneAnimAutoStart = 1u << 6;
constexpr uint32_t kSceneAnimPlaced = 1u << 7;
constexpr uint32_t kSceneAnimCullView = 1u << 8;
constexpr uint32_t kSceneAnimCullDistance = 1u << 9;
constexpr uint32_t kSceneAnimInView = 1u << 10;
constexpr uint32_t kSceneAnimDisabled = 1u << 11;
constexpr uint32_t kSceneAnimEnded = 1u << 12;
constexpr uint32_t kSceneAnimRepeatsShift = 13; // 5 bits
constexpr uint32_t kSceneAnimReverseEval = 1u << 18;
constexpr uint32_t kSceneAnimStampShift = 19; // 8 bits
constexpr uint32_t kSceneAnimDelayElapsed = 1u << 30;
// Control word bits.
constexpr uint32_t kSceneAnimDelayMask = 0xFu;
constexpr uint32_t kSceneAnimFromEnd = 1u << 4;
constexpr uint32_t kSceneAnimHoldAtEnd = 1u << 6;
constexpr uint32_t kSceneAnimStepMark = 1u << 12;
constexpr uint32_t kSceneAnimEndAtMarker = 1u << 15;

// Whether the instance is in view this step: beyond its cull distance from
// the current camera (flag bit 9) or with its box, placed when the placement
// is in use, outside the view (flag bit 8), it is not. Sets or clears the
// in-view flag and answers it.
bool SceneAnim_TestInView(SceneAnimInstance* instance);

// The per-step outputs.
struct SceneAnimOutputs {
    SceneAnimInstance* startFromEndRequested;
    SceneAnimInstance* startFromEndApplied;
    float lastTexAnimAdvance; // frames the last evaluation moved a texture-animation set
};
extern SceneAnimOutputs gSceneAnimOutputs;
extern uint32_t gSceneAnimFrameStamp; // 1..255

// Links a new instance into the instance list (the pending list while the
// instances are being stepped) and gives it its defaults.
void SceneAnim_Create(SceneAnimInstance* instance, float frames, float fps);
// What plays actor object i of the instance's scene, through the game's
// actor-redirect hook: the actor's binding, null for an actor the game has
// not bound. Without the hook, the character the scene's actor holds; null
// outside the scene's actors.
void* SceneAnim_ActorBinding(const SceneAnimInstance* instance, uint32_t object);
// Moves the pending instances into the list.
void SceneAnim_CommitPending();
SceneAnimInstance* SceneAnim_First();
void SceneAnim_Start(SceneAnimInstance* instance, float frame);
// The player's reset, then every effect back to its start state and the
// start entry of the effect-type table called for callback effects.
void SceneAnim_Reset(SceneAnimInstance* instance);
inline int32_t SceneAnim_StartBlend(SceneAnimInstance* from, SceneAnimInstance* to, float seconds)
{
    return CutScene_BeginBlend(from, to, seconds, 0);
}
void SceneAnim_Stop(SceneAnimInstance* instance);
void SceneAnim_Update(SceneAnimInstance* instance, int32_t frozen, int32_t reverseStart, float delta);
void SceneAnim_UpdateAll(int32_t frozen, int32_t reverseStart, float delta);
void SceneAnim_Finish(SceneAnimInstance* instance);
void SceneAnim_Rewind(SceneAnimInstance* instance);
void SceneAnim_Destroy(SceneAnimInstance* instance);
// Frees the instance's blend slot and forgets its source.
void SceneAnim_FreeBlendSlot(SceneAnimInstance* instance);
uint32_t SceneAnim_RepeatsLeft(const SceneAnimInstance* instance);
void SceneAnim_SetRepeats(SceneAnimInstance* instance, uint32_t repeats);
// Set while the framework's joint output follows a scene's joint buffer.
extern uint8_t gCutsceneJointOutputActive;
// The engine's current animation instance.
// With mode 13 a framework stream mode of 11, 12 or 13 becomes 13, with any
// other mode 11; other stream modes stay.
void SceneAnim_SetCurrent(SceneAnimInstance* instance, int32_t mode = 11);
void SceneAnim_ClearCurrent();
SceneAnimInstance* SceneAnim_GetCurrent();
// Empties both lists and the current instance (tests, level end).
void SceneAnim_ClearAll();
