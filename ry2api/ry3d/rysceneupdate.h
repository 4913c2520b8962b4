#pragma once

// Scene update: the animated-texture set and the animated locators advance
// with time, carrying their specials.

#include <cstdint>

struct RyGScene;
struct RyTexAnimSet;
struct RyAnimCurveSet;
struct RySceneAnimView;
struct RyHSpecial;

// Rates of the engine core: the global scene rate, the time-scale override
// (0 = none) and the locator-animation switch.
extern float ryGlobalSceneRate;
float RySetTimeScale(float scale);
float RyGetTimeScale();
int RySetLocatorAnimation(int on);
// The scene's own rate (its rate word from version 6 on, when set), else the
// global scene rate: the frames its animations advance per unit of time.
float RySceneGetRate(const RyGScene* scene);

// The samplers of the render core the update calls; tests put doubles in place.
struct RySceneUpdateSamplers {
    // Joint `joint` of the view's animation at time: local matrix (16 floats)
    // and opacity (1.0 without an opacity channel).
    void (*jointMatrixAt)(RySceneAnimView* view, int32_t joint, float time, float* matrix, float* opacity);
    // Channel `channel` of the curve set at time t into out (four floats).
    void (*curveSetSample)(RyAnimCurveSet* curveSet, int32_t channel, float t, float* out);
};
extern RySceneUpdateSamplers rySceneUpdateSamplers;

void RySceneUpdate(RyGScene* scene, float dt);
// The special's linked locator animation evaluated at a frame into out (16
// floats), the special's own translation added with addParentOffset; the
// locator's own time and pose stay. 0 without a linked animation.
int RySpecialEvalAnimMatrix(const RyHSpecial* handle, float frame, float* out, int addParentOffset);
void RyTexAnimUpdate(RyTexAnimSet* set, RyTexAnimSet* override, float dt, bool force);

// Scripts' control of the scene's texture animations: every entry of the
// scene's set (version 4 or later) whose id is id is started (time 0, every
// channel playing), stopped (every channel), held or released. An id with
// no entry, or a scene without a set, changes nothing.
void TexAnim_Start(RyGScene* scene, int32_t id, int32_t unused);
// The animated-texture entries that drive the special's parts, each once,
// in entry order; at most capacity of them. Their count.
int32_t RySceneGetSpecialAnims(RyGScene* scene, const RyHSpecial* handle, uint16_t* out, int32_t capacity);
// Restarts one animated-texture entry by its position (time 0, every channel
// playing); a negative position restarts every entry whose id is group
// (group -2: every entry).
void RySceneRestartAnim(RyGScene* scene, int32_t group, int32_t index);
void TexAnim_Stop(RyGScene* scene, int32_t id, int32_t unused);
void TexAnim_Pause(RyGScene* scene, int32_t id, int32_t unused);
void TexAnim_Resume(RyGScene* scene, int32_t id, int32_t unused);
