#include "gameapi/cutscene/SceneAnimEffects.h"

#include <cmath>

SceneAnimParticles gSceneAnimParticles{};

namespace {

constexpr float kRateFloor = 0.1f;
constexpr float kLookX = 0.24f;
constexpr float kLookY = 0.18f;
constexpr float kPi = 3.14159265358979f;

uint16_t TagForKind(int32_t kind)
{
    switch (kind) {
    case 3:
        return 30000;
    case 7:
        return 10000;
    case 2:
        return 40000;
    default:
        return 20000;
    }
}

} // namespace

void SceneAnim_EvalParticleEffect(SceneAnimEffectState* s, uint8_t flags, uint16_t type, float rate, float variant,
                                  const float* matrix, int32_t frozen)
{
    const SceneAnimParticles& p = gSceneAnimParticles;
    if (!s || frozen || type == 0xFFFF)
        return;
    // A negative rate is a share of the type's particle count.
    if (rate < 0.0f && !(flags & kSceneEffectOneShot))
        rate = -rate * static_cast<float>(p.typeCount ? p.typeCount(type) : 0);
    if (rate > kRateFloor) {
        if (flags & kSceneEffectOneShot) {
            if (s->state != 1) {
                if (p.startEmitter)
                    s->handle = p.startEmitter(type, variant, matrix);
                s->state = 1;
            }
        } else if (flags & kSceneEffectPersistent) {
            if (s->handle < 0 && p.createEmitter)
                s->handle = p.createEmitter(type, variant);
            if (s->handle >= 0 && p.moveEmitter)
                p.moveEmitter(s->handle, matrix);
        } else if (p.emit) {
            p.emit(type, variant, rate, matrix, TagForKind(p.typeKind ? p.typeKind(type) : 0));
        }
        return;
    }
    if ((flags & kSceneEffectPersistent) && s->handle >= 0 && p.releaseEmitter)
        p.releaseEmitter(s->handle);
    s->handle = -1;
    s->state = 0;
}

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
    const float limit = EyeController_YLimit(*x);
    *y = std::fmax(-limit, std::fmin(limit, *y));
}

void EyeController_Evaluate(EyeController* e, float x, float y, int32_t close, float delta)
{
    if (!e)
        return;
    EyeController_ClampLook(&x, &y);
    e->iris[0] += (x - e->iris[0]) / 8.0f;
    e->iris[1] += (-y - e->iris[1]) / 8.0f;
    if (close == 0)
        e->blink = std::fmax(0.0f, e->blink - 10.0f * delta);
    else
        e->blink = std::fmin(3.0f, e->blink + 30.0f * delta);
    int32_t frame = static_cast<int32_t>(std::lround(e->blink));
    if (frame < 1 && e->iris[1] < -0.15f)
        frame = 1;
    e->eyelidFrame = frame;
}
