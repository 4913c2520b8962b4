#pragma once

// Effects of a scene animation: particle emitters driven by an emission
// track, and the eye controller of a character head (look offset, blink).

#include <cstdint>

// Effect record flag bits.
constexpr uint8_t kSceneEffectOnNode = 1u << 0;
constexpr uint8_t kSceneEffectOnRoot = 1u << 1;
constexpr uint8_t kSceneEffectOffset = 1u << 2;
constexpr uint8_t kSceneEffectOneShot = 1u << 4;
constexpr uint8_t kSceneEffectPersistent = 1u << 5;

struct SceneAnimEffectState {
    int32_t state = 0;   // 0 idle, 1 fired
    int32_t handle = -1; // emitter, -1 none
};

// The particle system as the effects use it.
struct SceneAnimParticles {
    int32_t (*typeCount)(uint16_t type);
    int32_t (*typeKind)(uint16_t type);
    int32_t (*startEmitter)(uint16_t type, float scale, const float* matrix); // one-shot
    int32_t (*createEmitter)(uint16_t type, float scale);
    void (*moveEmitter)(int32_t handle, const float* matrix);
    void (*releaseEmitter)(int32_t handle);
    void (*emit)(uint16_t type, float scale, float count, const float* matrix, uint16_t tag);
};
extern SceneAnimParticles gSceneAnimParticles;

// One evaluation of a particle effect at an emission rate and variant (the
// emission track's sample) with its matrix.
void SceneAnim_EvalParticleEffect(SceneAnimEffectState* state, uint8_t flags, uint16_t type, float rate, float variant,
                                  const float* matrix, int32_t frozen);

struct EyeController {
    float blink = 0.0f;   // 0 open .. 3 closed
    float iris[2] = {};   // the iris material's two offsets
    int32_t eyelidFrame = 0;
};
// The look offset's limits: x within 0.24 either way, y within a limit that
// narrows as x grows (0.18 at x = 0).
void EyeController_ClampLook(float* x, float* y);
float EyeController_YLimit(float x);
// One evaluation: look (x, y) before clamping, close 0 or 1, the instance's
// last step delta.
void EyeController_Evaluate(EyeController* eye, float x, float y, int32_t close, float delta);
