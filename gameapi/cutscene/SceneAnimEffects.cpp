/*
 * Runs the effects of a scene animation and, separately, the look and blink of a character's eyes.
 * SceneAnim_EvalInstanceEffects selects effect records and passes each to SceneAnim_EvalEffect,
 * which drives a particle emitter, a table callback or a placed effect set. State slot i belongs
 * to effect record i and carries its handle from one evaluation to the next, until the rate falls
 * or SceneAnim_ResetEffectStates clears it. Callbacks and effect sets depend on two globals and
 * are skipped while those are unset.
 */
#include "gameapi/cutscene/SceneAnimEffects.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include <cmath>

namespace {

// A rate has to exceed this to count as on; at or below it, emitters and effect sets are let go.
constexpr float kRateFloor = 0.1f;
constexpr float kLookX = 0.24f;
constexpr float kLookY = 0.18f;
constexpr float kPi = 3.14159265358979f;

void PlaceEmitter(int32_t handle, const float* matrix)
{
    // Matrix and position both: the framework's default emitter mode.
    Particles_SetEmitterMatrix(handle, matrix);
    Particles_SetEmitterPos(handle, matrix[12], matrix[13], matrix[14]);
}

} // namespace

// A frozen call returns before touching the state, so an emitter that is already running is kept.
// When both flags are set, one-shot wins over persistent.
void SceneAnim_EvalParticleEffect(SceneAnimEffectState* s, uint8_t flags, uint16_t type, float rate, float variant,
                                  const float* matrix, int32_t frozen)
{
    if (!s || frozen || type == 0xFFFF)
        return;
    // May be null, in which case a negative rate becomes 0 and the effect is off. With an
    // emissionCount of 40, a rate of -0.5 becomes 20. One-shots skip this conversion, so a
    // negative rate turns them off.
    const ParticleType* t = Particles_TypeAt(type);
    // A negative rate is a share of the type's particle count.
    if (rate < 0.0f && !(flags & kSceneEffectOneShot))
        rate = -rate * static_cast<float>(t ? t->emissionCount : 0);
    if (rate > kRateFloor) {
        const int32_t scaled = Particles_GetScaledType(type, variant);
        if (flags & kSceneEffectOneShot) {
            // Fires once for each rise of the rate: state stays 1 until the rate falls to the
            // floor, which resets it below. It is set even if no emitter could be started, so a
            // failed start is not retried in the meantime.
            if (s->state != 1) {
                int16_t h = -1;
                if (scaled >= 0)
                    Particles_StartEmitter(&h, scaled, &matrix[12], nullptr, nullptr, 0);
                if (ParticleEmitter* e = h >= 0 ? Particles_EmitterAt(h) : nullptr) {
                    Particles_SetEmitterMatrix(h, matrix);
                    for (float& v : e->velocity)
                        v = 0.0f;
                }
                s->handle = h;
                s->state = 1;
            }
        } else if (flags & kSceneEffectPersistent) {
            // The emitter is created once, at the origin, and moved to the matrix straight
            // afterwards; later evaluations just move it.
            if (s->handle < 0 && scaled >= 0) {
                int16_t h = -1;
                Particles_CreateEmitter(&h, scaled, 0.0f, 0.0f, 0.0f);
                s->handle = h;
            }
            if (s->handle >= 0)
                PlaceEmitter(s->handle, matrix);
        } else if (scaled >= 0) {
            // Without either flag no handle is kept and each evaluation emits anew. The rate is
            // cut to a whole number, so 2.9 passes 2 and 0.5 passes 0.
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            Particles_Emit(scaled, &matrix[12], zero, nullptr, static_cast<int32_t>(rate), Particles_FrameStep(),
                           matrix, nullptr, Particles_EmitDrawOrder(Particles_TypeAt(scaled)), 0);
        }
        return;
    }
    // Only a persistent emitter is released here; the handle of a one-shot is simply forgotten.
    if ((flags & kSceneEffectPersistent) && s->handle >= 0)
        SceneAnim_ReleaseParticleEmitter(s->handle);
    s->handle = -1;
    s->state = 0;
}

void SceneAnim_ReleaseParticleEmitter(int32_t handle)
{
    // The particle system gets a pointer to this local copy, so callers must clear their own
    // stored handle.
    int16_t h = static_cast<int16_t>(handle);
    Particles_ReleaseEmitter(&h);
}

// At x = 0 the angle is a quarter turn, its sine 1 and the limit 0.18. At x = 0.24 the angle is an
// eighth of a turn, its sine about 0.707 and the limit about 0.004. Beyond that the result turns
// negative, so x must be clamped first.
float EyeController_YLimit(float x)
{
    // 16-bit angle units, a full turn 65536, less a quarter turn.
    const float units = 32768.0f - std::fabs(x) / kLookX * 8192.0f;
    const float a = units * (2.0f * kPi / 65536.0f) - kPi / 2.0f;
    return ((std::sin(a) - 0.7f) * kLookY) / 0.3f;
}

void EyeController_ClampLook(float* x, float* y)
{
    *x = std::fmax(-kLookX, std::fmin(kLookX, *x));
    // Uses the x already clamped above, which keeps the limit positive and the two bounds in
    // order.
    const float limit = EyeController_YLimit(*x);
    *y = std::fmax(-limit, std::fmin(limit, *y));
}

void EyeController_Evaluate(EyeController* e, float x, float y, int32_t close, float delta)
{
    if (!e)
        return;
    EyeController_ClampLook(&x, &y);
    // Each call covers an eighth of the remaining distance whatever the delta: towards 0.24 from 0
    // the first step is 0.03. The vertical offset runs opposite to y.
    e->iris[0] += (x - e->iris[0]) / 8.0f;
    e->iris[1] += (-y - e->iris[1]) / 8.0f;
    // Closing is three times as fast as opening: deltas adding up to 0.1 take blink from 0 to 3,
    // and 0.3 is needed to come back.
    if (close == 0)
        e->blink = std::fmax(0.0f, e->blink - 10.0f * delta);
    else
        e->blink = std::fmin(3.0f, e->blink + 30.0f * delta);
    int32_t frame = static_cast<int32_t>(std::lround(e->blink));
    // A high look pushes the vertical offset below zero, and past -0.15 the eyelid is held at
    // frame 1 at least, even with no blink.
    if (frame < 1 && e->iris[1] < -0.15f)
        frame = 1;
    e->eyelidFrame = frame;
}

#include "gameapi/cutscene/CutsceneAnimation.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

SceneAnimEffectTable gSceneAnimEffectTable{};
VfxThing* gSceneAnimEffectVfx = nullptr;

namespace {

bool VfxPresent() { return gSceneAnimEffectVfx && gSceneAnimEffectVfx->set; }

// Returns -1 when there is nowhere to start the effect, which equals the idle handle, so the next
// evaluation tries again.
int32_t VfxStart(uint16_t definition, const float* matrix)
{
    return VfxPresent() ? Vfx_Start(gSceneAnimEffectVfx, definition, matrix, -1, 0) : -1;
}

// False means that no instance answers to the handle, and the caller must then forget it.
bool VfxMove(int32_t handle, const float* matrix)
{
    VfxInstance* i = VfxPresent() ? VfxInstance_Find(gSceneAnimEffectVfx->set, handle) : nullptr;
    if (!i)
        return false;
    std::memcpy(i->matrix, matrix, sizeof i->matrix);
    i->state |= kVfxMoved;
    return true;
}

void VfxStop(int32_t handle)
{
    if (VfxPresent())
        Vfx_Stop(gSceneAnimEffectVfx, handle);
}

// Leaves both at 0 when there is no track, which keeps the effect below the rate floor and so off.
void Emission(const SceneAnimEffect* e, float t, float* rate, float* variant)
{
    *rate = *variant = 0.0f;
    if (!e->emission || !e->emission->channel)
        return;
    *rate = e->emission->channel(e->emission, 0, t);
    *variant = e->emission->channel(e->emission, 1, t);
}

} // namespace

void SceneAnim_EffectMatrix(const SceneAnimEffect* e, float t, const float* nodeMatrix, float* out)
{
    std::memcpy(out, RyMtxIdentity, 16 * sizeof(float));
    float alpha = 1.0f;
    if (e->transform)
        CutsceneObject_EvaluateBlended(e->transform, t, out, &alpha, nullptr, 0.0f, 0.0f);
    // Added before the node matrix is applied, so the offset is in the node's space and turns and
    // scales with it.
    if (e->flags & kSceneEffectOffset)
        for (int k = 0; k < 3; ++k)
            out[12 + k] += e->offset[k];
    if (nodeMatrix)
        RyMtxMul(out, out, nodeMatrix);
}

// The first matching type flag decides, in the order particles, callback, set;
// SceneAnim_ResetEffectStates must follow the same order to read a handle correctly.
void SceneAnim_EvalEffect(CutScenePlayer* instance, const SceneAnimEffectList* list, SceneAnimEffectState* state,
                          const SceneAnimEffect* effect, float t, const float* nodeMatrix, int32_t frozen)
{
    if (!list || !state || !effect || !list->types || effect->type >= list->typeCount)
        return;
    const SceneAnimEffectType& type = list->types[effect->type];
    float rate, variant, matrix[16];
    if (type.flags & kSceneEffectParticles) {
        if (frozen || type.id == kSceneEffectNoType)
            return;
        Emission(effect, t, &rate, &variant);
        SceneAnim_EffectMatrix(effect, t, nodeMatrix, matrix);
        SceneAnim_EvalParticleEffect(state, effect->flags, type.id, rate, variant, matrix, frozen);
    } else if (type.flags & kSceneEffectCallback) {
        // Callbacks are called even when frozen and receive the flag, while the other two kinds
        // return early.
        const SceneAnimEffectTable& table = gSceneAnimEffectTable;
        if (type.id != kSceneEffectNoType && table.entries && type.id < table.count && table.entries[type.id].evaluate)
            table.entries[type.id].evaluate(instance, list, state, effect, t, nodeMatrix, frozen);
    } else if (type.flags & kSceneEffectSet) {
        if (frozen || !VfxPresent())
            return;
        Emission(effect, t, &rate, &variant);
        // The size of the rate counts here, so -0.5 keeps a set running.
        if (std::fabs(rate) > kRateFloor) {
            SceneAnim_EffectMatrix(effect, t, nodeMatrix, matrix);
            // A handle no slot holds any more is dropped and started afresh.
            if (state->handle != -1 && !VfxMove(state->handle, matrix))
                state->handle = -1;
            // Starts only without a live handle, so a running set is moved and not started twice.
            if (state->handle == -1 && type.id != kSceneEffectNoType)
                state->handle = VfxStart(type.id, matrix);
        } else if (state->handle != -1) {
            VfxStop(state->handle);
            state->handle = -1;
        }
    }
}

void SceneAnim_EvalInstanceEffects(CutScenePlayer* p, int32_t node, float t, const float* matrix, int32_t frozen)
{
    const SceneAnimEffectList* list = p ? p->sceneEffects : nullptr;
    if (!list || !list->effects || !p->sceneEffectStates)
        return;
    uint32_t first = 0, end = list->count;
    if (node >= 0) {
        if (!p->nodes || node >= p->nodeCount || p->nodes[node].firstEffect == kSceneNodeNoEffect)
            return;
        first = p->nodes[node].firstEffect;
        // Cut to the list's length: a node with first effect 3 and count 4 in a list of 5 stops at
        // 5, not 7.
        end = first + p->nodes[node].effectCount;
        if (end > list->count)
            end = list->count;
    }
    for (uint32_t i = first; i < end; ++i) {
        const SceneAnimEffect& e = list->effects[i];
        // The whole list is walked for the free effects, so those tied to a node or the root must
        // be passed over here.
        if (node < 0 && (e.flags & (kSceneEffectOnNode | kSceneEffectOnRoot)))
            continue;
        SceneAnim_EvalEffect(p, list, &p->sceneEffectStates[i], &e, t, matrix, frozen);
    }
}

void SceneAnim_ResetEffectStates(CutScenePlayer* p)
{
    const SceneAnimEffectList* list = p ? p->sceneEffects : nullptr;
    if (!list || !list->effects || !p->sceneEffectStates)
        return;
    for (uint32_t i = 0; i < list->count; ++i) {
        const SceneAnimEffect& e = list->effects[i];
        SceneAnimEffectState& s = p->sceneEffectStates[i];
        // A type outside the list counts as 0: nothing is released, but the state is still
        // cleared.
        const uint8_t kind = list->types && e.type < list->typeCount ? list->types[e.type].flags : 0;
        if (s.handle != -1) {
            // What a handle refers to depends on the kind, so it must go back to the system that
            // gave it. For callback effects the handle is just cleared.
            if ((kind & kSceneEffectParticles) && (e.flags & kSceneEffectPersistent) && s.handle >= 0)
                SceneAnim_ReleaseParticleEmitter(s.handle);
            else if (!(kind & (kSceneEffectParticles | kSceneEffectCallback)) && (kind & kSceneEffectSet))
                VfxStop(s.handle);
        }
        // Comes last, because the handle is needed for the release.
        s = SceneAnimEffectState{};
    }
}

void SceneAnim_StartEffects(CutScenePlayer* p)
{
    const SceneAnimEffectList* list = p ? p->sceneEffects : nullptr;
    const SceneAnimEffectTable& table = gSceneAnimEffectTable;
    if (!list || !list->effects || !list->types || !p->sceneEffectStates || !table.entries)
        return;
    for (uint32_t i = 0; i < list->count; ++i) {
        const SceneAnimEffect& e = list->effects[i];
        if (e.type >= list->typeCount)
            continue;
        const SceneAnimEffectType& type = list->types[e.type];
        if ((type.flags & kSceneEffectParticles) || !(type.flags & kSceneEffectCallback) ||
            type.id == kSceneEffectNoType || type.id >= table.count || !table.entries[type.id].start)
            continue;
        // Start callbacks get a null node matrix and a time of 1, so they must not read the
        // matrix. Particles and sets need no start, as their first evaluation creates what they
        // use.
        table.entries[type.id].start(p, list, &p->sceneEffectStates[i], &e, 1.0f, nullptr, 0);
    }
}
