// Owner: S4
#include "ry2api/ry3d/rylightset.h"

#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <cmath>
#include <cstring>

RyCurrentLights ryCurrentLights = {};
float ryHighlightDirection[3] = {0.0f, 0.0f, 1.0f};
float ryHighlightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// Runs last in each setter, once the new values are in place. The serial and the lights counter
// move on even when the new values equal the old.
void Changed()
{
    ryCurrentLights.snapshot = nullptr;
    ++ryRenderState.serial;
    ++ryRenderState.counters[RY_RS_LIGHTS];
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

int32_t RyLightSetAmbient(const float* colour)
{
    for (int i = 0; i < 3; ++i) {
        ryCurrentLights.ambient[i] = colour[i];
        ryRenderState.ambient[i] = colour[i];
        ryLightSetCopy.ambient[i] = colour[i];
    }
    Changed();
    return 1;
}

int32_t RyLightSetFlag(int32_t n)
{
    // Zero and negative values both store 0, while the caller gets its own argument back: -2
    // stores 0 and returns -2.
    ryCurrentLights.flag = n > 0 ? 1 : 0;
    Changed();
    return n;
}

int32_t RyLightSetDirectional(const float* d0, const float* c0, const float* d1, const float* c1, const float* d2,
                              const float* c2)
{
    const float* v = ryFrameState.currentCamera.view;
    const float* d[3] = {d0, d1, d2};
    const float* c[3] = {c0, c1, c2};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            // Row vector times the view's upper 3x3; row 3, the translation, stays out because a
            // direction has no position. The view is read at this call, so a later camera change
            // leaves the stored result as it was.
            const float out = d[k][0] * v[0 * 4 + i] + d[k][1] * v[1 * 4 + i] + d[k][2] * v[2 * 4 + i];
            ryCurrentLights.directions[k][i] = out;
            ryRenderState.lightDirections[k][i] = out;
            ryCurrentLights.colours[k][i] = c[k][i];
            ryRenderState.lightColours[k][i] = c[k][i];
            // This copy keeps the directions as passed in, while the other two hold the turned
            // ones.
            ryLightSetCopy.directions[k][i] = d[k][i];
            ryLightSetCopy.colours[k][i] = c[k][i];
        }
    }
    Changed();
    return 1;
}

int32_t RyLightSetPositional(const float* direction, const float* colour)
{
    // Stored first, so a call with two nulls rebuilds from the last values. A non-null colour must
    // have four floats.
    if (direction) std::memcpy(ryHighlightDirection, direction, sizeof(float) * 3);
    if (colour) std::memcpy(ryHighlightColour, colour, sizeof(float) * 4);
    const float* C = ryFrameState.currentCamera.world;
    const float* P = ryHighlightDirection;
    const float E[3] = {0.0f, 0.0f, -1.0f};

    const float v[3] = {Dot3(P, C + 0), Dot3(P, C + 4), Dot3(P, C + 8)};
    float h[3];
    // Midpoint of v and E, not normalised: v = (0, 0, 1) gives exactly (0, 0, 0), which leaves n
    // zero and leads to the else branch below.
    for (int i = 0; i < 3; ++i) h[i] = (v[i] - E[i]) * 0.5f + E[i];
    float w[3];
    for (int i = 0; i < 3; ++i) w[i] = h[0] * C[0 + i] + h[1] * C[4 + i] + h[2] * C[8 + i];
    float n[3] = {0, 0, 0};
    const float w2 = Dot3(w, w);
    if (w2 > 0.0f) {
        const float l = std::sqrt(w2);
        for (int i = 0; i < 3; ++i) n[i] = w[i] / l;
    }
    float p[3] = {0, 0, 0};
    const float p2 = Dot3(P, P);
    if (p2 > 0.0f) {
        const float l = std::sqrt(p2);
        for (int i = 0; i < 3; ++i) p[i] = P[i] / l;
    }
    const float d = -Dot3(p, C + 8);

    float L[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float s2 = n[0] * n[0] + n[2] * n[2];
    const float s = s2 > 0.0f ? std::sqrt(s2) : 0.0f;
    // The rows divide by s, the x-z length of n. For a unit n they are unit length and mutually
    // perpendicular: n = (-1, 0, 0) gives s = 1 and rows (0, 0, -1), (0, 1, 0), (1, 0, 0).
    if (s2 > 0.0f && s > 1.1754944e-38f) {
        const float r0[3] = {n[2] / s, 0.0f, n[0] / s};
        const float r1[3] = {n[0] * n[1] / s, s, -n[1] * n[2] / s};
        const float r2[3] = {-n[0], n[1], n[2]};
        std::memcpy(L + 0, r0, sizeof r0);
        std::memcpy(L + 4, r1, sizeof r1);
        std::memcpy(L + 8, r2, sizeof r2);
    } else {
        // Here n is vertical or zero. Row 0 stays (1, 0, 0) from the identity; a zero n also
        // zeroes rows 1 and 2.
        const float r1[3] = {0.0f, 0.0f, -n[1]};
        const float r2[3] = {0.0f, n[1], 0.0f};
        std::memcpy(L + 4, r1, sizeof r1);
        std::memcpy(L + 8, r2, sizeof r2);
    }
    if (d < 0.0f) {
        float t = d;
        // Five squarings make t = d^32, which is positive and tiny until p nearly lines up with
        // the camera's third row: d = -0.5 gives about 2.3e-10, d = -1 gives 1.
        for (int i = 0; i < 5; ++i) t = t * t;
        const float k = 1.0f - t;
        for (int c = 0; c < 2; ++c) {
            float col[3] = {L[0 + c], L[4 + c], L[8 + c]};
            // Bends the column towards whichever of p and -p is nearer, so the two parts cannot
            // cancel out; a dot product of 0 counts as positive.
            const float sign = Dot3(p, col) >= 0.0f ? 1.0f : -1.0f;
            for (int i = 0; i < 3; ++i) L[i * 4 + c] = col[i] * k + sign * p[i] * t;
        }
    }
    L[12] = 0.5f;
    L[13] = 0.5f;
    L[14] = 0.0f;
    L[15] = 1.0f;

    std::memcpy(ryCurrentLights.highlightMatrix, L, sizeof L);
    std::memcpy(ryCurrentLights.highlightColour, ryHighlightColour, sizeof(float) * 3);
    for (int i = 0; i < 3; ++i) ryCurrentLights.highlightViewDirection[i] = -v[i];
    Changed();
    return 1;
}

// The material is current by now; the object's light set goes to the shaders
// with it (the shine matrix waits unless the material takes it).
void RyMtlSetupLighting(const RYMTL* material)
{
    // A null material keeps the current one, and the upload still runs. The store comes first
    // because the current material decides whether the shine matrix goes out at once.
    if (material)
        ryCurrentMaterial = material;
    RyLightSetUpload();
}
