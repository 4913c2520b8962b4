/*
 * Translates the render states, lights and fog held by the Direct3D 9 device into fixed-function
 * OpenGL, mostly through the state cache from Cache(). The alpha test, depth and light methods act
 * on flags in dirty_ and clear them, while blending is sent again on each call. Fog has two
 * routes: the fog coordinate array where it exists, otherwise a 256-texel 1-D texture on unit 1.
 * On the texture route SetFogColour has to build the texture before SetFogCoordinates binds it,
 * and DisableFogCoordinates switches the array off and returns to unit 0.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <algorithm>
#include <cstring>

namespace Tevra {

using namespace device;

namespace {


// 'NVDB' in the adaptive-tessellation X state switches the depth-bounds test on.
constexpr DWORD kDepthBoundsCode = 0x4244564E;

// Half of Phi in degrees: 180 / pi / 2.
constexpr float kPhiToCutoff = 28.647888f;

// Factor 1 is Direct3D's zero and reaches GL_ZERO through the default, as do 0, 12, 13 and larger
// numbers, so OpenGL is never handed an invalid factor.
GLenum BlendFactorToGL(DWORD factor)
{
    switch (factor) {
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
    }
}

// Operation 1 is Direct3D's add; it shares the default with 0 and unknown numbers.
GLenum BlendOpToGL(DWORD operation)
{
    switch (operation) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The texture route is a fallback: it is refused when fog coordinates exist, even if both texture
// capabilities are there.
bool HasFogTexturePath()
{
    return !GLCapsGet(kGLCapFogCoord) && GLCapsGet(kGLCapMultitexture) && GLCapsGet(kGLCapTextureEnvCombine);
}

// A colour channel as a byte: negatives are 0, the rest truncated.
uint8_t ChannelByte(float value)
{
    const float scaled = value * 255.0f;
    // The negated comparison also sends NaN to 0, since converting NaN to uint8_t is undefined.
    // For example 0.5 scales to 127.5 and is cut to 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

uint32_t FogTexel(const float* colour, uint8_t alpha)
{
    // Copying bytes instead of shifting keeps R, G, B, A in memory order on any machine, as
    // GL_RGBA with GL_UNSIGNED_BYTE expects.
    const uint8_t bytes[4] = {ChannelByte(colour[0]), ChannelByte(colour[1]), ChannelByte(colour[2]), alpha};
    uint32_t texel;
    std::memcpy(&texel, bytes, 4);
    return texel;
}

} // namespace

void TvrDirect3DDevice::ApplyBlendState()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
    cache->SetEnable(GL_BLEND, blend);
    // While blending is off the factors and equations are not sent; the next call with blending on
    // sends them all.
    if (!blend)
        return;
    const bool separate = renderStates_[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    const GLenum source = BlendFactorToGL(renderStates_[D3DRS_SRCBLEND]);
    const GLenum destination = BlendFactorToGL(renderStates_[D3DRS_DESTBLEND]);
    // Without the separate switch, alpha reuses the colour factors, so whatever the alpha states
    // hold has no effect.
    const GLenum sourceAlpha = separate ? BlendFactorToGL(renderStates_[D3DRS_SRCBLENDALPHA]) : source;
    const GLenum destinationAlpha =
        separate ? BlendFactorToGL(renderStates_[D3DRS_DESTBLENDALPHA]) : destination;
    cache->SetBlendFunc(source, destination, sourceAlpha, destinationAlpha);
    const GLenum equation = BlendOpToGL(renderStates_[D3DRS_BLENDOP]);
    const GLenum equationAlpha = separate ? BlendOpToGL(renderStates_[D3DRS_BLENDOPALPHA]) : equation;
    cache->SetBlendEquation(equation, equationAlpha);
}

void TvrDirect3DDevice::ApplyAlphaTestState()
{
    COpenGLStateCache* cache = Cache();
    // With no cache the flag stays set, so a later call still applies the change.
    if (!dirty_.alphaTest || !cache)
        return;
    dirty_.alphaTest = false;
    const bool test = renderStates_[D3DRS_ALPHATESTENABLE] != 0;
    cache->SetEnable(GL_ALPHA_TEST, test);
    // The reference is scaled by 1/255 to OpenGL's range: 0xC0 is 192 and becomes about 0.753.
    if (test)
        cache->SetAlphaFunc(CompareFuncToGL(renderStates_[D3DRS_ALPHAFUNC]),
                            float(renderStates_[D3DRS_ALPHAREF]) * 0.003921569f);
}

void TvrDirect3DDevice::ApplyDepthState()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    if (dirty_.depth) {
        cache->SetDepthMask(renderStates_[D3DRS_ZWRITEENABLE] != 0);
        const bool test = renderStates_[D3DRS_ZENABLE] != 0;
        cache->SetEnable(GL_DEPTH_TEST, test);
        if (test)
            cache->SetDepthFunc(CompareFuncToGL(renderStates_[D3DRS_ZFUNC]));
        dirty_.depth = false;
    }
    // The flag is cleared before the capability check, so a missing extension is not asked about
    // again until the state changes. The return below leaves the whole method, so steps added
    // after this block would be skipped.
    if (dirty_.depthBounds) {
        dirty_.depthBounds = false;
        if (!GLCapsGet(kGLCapDepthBounds))
            return;
        const DWORD code = renderStates_[D3DRS_ADAPTIVETESS_X];
        // Codes other than this one and 0 leave the test as it is. Z and W hold the bits of
        // floats, not integers: 0x3E800000 is 0.25.
        if (code == kDepthBoundsCode) {
            cache->SetEnable(GL_DEPTH_BOUNDS_TEST_EXT, true);
            GLCalls().DepthBoundsEXT(double(BitsFloat(renderStates_[D3DRS_ADAPTIVETESS_Z])),
                                     double(BitsFloat(renderStates_[D3DRS_ADAPTIVETESS_W])));
        } else if (code == 0) {
            cache->SetEnable(GL_DEPTH_BOUNDS_TEST_EXT, false);
        }
    }
}

void TvrDirect3DDevice::ApplyLights()
{
    COpenGLStateCache* cache = Cache();
    if (!dirty_.lights || !cache)
        return;
    dirty_.lights = false;
    const bool lighting = renderStates_[D3DRS_LIGHTING] != 0;
    cache->SetEnable(GL_LIGHTING, lighting);
    if (!lighting || lightCount_ == 0)
        return;
    GLDispatch& gl = GLCalls();
    for (uint32_t i = 0; i < lightCount_; ++i) {
        const GLenum name = GL_LIGHT0 + i;
        const uint32_t bit = 1u << (i & 31);
        if (!lightEnabled_[i]) {
            // A disabled light is switched off once, then its bit is cleared so later passes skip
            // it. Enabled lights are sent in full on each flagged pass.
            if (lightsChangedMask_ & bit) {
                cache->SetEnable(name, false);
                lightsChangedMask_ &= ~bit;
            }
            continue;
        }
        const D3DLIGHT9& light = lights_[i];
        // Positions and directions are given in world space.
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        // OpenGL transforms light positions by the modelview matrix current at the call, so only
        // the view matrix may be loaded here. With a view that moves by (1, 2, 3), position (1, 0,
        // 0) is stored as (2, 2, 3).
        gl.LoadMatrixf(&view_.m[0][0]);
        const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
        bool known = true;
        switch (light.Type) {
        // Type 2 is a spot light. Phi is the full cone in radians and the cut-off half of it in
        // degrees: 1.0 gives about 28.65, while 4.0 gives about 114.6 and is held at 90.
        case 2: {
            gl.Lightfv(name, GL_POSITION, position);
            gl.Lightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            gl.Lightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
            gl.Lightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
            const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
            gl.Lightfv(name, GL_SPOT_DIRECTION, direction);
            // OpenGL takes spot cut-offs from 0 to 90 degrees only.
            gl.Lightf(name, GL_SPOT_CUTOFF, std::clamp(light.Phi * kPhiToCutoff, 0.0f, 90.0f));
            break;
        }
        // Type 1 is a point light; a cut-off of 180 means no cone.
        case 1:
            gl.Lightfv(name, GL_POSITION, position);
            gl.Lightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            gl.Lightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
            gl.Lightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
            gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
            break;
        // Type 3 is directional. Direct3D gives the way the light travels and OpenGL wants the way
        // towards it, hence the minus signs; w = 0 puts it at infinity.
        case 3: {
            const float direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            gl.Lightfv(name, GL_POSITION, direction);
            // A cone left from an earlier spot light would cut a directional light off.
            gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
            break;
        }
        // An unknown type still sends its colours but ends up disabled.
        default:
            known = false;
            break;
        }
        gl.Lightfv(name, GL_DIFFUSE, &light.Diffuse.r);
        gl.Lightfv(name, GL_SPECULAR, &light.Specular.r);
        gl.Lightfv(name, GL_AMBIENT, &light.Ambient.r);
        gl.PopMatrix();
        cache->SetEnable(name, known);
    }
}

void TvrDirect3DDevice::DeleteFogTexture()
{
    // Deleting needs a current context; without one the name is only forgotten.
    if (fogTexture_ && GetCurrentGLContext() && GLCalls().IsTexture(fogTexture_))
        COpenGLStateCache::DeleteTexture(Cache(), fogTexture_);
    fogTexture_ = 0;
}

// A null colour deletes the texture and builds no new one.
void TvrDirect3DDevice::SetFogColour(const float* colour)
{
    if (!HasFogTexturePath())
        return;
    // All texels share one colour, so texel 0 stands for the table. fogTexture_ is tested too
    // because fogTexels_ outlives a deleted texture.
    if (colour && fogTexture_ && fogTexels_[0] == FogTexel(colour, 0))
        return;
    DeleteFogTexture();
    COpenGLStateCache* cache = Cache();
    if (!colour || !cache)
        return;
    for (uint32_t i = 0; i < 256; ++i)
        fogTexels_[i] = FogTexel(colour, uint8_t(i));

    GLDispatch& gl = GLCalls();
    gl.GenTextures(1, &fogTexture_);
    const uint32_t unit = cache->GetActiveTexture();
    const GLenum enabled = cache->GetEnabledTexture(unit);
    cache->EnableTexture(GL_TEXTURE_1D, unit);
    cache->BindTexture(GL_TEXTURE_1D, fogTexture_, unit);
    cache->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_MODULATE), unit);
    // Only level 0 is uploaded, and OpenGL's default minifying filter would need mipmaps to make
    // the texture complete.
    cache->SetTexParameter(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, float(GL_NEAREST), unit);
    cache->SetTexParameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, float(GL_NEAREST), unit);
    cache->SetTexParameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE), unit);
    cache->SetTexParameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE), unit);
    gl.TexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, fogTexels_);
    CheckGLError();
    // The fog texture is drawn from unit 1 only; the active unit keeps what it had enabled.
    if (enabled == 0)
        cache->DisableTexture(unit);
    else if (enabled != GL_TEXTURE_1D)
        cache->EnableTexture(enabled, unit);
}

// Overwrites each used colour in place with a float factor, so data must be writable, and a second
// call on the same vertices would read factors as colours. OpenGL keeps the pointer, so the memory
// must last until the draw.
void TvrDirect3DDevice::SetFogCoordinates(uint32_t count, const uint8_t* used, void* data, uint32_t stride)
{
    if (!data)
        return;
    // Stride 0 is OpenGL's tightly packed array of floats.
    const size_t step = stride ? stride : sizeof(float);
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        if (used && !used[i])
            continue;
        uint8_t* vertex = bytes + size_t(i) * step;
        uint32_t colour;
        // The top byte, the colour's alpha, picks the factor. memcpy allows any alignment and
        // avoids reading one type as another.
        std::memcpy(&colour, vertex, 4);
        std::memcpy(vertex, &fogFactors_[colour >> 24], 4);
    }
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    GLDispatch& gl = GLCalls();
    if (GLCapsGet(kGLCapFogCoord)) {
        cache->SetClientState(GL_FOG_COORDINATE_ARRAY, true);
        gl.FogCoordPointerEXT(GL_FLOAT, GLsizei(stride), data);
        return;
    }
    if (!HasFogTexturePath())
        return;
    // Unit 1 blends the fog colour over the lit colour by the texel's alpha.
    cache->SetActiveTexture(1);
    cache->EnableTexture(GL_TEXTURE_1D, 1);
    cache->BindTexture(GL_TEXTURE_1D, fogTexture_, 1);
    // The result is texel * a + previous * (1 - a), with a the texel's alpha. Factor 0 picks texel
    // 0 and leaves the lit colour; factor 1 picks texel 255 and gives pure fog. Alpha passes
    // through unchanged.
    const struct {
        GLenum parameter, value;
    } environment[] = {
        {GL_TEXTURE_ENV_MODE, GL_COMBINE},  {GL_COMBINE_RGB, GL_INTERPOLATE}, {GL_SOURCE0_RGB, GL_TEXTURE},
        {GL_OPERAND0_RGB, GL_SRC_COLOR},    {GL_SOURCE1_RGB, GL_PREVIOUS},    {GL_OPERAND1_RGB, GL_SRC_COLOR},
        {GL_SOURCE2_RGB, GL_TEXTURE},       {GL_OPERAND2_RGB, GL_SRC_ALPHA},  {GL_COMBINE_ALPHA, GL_REPLACE},
        {GL_SOURCE0_ALPHA, GL_PREVIOUS},    {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
    };
    for (const auto& entry : environment)
        cache->SetTexEnv(entry.parameter, float(entry.value), 1);
    // The client unit decides which texture coordinate array the next two calls change, and is
    // separate from the active unit.
    cache->SetClientActiveTexture(1);
    cache->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    gl.TexCoordPointer(1, GL_FLOAT, GLsizei(stride), data);
}

void TvrDirect3DDevice::DisableFogCoordinates()
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    if (GLCapsGet(kGLCapFogCoord)) {
        cache->SetClientState(GL_FOG_COORDINATE_ARRAY, false);
        return;
    }
    if (!HasFogTexturePath())
        return;
    cache->SetActiveTexture(1);
    cache->SetClientActiveTexture(1);
    // Another target enabled on unit 1 is left alone.
    if (cache->GetEnabledTexture(1) == GL_TEXTURE_1D)
        cache->DisableTexture(1);
    cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
    cache->SetActiveTexture(0);
    cache->SetClientActiveTexture(0);
}

} // namespace Tevra
