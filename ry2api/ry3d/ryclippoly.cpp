#include "ry2api/ry3d/ryclippoly.h"

#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <climits>
#include <cstring>

namespace {

bool Outside(const float* p, int32_t bit)
{
    switch (bit) {
    case RY_CLIP_RIGHT: return p[0] > 1.0f;
    case RY_CLIP_LEFT: return p[0] < -1.0f;
    case RY_CLIP_TOP: return p[1] > 1.0f;
    case RY_CLIP_BOTTOM: return p[1] < -1.0f;
    case RY_CLIP_FAR: return p[2] > p[3];
    case RY_CLIP_NEAR: return p[2] < -p[3];
    default: return false;
    }
}

// The edge parameter of the crossing. The near plane's uses only the start's
// w and the change of z along the edge.
float Crossing(const float* s, const float* e, int32_t bit)
{
    switch (bit) {
    case RY_CLIP_RIGHT: return (1.0f - s[0]) / (e[0] - s[0]);
    case RY_CLIP_LEFT: return (-1.0f - s[0]) / (e[0] - s[0]);
    case RY_CLIP_TOP: return (1.0f - s[1]) / (e[1] - s[1]);
    case RY_CLIP_BOTTOM: return (-1.0f - s[1]) / (e[1] - s[1]);
    default: return -(0.5f * s[3] + 0.5f * s[2]) / (e[2] - s[2]);
    }
}

// One pass writing at most capacity points; -1 when the polygon (not convex)
// would need more.
int32_t ClipPass(int32_t count, const float input[][4], float output[][4], int32_t planeBit, int32_t capacity)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const float* s = input[i];
        const float* e = input[i + 1 < count ? i + 1 : 0];
        const bool sIn = !Outside(s, planeBit), eIn = !Outside(e, planeBit);
        if (n + (sIn != eIn) + eIn > capacity)
            return -1;
        if (sIn != eIn) {
            const float t = Crossing(s, e, planeBit);
            for (int k = 0; k < 4; ++k)
                output[n][k] = s[k] + t * (e[k] - s[k]);
            ++n;
        }
        if (eIn) {
            std::memcpy(output[n], e, sizeof output[n]);
            ++n;
        }
    }
    return n;
}

} // namespace

int32_t RyClipPolygonToPlane(int32_t count, const float input[][4], int32_t* outCount, float output[][4],
                             int32_t planeBit)
{
    // The caller's output is sized for the polygon it hands in.
    const int32_t n = ClipPass(count, input, output, planeBit, INT32_MAX);
    if (outCount)
        *outCount = n;
    return n;
}

uint32_t RyClipPolygonToScreen(int32_t count, const float input[][4], int32_t* outCount, float output[][4],
                               const RYCAMERA* camera, const float* offset)
{
    if (outCount)
        *outCount = 0;
    if (!camera || count < 1 || count > RY_CLIP_MAX_INPUT)
        return 0;
    float a[RY_CLIP_WORK_POINTS][4];
    float b[RY_CLIP_WORK_POINTS][4];
    const float* m = camera->viewProj2;
    for (int32_t i = 0; i < count; ++i) {
        RyVecMtxMul4(a[i], input[i], m); // the fourth component taken as 1
        if (offset) {
            a[i][0] += 2.0f * offset[0] * a[i][3];
            a[i][1] -= 2.0f * offset[1] * a[i][3];
        }
    }
    int32_t n = ClipPass(count, a, b, RY_CLIP_NEAR, RY_CLIP_WORK_POINTS);
    if (n <= 0)
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        const float w = b[i][3];
        b[i][0] /= w, b[i][1] /= w, b[i][2] /= w, b[i][3] = 1.0f;
    }
    // Bottom, top, left, right, alternating between the work lists; the
    // last pass writes the caller's output.
    n = ClipPass(n, b, a, RY_CLIP_BOTTOM, RY_CLIP_WORK_POINTS);
    if (n > 0)
        n = ClipPass(n, a, b, RY_CLIP_TOP, RY_CLIP_WORK_POINTS);
    if (n > 0)
        n = ClipPass(n, b, a, RY_CLIP_LEFT, RY_CLIP_WORK_POINTS);
    if (n > 0)
        n = ClipPass(n, a, output, RY_CLIP_RIGHT, RY_CLIP_WORK_POINTS);
    if (n <= 0)
        return 0;
    if (outCount)
        *outCount = n;
    return 2;
}
