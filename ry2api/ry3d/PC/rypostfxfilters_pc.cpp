/*
 * Runs a set of full-screen post passes: ambient occlusion, speed blur, a ring effect, motion
 * accumulation, camera motion blur, edge smoothing and lens distortion. RyPostFxFiltersRegister
 * puts a maker for them in the framework's table. CreateShaders stores the program handles that
 * Render later binds, so it has to run first. A Render takes the scene from ryDeviceRecord, lets
 * ryPassMode choose the target and draws screen quads through BindProgram. Camera motion blur owns
 * no program and borrows the speed blur's Render, while the ring effect and motion accumulation
 * carry textures from frame to frame.
 */
#include "ry2api/ry3d/PC/rypostfxfilters_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfxprograms_programs.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"
#include "ry2api/rymesh/ryscreenprograms_programs.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "Tevra/Source/Direct3D/TvrD3DX.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Owned by the ambient occlusion filter's Create, which releases the old texture before making a
// new one. Null without a device or when creation failed.
Tevra::IDirect3DTexture9* rySSAORotationTexture = nullptr;

// The view's rectangle in the scene colour. The edge pass copies it, and the ring pass sets it
// back to the full view when it ends.
float ryPostColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};

namespace {

constexpr uint32_t kSamplerDefault = 0x012449D0u;
constexpr uint32_t kClamp = 3;
constexpr uint32_t kNone = 0, kPoint = 1, kLinear = 2;
constexpr float kPi = 3.14159265358979f;

// The count is in registers of four floats, so v must hold 4 * count values. Without a device the
// call does nothing and ryLastResult keeps its old value.
void VertexConstants(uint32_t reg, const float* v, uint32_t count)
{
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(reg, v, count);
}

void PixelConstants(uint32_t reg, const float* v, uint32_t count)
{
    if (ryDevice)
        ryLastResult = ryDevice->SetPixelShaderConstantF(reg, v, count);
}

// Binds a program and gives its vertex stage the view's rectangle as the
// texture-coordinate scale and bias.
void BindProgram(int32_t handle)
{
    // A handle without a program binds two null shaders instead of leaving the previous pair
    // active.
    const RyShaderProgram* p = RyShaderProgramGet(handle);
    RyShaderPair pair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
    RySetShaderPair(&pair);
    // Straight to the register: the uniform cache skips a value it sent for
    // the previous program.
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(57, ryViewportFractions, 1);
}

// Filters and addressing of a texture's packed word (addressing 0 keeps it).
void SetSampler(RyTexture* texture, uint32_t filter, uint32_t address)
{
    // This edits the word kept with the texture, not the device state, so the passes here call it
    // before they bind the texture.
    if (!texture || !texture->hardwareRecord)
        return;
    uint32_t& w = texture->hardwareRecord->samplerPair[0];
    w = RySamplerWordWith(w, RY_SAMPLER_MAGFILTER_SHIFT, filter);
    w = RySamplerWordWith(w, RY_SAMPLER_MINFILTER_SHIFT, filter);
    w = RySamplerWordWith(w, RY_SAMPLER_MIPFILTER_SHIFT, kNone);
    if (address) {
        w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSU_SHIFT, address);
        w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSV_SHIFT, address);
    }
}

RyTexture* SceneColour() { return ryDeviceRecord.targetTextures[0]; }
RyTexture* SceneNormals() { return ryDeviceRecord.targetTextures[1]; }
RyTexture* SceneDepth() { return ryDeviceRecord.depthTexture; }

// The scene colour drawn over the target with the render core's copy program.
void CopySceneColour(RyTexture* scene)
{
    BindProgram(ryScreenPrograms.copy);
    RyTexBindStage(0, scene);
    RyViewScreenQuadDraw();
}

// The size of the current target: the back buffer in modes 1 to 4, the bound
// texture (at its level) in mode 5.
void OutputSize(uint32_t* width, uint32_t* height)
{
    *width = *height = 0;
    // Any other mode, or mode 5 with nothing bound, leaves 0 by 0. Callers must guard their
    // divisions against that.
    if (ryPassMode >= 1 && ryPassMode <= 4) {
        *width = uint32_t(ryDeviceRecord.backBufferWidth);
        *height = uint32_t(ryDeviceRecord.backBufferHeight);
    } else if (ryPassMode == 5 && (ryPass5Colour || ryPass5Depth)) {
        RyRenderTargetSize(5, width, height);
    }
}

RyTexture* MakeTarget(int32_t type, int32_t width, int32_t height, int32_t levels, uint32_t usage)
{
    // Sizes derived by division can reach zero: a 4 pixel wide buffer gives 4 / 8 = 0 and so a
    // null target. Callers have to accept null.
    if (width <= 0 || height <= 0)
        return nullptr;
    RyTexture* t = RyTexCreate(type, width, height, 0, levels, false, false, usage, nullptr, nullptr);
    if (t && t->hardwareRecord) {
        t->hardwareRecord->samplerPair[0] = kSamplerDefault;
        t->hardwareRecord->samplerPair[1] = 0;
    }
    return t;
}

// Blend mode 1 (source alpha over the target). The presets set blending
// past the mesh code's blend-mode record, so the mode is sent afresh.
void AlphaBlend()
{
    RyBlendModeSet(0, 0);
    RyBlendModeSet(1, 0);
}

// Writes the states directly and leaves the blend-mode record as it was, unlike AlphaBlend.
void SetAlphaBlend()
{
    RySetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
    RySetRenderState(D3DRS_SRCBLEND, 5);  // source alpha
    RySetRenderState(D3DRS_DESTBLEND, 6); // inverse source alpha
    RySetRenderState(D3DRS_BLENDOP, 1);   // add
}

} // namespace

// ---------------------------------------------------------------------------
// Ambient occlusion

RySSAOFilterGen::RySSAOFilterGen()
{
    // Eight unit vectors 45 degrees apart: i = 0 gives (1, 0) and i = 2 gives (0, 1). Render
    // uploads them as eight registers.
    for (int i = 0; i < 8; ++i) {
        directions[i][0] = std::cos(float(i) * kPi / 4.0f);
        directions[i][1] = std::sin(float(i) * kPi / 4.0f);
    }
}

void RySSAOFilterGen::CreateShaders()
{
    // Cleared first, so a shader level below 3 or a depth format other than 1 to 3 ends with no
    // program. The depth format picks the pixel program because the three store scene depth
    // differently.
    program = 0;
    if (ryShaderLevel >= 3) {
        const uint32_t* pixel = nullptr;
        switch (ryShaderPreambleInputs.sceneDepthFormat) {
        case 1: pixel = kRySSAODepth1PS; break;
        case 2: pixel = kRySSAODepth2PS; break;
        case 3: pixel = kRySSAODepth3PS; break;
        default: break;
        }
        if (pixel)
            program = RyShaderProgramCreate(kRySSAOVS, pixel);
    }
    // Without a program the setting is switched off. Nothing here switches it on again if a later
    // call succeeds.
    if (!program)
        RyEngineSettings.ssaoAllowed = 0;
}

// Builds a TGA file in memory: an 18-byte header and 64 * 64 texels of 4 bytes, so out must hold
// 18 + 16384 = 16402 bytes. Width and height are 16-bit little-endian fields, and 64 fits in their
// low bytes.
void RySSAORotationImage(uint8_t out[RY_SSAO_ROTATION_IMAGE_BYTES])
{
    std::memset(out, 0, 18);
    out[2] = 2; // uncompressed true colour
    out[12] = 64;
    out[14] = 64;
    out[16] = 32;
    uint8_t* p = out + 18;
    for (int i = 0; i < 64 * 64; ++i, p += 4) {
        // The angle spans at most an eighth of a turn, which is the spacing of the filter's eight
        // directions. Cosine and sine are packed from -1..1 into bytes: angle 0 stores 255 and
        // 128, and 45 degrees stores 217 and 217.
        const float a = float(double(std::rand()) * 2.0 * 3.14159265358979 / 2147483648.0 / 8.0);
        const float amount = float(double(std::rand()) / 2147483648.0);
        p[0] = uint8_t(int32_t(std::cos(a) * 127.0f + 128.0f));
        p[1] = uint8_t(int32_t(std::sin(a) * 127.0f + 128.0f));
        p[2] = uint8_t(int32_t(amount * 255.0f));
        p[3] = 0;
    }
}

// Both sizes are ignored, since the image is 64 by 64 whatever the back buffer is. Calling this
// again replaces the texture.
void RySSAOFilterGen::Create(int32_t, int32_t, void*)
{
    static uint8_t image[RY_SSAO_ROTATION_IMAGE_BYTES];
    RySSAORotationImage(image);
    if (rySSAORotationTexture) {
        rySSAORotationTexture->Release();
        rySSAORotationTexture = nullptr;
    }
    if (ryDevice &&
        Tevra::D3DXCreateTextureFromFileInMemory(ryDevice, image, sizeof image, &rySSAORotationTexture) != D3D_OK)
        rySSAORotationTexture = nullptr;
}

// This texture is a bare device texture without a packed sampler word, so its states are set one
// by one. The stage's packed word is then invalidated, because it no longer describes what the
// device holds.
void RySSAOFilterGen::BindNoiseTexture(uint32_t stage)
{
    RySetSamplerState(stage, D3DSAMP_ADDRESSU, kClamp);
    RySetSamplerState(stage, RY_SAMP_ADDRESSV, kClamp);
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, kPoint);
    RySetSamplerState(stage, D3DSAMP_MINFILTER, kPoint);
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, kNone);
    RyPackedSamplerInvalidate(stage);
    if (ryDevice)
        ryLastResult = ryDevice->SetTexture(stage, rySSAORotationTexture);
    // Setting the texture on the device directly goes past the cache, so the cache entry is
    // updated by hand. Otherwise a later bind could be compared with a stale pointer.
    if (stage < 16)
        ryDeviceCache.textures[stage] = rySSAORotationTexture;
}

// Fills the four registers 110 to 113 with values worked out once per pass. The bias comes in
// degrees: 45 becomes 0.785 radians with tangent 1. A radius of 2 gives r * r = 4 and a reciprocal
// of 0.25. The radius and both falloff ranges must be non-zero, as their reciprocals are taken.
void RySSAOConstants(const RYSSAOPARAMETERS& p, float out[4][4])
{
    const float r = p.traceRadius;
    const float b = p.angleBias * kPi / 180.0f;
    const float c110[4] = {r, p.linearAttenuation, p.contrast, 1.0f / r};
    const float c111[4] = {b, std::tan(b), r * r, 1.0f / (r * r)};
    const float c112[4] = {p.farFalloffStart, p.farFalloffStart + p.farFalloffRange, 1.0f / p.farFalloffRange, 0.0f};
    const float c113[4] = {p.nearFalloffStart, p.nearFalloffStart, 1.0f / p.nearFalloffRange, 0.0f};
    std::memcpy(out[0], c110, sizeof c110);
    std::memcpy(out[1], c111, sizeof c111);
    std::memcpy(out[2], c112, sizeof c112);
    std::memcpy(out[3], c113, sizeof c113);
}

void RySSAOFilterGen::Render()
{
    RyTexture* normals = SceneNormals();
    RyTexture* depth = SceneDepth();
    SetSampler(normals, kPoint, kClamp);
    SetSampler(depth, kPoint, kClamp);
    RyRenderStatePreset(0);
    RyRenderTargetModeSet(ryPassMode);
    // The occlusion is blended over what the target already holds, so in mode 4 the scene has to
    // be drawn there first.
    if (ryPassMode == 4)
        CopySceneColour(SceneColour());

    BindProgram(program);
    // Without a parameter block, registers 110 to 113 keep whatever was last sent.
    if (parameters) {
        float c[4][4];
        RySSAOConstants(*parameters, c);
        PixelConstants(110, c[0], 4);
    }
    // Focal lengths from the current projection: m11 = 1 / tan(fov / 2).
    const float* proj = ryRenderCamera.projection;
    const float f = proj[5] != 0.0f ? proj[5] : 1.0f;
    const float aspect = proj[0] != 0.0f ? proj[5] / proj[0] : 1.0f;
    const float t = 1.0f / f;
    const float focal[4] = {f * aspect, f, t / aspect, t};
    PixelConstants(114, focal, 1);
    VertexConstants(114, focal, 1);
    uint32_t w, h;
    OutputSize(&w, &h);
    // An unknown output size of zero gives zero reciprocals rather than infinities.
    const float resolution[4] = {float(w), float(h), w ? 1.0f / float(w) : 0.0f, h ? 1.0f / float(h) : 0.0f};
    PixelConstants(115, resolution, 1);
    PixelConstants(116, &directions[0][0], 8);

    RyTexBindStage(1, normals);
    RyTexBindStage(2, depth);
    BindNoiseTexture(3);
    // Has to come after the presets and the scene copy, because a preset changes blending behind
    // the blend-mode record.
    AlphaBlend();
    RyViewScreenQuadDraw();
    RyStencilPreset(0);
    RyRenderStatePreset(0);
}

// ---------------------------------------------------------------------------
// Speed blur

namespace {

// Multiplies a row vector by a row-major matrix, so a translation sits in elements 12 to 14.
void RowTimes(const float row[4], const float m[16], float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = row[0] * m[c] + row[1] * m[4 + c] + row[2] * m[8 + c] + row[3] * m[12 + c];
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// Takes the point that matrixA maps to (0, 0, 0, 1) and finds where matrixB puts it. Equal
// matrices give (0, 0, 0, 1) again and so no motion. Without a filter or parameters the result is
// all zeros, and out[3] is zero in every case.
void RySpeedBlurMotionVector(const RySpeedBlurFilterGen* filter, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const RYSPEEDBLURPARAMETERS* p = filter ? filter->parameters : nullptr;
    if (!p)
        return;
    float inv1[16], inv2[16];
    RyMtxInvert(inv1, p->matrixA);
    RyMtxInvert(inv2, p->matrixB);
    float q[4];
    // Row 3 of the inverse is the same as (0, 0, 0, 1) multiplied by the inverse.
    RowTimes(&inv1[12], p->matrixB, q);
    // When the point comes out with negative z, the two matrices swap roles and the result is
    // negated, so the direction still runs from A to B.
    if (q[2] < 0.0f) {
        RowTimes(&inv2[12], p->matrixA, q);
        q[0] = -q[0];
        q[1] = -q[1];
        q[2] = -q[2];
    }
    // The division by w below needs a finite, non-zero value; otherwise the motion stays zero.
    if (q[3] == 0.0f || !std::isfinite(q[3]))
        return;
    const float s = p->valueB;
    // With s = 1, a ratio of 1 gives 0.01, and a ratio of 5 gives 0.05, which is clamped to 0.02.
    // The z part below is scaled but not clamped.
    out[0] = Clamp(q[0] / q[3] * 0.01f * s, -0.02f, 0.02f);
    out[1] = Clamp(q[1] / q[3] * 0.01f * s, -0.02f, 0.02f);
    out[2] = q[2] / q[3] * -0.024f * s;
}

void RySpeedBlurFilterGen::CreateShaders()
{
    if (ryShaderLevel > 2) {
        program = RyShaderProgramCreate(kRySpeedBlurVS, kRySpeedBlurPS);
        // The two vertex programs read the motion from different registers, so the register is
        // stored along with the program for Render.
        motionRegister = 128;
    } else {
        program = RyShaderProgramCreate(kRySpeedBlurSM1VS, kRySpeedBlurSM1PS);
        motionRegister = 0;
    }
}

void RySpeedBlurFilterGen::Render()
{
    const int32_t mode = ryPassMode;
    // Without parameters the strength and the motion are zero, but the pass is still drawn.
    const float strength = parameters ? parameters->valueB : 0.0f;
    float motion[2][4] = {{0.0f, 40000.0f * strength, 0.0f, 0.0f}, {}};
    RySpeedBlurMotionVector(this, motion[1]);

    RyTexture* work = ryPostTextures.smallWork;
    if (work && work->hardwareRecord)
        work->hardwareRecord->lastBoundFrame = ryRenderFrame.frameNumber;
    // The image is taken before anything below draws, so the blur samples a copy and not the
    // surface it writes to.
    RyCopyBackBuffer(&ryDeviceRecord, work, 1);

    RyRenderStatePreset(0);
    if (mode == 4 && SceneColour())
        CopySceneColour(SceneColour());
    BindProgram(program);
    VertexConstants(motionRegister, motion[0], 2);
    SetSampler(work, kLinear, kClamp);
    RyTexBindStage(0, work);
    // The low-level program gets the same image on stages 0 to 3.
    if (ryShaderLevel <= 2)
        for (uint32_t stage = 1; stage <= 3; ++stage)
            RyTexBindStage(stage, work);
    SetAlphaBlend();
    RyRenderTargetModeSet(mode);
    RyScreenQuadDraw();
    RyRenderStatePreset(0);
}

// ---------------------------------------------------------------------------
// Ring effect

void RyRingEffectFilterGen::CreateShaders()
{
    // Zeroed before the level check, so that at level 5 and below no old handle is left behind.
    for (int32_t& p : programs)
        p = 0;
    if (ryShaderLevel <= 5)
        return;
    programs[0] = RyShaderProgramCreate(kRyRingSmearVS, kRyRingSmearPS);
    programs[1] = RyShaderProgramCreate(kRyRingGlassVS, kRyRingGlassSmearPS);
    programs[2] = RyShaderProgramCreate(kRyRingGlassVS, kRyRingCompositePS);
}

void RyRingEffectFilterGen::CreateTargets(int32_t width, int32_t height)
{
    noiseTexture = MakeTarget(103, 64, 64, 1, 0);
    if (noiseTexture) {
        noiseTexture->flags |= RY_TEX_FLAG_LEVELS_LOCKED;
        uint32_t pitch = 0;
        auto* texels = static_cast<uint8_t*>(RyTexLockLevelPitch(noiseTexture, 0, &pitch));
        // If the lock fails or a row is too short for 64 texels of 4 bytes, the noise is left
        // unwritten, but the unlock and the flag reset still happen.
        if (texels && pitch >= 4 * 64) {
            for (uint32_t row = 0; row < 64; ++row) {
                // The row number seeds a linear congruential generator, so the noise is the same
                // each time it is made. Two steps per texel feed two channels, and unsigned
                // overflow wraps by definition. Row 0 starts with state 1013904223, whose low byte
                // is 95, and the next step gives 50, so the first texel is 255, 95, 50, 255.
                uint32_t state = row;
                for (uint32_t x = 0; x < 64; ++x) {
                    uint8_t* t = texels + size_t(row) * pitch + 4 * x;
                    state = state * 1664525u + 1013904223u;
                    const uint8_t a = uint8_t(state);
                    state = state * 1664525u + 1013904223u;
                    t[0] = 255;
                    t[1] = a;
                    t[2] = uint8_t(state);
                    t[3] = 255;
                }
            }
        }
        RyTexUnlockLevels(noiseTexture);
        noiseTexture->flags &= ~RY_TEX_FLAG_LEVELS_LOCKED;
    }
    glassTarget = MakeTarget(103, 512, 512, 3, 1);
    // In each pair, slot 0 holds the smear and slot 1 the reduced, blurred scene. Both are an
    // eighth of the given size, so a side below 8 leaves them null, which Render checks before
    // drawing into them.
    for (auto& pair : accumulation)
        for (RyTexture*& t : pair)
            t = MakeTarget(103, width / 8, height / 8, 1, 1);
    currentPair = 1;
    secondIndex = 0;
}

void RyRingEffectFilterGen::Render()
{
    RyRenderEventPush(11);
    RyRenderStatePreset(0);
    RyTexture* scene = SceneColour();
    const int32_t mode = ryPassMode;
    RyTexture* smear = accumulation[currentPair][0];
    RyTexture* previousSmear = accumulation[currentPair ^ 1][0];
    RyTexture* blurred = accumulation[currentPair][1];
    // The other pair's blurred scene is last frame's and no longer needed, so it serves as scratch
    // space for the blur.
    RyTexture* work = accumulation[currentPair ^ 1][1];

    // The scene reduced to an eighth and blurred (taps at 1.33 and 3.33 texels).
    if (scene && blurred) {
        RyPostDownsample(scene, 0, blurred, 0, 4, false, 1.0f, 1.0f, 1.0f);
        if (ryShaderLevel <= 2) {
            // Without the blur programs the reduced scene goes to the render
            // core's small screen texture as it is.
            if (ryPostTextures.smallTarget)
                RyPostDownsample(blurred, 0, ryPostTextures.smallTarget, 0, 1, false, 1.0f, 1.0f, 1.0f);
        } else if (work) {
            // The blur goes to the scratch texture and back, so the final image ends up in
            // blurred, where the smear pass reads it.
            RyPostBlur(blurred, 0, work, 0, 1.33f, 1.0f, 1.0f, 1.0f);
            RyPostBlur(work, 0, blurred, 0, 3.33f, 1.0f, 1.0f, 1.0f);
        }
    }

    // Without its own block the filter uses the shared global parameters.
    const RyRingEffectParams& p = parameters ? *parameters : ryRingEffectParams;
    RyRingEffectAnimate(&animation, &p, ryRenderFrame.frameTimeStep);
    const RyRingEffectChannel* c = animation.channels;
    const float colourScale = c[0].value;
    const float angle = c[4].value;
    // ringParams1: phase, glass scroll, smear colour scale, smear alpha factor;
    // ringParams2: glass map scale, blur level scale, normal and tangent scales.
    const float params1[4] = {animation.phase, p.glassScrollSpeed * (p.baseSpeed + c[6].value),
                              p.smearColourScale * colourScale, p.smearAlphaFactor};
    const float params2[4] = {p.glassMapScale, p.blurLodScale, p.normalScale, p.tangentScale};
    // A 2D rotation in two registers: angle 0 gives the rows (1, 0) and (0, 1).
    const float rot[8] = {std::cos(angle), -std::sin(angle), 0.0f, 0.0f, std::sin(angle), std::cos(angle), 0.0f, 0.0f};

    // Smear: last frame's smear carried over, then the blurred scene through
    // the moving glass.
    if (smear) {
        RyRenderTargetSet(smear, nullptr, 0, 0);
        BindProgram(programs[0]);
        VertexConstants(132, params1, 1);
        RyTexBindStage(0, previousSmear);
        // Blending is off here, so the carried-over smear replaces everything the target held from
        // two frames ago. The glass pass is then blended on top.
        RyBlendModeSet(0, 0);
        RyScreenQuadDraw();
        BindProgram(programs[1]);
        VertexConstants(132, params1, 1);
        VertexConstants(133, params2, 1);
        VertexConstants(134, rot, 2);
        RyTexBindStage(0, blurred);
        RyTexBindStage(1, noiseTexture);
        RyTexBindStage(2, glassTarget);
        AlphaBlend();
        RyScreenQuadDraw();
    }
    // Composite over the frame.
    RyRenderTargetModeSet(mode);
    // The composite is blended, so in mode 4 the scene must be on the target before it.
    if (mode == 4)
        CopySceneColour(scene);
    BindProgram(programs[2]);
    VertexConstants(132, params1, 1);
    VertexConstants(133, params2, 1);
    VertexConstants(134, rot, 2);
    const float c136[4] = {colourScale, colourScale, colourScale, 1.0f};
    VertexConstants(136, c136, 1);
    RyTexBindStage(0, scene);
    RyTexBindStage(1, smear);
    RyTexBindStage(2, noiseTexture);
    RyTexBindStage(3, glassTarget);
    AlphaBlend();
    RyViewScreenQuadDraw();
    // Frees all stages used above, so the smear is not still bound as an input when a later frame
    // renders into it.
    for (uint32_t stage = 0; stage < 8; ++stage)
        RySetTexture(stage, nullptr);
    BindProgram(0);
    static const float kFullView[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(ryPostColour, kFullView, sizeof ryPostColour);
    // The pairs alternate: this frame's smear is read by the next.
    currentPair ^= 1;
    secondIndex ^= 1;
    RyRenderEventPop();
}

// ---------------------------------------------------------------------------
// Motion accumulation

namespace {

struct PowerEntry {
    float x, p, value;
};
PowerEntry gPowerCache[32];
int32_t gPowerNext = 0;
bool gPowerCacheReady = false;

} // namespace

void RyMotionAccumCacheReset()
{
    // Lookups use x in (0, 1], so FLT_MAX marks an empty slot. The zeros of static storage would
    // instead match a lookup of x = 0 and p = 0, which is why the ready flag forces this reset
    // before first use.
    for (PowerEntry& e : gPowerCache)
        e = {FLT_MAX, 0.0f, 0.0f};
    gPowerNext = 0;
    gPowerCacheReady = true;
}

// Returns x to the power p as exp(p * log(x)), so x must be above zero. Keys are compared exactly,
// which works because the same group count and exponent produce the same floats. The 32 slots are
// overwritten in turn and hold one full set of weights.
float RyMotionAccumPower(float x, float p)
{
    if (!gPowerCacheReady)
        RyMotionAccumCacheReset();
    for (const PowerEntry& e : gPowerCache)
        if (e.x == x && e.p == p)
            return e.value;
    const float value = std::exp(p * std::log(x));
    gPowerCache[gPowerNext] = {x, p, value};
    gPowerNext = (gPowerNext + 1) % 32;
    return value;
}

// Group i gets the weight (i / k) ^ exponent, normalised to a sum of 1. factors turns that into a
// running blend, so no earlier group has to be kept. With k = 4 and exponent 1 the weights are
// 0.1, 0.2, 0.3, 0.4 and the factors 1, 0.667, 0.5, 0.4. The first factor is 1, which drops the
// previous cycle's result. Entries from k upward are not written.
void RyMotionAccumWeights(int32_t groupCount, float exponent, float weights[32], float factors[32])
{
    const int32_t k = groupCount < 1 ? 1 : groupCount > 32 ? 32 : groupCount;
    float sum = 0.0f;
    for (int32_t i = 1; i <= k; ++i) {
        weights[i - 1] = RyMotionAccumPower(float(i) / float(k), exponent);
        sum += weights[i - 1];
    }
    float running = 0.0f;
    for (int32_t i = 0; i < k; ++i) {
        weights[i] /= sum;
        running += weights[i];
        factors[i] = weights[i] / running;
    }
}

void RyMotionAccumFilterGen::CreateShaders()
{
    program = RyShaderProgramCreate(kRyScreenCopyVS, kRyMotionAccumulationPS);
}

// The three pointers are overwritten, so Release has to run before a second Create.
void RyMotionAccumFilterGen::Create(int32_t width, int32_t height, void*)
{
    RyTexture** textures[3] = {&result, &accumA, &accumB};
    for (RyTexture** t : textures) {
        *t = MakeTarget(8, width, height, 1, 17);
        if (*t)
            (*t)->kept = 1;
        // Rebuilt at the back buffer's size after a device reset.
        if (*t && (*t)->hardwareRecord)
            (*t)->hardwareRecord->screenDivisor = 1;
    }
}

// The pointers are cleared, so a repeated call does nothing.
void RyMotionAccumFilterGen::Release()
{
    RyTexture** textures[3] = {&result, &accumA, &accumB};
    for (RyTexture** t : textures) {
        if (*t)
            RyTexDestroy(*t);
        *t = nullptr;
    }
}

void RyMotionAccumFilterGen::Render()
{
    RyRenderEventPush(13);
    const int32_t mode = ryPassMode;
    RyTexture* scene = SceneColour();
    if (ryPostRenderState.capturePending && scene)
        RyCopyBackBuffer(&ryDeviceRecord, scene, 1);
    RyRenderStatePreset(0);
    SetSampler(scene, kPoint, kClamp);
    SetSampler(result, kPoint, kClamp);
    SetSampler(accumA, kPoint, kClamp);
    SetSampler(accumB, kPoint, kClamp);

    // Both counts are raised to at least 1 because they are used as divisors below.
    const int32_t s = subSamples < 1 ? 1 : subSamples;
    const int32_t cycle = cycleLength < 1 ? 1 : cycleLength;
    float weights[32], factors[32];
    RyMotionAccumWeights(groupCount, exponent, weights, factors);

    // The frame joins its group: A = scene / S (+ B after the first frame).
    const float groupParams[4] = {1.0f / float(s), frameIndex % s == 0 ? 0.0f : 1.0f, 0.0f, 0.0f};
    std::memcpy(lastGroupParams, groupParams, sizeof groupParams);
    lastDrewResult = 0;
    if (accumA) {
        RyRenderTargetSet(accumA, nullptr, 0, 0);
        BindProgram(program);
        PixelConstants(138, groupParams, 1);
        RyTexBindStage(0, scene);
        RyTexBindStage(1, accumB);
        RyScreenQuadDraw();
    }
    // After this swap accumB is the newest sum, which the next frame reads, and accumA is free to
    // be drawn into.
    RyTexture* finished = accumA;
    accumA = accumB;
    accumB = finished;

    // At a group's end the group joins the result with its running factor.
    if (frameIndex % s == s - 1) {
        // With s = 4, frames 3, 7 and 11 close groups 0, 1 and 2. Groups beyond the weight table
        // reuse its last factor.
        int32_t group = frameIndex / s;
        const int32_t k = groupCount < 1 ? 1 : groupCount > 32 ? 32 : groupCount;
        if (group >= k)
            group = k - 1;
        const float resultParams[4] = {factors[group], 1.0f - factors[group], 0.0f, 0.0f};
        std::memcpy(lastResultParams, resultParams, sizeof resultParams);
        lastDrewResult = 1;
        // The combination is drawn into the free texture, which then
        // becomes the result: no texture is read while it is written.
        RyTexture* scratch = accumA;
        if (result && finished && scratch) {
            RyRenderTargetSet(scratch, nullptr, 0, 0);
            BindProgram(program);
            PixelConstants(138, resultParams, 1);
            RyTexBindStage(0, finished);
            RyTexBindStage(1, result);
            RyScreenQuadDraw();
            // The three textures rotate roles without a copy. accumB still holds the closed group,
            // but the next frame opens a new one and gives it a factor of 0.
            accumA = result;
            result = scratch;
        }
    }

    RyRenderTargetModeSet(mode);
    // Drawn every frame, so within a group the screen keeps showing the last combined result.
    CopySceneColour(result);
    // Frames left over at the end of a cycle never join the result: with a cycle of 10 and s = 4,
    // frames 8 and 9 are summed but not combined.
    frameIndex = (frameIndex + 1) % cycle;
    RyRenderEventPop();
}

// ---------------------------------------------------------------------------
// Post motion blur

RyPostMotionBlurFilterGen::RyPostMotionBlurFilterGen()
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
    for (int i = 0; i < 16; ++i)
        identity[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void RyPostMotionBlurFilterGen::Render()
{
    RyRenderEventPush(5);
    RyRenderStatePreset(0);
    RyTexture* scene = SceneColour();
    // The speed blur copies the scene itself only in mode 4, so for the other modes it is done
    // here.
    if (ryPassMode != 4) {
        SetSampler(scene, kPoint, 0);
        CopySceneColour(scene);
    }
    // The blur follows the camera's screen motion between the view's previous
    // and current matrices, drawn with the speed blur's pass when it exists.
    auto* speed = static_cast<RySpeedBlurFilter*>(ryPostFilters[RY_POSTFILTER_SPEED_BLUR]);
    if (speed && speed->program) {
        // Only views 0 to 2 have stored matrices, and any other index falls back to view 0.
        const int32_t view = ryRenderCamera.drawnView >= 0 && ryRenderCamera.drawnView < 3 ? ryRenderCamera.drawnView : 0;
        RYSPEEDBLURPARAMETERS block;
        RyPostMotionBlurMatrices(ryRenderCamera.previousViews[view], ryRenderCamera.view, ryRenderCamera.projection,
                                 &block);
        // The block lives on this stack frame, so the filter's own pointer must be put back before
        // returning. Otherwise it would be left pointing at dead memory.
        const RYSPEEDBLURPARAMETERS* saved = speed->parameters;
        speed->parameters = &block;
        speed->Render();
        speed->parameters = saved;
    }
    RyRenderEventPop();
}

// Multiplies view by projection in row-vector order: matrixA gets the previous view and matrixB
// the current one, both with the same projection. A camera that did not move gives equal matrices
// and therefore no motion. The strength is fixed at 1.
void RyPostMotionBlurMatrices(const float previousView[16], const float view[16], const float projection[16],
                              RYSPEEDBLURPARAMETERS* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < 4; ++k) {
                a += previousView[r * 4 + k] * projection[k * 4 + c];
                b += view[r * 4 + k] * projection[k * 4 + c];
            }
            out->matrixA[r * 4 + c] = a;
            out->matrixB[r * 4 + c] = b;
        }
    out->valueB = 1.0f;
}

// ---------------------------------------------------------------------------
// Edge anti-aliasing

void RyEdgeAAHalfPixelOffsets(uint32_t width, uint32_t height, float out[4])
{
    // A zero size counts as 1, so there is no division by zero. For 100 by 50 the result is
    // -0.005, 0.01, 0.005, 0.01.
    const float w = width ? float(width) : 1.0f, h = height ? float(height) : 1.0f;
    out[0] = -0.5f / w;
    out[1] = 0.5f / h;
    out[2] = 0.5f / w;
    out[3] = 0.5f / h;
}

void RyEdgeAAFilterGen::CreateShaders() { program = RyShaderProgramCreate(kRyEdgeAAVS, kRyEdgeAAPS); }

void RyEdgeAAFilterGen::Render()
{
    RyRenderEventPush(12);
    // The view's own rectangle in the scene colour (its post colour), which
    // the program maps its coordinates through; a split-screen view smooths
    // only its part of the frame.
    float rectangle[4];
    std::memcpy(rectangle, ryPostColour, sizeof rectangle);
    RyRenderStatePreset(0);
    BindProgram(program);
    uint32_t w, h;
    OutputSize(&w, &h);
    float offsets[4];
    RyEdgeAAHalfPixelOffsets(w, h, offsets);
    VertexConstants(20, offsets, 1);
    const float filterParams[4] = {12.0f, 0.0f, 0.99f, 1.0f};
    PixelConstants(0, filterParams, 1);
    // Must follow BindProgram, which loads the viewport fractions as the scale and bias that this
    // rectangle replaces.
    RyShaderSetUniform(0, SEMANTIC_VIEWPORT_SCALEBIAS, rectangle);
    RyTexture* scene = SceneColour();
    SetSampler(scene, kLinear, kClamp);
    RyTexBindStage(0, scene);
    RyViewScreenQuadDraw();
    RySetTexture(0, nullptr);
    RyRenderEventPop();
}

// ---------------------------------------------------------------------------
// Lens

namespace {

struct CubeRootEntry {
    float k, r, t;
};
CubeRootEntry gRootCache[32];
int32_t gRootNext = 0;

// The real root of k t^3 + t = r (Cardano; k = 0 gives t = r).
float CubicRoot(float k, float r)
{
    // An all-zero entry is an unused slot and is skipped. Nothing is lost by this, as k = 0 and r
    // = 0 is worked out again at no real cost.
    for (const CubeRootEntry& e : gRootCache)
        if (e.k == k && e.r == r && (e.k != 0.0f || e.r != 0.0f || e.t != 0.0f))
            return e.t;
    double t = r;
    if (k != 0.0f) {
        // Dividing by k gives t^3 + p t + q = 0. With k = 1 and r = 2, p = 1, q = -2 and d =
        // 1.037, which leads to the single root t = 1, and 1 + 1 = 2 confirms it. Only a negative
        // k can make d negative.
        const double p = 1.0 / k, q = -double(r) / k;
        const double d = q * q / 4.0 + p * p * p / 27.0;
        if (d >= 0.0) {
            const double s = std::sqrt(d);
            t = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s);
        } else {
            // Three real roots: the one nearest r.
            const double m = 2.0 * std::sqrt(-p / 3.0);
            // The trigonometric form gives all three roots. For k = -0.1 and r = 1 they are about
            // 1.15, 2.42 and -3.58, and 1.15 is taken as the one that continues smoothly from t =
            // r at k = 0.
            const double theta = std::acos(3.0 * q / (p * m)) / 3.0;
            double best = r, bestDistance = 1e30;
            for (int i = 0; i < 3; ++i) {
                const double root = m * std::cos(theta - 2.0 * 3.14159265358979 * i / 3.0);
                if (std::fabs(root - r) < bestDistance) {
                    bestDistance = std::fabs(root - r);
                    best = root;
                }
            }
            t = best;
        }
    }
    gRootCache[gRootNext] = {k, r, float(t)};
    gRootNext = (gRootNext + 1) % 32;
    return float(t);
}

} // namespace

// Moves a point along its own direction until its radius t satisfies k t^3 + t = r. With k = 1 the
// point (2, 0) moves to (1, 0), and with k = 0 it stays put. The origin returns early because the
// scaling divides by r. The filter argument is unused, so null is fine.
void RyRadialCubicDistort(RyLensFilterGen*, float* x, float* y, float k)
{
    const float r = std::sqrt(*x * *x + *y * *y);
    if (r == 0.0f)
        return;
    const float t = CubicRoot(k, r);
    *x *= t / r;
    *y *= t / r;
}

// Finds the scale that brings a reference point back to the frame's edge. A negative k pushes
// points outwards, so the edge midpoints are used: k = -0.1 moves 1 to about 1.15 and the scale is
// 0.87. Otherwise the corner is used: k = 0.414 pulls its radius from 1.414 to 1, and the scale is
// 1.414. The sign of k is dropped from out[2], since the choice of program carries it.
void RyLensParams(float k, float out[4])
{
    float sx = 1.0f, sy = 1.0f;
    if (k < 0.0f) {
        float x = 1.0f, y = 0.0f;
        RyRadialCubicDistort(nullptr, &x, &y, k);
        sx = x != 0.0f ? 1.0f / x : 1.0f;
        x = 0.0f;
        y = 1.0f;
        RyRadialCubicDistort(nullptr, &x, &y, k);
        sy = y != 0.0f ? 1.0f / y : 1.0f;
    } else {
        float x = 1.0f, y = 1.0f;
        RyRadialCubicDistort(nullptr, &x, &y, k);
        sx = x != 0.0f ? 1.0f / x : 1.0f;
        sy = y != 0.0f ? 1.0f / y : 1.0f;
    }
    out[0] = sx;
    out[1] = sy;
    out[2] = std::fabs(k);
    out[3] = 0.0f;
}

void RyLensFilterGen::CreateShaders()
{
    programPlus = RyShaderProgramCreate(kRyLensBarrelVS, kRyLensPS);
    programMinus = RyShaderProgramCreate(kRyLensPincushionVS, kRyLensPS);
}

// The sign test must match the one in RyLensParams, because the parameters hold only the size of
// k. Zero goes to programPlus.
int32_t RyLensFilterGen::BindLensProgram()
{
    const float k = block.barrelDistortion;
    float params[4];
    RyLensParams(k, params);
    const int32_t program = k < 0.0f ? programMinus : programPlus;
    BindProgram(program);
    VertexConstants(0, params, 1);
    return program;
}

void RyLensFilterGen::Render()
{
    RyRenderStatePreset(0);
    RyTexture* scene = SceneColour();
    RyRenderTargetModeSet(ryPassMode);
    // Distortion of 0.005 or less in either direction is drawn as a plain copy, and lastProgram is
    // then 0.
    if (std::fabs(block.barrelDistortion) > 0.005f) {
        lastProgram = BindLensProgram();
        SetSampler(scene, kLinear, 0);
        RyTexBindStage(0, scene);
        RyScreenQuadDraw();
    } else {
        lastProgram = 0;
        CopySceneColour(scene);
    }
}

// ---------------------------------------------------------------------------
// Registration with the framework

namespace {

// Constructs the filter in memory the caller provides, which must have the size and alignment that
// MakerOf reports for the same T.
template <typename T>
RyPostFilter* Construct(void* block)
{
    return new (block) T();
}

// Gives the ring effect's CreateTargets the plain function type a maker holds. The cast is valid
// only for a filter made from the ring slot.
void RingTargets(RyPostFilter* filter, int32_t width, int32_t height)
{
    static_cast<RyRingEffectFilter*>(filter)->CreateTargets(width, height);
}

template <typename T>
RyPostFilterMaker MakerOf(void (*targets)(RyPostFilter*, int32_t, int32_t) = nullptr)
{
    return {uint32_t(sizeof(T)), uint32_t(alignof(T)), &Construct<T>, targets};
}

} // namespace

// Fills table entries only; no filter is constructed here. Type and slot must stay matched,
// because the camera motion blur casts the speed blur slot to RySpeedBlurFilter. The ring effect
// is the one filter here with a targets callback.
void RyPostFxFiltersRegister()
{
    {
        ryPostFilterMakers[RY_POSTFILTER_MOTION_ACCUM] = MakerOf<RyMotionAccumFilter>();
        ryPostFilterMakers[RY_POSTFILTER_SPEED_BLUR] = MakerOf<RySpeedBlurFilter>();
        ryPostFilterMakers[RY_POSTFILTER_POST_MOTION_BLUR] = MakerOf<RyPostMotionBlurFilter>();
        ryPostFilterMakers[RY_POSTFILTER_SSAO] = MakerOf<RySSAOFilter>();
        ryPostFilterMakers[RY_POSTFILTER_EDGE_AA] = MakerOf<RyEdgeAAFilter>();
        ryPostFilterMakers[RY_POSTFILTER_RING] = MakerOf<RyRingEffectFilter>(&RingTargets);
        ryPostFilterMakers[RY_POSTFILTER_LENS] = MakerOf<RyLensFilter>();
    }
}
