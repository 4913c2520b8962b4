/*
 * Stores transforms, material and lights as the application sets them, and brings the OpenGL
 * fixed-function state up to date just before a draw. Setters mostly copy a value and raise a
 * dirty flag, while material colours, shininess and clip planes go to OpenGL at once. SetUpDraw
 * then reads the flags, loads matrices for either pre-transformed or transformed vertices, and
 * calls the apply step for what has changed. The flags describe one OpenGL context, so a draw on
 * another context marks the state groups again first.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Tevra {

using namespace device;

namespace {

constexpr DWORD kTransformView = 2;
constexpr DWORD kTransformProjection = 3;
constexpr DWORD kTransformTexture0 = 16;
constexpr DWORD kTransformWorld = 256;
constexpr DWORD kColourWriteEnable2 = 191;

// Caps Lock switches the wireframe override on; no key-modifier query of the
// platform layer reports it, so the event layer's state is read here.
bool IsCapsLockDown()
{
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

// Unordered (NaN) and equal values both count as unchanged.
bool ColourChanged(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b)
{
    return a.r < b.r || a.r > b.r || a.g < b.g || a.g > b.g || a.b < b.b || a.b > b.b || a.a < b.a || a.a > b.a;
}

} // namespace

// Only stores the matrix and raises flags; OpenGL sees it at the next SetUpDraw that takes the
// transformed branch. A state outside the handled numbers is accepted with D3D_OK and dropped.
HRESULT TvrDirect3DDevice9::SetTransform(DWORD state, const D3DMATRIX* matrix)
{
    if (state == kTransformWorld) {
        CopyOrIdentity(world_, matrix);
        modelviewChanged_ = true;
    } else if (state == kTransformView) {
        CopyOrIdentity(view_, matrix);
        modelviewChanged_ = true;
    } else if (state == kTransformProjection) {
        CopyOrIdentity(projection_, matrix);
        projectionChanged_ = true;
    } else if (state >= kTransformTexture0 && state < kTransformTexture0 + 8) {
        // State 18, for example, writes textureMatrices_[2] and marks texture 2.
        CopyOrIdentity(textureMatrices_[state - kTransformTexture0], matrix);
        dirty_.textureTransforms = true;
        dirty_.texture[state - kTransformTexture0] = 1;
    }
    return D3D_OK;
}

// Texture matrices are stored by SetTransform but not reported here: asking for one gives
// D3DERR_INVALIDCALL and leaves the output untouched.
HRESULT TvrDirect3DDevice9::GetTransform(DWORD state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == kTransformWorld)
        *matrix = world_;
    else if (state == kTransformView)
        *matrix = view_;
    else if (state == kTransformProjection)
        *matrix = projection_;
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    // The order must match the given and stored arrays below. Entry 0, the diffuse colour, is also
    // what SetUpDraw uses as the current colour.
    static const GLenum kNames[4] = {GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR, GL_EMISSION};
    // Null changes nothing in the stored material; it sends the last converted values again, which
    // restores them if other code has altered the OpenGL material.
    if (!material) {
        for (int i = 0; i < 4; ++i)
            GLCalls().Materialfv(GL_FRONT_AND_BACK, kNames[i], glMaterial_[i]);
        GLCalls().Materiali(GL_FRONT_AND_BACK, GL_SHININESS, glShininess_);
        return D3D_OK;
    }
    const D3DCOLORVALUE* given[4] = {&material->Diffuse, &material->Ambient, &material->Specular,
                                     &material->Emissive};
    D3DCOLORVALUE* stored[4] = {&material_.Diffuse, &material_.Ambient, &material_.Specular, &material_.Emissive};
    for (int i = 0; i < 4; ++i) {
        if (!ColourChanged(*given[i], *stored[i]))
            continue;
        *stored[i] = *given[i];
        std::memcpy(glMaterial_[i], given[i], 16);
        GLCalls().Materialfv(GL_FRONT_AND_BACK, kNames[i], glMaterial_[i]);
    }
    if (material->Power == material_.Power)
        return D3D_OK;
    // A NaN power never equals the stored one, so it gets this far on each call and ends as
    // shininess 0.
    material_.Power = material->Power;
    // The conversion saturates, so an out-of-range power gives a defined value.
    const float shininess = std::ceil(material->Power * 0.5f);
    // Power 7 gives 3.5, rounded up to 4. NaN has to be tested first because it fails both range
    // comparisons and would reach the cast. Converting a float outside the int range is undefined
    // in C++, hence the two limits.
    glShininess_ = std::isnan(shininess)               ? 0
                   : shininess >= 2147483647.0f  ? INT_MAX
                   : shininess <= -2147483648.0f ? INT_MIN
                                                 : int(shininess);
    GLCalls().Materiali(GL_FRONT_AND_BACK, GL_SHININESS, glShininess_);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light)
        return D3DERR_INVALIDCALL;
    if (index >= caps_.MaxActiveLights || index >= lightCount_)
        return kTvrE_INVALIDARG;
    lightSet_[index] = 1;
    lights_[index] = *light;
    // The mask has 32 bits, so indices wrap: lights 1 and 33 share bit 1. The modulo also keeps
    // the shift within the width of the type.
    lightsChangedMask_ |= 1u << (index % 32);
    // A changed light that stays enabled reaches OpenGL at the next draw too.
    dirty_.lights = true;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::LightEnable(DWORD index, BOOL enable)
{
    if (index >= caps_.MaxActiveLights || index >= lightCount_)
        return kTvrE_INVALIDARG;
    // Enabling a light that was never set installs a default first: type 3, white diffuse with
    // alpha 0, pointing along +z, all other fields zero. Going through SetLight also records the
    // slot as set, so this happens once per light.
    if (!lightSet_[index]) {
        D3DLIGHT9 light{};
        light.Type = 3;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
        const HRESULT result = SetLight(index, &light);
        if (result != D3D_OK)
            return result;
    }
    const uint8_t on = enable ? 1 : 0;
    if (lightEnabled_[index] != on)
        lightsChangedMask_ |= 1u << (index % 32);
    lightEnabled_[index] = on;
    dirty_.lights = true;
    return D3D_OK;
}


// What a context holds of the device's state (sampler states live in the
// texture objects, which contexts share).
void TvrDirect3DDevice::MarkEveryGroup()
{
    dirty_.depth = dirty_.alphaTest = dirty_.fog = dirty_.stencil = dirty_.depthBounds = dirty_.lights = true;
    dirty_.stageOperations = dirty_.stageStates = dirty_.textureTransforms = true;
    dirty_.lodBias = GLCapsGet(kGLCapLODBias) != 0;
    dirty_.blend = dirty_.depthBias = dirty_.colourWrites = dirty_.programFog = true;
    std::fill(std::begin(dirty_.stage), std::end(dirty_.stage), 1);
    std::fill(std::begin(dirty_.texture), std::end(dirty_.texture), 1);
    // All bits set, so every light counts as changed.
    lightsChangedMask_ = ~0u;
}

// Runs before a draw and fills in record.mode. The matrices come first, because loading a
// modelview or meeting a new vertex format raises the lights flag that is tested near the end.
void TvrDirect3DDevice9::SetUpDraw(DrawRecord& record)
{
    COpenGLStateCache* cache = GLGetStateCache();
    const TvrDeviceSettings& settings = TvrGetDeviceSettings();
    // Each context keeps its own state: the first draw on another one than
    // the last applies it all (the device's first draw has it marked already).
    const uint64_t serial = cache ? cache->GetSerial() : 0;
    // Serial 0 stands for having no state cache.
    if (serial != appliedCache_) {
        if (appliedCache_)
            MarkEveryGroup();
        appliedCache_ = serial;
    }
    if (IsPreTransformed(record.fvf)) {
        // viewportMode_ tells which set-up the matrix stacks hold: 1 for pre-transformed vertices,
        // 2 for transformed ones. While it matches, repeated 2-D draws leave the matrices alone.
        if (viewportMode_ != 1) {
            const float w = float(targetWidth_);
            const float h = float(targetHeight_);
            GLCalls().MatrixMode(GL_PROJECTION);
            GLCalls().LoadIdentity();
            GLCalls().MatrixMode(GL_MODELVIEW);
            GLCalls().LoadIdentity();
            // OpenGL applies the last call first, so a vertex is moved and then scaled. On a
            // 64-pixel target without the offset, x = 0 becomes (0 - 32) * 2/64 = -1 and x = 64
            // becomes 1; the negative y scale puts row 0 at the top.
            GLCalls().Scalef(2.0f / w, -2.0f / h, 1.0f);
            GLCalls().Translatef(-0.5f * w, -0.5f * h, 0.0f);
            if (settings.autoHalfPixelOffsetOn2D)
                GLCalls().Translatef(0.499f, 0.499f, 0.0f);
            if (cache) {
                cache->SetViewport(0, 0, GLsizei(targetWidth_), GLsizei(targetHeight_));
                cache->SetEnable(GL_LIGHTING, false);
            }
            // Lighting is off in this mode. Going back to transformed drawing reloads the
            // modelview, which raises the flag again.
            dirty_.lights = false;
            viewportMode_ = 1;
            ApplyViewport();
        }
    } else {
        if (viewportMode_ != 2) {
            // The 2-D set-up overwrote both matrix stacks, so both are reloaded even if no
            // SetTransform call came in between.
            modelviewChanged_ = true;
            projectionChanged_ = true;
            SetViewport(nullptr);
            // Stored after the SetViewport call, so the value 2 stands whatever that call does to
            // the mode.
            viewportMode_ = 2;
        }
        const bool correct = settings.useCorrectTransformations;
        if (modelviewChanged_) {
            GLCalls().MatrixMode(GL_MODELVIEW);
            if (correct) {
                // Direct3D's row-vector matrices have the same memory layout as OpenGL's
                // column-major ones, so no transpose is needed. Multiplying world in last makes a
                // vertex meet world before view.
                GLCalls().LoadMatrixf(&view_.m[0][0]);
                GLCalls().MultMatrixf(&world_.m[0][0]);
            } else {
                GLCalls().LoadMatrixf(&world_.m[0][0]);
            }
            modelviewChanged_ = false;
            // OpenGL transforms a light's position by the modelview current when it is specified,
            // so a new modelview calls for the lights to be sent again.
            dirty_.lights = true;
        }
        if (projectionChanged_) {
            GLCalls().MatrixMode(GL_PROJECTION);
            GLCalls().LoadMatrixf(&projection_.m[0][0]);
            // Here the modelview holds world alone, so view joins the projection stack and is
            // applied ahead of the projection.
            if (!correct)
                GLCalls().MultMatrixf(&view_.m[0][0]);
            GLCalls().MatrixMode(GL_MODELVIEW);
            projectionChanged_ = false;
        }
        // Must come before lastFVF_ is overwritten below.
        if (record.fvf != lastFVF_)
            dirty_.lights = true;
        ApplyViewport();
    }
    static const GLenum kModes[7] = {0, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                     GL_TRIANGLE_FAN};
    // Types 1 to 6 index the table, so 4 gives GL_TRIANGLES; larger values fall back to 0.
    record.mode = record.type < 7 ? kModes[record.type] : 0;
    lastFVF_ = record.fvf;
    COpenGLProfiler::Get().CountPrimitives(record.mode, record.vertexCount);

    const bool diffuse = (record.fvf & 0x040) != 0;
    const bool lighting = renderStates_[D3DRS_LIGHTING] != 0;
    const DWORD source = renderStates_[D3DRS_DIFFUSEMATERIALSOURCE];
    if (cache) {
        // Bit 0x040 means the vertices carry a diffuse colour. If they do and vertex colours are
        // enabled, the current colour is set only for lit drawing with source 0, the material.
        // Otherwise it is the material's diffuse for source 0 and white for other sources.
        if (renderStates_[D3DRS_COLORVERTEX] && diffuse) {
            if (lighting && source == 0)
                cache->SetColor(glMaterial_[0][0], glMaterial_[0][1], glMaterial_[0][2], glMaterial_[0][3]);
        } else if (source == 0) {
            cache->SetColor(glMaterial_[0][0], glMaterial_[0][1], glMaterial_[0][2], glMaterial_[0][3]);
        } else {
            cache->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    // The colour masks reach OpenGL when set; here only for a new context.
    if (dirty_.colourWrites) {
        // Cleared before the SetRenderState calls, so a flag they might raise would not be lost.
        dirty_.colourWrites = false;
        SetRenderState(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
        if (GLCapsGet(kGLCapDrawBuffers2)) {
            SetRenderState(D3DRS_COLORWRITEENABLE1, renderStates_[D3DRS_COLORWRITEENABLE1]);
            SetRenderState(kColourWriteEnable2, renderStates_[kColourWriteEnable2]);
            SetRenderState(D3DRS_COLORWRITEENABLE3, renderStates_[D3DRS_COLORWRITEENABLE3]);
        }
    }
    if (settings.forceWireframe && cache)
        cache->SetPolygonMode(IsCapsLockDown() ? GL_LINE : GL_FILL);
    // Each step runs only for its flag: an unchanged draw checks the flags alone.
    if (settings.forceNoFog || (useProgrammablePath_ ? dirty_.programFog : dirty_.fog))
        ApplyFog();
    // Without a cache the flag stays up, so the work waits for a draw that has one; blending below
    // does the same.
    if (dirty_.depthBias && cache) {
        dirty_.depthBias = false;
        ApplyDepthBias();
    }
    if (dirty_.blend && cache) {
        dirty_.blend = false;
        ApplyBlendState();
    }
    if (dirty_.alphaTest)
        ApplyAlphaTestState();
    if (dirty_.depth || dirty_.depthBounds)
        ApplyDepthState();
    // Two-sided stencil depends on which winding is the front, so a changed front face repeats the
    // step even with the flag down.
    if (dirty_.stencil || (renderStates_[D3DRS_STENCILENABLE] && renderStates_[D3DRS_TWOSIDEDSTENCILMODE] &&
                           stencilWinding_ != frontFace_))
        ApplyStencil();
    if (dirty_.lights)
        ApplyLights();
    // Called for every draw, with whether the vertices carry diffuse (0x040) and specular (0x080)
    // colours.
    ApplyTextureStages((record.fvf & 0x040) != 0, (record.fvf & 0x080) != 0);
}


// OpenGL transforms a plane by the inverse of the modelview current at the call. The view matrix
// is therefore loaded for fixed-function drawing, which makes the plane a world-space one, and
// identity for the programmable path, which takes it as given. Push and pop keep the draw's own
// modelview intact.
HRESULT TvrDirect3DDevice9::SetClipPlane(DWORD index, const float* plane)
{
    if (!plane)
        return D3DERR_INVALIDCALL;
    GLint limit = 0;
    GLCalls().GetIntegerv(GL_MAX_CLIP_PLANES, &limit);
    // An index past the OpenGL limit is ignored yet reported as success. The clamp stops a
    // negative limit from turning into a huge unsigned number.
    if (index >= DWORD(std::max(limit, 0)))
        return D3D_OK;
    const GLdouble equation[4] = {plane[0], plane[1], plane[2], plane[3]};
    GLCalls().MatrixMode(GL_MODELVIEW);
    GLCalls().PushMatrix();
    if (useProgrammablePath_)
        GLCalls().LoadIdentity();
    else
        GLCalls().LoadMatrixf(&view_.m[0][0]);
    GLCalls().ClipPlane(GL_CLIP_PLANE0 + index, equation);
    GLCalls().PopMatrix();
    return D3D_OK;
}

} // namespace Tevra
