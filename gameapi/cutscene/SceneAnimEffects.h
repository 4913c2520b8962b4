#pragma once

// Effects of a scene animation: particle emitters driven by an emission
// track, callbacks of the effect-type table, placed effect sets, and the eye
// controller of a character head (look offset, blink).

#include <cstdint>

struct CutObjectAnim;
struct CutsceneObject;
struct CutScenePlayer;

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

// Gives back a persistent effect's emitter (the particle system's handle).
void SceneAnim_ReleaseParticleEmitter(int32_t handle);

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

// Effect type flag bits (the first that applies decides).
constexpr uint8_t kSceneEffectParticles = 1u << 0;
constexpr uint8_t kSceneEffectCallback = 1u << 1;
constexpr uint8_t kSceneEffectGameHook = 1u << 2;
constexpr uint8_t kSceneEffectEyes = 1u << 3;
constexpr uint8_t kSceneEffectSet = 1u << 4;
constexpr uint16_t kSceneEffectNoType = 0xFFFF;

struct SceneAnimEffectType {
    uint8_t flags;
    uint16_t id; // particle type, callback index or effect definition; kSceneEffectNoType none
};

struct SceneAnimEffect {
    const CutsceneObject* transform; // null: the identity
    float offset[3];                 // applied with kSceneEffectOffset
    const CutObjectAnim* emission;   // channel 0 the rate, channel 1 the variant; null: none
    uint8_t flags;
    uint8_t type; // into the list's types
};

struct SceneAnimEffectList {
    const SceneAnimEffect* effects;
    uint16_t count;
    const SceneAnimEffectType* types;
    uint16_t typeCount;
};

// The effect-type table: per-type callbacks by type id (null entries do nothing).
using SceneAnimEffectCallback = void (*)(CutScenePlayer* instance, const SceneAnimEffectList* list,
                                         SceneAnimEffectState* state, const SceneAnimEffect* effect, float t,
                                         const float* nodeMatrix, int32_t frozen);
struct SceneAnimEffectTypeEntry {
    SceneAnimEffectCallback start;
    SceneAnimEffectCallback evaluate;
};
struct SceneAnimEffectTable {
    const SceneAnimEffectTypeEntry* entries;
    uint16_t count;
};
extern SceneAnimEffectTable gSceneAnimEffectTable;

// The placed-effect thing the effect sets start in (null: none).
extern class VfxThing* gSceneAnimEffectVfx;

// The effect's matrix at t: its transform track, its offset when it asks,
// then the node matrix when given.
void SceneAnim_EffectMatrix(const SceneAnimEffect* effect, float t, const float* nodeMatrix, float* out);
// One effect at t, by its type: particles, the type's callback, an effect set.
// An effect without a known type, an eye controller and the game hook (not
// installed in this system) do nothing here.
void SceneAnim_EvalEffect(CutScenePlayer* instance, const SceneAnimEffectList* list, SceneAnimEffectState* state,
                          const SceneAnimEffect* effect, float t, const float* nodeMatrix, int32_t frozen);
// The node's effects (records firstEffect.. of its count), or with node -1 the
// free effects (attached neither to a node nor to the root), of the
// instance's list.
void SceneAnim_EvalInstanceEffects(CutScenePlayer* instance, int32_t node, float t, const float* matrix,
                                   int32_t frozen);
// Every effect state back to idle with no handle: a persistent emitter is
// released and a running effect set stopped first.
void SceneAnim_ResetEffectStates(CutScenePlayer* instance);
// The start entry of the effect-type table for every callback effect.
void SceneAnim_StartEffects(CutScenePlayer* instance);
