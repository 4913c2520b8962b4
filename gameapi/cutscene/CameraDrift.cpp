/*
 * Eases a camera from its last output towards a random point near its base, or hands the computed
 * matrix straight through. Each call reads the previous output and speed and stores new ones, so a
 * call is one step of the motion. A snap ends a drift on arrival or timeout, and can arm the next
 * one.
 */
#include "gameapi/cutscene/CameraDrift.h"

#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kQuatEpsilon = 0.0001f;

// Compares component by component, so q and -q count as different although they are the same
// rotation.
bool QuatDiffers(const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) >= kQuatEpsilon)
            return true;
    return false;
}

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// out = from + (to - from) * t, for x, y, z.
void Toward(float* out, const float* from, const float* to, float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = from[i] + (to[i] - from[i]) * t;
}

// Without a framework the time is 0 and the drift timer stands still.
float FrameTime() { return gGameFramework ? gGameFramework->frame.frameTime : 0.0f; }

} // namespace

void Camera_PickDriftTarget(CameraDrift* c)
{
    for (int i = 0; i < 3; ++i) {
        // A draw of 0.75 gives r = 0.5; with amplitudes 50 and 1 the target then lies 25.5 from
        // the base on that axis.
        const float r = RyRandFloat() * 2.0f - 1.0f;
        c->target[i] = c->base[12 + i] + (c->amplitude[i] + c->extraAmplitude[i]) * r;
    }
    c->target[3] = 1.0f;
    // The pointer refers to this object's own rates, so a copied CameraDrift would still read the
    // original's.
    c->blendRate = &c->rates[RyRand() & 3];
    c->drifting = 1;
    c->timer = 20.0f;
}

void Camera_SetTransformDrifting(CameraDrift* c, const float* m)
{
    if (!c || !m)
        return;
    alignas(16) float result[16];
    const float* last = c->lastOutput;
    float lastQ[4];
    RyMtxToQuat(last, lastQ);
    const float d = Distance(last + 12, c->target);
    // The absolute value is needed because q and -q are the same rotation.
    const float a = std::fabs(RyQuatDot(lastQ, c->targetRotation));

    bool snap = (d < c->nearDistance && a > c->alignThreshold) || !c->blendRate;
    // Only a timer that ran below 0 times out; one resting at exactly 0 does not.
    if (!snap && c->timer < 0.0f) {
        c->timer = 0.0f;
        snap = true;
    }
    if (snap) {
        c->timer = 0.0f;
        std::memcpy(result, m, sizeof result);
        // A drift that lost its rate stops on its target.
        if (c->drifting && !c->blendRate) {
            RyQuatToMtx(c->targetRotation, result);
            result[12] = c->target[0];
            result[13] = c->target[1];
            result[14] = c->target[2];
            result[15] = 1.0f;
        }
        if (!c->drifting)
            std::memcpy(c->base, result, sizeof c->base);
        // The base must be stored before this, since the new target is picked around it.
        if (c->extraAmplitude[0] > 0.0001f)
            Camera_PickDriftTarget(c);
    } else {
        if (c->timer > 0.0f)
            c->timer -= FrameTime();
        const float rate = *c->blendRate;
        float out[3];
        Toward(out, last + 12, c->target, rate);
        float step = Distance(out, last + 12);
        // Speeds are distances per call, not per second.
        const float speed = std::fmax(c->currentSpeed * c->speedGrowth, c->minimumSpeed);
        if (speed < step && step > 0.0f) {
            // step is the full distance times rate, so this fraction moves exactly speed: 10 away
            // at rate 0.5, step is 5, and a speed of 0.1 gives 0.01 of the way.
            Toward(out, last + 12, c->target, speed / step * rate);
            step = Distance(out, last + 12);
        }
        c->currentSpeed = step;

        float q[4];
        if (QuatDiffers(lastQ, c->targetRotation))
            RyQuatSlerp(q, lastQ, c->targetRotation, rate);
        else
            std::memcpy(q, lastQ, sizeof q);
        alignas(16) float r[16];
        RyQuatToMtx(q, r);
        // A very short step gives no dependable direction to face.
        if (c->faceMotion && step > 0.01f) {
            float direction[3] = {out[0] - last[12], out[1] - last[13], out[2] - last[14]};
            RyVecNormalise(direction, direction);
            alignas(16) float facing[16];
            std::memcpy(facing, r, sizeof facing);
            RyMtxAlignZ(facing, direction);
            float qf[4];
            RyMtxToQuat(facing, qf);
            if (QuatDiffers(q, qf)) {
                // The turn grows with the step: moving 0.5 turns 0.05 of the way.
                RyQuatSlerp(q, q, qf, step * 0.1f);
                RyQuatToMtx(q, r);
            }
        }
        std::memcpy(result, r, sizeof result);
        result[3] = result[7] = result[11] = 0.0f;
        result[12] = out[0];
        result[13] = out[1];
        result[14] = out[2];
        result[15] = 1.0f;
    }
    std::memcpy(c->lastOutput, result, sizeof result);
    std::memcpy(c->output, result, sizeof result);
}

void Camera_PlaceUnder(CameraDrift* camera, const float* m)
{
    if (!camera || !m)
        return;
    alignas(16) float placed[16];
    RyMtxMul(placed, m, camera->base);
    placed[3] = placed[7] = placed[11] = 0.0f;
    placed[15] = 1.0f;
    Camera_SetTransformDrifting(camera, placed);
}
