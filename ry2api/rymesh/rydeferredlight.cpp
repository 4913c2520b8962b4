/*
 * Renders lights for a deferred frame through Direct3D 9, either as shading or as a separate
 * shadow term. Point and spot lights first mark their volume in the stencil and then draw the same
 * volume with the light's program; directional lights draw a screen quad, or a box for grid
 * shadows. Shading that follows a resolved shadow term skips the shadow map and shadow constants.
 * Spot frusta are written into a ring of shared box meshes, so the marking draw must build one and
 * the second draw must reuse it before another spot volume is built. Both passes end by unbinding
 * their texture stages.
 */
#include "ry2api/rymesh/rydeferredlight.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

// The box to be filled next; the one built last sits just behind it.
int32_t rySpotVolumeRingIndex = 0;

namespace {

constexpr DWORD kFourCCGet4 = 0x34544547u; // "GET4": four-sample depth fetch
constexpr DWORD kFourCCGet1 = 0x31544547u; // "GET1": four-sample fetch off
constexpr int32_t kDirectional = 0, kPoint = 1, kSpot = 2;
constexpr int32_t kCubeKind = 3, kGridKind = 5;
constexpr uint32_t kShadowMapStage = 4, kNoiseStage = 8, kLastStage = 8;
// The shading block fills registers 180 to 186 at its longest, right up to the common constant at
// 187.
constexpr uint32_t kLightRegister = 180, kLightCommonRegister = 187, kShadowRegister = 150;
constexpr uint32_t kWorldRegister = 39;

bool IsVolume(const RyLightRenderRecord* light) { return light->type == kPoint || light->type == kSpot; }

// Register i of a matrix constant is column i of the row-vector matrix.
void UploadWorld(const float m[16])
{
    if (!ryDevice)
        return;
    float transposed[16];
    // Transposing moves the translation m[12] to m[14] into the w lanes of registers 39 to 41.
    RyMtxTranspose(transposed, m);
    ryLastResult = ryDevice->SetVertexShaderConstantF(kWorldRegister, transposed, 4);
}

// The unit sphere scaled to the light's range at its position.
void PointWorld(const RyLightRenderRecord* light, float m[16])
{
    // With range 10 at (1, 2, 3), the sphere's vertex (0, 0, 1) lands at (1, 2, 13).
    RyMtxSetIdentity(m);
    m[0] = m[5] = m[10] = light->attenuationEnd;
    m[12] = light->position[0];
    m[13] = light->position[1];
    m[14] = light->position[2];
}

// A box enclosing the light's first shadow view: the orthographic extent
// without the border, from the view's near plane to 1000 units past its far
// plane, placed by the inverse of the view.
bool GridWorld(const RyLightRenderRecord* light, float m[16])
{
    const RyShadowCascade* view = light->cascades.array && light->cascades.count > 0 ? light->cascades.array[0] : nullptr;
    // These three terms are divisors below. On false, m is left as the caller set it.
    if (!view || view->projection[0] == 0.0f || view->projection[5] == 0.0f || view->projection[10] == 0.0f)
        return false;
    const float* p = view->projection;
    // Shrinks the extent to the part inside the border: 32 border texels give 1024 / 1088, about
    // 0.94.
    const float border = 1024.0f / (1024.0f + 2.0f * view->borderTexels);
    const float width = 2.0f / p[0] * border;
    const float height = 2.0f / p[5] * border;
    // Solves the projection for depth 0 here and depth 1 on the next line. With p[10] = 0.01 and
    // p[14] = -0.1, near is 10 and far is 110, extended to 1110.
    const float nearZ = -p[14] / p[10];
    const float farZ = (1.0f - p[14]) / p[10] + 1000.0f;
    float box[16];
    RyMtxSetIdentity(box);
    box[0] = width;
    box[5] = height;
    box[10] = farZ - nearZ;
    // Puts the box's centre midway between the planes, 560 in that example, with a depth of 1100.
    box[14] = 0.5f * (nearZ + farZ);
    float inverseView[16];
    RyMtxInvertRigid(inverseView, view->lightView);
    // Row vectors apply the left matrix first: the box is sized in view space, then carried to
    // world space.
    RyMtxMulFull(m, box, inverseView);
    return true;
}

// The shadow map a light's programs read at stage 4: cube maps always hold
// colour-packed depth; the atlas's colour target when the device's shadow
// depth is packed in colour (or colour shadow maps are on), else its depth.
RyTexture* ShadowMapOf(const RyDeferredFilter* filter, const RyLightRenderRecord* light)
{
    if (light->type == kPoint && light->shadowKind == kCubeKind)
        return filter->cubeColour ? filter->cubeColour : filter->noShadowCube;
    const bool colour = ryColourShadowMapMode == 1 || ryShaderPreambleInputs.shadowDepthFormat == 1;
    RyTexture* map = colour ? filter->shadowColour : filter->shadowDepth;
    // Falls back to the other target when the preferred one is missing, and to the placeholder
    // when neither exists.
    if (!map)
        map = colour ? filter->shadowDepth : filter->shadowColour;
    return map ? map : filter->noShadowTarget;
}

// Binding and unbinding both test this, so its inputs must not change between the two, or the
// fetch mode would stay on.
bool AtiFetch()
{
    return ryDeviceRecord.gpuVendorId == RY_GPU_VENDOR_ATI && ryDeviceRecord.shadowFilterMode == 1 && ryDevice;
}

void BindShadowMap(const RyDeferredFilter* filter, const RyLightRenderRecord* light)
{
    RyTexBindStage(kShadowMapStage, ShadowMapOf(filter, light));
    if (AtiFetch()) {
        ryLastResult = ryDevice->SetSamplerState(kShadowMapStage, D3DSAMP_MIPMAPLODBIAS, kFourCCGet4);
        // The sampler state went straight to the device, so the cached sampler for this stage no
        // longer describes it.
        RyPackedSamplerInvalidate(kShadowMapStage);
    }
}

// Without soft shadows the stage is emptied. Soft shadows without noise still get a texture, the
// neutral one.
void BindNoise(const RyLightRenderRecord* light)
{
    RyTexBindStage(kNoiseStage, light->softShadows
                                    ? (light->noise ? RyDeferredNoiseTexture : RyDeferredNeutralTexture)
                                    : nullptr);
}

void UnbindStages()
{
    for (uint32_t stage = 0; stage <= kLastStage; ++stage)
        RySetTexture(stage, nullptr);
    // Texture binding does not undo the four-sample mode, so it is switched off explicitly.
    // Otherwise later draws using stage 4 would inherit it.
    if (AtiFetch()) {
        ryLastResult = ryDevice->SetSamplerState(kShadowMapStage, D3DSAMP_MIPMAPLODBIAS, kFourCCGet1);
        RyPackedSamplerInvalidate(kShadowMapStage);
    }
}

// The light's shading block (position or direction, colour, factors, then
// the spot matrix) and the specular range.
void UploadShading(const RyLightRenderRecord* light)
{
    if (!ryDevice)
        return;
    // Rows 0 to 2 carry three vectors with a scalar packed into each w lane; rows 3 to 6 hold the
    // spot matrix.
    float shading[7][4] = {};
    std::memcpy(shading[0], light->lightingVector, sizeof(light->lightingVector));
    shading[0][3] = light->attenuationScale;
    std::memcpy(shading[1], light->shadingColour, sizeof(light->shadingColour));
    shading[1][3] = light->attenuationBias;
    std::memcpy(shading[2], light->shaderIntensities, sizeof(light->shaderIntensities));
    shading[2][3] = float(light->zeroWord);
    std::memcpy(shading[3], light->spotTextureMatrix, sizeof(light->spotTextureMatrix));
    // Spot lights send all seven rows. Other lights send three, leaving registers 183 to 186 as
    // they were.
    ryLastResult = ryDevice->SetPixelShaderConstantF(kLightRegister, shading[0], light->type == kSpot ? 7 : 3);
    static const float kCommon[4] = {20.0f, 0.0f, 0.0f, 0.0f};
    ryLastResult = ryDevice->SetPixelShaderConstantF(kLightCommonRegister, kCommon, 1);
}

// The blend mode afresh: the state presets change blending past the mesh
// code's blend-mode record.
void Blend(uint32_t mode)
{
    RySetBlendMode(0, 0);
    RySetBlendMode(mode, 0);
}

// The light's volume: the sphere for a point light, a fresh frustum for a
// spot light (reuse hands back the frustum of the marking draw).
RyRenderMesh* VolumeOf(const RyLightRenderRecord* light, bool reuse)
{
    if (light->type == kPoint)
        return ryPostFilterMeshes.sphere;
    float frame[16];
    RyDeferredSpotFrame(light, frame);
    // With reuse set, these arguments are ignored and the box built last is returned, so no other
    // spot volume may be built in between.
    return RySpotVolumeBuild(frame, light->spotConeAngle, light->spotAspect, light->attenuationEnd,
                             light->spotReferenceDistance, reuse, nullptr);
}

// A missing mesh draws nothing, so callers pass volume meshes on without testing them.
void DrawMesh(RyRenderMesh* mesh)
{
    if (mesh)
        RyRenderMeshDraw(mesh, 0);
}

// Marks the pixels inside a volume in the stencil (colour writes off).
void MarkStencil(RyRenderMesh* mesh)
{
    RySetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ryMeshDrawValues.colourWritesOff = 1;
    RyClear(0x800, 0, 1.0f, nullptr, 0);
    RyRenderStatePreset(2);
    RyStencilPreset(1);
    RyDeferredProgramBind(RyShaderProgramGet(ryScreenPrograms.volumeFlatColour[0]));
    DrawMesh(mesh);
    // Restores all four colour channels rather than the previous mask. The flag in
    // ryMeshDrawValues has to be changed along with the device state.
    RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
    ryMeshDrawValues.colourWritesOff = 0;
}

void BindInputs(const RyDeferredFilter* filter)
{
    RyTexBindStage(0, filter->sceneDepth);
    RyTexBindStage(1, filter->materialValues);
    RyTexBindStage(2, filter->sceneNormals);
}

// An index outside the table gives null instead of reading past it.
RyShaderProgram* ProgramAt(int32_t index)
{
    return index >= 0 && index < RY_DEFERRED_PROGRAMS ? RyDeferredLightPrograms[index] : nullptr;
}

} // namespace

// Inverting the light-space matrix gives the light's placement in the world. The rigid inverse is
// correct only for rotation plus translation.
void RyDeferredSpotFrame(const RyLightRenderRecord* light, float frame[16])
{
    RyMtxInvertRigid(frame, light->lightSpaceMatrix);
}

void RySpotVolumeCorners(const float frame[16], float fovDegrees, float aspect, float farDistance,
                         float nearDistance, const float* clipPlane, float out[8][3])
{
    // Converts half the field of view to a 16-bit angle with 65536 units per turn: 90 degrees
    // gives 45 * 182.04445, which is 8192.
    const int32_t a = int16_t(int32_t(fovDegrees * 0.5f * 182.04445f));
    // Adding a quarter turn, 0x4000, to the sine's argument yields the cosine, so t is the tangent
    // of the half angle.
    const float c = RySinAngle(a + 0x4000);
    const float t = c != 0.0f ? RySinAngle(a) / c : 0.0f;
    const float y = t * farDistance;
    const float x = y * aspect;
    // Scales the far corners down to the near plane. With t = 1, aspect 1, far 10 and near 2, far
    // corners lie at 10 and near ones at 2. A far distance of 0 collapses the near corners onto
    // the axis.
    const float k = farDistance != 0.0f ? nearDistance / farDistance : 0.0f;
    // Corners 0 to 3 are far and 4 to 7 near, and corner i shares an edge with i + 4. The clipping
    // below depends on this order.
    const float local[8][3] = {{-x, -y, farDistance},          {-x, y, farDistance},
                               {x, y, farDistance},            {x, -y, farDistance},
                               {-k * x, -k * y, nearDistance}, {-k * x, k * y, nearDistance},
                               {k * x, k * y, nearDistance},   {k * x, -k * y, nearDistance}};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = local[i][0] * frame[j] + local[i][1] * frame[4 + j] + local[i][2] * frame[8 + j] +
                        frame[12 + j];
    if (!clipPlane)
        return;
    auto side = [clipPlane](const float* p) {
        return clipPlane[0] * p[0] + clipPlane[1] * p[1] + clipPlane[2] * p[2] + clipPlane[3];
    };
    for (int i = 0; i < 4; ++i) {
        const float f = side(out[i]);
        const float n = side(out[i + 4]);
        // Handles only edges whose far end is in front of the plane and whose near end is behind
        // it; other edges keep their corners. The signs also make f - n positive.
        if (f > 0.0f && n < 0.0f) {
            // The fraction of the way from far to near at which the edge meets the plane: f = 3
            // and n = -1 give 0.75. The near corner moves to that point.
            const float s = f / (f - n);
            for (int j = 0; j < 3; ++j)
                out[i + 4][j] = out[i][j] + (out[i + 4][j] - out[i][j]) * s;
        }
    }
}

RyRenderMesh* RySpotVolumeBuild(const float frame[16], float fovDegrees, float aspect, float farDistance,
                                float nearDistance, bool reuse, const float* clipPlane)
{
    // Adding the ring size before subtracting keeps the index from going negative when the next
    // box is 0.
    if (reuse)
        return ryPostFilterMeshes.boxes[(rySpotVolumeRingIndex + RY_POST_BOX_MESHES - 1) % RY_POST_BOX_MESHES];
    RyRenderMesh* mesh = ryPostFilterMeshes.boxes[rySpotVolumeRingIndex];
    // Advances before the mesh is checked, so a following reuse call returns this same mesh even
    // if it could not be filled.
    rySpotVolumeRingIndex = (rySpotVolumeRingIndex + 1) % RY_POST_BOX_MESHES;
    if (!mesh || !mesh->buffers || mesh->bufferCount == 0 || !mesh->buffers[0].buffer)
        return mesh;
    float corners[8][3];
    RySpotVolumeCorners(frame, fovDegrees, aspect, farDistance, nearDistance, clipPlane, corners);
    RyVertexBuffer* vb = mesh->buffers[0].buffer;
    // Eight positions of three floats, the buffer's first element.
    if (vb->vertexCount < 8 || vb->stride < 3 * sizeof(float))
        return mesh;
    // If the lock fails, the mesh is still returned and its vertices are not updated.
    if (uint8_t* bytes = RyVertexBufferLock(vb)) {
        // Steps by the buffer's stride and writes 12 bytes per vertex, leaving any other elements
        // untouched.
        for (int i = 0; i < 8; ++i)
            std::memcpy(bytes + size_t(i) * vb->stride, corners[i], sizeof(corners[i]));
        RyVertexBufferUnlock(vb);
    }
    vb->data = nullptr;
    return mesh;
}

void RyDeferredLightDraw(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool shadowed, bool resolved)
{
    if (!filter || !light || light->type < kDirectional || light->type > kSpot)
        return;
    RyRenderStatePreset(0);
    float world[16];
    // Only the point light's sphere needs a world matrix. The spot frustum's corners are already
    // in world space, so identity serves there.
    if (light->type == kPoint)
        PointWorld(light, world);
    else
        RyMtxSetIdentity(world);
    UploadWorld(world);
    RySetCameraMatrices(light->cameraView, light->cameraProjection);

    const bool volume = IsVolume(light);
    // Builds the spot frustum for the marking draw; the shading draw below picks up the same box
    // through reuse.
    RyRenderMesh* mesh = volume ? VolumeOf(light, false) : nullptr;
    if (volume)
        MarkStencil(mesh);

    const RyDeferredLightKey key = RyDeferredLightKeyOf(light);
    const int32_t index = shadowed ? RyDeferredShadowedIndex(key, resolved) : RyDeferredUnshadowedIndex(key);
    RyDeferredProgramBind(ProgramAt(index));

    UploadShading(light);
    // Shadow constants, map and noise are needed only when this draw evaluates the shadow itself,
    // not when the term was resolved beforehand.
    if (shadowed && !resolved)
        RyLightRecordUpload(light, kShadowRegister);

    BindInputs(filter);
    RySetTexture(3, nullptr);
    if (shadowed && !resolved)
        BindShadowMap(filter, light);
    else
        RySetTexture(kShadowMapStage, nullptr);
    RyTexBindStage(5, filter->luminanceTarget);
    RyTexBindStage(6, filter->sceneAlbedo);
    RySetTexture(7, nullptr); // the records carry no projected texture
    if (shadowed && !resolved)
        BindNoise(light);

    if (volume)
        RyStencilPreset(2);
    else
        RyRenderStatePreset(0);
    // Has to follow the presets above, since they change blending.
    Blend(2);

    if (volume) {
        DrawMesh(light->type == kPoint ? mesh : VolumeOf(light, true));
        // Puts the stencil preset back so that the marks do not affect later draws.
        RyStencilPreset(0);
    } else {
        RyViewScreenQuadDraw();
    }
    UnbindStages();
}

// Writes one light's shadow term, to be followed by RyDeferredLightDraw with resolved set. A spot
// light handled by both passes takes two boxes from the ring, as each pass builds its own.
void RyDeferredShadowResolve(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first)
{
    if (!filter || !light || light->type < kDirectional || light->type > kSpot)
        return;
    RyRenderStatePreset(0);
    const bool grid = light->type == kDirectional && light->shadowKind == kGridKind;
    float world[16];
    RyMtxSetIdentity(world);
    // Stays false when the grid light has no usable shadow view. The light is then drawn with the
    // screen quad and without a stencil volume.
    bool gridBox = false;
    if (light->type == kPoint)
        PointWorld(light, world);
    else if (grid)
        gridBox = GridWorld(light, world);
    // For a directional light without a box, the world registers keep their earlier contents.
    if (light->type != kDirectional || gridBox)
        UploadWorld(world);
    RySetCameraMatrices(light->cameraView, light->cameraProjection);

    // Point lights are marked by their sphere, spot lights by their frustum
    // and grid shadows by the box about their shadow view.
    const bool volume = IsVolume(light) || gridBox;
    RyRenderMesh* mesh = nullptr;
    if (light->type == kPoint)
        mesh = ryPostFilterMeshes.sphere;
    else if (light->type == kSpot)
        mesh = VolumeOf(light, false);
    else if (gridBox)
        mesh = ryPostFilterMeshes.cube;
    if (volume)
        MarkStencil(mesh);

    RyDeferredProgramBind(ProgramAt(RyDeferredShadowTermIndex(RyDeferredLightKeyOf(light))));

    BindInputs(filter);
    // Stages this pass does not fill are emptied, so nothing left by an earlier draw stays bound.
    RySetTexture(3, nullptr);
    BindShadowMap(filter, light);
    RySetTexture(5, nullptr);
    RySetTexture(6, nullptr);
    RySetTexture(7, nullptr);
    BindNoise(light);

    if (volume)
        RyStencilPreset(2);
    else
        RyRenderStatePreset(0);
    // The blend mode depends on the caller's flag alone, so first must be passed correctly for
    // each light.
    Blend(first ? 0 : 17);
    RyLightRecordUpload(light, kShadowRegister);

    if (volume)
        DrawMesh(light->type == kSpot ? VolumeOf(light, true) : mesh);
    else
        RyViewScreenQuadDraw();
    // Unlike the lighting pass, this one also returns to render-state preset 0 before leaving.
    RyRenderStatePreset(0);
    if (volume)
        RyStencilPreset(0);
    UnbindStages();
}
