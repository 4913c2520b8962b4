#pragma once

// The keyframe animation state of an animated level object, as the special
// wrapper drives it: speed, times, frame count and the play flags, with the
// animation's current matrix (the object's base matrix while animated).

#include <cstdint>

class SceneObject;

constexpr uint32_t kAnimPlaying = 1u << 24;
constexpr uint32_t kAnimBackwards = 1u << 25;
constexpr uint32_t kAnimLeadIn = 1u << 26;
constexpr uint32_t kAnimLoop = 1u << 27;
constexpr uint32_t kAnimHeldByPhysics = 1u << 29;
constexpr uint32_t kAnimPoseStale = 1u << 30;

struct SceneObjectAnim {
    float speed = 1.0f;
    float leadInTime = 1.0f;
    float time = 1.0f; // frames from 1
    float baseSpeed = 1.0f;
    float lastAppliedTime = -1.0f;
    int32_t frameCount = 0;
    uint32_t flags = 0;
    // Whether the owner advances it every frame.
    uint8_t active = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SceneObject* owner = nullptr;
};

// The frame count; -1 without an animation.
int32_t SceneObjectAnim_GetFrameCount(const SceneObjectAnim* anim);
void SceneObjectAnim_SetActive(SceneObjectAnim* anim, int32_t on);
// time += step x speed while playing; past the last frame it wraps when
// looping, else stops; before frame 1 it clamps and stops.
void SceneObjectAnim_Advance(SceneObjectAnim* anim, float frameTime);
// Applies the pose at the time (-1.0: the last applied time, else the
// current one) through the owner's matrix setter; no work when the time was
// the last applied one.
void SceneObjectAnim_GotoTime(SceneObjectAnim* anim, float time);
// The animation's matrix at the time; with a relative matrix the result is
// combined with it (its translation added unless keepTranslation is 0).
void SceneObjectAnim_SampleMatrix(const SceneObjectAnim* anim, float time, float* out, const float* relative,
                                  int32_t wantRelative, int32_t keepTranslation);

// The base matrix: the animation's current matrix when animated, else the
// object's own.
void SceneObject_GetBaseMatrix(SceneObject* object, float* out);
// Sets it; an animated object's pose is marked for re-application.
void SceneObject_SetBaseMatrix(SceneObject* object, const float* matrix);
