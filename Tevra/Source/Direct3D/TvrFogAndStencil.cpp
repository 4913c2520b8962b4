#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <cmath>
#include <limits>

namespace Tevra {

using namespace device;

namespace {


// Fog modes of the table and vertex fog states.
constexpr DWORD kFogExp = 1;
constexpr DWORD kFogExp2 = 2;
constexpr DWORD kFogLinear = 3;

GLenum StencilOpToGL(DWORD operation)
{
    switch (operation) {
    case 1: return GL_KEEP;
    case 2: return GL_ZERO;
    case 3: return GL_REPLACE;
    case 4: return GL_INCR;
    case 5: return GL_DECR;
    case 6: return GL_INVERT;
    case 7: return GLCapsGet(kGLCapStencilWrap) ? GL_INCR_WRAP : GL_INCR;
    case 8: return GLCapsGet(kGLCapStencilWrap) ? GL_DECR_WRAP : GL_DECR;
    default: return GL_KEEP;
    }
}

} // namespace

void TvrDirect3DDevice::ApplyFog()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    GLDispatch& gl = GLCalls();
    // Converted only when fog is set: most draws change none of it.
    float colour[4];

    if (TvrGetDeviceSettings().forceNoFog) {
        cache->SetEnable(GL_FOG, false);
        return;
    }
    if (useProgrammablePath_) {
        // Set again only after a fixed-function draw's fog, a fog state or the shader changed.
        if (!dirty_.programFog)
            return;
        dirty_.programFog = false;
        ColourToFloats(renderStates_[D3DRS_FOGCOLOR], colour);
        // The vertex program writes the fog factor itself: linear fog from 1 down to 0 passes it on.
        // Only with the fog state on: a program's fog output may be an
        // ordinary varying (the compile bridge maps TEXCOORD8 onto it).
        if (renderStates_[D3DRS_FOGENABLE] && vertexShader_ &&
            (vertexShader_->GetFixedFunctionFlags() & kTvrShaderOutputFog)) {
            cache->SetEnable(GL_FOG, true);
            gl.Fogi(GL_FOG_MODE, GL_LINEAR);
            gl.Fogfv(GL_FOG_COLOR, colour);
            gl.Fogf(GL_FOG_START, 1.0f);
            gl.Fogf(GL_FOG_END, 0.0f);
            fogPath_ = kFogLinear;
        } else {
            cache->SetEnable(GL_FOG, false);
            fogPath_ = 0;
        }
        // The next fixed-function draw applies its own fog again.
        dirty_.fog = true;
        return;
    }
    if (!dirty_.fog)
        return;
    dirty_.programFog = true;
    ColourToFloats(renderStates_[D3DRS_FOGCOLOR], colour);
    if (!renderStates_[D3DRS_FOGENABLE]) {
        cache->SetEnable(GL_FOG, false);
        fogPath_ = 0;
        dirty_.fog = false;
        return;
    }

    const bool fogCoordinates = GLCapsGet(kGLCapFogCoord) != 0;
    const DWORD table = renderStates_[D3DRS_FOGTABLEMODE];
    const DWORD vertex = renderStates_[D3DRS_FOGVERTEXMODE];
    const bool perVertex = table == 0 && vertex == 0;
    cache->SetEnable(GL_FOG, true);
    if (!fogCoordinates && perVertex) {
        // Per-vertex fog then comes from the fog texture (SetFogCoordinates).
        cache->SetEnable(GL_FOG, false);
        fogPath_ = 0;
    }

    const float start = BitsFloat(renderStates_[D3DRS_FOGSTART]);
    float end = BitsFloat(renderStates_[D3DRS_FOGEND]);
    // Linear fog needs an end beyond its start.
    if (start == end && (table == kFogLinear || vertex == kFogLinear))
        end = std::nextafter(start, std::numeric_limits<float>::infinity());
    gl.Fogfv(GL_FOG_COLOR, colour);
    gl.Fogf(GL_FOG_START, start);
    gl.Fogf(GL_FOG_END, end);
    gl.Fogf(GL_FOG_DENSITY, BitsFloat(renderStates_[D3DRS_FOGDENSITY]));
    SetFogColour(colour);

    if (perVertex) {
        if (fogCoordinates) {
            // The fog coordinate is the factor from the specular alpha: 0 clear, 1 full fog.
            fogPath_ = kFogLinear;
            gl.Fogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
            gl.Fogi(GL_FOG_MODE, GL_LINEAR);
            gl.Fogf(GL_FOG_START, 0.0f);
            gl.Fogf(GL_FOG_END, 1.0f);
        }
    } else {
        GLenum mode = 0;
        if (table == kFogExp || vertex == kFogExp) {
            fogPath_ = kFogExp;
            mode = GL_EXP;
        } else if (table == kFogExp2 || vertex == kFogExp2) {
            fogPath_ = kFogExp2;
            mode = GL_EXP2;
        } else if (table == kFogLinear || vertex == kFogLinear) {
            fogPath_ = kFogLinear;
            mode = GL_LINEAR;
        }
        if (mode) {
            // Fog by distance again after a per-vertex fog draw.
            if (fogCoordinates)
                gl.Fogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
            gl.Fogi(GL_FOG_MODE, GLint(mode));
        }
    }
    dirty_.fog = false;
}

void TvrDirect3DDevice::ApplyDepthBias()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    const float bias = BitsFloat(renderStates_[D3DRS_DEPTHBIAS]);
    const float slope = BitsFloat(renderStates_[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias == 0.0f && slope == 0.0f) {
        cache->SetEnable(GL_POLYGON_OFFSET_FILL, false);
        return;
    }
    cache->SetEnable(GL_POLYGON_OFFSET_FILL, true);
    GLCalls().PolygonOffset(slope, bias * depthBiasScale_);
}

void TvrDirect3DDevice::ApplyStencil()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    const bool enabled = renderStates_[D3DRS_STENCILENABLE] != 0;
    const bool twoSided = renderStates_[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // The faces of two-sided stencil follow the winding CULLMODE records.
    const bool windingChanged = enabled && twoSided && stencilWinding_ != frontFace_;
    if (!dirty_.stencil && !windingChanged)
        return;
    dirty_.stencil = false;
    stencilWinding_ = frontFace_;
    cache->SetEnable(GL_STENCIL_TEST, enabled);
    if (!enabled)
        return;
    GLDispatch& gl = GLCalls();
    const GLint reference = GLint(renderStates_[D3DRS_STENCILREF]);
    const GLuint mask = renderStates_[D3DRS_STENCILMASK];
    const GLenum function = CompareFuncToGL(renderStates_[D3DRS_STENCILFUNC]);
    const GLenum fail = StencilOpToGL(renderStates_[D3DRS_STENCILFAIL]);
    const GLenum depthFail = StencilOpToGL(renderStates_[D3DRS_STENCILZFAIL]);
    const GLenum pass = StencilOpToGL(renderStates_[D3DRS_STENCILPASS]);
    if (!twoSided) {
        cache->SetStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
        gl.StencilFunc(function, reference, mask);
        gl.StencilOp(fail, depthFail, pass);
        return;
    }
    if (!GLCapsGet(kGLCapSeparateStencil))
        return;
    GLenum first = GL_BACK, second = GL_BACK;
    if (frontFace_ == GL_CW) {
        first = GL_FRONT;
        second = GL_BACK;
    } else if (frontFace_ == GL_CCW) {
        first = GL_BACK;
        second = GL_FRONT;
    }
    cache->SetStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
    gl.StencilFuncSeparate(first, function, reference, mask);
    gl.StencilFuncSeparate(second, CompareFuncToGL(renderStates_[D3DRS_CCW_STENCILFUNC]), reference, mask);
    gl.StencilOpSeparate(first, fail, depthFail, pass);
    gl.StencilOpSeparate(second, StencilOpToGL(renderStates_[D3DRS_CCW_STENCILFAIL]),
                         StencilOpToGL(renderStates_[D3DRS_CCW_STENCILZFAIL]),
                         StencilOpToGL(renderStates_[D3DRS_CCW_STENCILPASS]));
}

} // namespace Tevra
