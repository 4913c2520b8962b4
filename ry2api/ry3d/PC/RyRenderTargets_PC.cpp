/*
 * Turns a camera, given as a precomputed record or as raw view and projection matrices, into
 * shader uniforms and a device viewport. RyRenderOpCamera is the display-list entry: it drops a
 * repeated record, then either copies the record through RyApplyCamera or, with jitter, rebuilds
 * the derived values through RySetCameraMatrices. Both paths keep their result in ryRenderCamera
 * and finish the motion-vector uniforms from it. The viewport is computed from the size of the
 * target named by ryPassMode, so the target has to be selected before the camera is applied.
 */
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/ryrenderstateemit.h"

#include <cstddef>

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymaths.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <cstring>
#include <limits>

RyRenderCamera ryRenderCamera = {};
float ryViewportFractions[4] = {0.0f, 0.0f, 1.0f, 1.0f};
D3DVIEWPORT9 ryDeviceViewport = {};
float ryMotionBlurScale = 1.0f;
int32_t ryDrawMode = 0;
float ryCameraPositionW = 1.0f;
RyAccumJitterSource* ryMotionAccumFilter = nullptr;
uint8_t ryJitterEnabled = 0;

namespace {

constexpr const char* kSource = "ry3d/PC/RyRenderTargets_PC";

uint32_t ToUnsigned(float value)
{
    // Written as a negated comparison so that NaN also gives 0; converting a NaN, negative or too
    // large float to unsigned would be undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(value);
}

void Upload(uint32_t id, const float* value) { RyShaderSetUniform(0, id, value); }

// The two arrays must not overlap, because out is written while in is still being read.
void Transpose(float out[16], const float in[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = in[r * 4 + c];
}

// Depth after the divide is m22 + m32 / z; solving it for 0 gives the near plane and for 1 the far
// plane. With m22 = 1.001 and m32 = -0.1, near is about 0.0999 and far about 100. An m22 of
// exactly 1 makes far infinite.
void ProjectionParams(const float* p, float out[4])
{
    float nearZ = -p[14] / p[10];
    float farZ = nearZ * p[10] / (p[10] - 1.0f);
    out[0] = nearZ;
    out[1] = farZ;
    out[2] = farZ - nearZ;
    out[3] = 1.0f / p[10];
}

// Scale and bias that undo the projection for x and y: ndc * scale + bias is the view-space offset
// per unit of depth. With m00 = 2 and m20 = 0, the right edge at ndc 1 gives 0.5.
void InverseProjection(const float* p, float out[4])
{
    out[0] = 1.0f / p[0];
    out[1] = 1.0f / p[5];
    out[2] = -p[8] / p[0];
    out[3] = -p[9] / p[5];
}

void FrustumParams(const float* p, float out[4])
{
    float m00 = p[0], m11 = p[5], m20 = p[8], m21 = p[9], m22 = p[10], m32 = p[14];
    // A zero in either term leaves no usable near plane; near then becomes 0 and so do the edges
    // below.
    float nearZ = (m22 * m32 == 0.0f) ? 0.0f : -m32 / m22;
    float left = m00 != 0.0f ? nearZ / m00 * (-1.0f - m20) : 0.0f;
    float right = m00 != 0.0f ? nearZ / m00 * (1.0f - m20) : 0.0f;
    float bottom = m11 != 0.0f ? nearZ / m11 * (-1.0f - m21) : 0.0f;
    float top = m11 != 0.0f ? nearZ / m11 * (1.0f - m21) : 0.0f;
    out[0] = left;
    out[1] = right - left;
    out[2] = bottom;
    out[3] = top - bottom;
}

void MotionVectorUniforms()
{
    // Does nothing outside the motion-vector pass, so both camera paths can call it
    // unconditionally.
    if (RyRenderEventTop() != RY_RENDER_EVENT_MOTION_VECTORS)
        return;
    RyRenderCamera& cam = ryRenderCamera;
    float blur[4] = {0, 0, 0, 0};
    const float* previous = cam.view;
    // The reset lasts for one camera: it sends zero blur and the current view as the previous one,
    // so no motion results, and the next camera reads previousViews again.
    if (cam.previousViewReset) {
        cam.previousViewReset = 0;
    } else {
        blur[0] = blur[1] = ryMotionBlurScale;
        // An index outside the three stored views falls back to view 0 instead of reading past the
        // array.
        int32_t v = cam.drawnView >= 0 && cam.drawnView < 3 ? cam.drawnView : 0;
        previous = cam.previousViews[v];
    }
    Upload(SEMANTIC_BLUR_PARAMS, blur);
    Upload(SEMANTIC_MTXPREVVIEW, previous);
    Upload(SEMANTIC_MTXPROJECTION, cam.projection);
}

} // namespace

// Both outputs are zero for other kinds, and for kind 5 when no pass-5 texture is set.
void RyRenderTargetSize(int32_t kind, uint32_t* width, uint32_t* height)
{
    *width = 0;
    *height = 0;
    if (kind >= 1 && kind <= 4) {
        *width = uint32_t(ryDeviceRecord.backBufferWidth);
        *height = uint32_t(ryDeviceRecord.backBufferHeight);
    } else if (kind == 5) {
        // A depth-only pass has no colour texture, so the depth texture supplies the size.
        RyTexture* texture = ryPass5Colour ? ryPass5Colour : ryPass5Depth;
        if (!texture) {
            RyAssertFail(kSource, 406, "false");
            return;
        }
        // Levels outside 1 to 31 count as the top level; shifting a 32-bit value by 32 or more
        // would be undefined.
        uint32_t level = ryPass5Level > 0 && ryPass5Level < 32 ? uint32_t(ryPass5Level) : 0;
        *width = uint32_t(texture->width) >> level;
        *height = uint32_t(texture->height) >> level;
    }
}

// Rounds the fractional rectangle to pixels, snaps it to multiples of 8, clamps it to the target
// and writes the result back to ryViewportFractions.
void RyViewportApply()
{
    uint32_t tw, th;
    RyRenderTargetSize(ryPassMode, &tw, &th);
    float ftw = float(tw), fth = float(th);
    float* f = ryViewportFractions;
    uint32_t x = ToUnsigned(f[0] * ftw + 0.5f);
    uint32_t y = ToUnsigned(f[1] * fth + 0.5f);
    // The size is the rounded far edge minus the rounded near edge. A rectangle starting at -0.25
    // with width 0.5 on a 1366 pixel target has x clamped to 0 and its far edge at 342, so the
    // width is 342, not 683.
    uint32_t w = ToUnsigned((f[0] + f[2]) * ftw + 0.5f) - x;
    uint32_t h = ToUnsigned((f[1] + f[3]) * fth + 0.5f) - y;
    x &= ~7u;
    y &= ~7u;
    w = (w + 7u) & ~7u;
    h = (h + 7u) & ~7u;
    // The sum is taken in 64 bits because a saturated width would wrap in 32. A target size that
    // is no multiple of 8 leaves an unaligned width here.
    if (uint64_t(x) + w > tw)
        w = tw > x ? tw - x : 0;
    if (uint64_t(y) + h > th)
        h = th > y ? th - y : 0;
    // Later readers of the fractions see the rectangle actually set, not the requested one.
    f[0] = float(x) / ftw;
    f[1] = float(y) / fth;
    f[2] = float(w) / ftw;
    f[3] = float(h) / fth;
    ryDeviceViewport = D3DVIEWPORT9{x, y, w, h, 0.0f, 1.0f};
    if (ryDevice)
        ryLastResult = ryDevice->SetViewport(&ryDeviceViewport);
    ryDeviceRecord.viewport = ryDeviceViewport;
}

// Returns an identity matrix with a subpixel translation, or null when fewer than two samples mean
// no jitter. The matrix is a shared static that the next call overwrites, so use it before calling
// again.
const float* RyJitterMatrix(const RyAccumJitterSource* filter)
{
    static float matrix[16];
    if (!filter || filter->sampleCount < 2)
        return nullptr;
    static const float t2[][2] = {{-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}};
    static const float t3[][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0, -0.5f}};
    static const float t4[][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    static const float t8[][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f},
                                  {-1, 0},       {0, 1},       {1, 0},         {0, -1}};
    static const float t16[][2] = {{-0.5f, 0},    {-0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0},  {0.5f, -0.5f},
                                   {0, -0.5f},    {-0.5f, -0.5f}, {-1, 0},  {-1, 1},      {0, 1},     {1, 1},
                                   {1, 0},        {1, -1},       {0, -1},   {-1, -1}};
    const float(*table)[2] = nullptr;
    int32_t period = 0;
    // Counts 2 and 3 run through tables twice their length, so their offsets repeat after 4 and 6
    // indices. A count without a table, such as 5, keeps a zero offset and still returns a matrix.
    switch (filter->sampleCount) {
    case 2: table = t2; period = 4; break;
    case 3: table = t3; period = 6; break;
    case 4: table = t4; period = 4; break;
    case 8: table = t8; period = 8; break;
    case 16: table = t16; period = 16; break;
    default: break;
    }
    float dx = 0.0f, dy = 0.0f;
    if (table) {
        // The remainder keeps the sign of the index: -3 % 4 is -3, which must not index the table
        // and leaves the offset at zero.
        int32_t r = filter->sampleIndex % period;
        if (r >= 0) {
            dx = table[r][0];
            dy = table[r][1];
        }
    }
    uint32_t tw, th;
    RyRenderTargetSize(ryPassMode, &tw, &th);
    RyMtxSetIdentity(matrix);
    // Row 3 is multiplied by w, so the shift is constant after the perspective divide. Clip space
    // spans 2 across the target, so an offset of 0.5 / width moves the image by a quarter of a
    // pixel.
    matrix[12] = dx / float(tw);
    matrix[13] = dy / float(th);
    return matrix;
}

void RySetRenderTargetKind(int32_t kind)
{
    RySelectPassTarget(kind);
    // Kinds outside 1 to 5 send a zero size with infinite reciprocals, matching what 1 / 0 would
    // give.
    float size[4] = {0.0f, 0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    if (kind >= 1 && kind <= 5) {
        uint32_t tw, th;
        RyRenderTargetSize(kind, &tw, &th);
        size[0] = float(tw);
        size[1] = float(th);
        size[2] = 1.0f / float(tw);
        size[3] = 1.0f / float(th);
    }
    Upload(SEMANTIC_SCREENSIZE, size);
}

// Derives the whole camera from two matrices and uploads it; the jittered path needs this because
// a record's precomputed products lack the offset.
void RySetCameraMatrices(const float view[16], const float projection[16])
{
    RyRenderCamera& cam = ryRenderCamera;
    // memmove allows the caller to pass the arrays of ryRenderCamera itself.
    std::memmove(cam.view, view, sizeof(cam.view));
    std::memmove(cam.projection, projection, sizeof(cam.projection));

    // The translation row of the inverse view is the camera's world position: a view translation
    // of (-1, -2, -3) without rotation gives (1, 2, 3).
    float inverseView[16];
    RyMtxInvert(inverseView, cam.view);
    float w = inverseView[15] != 0.0f ? inverseView[15] : 1.0f;
    cam.position[0] = inverseView[12] / w;
    cam.position[1] = inverseView[13] / w;
    cam.position[2] = inverseView[14] / w;
    cam.position[3] = ryCameraPositionW;
    Upload(SEMANTIC_WORLDCAMPOS, cam.position);

    // Vectors are rows here, so the view comes first in the product.
    D3DXMatrixMultiply(cam.viewProjection, cam.view, cam.projection);
    RyMtxInvert(cam.inverseViewProjection, cam.viewProjection);
    Upload(SEMANTIC_MTXVIEW, cam.view);
    Upload(SEMANTIC_MTXVIEWPROJECTION, cam.viewProjection);

    // Must follow the copies above, since it uploads the stored view and projection.
    MotionVectorUniforms();

    if (ryDrawMode != 6 && !ryShaderConstantsManaged && ryDevice) {
        float transposed[16];
        // Transposed so that each of the four registers holds one matrix column and a shader gets
        // each clip coordinate from one dot product.
        Transpose(transposed, cam.viewProjection);
        ryLastResult = ryDevice->SetVertexShaderConstantF(0, transposed, 4);
    }

    float params[4];
    ProjectionParams(cam.projection, params);
    Upload(SEMANTIC_PROJECTION_PARAMS, params);
    InverseProjection(cam.projection, params);
    Upload(SEMANTIC_INVERSE_PROJECTION_XY, params);
    FrustumParams(cam.projection, params);
    Upload(SEMANTIC_FRUSTUM_PARAMS, params);
}

// Takes the derived values from the record without recomputing them. The matrices and the position
// are sent each time, the three parameter vectors only when they differ from the last ones applied
// here.
void RyApplyCamera(const RyCameraRecord* record)
{
    RyRenderCamera& cam = ryRenderCamera;
    std::memcpy(cam.projection, record->projection, sizeof(cam.projection));
    std::memcpy(cam.view, record->view, sizeof(cam.view));
    std::memcpy(cam.viewProjection, record->viewProjection, sizeof(cam.viewProjection));
    std::memcpy(cam.inverseViewProjection, record->inverseViewProjection, sizeof(cam.inverseViewProjection));
    std::memcpy(cam.position, record->cameraPosition, sizeof(cam.position));
    Upload(SEMANTIC_MTXVIEW, cam.view);
    Upload(SEMANTIC_MTXVIEWPROJECTION, cam.viewProjection);
    Upload(SEMANTIC_WORLDCAMPOS, cam.position);
    auto uploadChanged = [](uint32_t id, const float* value, float* cache) {
        if (std::memcmp(value, cache, 4 * sizeof(float)) != 0) {
            std::memcpy(cache, value, 4 * sizeof(float));
            Upload(id, value);
        }
    };
    uploadChanged(SEMANTIC_PROJECTION_PARAMS, record->projectionParams, cam.cachedProjectionParams);
    uploadChanged(SEMANTIC_INVERSE_PROJECTION_XY, record->inverseProjection, cam.cachedInverseProjection);
    uploadChanged(SEMANTIC_FRUSTUM_PARAMS, record->frustumParams, cam.cachedFrustumParams);
    std::memcpy(ryViewportFractions, record->viewportFractions, sizeof(ryViewportFractions));
    // Must run between the copy and the upload: it snaps the fractions, and the uniform has to
    // describe the snapped rectangle.
    RyViewportApply();
    Upload(SEMANTIC_VIEWPORT_SCALEBIAS, ryViewportFractions);
    MotionVectorUniforms();
}

// The state recorder writes the camera record as its view block.
static_assert(sizeof(RyRsViewBlock) == sizeof(RyCameraRecord), "the view block is the camera record");
// Equal sizes alone would not catch two members that changed places.
static_assert(offsetof(RyRsViewBlock, view) == offsetof(RyCameraRecord, view), "view");
static_assert(offsetof(RyRsViewBlock, viewportFractions) == offsetof(RyCameraRecord, viewportFractions), "viewport");
static_assert(offsetof(RyRsViewBlock, position) == offsetof(RyCameraRecord, cameraPosition), "position");

void RyRenderOpCamera(const RyCameraRecord* record)
{
    RyRenderCamera& cam = ryRenderCamera;
    // Records are compared by address, not content: an equal copy elsewhere is applied again,
    // while one rewritten in place is skipped until lastRecord is cleared.
    if (!record || record == cam.lastRecord)
        return;
    const float* jitter = nullptr;
    if (ryMotionAccumFilter && ryJitterEnabled)
        jitter = RyJitterMatrix(ryMotionAccumFilter);
    if (jitter) {
        float projection[16];
        // Jitter comes after the projection so that its translation acts in clip space.
        D3DXMatrixMultiply(projection, record->projection, jitter);
        RySetCameraMatrices(record->view, projection);
        std::memcpy(ryViewportFractions, record->viewportFractions, sizeof(ryViewportFractions));
        RyViewportApply();
        Upload(SEMANTIC_VIEWPORT_SCALEBIAS, record->viewportFractions);
    } else {
        RyApplyCamera(record);
    }
    cam.lastRecord = record;
}
