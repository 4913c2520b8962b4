/*
 * Derives a camera's matrices, frustum planes and tangents from its placement, lens values and the
 * global ryFrameState. RyCameraUpdate settles the aspect, builds the matrices and then the
 * frustum, whose side planes are read out of the finished screen matrix. Vectors are rows, so
 * products run left to right: view, projection, viewport. Results are written back into the
 * record, and a change to an input or to ryFrameState shows up only after another update.
 */
#include "ry2api/rycore/rycamera.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryframestate.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// The record is 227 four-byte fields without padding; adding or widening a field stops the build
// here.
static_assert(sizeof(RYCAMERA) == 908, "camera record");

namespace {

constexpr float kPi = 3.14159265f;

// Splits a plane (a, b, c, d) into the four columns of a plane set.
void StorePlane(float* set, int entry, const float* plane)
{
    for (int k = 0; k < 4; ++k)
        set[k * 4 + entry] = plane[k];
}

// Divides d along with the normal, so that a p.x + b p.y + c p.z + d becomes a distance. A plane
// with a zero normal is left as it is.
void NormalisePlane(float* p)
{
    const float sq = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (sq > 0.0f) {
        const float len = std::sqrt(sq);
        if (len > 0.0f) {
            for (int k = 0; k < 4; ++k)
                p[k] = p[k] / len;
        }
    }
}

// Gives 0 when either operand is 0, which keeps a zero divisor from producing an infinity or NaN.
float Quotient(float n, float d) { return n * d == 0.0f ? 0.0f : n / d; }

} // namespace

float RyCameraTan(float x)
{
    // Reduce by pi into -pi/2..pi/2.
    const float k = std::floor(x / kPi + 0.5f);
    // For x = 2, k is 1 and r is about -1.1416, which has the same tangent. The Taylor series
    // below, sine up to r^11 and cosine up to r^10, are accurate only on this short range.
    const float r = x - k * kPi;
    const float r2 = r * r;
    float s = r2 * (-1.0f / 39916800.0f) + 1.0f / 362880.0f;
    s = s * r2 - 1.0f / 5040.0f;
    s = s * r2 + 1.0f / 120.0f;
    s = s * r2 - 1.0f / 6.0f;
    s = s * r2 * r + r;
    float c = r2 * (-1.0f / 3628800.0f) + 1.0f / 40320.0f;
    c = c * r2 - 1.0f / 720.0f;
    c = c * r2 + 1.0f / 24.0f;
    c = c * r2 - 0.5f;
    c = c * r2 + 1.0f;
    return s / c;
}

// Shrinks the argument in two steps, evaluates a rational approximation, then undoes the steps in
// reverse order. For x = 1 the second step gives 0.268, the tangent of 15 degrees; adding back 30
// degrees yields pi / 4.
float RyCameraATan(float x)
{
    constexpr float kSqrt3 = 1.7320508f;
    constexpr float kSqrt3Minus1 = 0.7320508f;
    constexpr float kTwoMinusSqrt3 = 0.26794919f;
    const bool negative = x < 0.0f;
    float f = std::fabs(x);
    bool inverted = false;
    if (f > 1.0f) {
        // Uses atan(x) = pi/2 - atan(1/x), which brings the argument down to at most 1.
        f = 1.0f / f;
        inverted = true;
    }
    bool reduced = false;
    if (f > kTwoMinusSqrt3) {
        // This is (f * sqrt3 - 1) / (f + sqrt3), the tangent of the angle less 30 degrees. It
        // leaves f within about -0.268..0.268.
        f = (f * kSqrt3Minus1 - 1.0f + f) / (f + kSqrt3);
        reduced = true;
    }
    const float g = f * f;
    const float p = ((-0.837583f * g - 8.494624f) * g - 20.505856f) * g - 13.688769f;
    const float q = (((g + 15.024001f) * g + 59.578438f) * g + 86.15735f) * g + 41.066307f;
    float r = f + f * g * p / q;
    if (reduced)
        r += kPi / 6.0f;
    if (inverted)
        r = kPi / 2.0f - r;
    return negative ? -r : r;
}

void RyMtxPerspective(float* dst, float fov, float aspect, float nearDist, float farDist, float zmin, float zmax,
                      float sx, float sy)
{
    const float cot = RyCosRadians(fov / 2.0f) / RySinRadians(fov / 2.0f);
    const float q = farDist / (farDist - nearDist);
    for (int i = 0; i < 16; ++i)
        dst[i] = 0.0f;
    dst[0] = aspect * cot * 0.5f * sx;
    dst[5] = cot * 0.5f * sy;
    // Since w becomes the view-space z, this entry and dst[14] give z' = zmin * w at the near
    // plane and zmax * w at the far plane. With near 1, far 101 and depth 0..1 they are 1.01 and
    // -1.01.
    dst[10] = q * (zmax - zmin) + zmin;
    dst[11] = 1.0f;
    dst[14] = -q * nearDist * (zmax - zmin);
}

// Solves the perspective entries backwards, assuming depth runs 0..1. With m[10] = 1.01 and m[14]
// = -1.01, near is 1 and far is 1 / 0.01 * 1.01 = 101. Matrices built with another depth range do
// not give their distances back.
void RyMtxGetFrustum(const float* m, float* left, float* right, float* bottom, float* top, float* nearDist,
                     float* farDist)
{
    const float A = m[10];
    const float B = m[14];
    const float n = A * B == 0.0f ? -0.0f : -(B / A);
    const float f = (A - 1.0f) * n == 0.0f ? 0.0f : n / (A - 1.0f) * A;
    if (nearDist)
        *nearDist = n;
    if (farDist)
        *farDist = f;
    // Half the width of the near plane; m[8] and m[9] shift the extents off centre.
    const float kx = Quotient(n, m[0]);
    const float ky = Quotient(n, m[5]);
    if (left)
        *left = kx * (-1.0f - m[8]);
    if (right)
        *right = kx * (1.0f - m[8]);
    if (bottom)
        *bottom = ky * (-1.0f - m[9]);
    if (top)
        *top = ky * (1.0f - m[9]);
}

void RyCameraUpdate(RYCAMERA* camera, uint8_t skipPlanes)
{
    // The chosen default is stored in the record, so a later change of aspect mode has no effect
    // on this camera until its aspect is set to 0 again.
    if (camera->aspect == 0.0f) {
        switch (ryFrameState.aspectMode) {
        case 1:
            camera->aspect = 0.5625f;
            break;
        case 2:
            camera->aspect = 0.625f;
            break;
        case 3:
            camera->aspect = 1.0f / ryFrameState.screenRatio;
            break;
        default:
            camera->aspect = 0.75f;
            break;
        }
    }
    // Must come before the frustum, which takes the side planes from camera->screen.
    RyCameraUpdateMatrices(camera);
    if (!skipPlanes)
        RyCameraUpdateFrustum(camera);
}

void RyCameraUpdateMatrices(RYCAMERA* camera)
{
    const RyFrameState& fs = ryFrameState;
    RyMtxInvertRigid(camera->view, camera->world);

    float f = camera->fov;
    float k = camera->aspect;
    const float n = camera->nearDist;
    const float r = camera->farDist;

    // On a quarter-turned display the view's x and y columns are rotated, with C and S as cosine
    // and sine, so new x is about -y and new y about x. The local k and f change to match; the
    // record keeps its own aspect and fov.
    if (fs.quarterTurn) {
        k = 1.0f / k;
        const float C = std::bit_cast<float>(0xBA040800u);
        const float S = std::bit_cast<float>(0x3F80001Cu);
        for (int row = 0; row < 4; ++row) {
            const float x = camera->view[row * 4 + 0];
            const float y = camera->view[row * 4 + 1];
            camera->view[row * 4 + 0] = x * C - y * S;
            camera->view[row * 4 + 1] = x * S + y * C;
        }
        // The old horizontal angle becomes the vertical one. With a 90 degree fov and aspect 0.5,
        // tan(45) / 0.5 = 2, so f is about 126.9 degrees.
        f = 2.0f * RyCameraATan(RyCameraTan(f / 2.0f) / camera->aspect);
    }

    float* proj = camera->projection;
    if (camera->orthoWidth != 0.0f) {
        const float w = camera->orthoWidth;
        for (int i = 0; i < 16; ++i)
            proj[i] = 0.0f;
        // Maps x in -w/2..w/2 to -1..1 and depth near..far to 0..1, with w staying 1.
        proj[0] = 2.0f / w;
        proj[5] = 2.0f / (w * camera->aspect);
        proj[10] = 1.0f / (r - n);
        proj[14] = -n / (r - n);
        proj[15] = 1.0f;
    } else {
        RyMtxPerspective(proj, f, k, n, r, 0.0f, 1.0f, 2.0f, 2.0f);
    }

    RyMtxMulFull(camera->viewProj, camera->view, proj);
    // The copy has to precede the two products below, which multiply by camera->viewport.
    std::memcpy(camera->viewport, fs.viewportMatrix, sizeof camera->viewport);
    RyMtxMulFull(camera->projViewport, proj, camera->viewport);
    RyMtxMulFull(camera->screen, camera->view, camera->projViewport);

    const float near2 = camera->nearOverride != 0.0f ? camera->nearOverride : n;
    // The pull-in shortens the far distance whether it comes from the override or from the camera.
    const float far2 = (camera->farOverride != 0.0f ? camera->farOverride : r) - fs.farPullIn;

    float p[16];
    // This projection and the next are perspective even for an orthographic camera, and take the
    // record's fov and aspect rather than the turned f and k.
    RyMtxPerspective(p, camera->fov, camera->aspect, near2, far2, -1.0f, 1.0f, 2.0f, 2.0f);
    p[0] *= fs.projectionScaleX;
    p[5] *= fs.projectionScaleY;
    RyMtxMulFull(camera->viewProj2, camera->view, p);

    const float sx = static_cast<float>(fs.surfaceWidth) / 1800.0f;
    const float sy = static_cast<float>(fs.surfaceHeight) / 1800.0f;
    // Differs from the previous one only in scale: a surface 3600 wide gives sx = 2, one 900 high
    // gives sy = 0.5.
    RyMtxPerspective(p, camera->fov, camera->aspect, near2, far2, -1.0f, 1.0f, sx, sy);
    p[0] *= fs.projectionScaleX;
    p[5] *= fs.projectionScaleY;
    RyMtxMulFull(camera->viewProj3, camera->view, p);
}

void RyCameraUpdateFrustum(RYCAMERA* camera)
{
    const RyFrameState& fs = ryFrameState;
    const float* M = camera->screen;
    float planes[4][4];
    for (int row = 0; row < 4; ++row) {
        const float c0 = M[row * 4 + 0];
        const float c1 = M[row * 4 + 1];
        const float c3 = M[row * 4 + 3];
        // With row vectors, x' is the dot product of the point with column 0 and w' with column 3,
        // so c3 - c0 >= 0 means x' <= w'. Each row supplies one plane component.
        planes[0][row] = c3 - c0; // right
        planes[1][row] = c3 + c0; // left
        planes[2][row] = c3 - c1; // top
        planes[3][row] = c3 + c1; // bottom
    }
    for (int e = 0; e < 4; ++e) {
        NormalisePlane(planes[e]);
        StorePlane(camera->sidePlanes, e, planes[e]);
        for (int k = 0; k < 3; ++k)
            camera->absSidePlanes[k * 4 + e] = std::fabs(planes[e][k]);
    }
    for (uint32_t& w : camera->cleared)
        w = 0;

    const float* Z = camera->world + 8;
    const float* P = camera->world + 12;
    const float pz = RyVecDot(P, Z);
    // The forward axis must have unit length for these to be true distances. A camera at x = 5
    // facing +X with far 100 gets d = 105, so a point at x = 106 scores -1 and is outside.
    const float farPlane[4] = {-Z[0], -Z[1], -Z[2], pz + camera->farDist};
    const float nearPlane[4] = {Z[0], Z[1], Z[2], -pz - camera->nearDist};
    float absFar[4];
    float absNear[4];
    for (int k = 0; k < 4; ++k) {
        absFar[k] = std::fabs(farPlane[k]);
        absNear[k] = std::fabs(nearPlane[k]);
    }
    StorePlane(camera->depthPlanes, 0, farPlane);
    StorePlane(camera->depthPlanes, 1, nearPlane);
    StorePlane(camera->depthPlanes, 2, absFar);
    StorePlane(camera->depthPlanes, 3, absNear);

    float h;
    float horizontal;
    float vertical;
    if (camera->orthoWidth != 0.0f) {
        // An orthographic camera stores its full width and height in the tangents: width 10 and
        // aspect 0.5 give 10 and 5.
        horizontal = camera->orthoWidth;
        vertical = camera->orthoWidth * camera->aspect;
        h = 0.0f;
    } else {
        h = camera->fov / 2.0f;
        vertical = RySinRadians(h) / RyCosRadians(h);
        horizontal = vertical / camera->aspect;
    }
    camera->tangents[0] = horizontal;
    camera->tangents[1] = vertical;
    camera->tangents[2] = kRyVirtualScreenWidth * horizontal / static_cast<float>(fs.surfaceWidth);
    camera->tangents[3] = kRyVirtualScreenHeight * vertical / static_cast<float>(fs.surfaceHeight);

    const float cy = RyCosRadians(h);
    const float sy = RySinRadians(h);
    // Tangent of the horizontal half angle; cx and sx are its cosine and sine. For 90 degrees and
    // aspect 0.75, t is 4/3, cx 0.6 and sx 0.8. The planes pass through the camera's origin, hence
    // d = 0.
    const float t = (sy / cy) / camera->aspect;
    const float t21 = t * t + 1.0f;
    const float cx = t21 > 0.0f ? 1.0f / std::sqrt(t21) : std::numeric_limits<float>::infinity();
    const float sx = cx * t;
    const float right[4] = {-cx, 0.0f, sx, 0.0f};
    const float left[4] = {cx, 0.0f, sx, 0.0f};
    const float bottom[4] = {0.0f, cy, sy, 0.0f};
    const float top[4] = {0.0f, -cy, sy, 0.0f};
    StorePlane(camera->viewSidePlanes, 0, right);
    StorePlane(camera->viewSidePlanes, 1, left);
    StorePlane(camera->viewSidePlanes, 2, bottom);
    StorePlane(camera->viewSidePlanes, 3, top);
}
