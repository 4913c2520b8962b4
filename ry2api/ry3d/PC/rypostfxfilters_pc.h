#pragma once

// The single-purpose post filters: screen-space ambient occlusion, speed
// blur, the ring effect, motion accumulation, post motion blur, edge
// anti-aliasing and the lens. Each is made by RyPostFiltersCreate from its
// mask bit and runs on the render thread in the framework's fixed order.

#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/rypostfxparams.h"
#include "ry2api/ry3d/ryringeffectanim.h"

#include <cstdint>

struct RyTexture;
namespace Tevra {
class IDirect3DTexture9;
}

// Installs the makers of these filters in the framework's table (done at
// start-up by the deferred filter's unit, which the render core links).
void RyPostFxFiltersRegister();

// ---------------------------------------------------------------------------
// Ambient occlusion

class RySSAOFilterGen : public RyPostFilter {
public:
    RySSAOFilterGen();
    void CreateShaders() override;
    void Create(int32_t width, int32_t height, void* arena) override;
    void Render() override;
    // Binds the rotation texture to a stage with clamped point sampling.
    virtual void BindNoiseTexture(uint32_t stage);

    int32_t program = 0;
    const RYSSAOPARAMETERS* parameters = nullptr;
    int32_t directionCount = 8;
    float directions[8][4] = {};
};
class RySSAOFilter : public RySSAOFilterGen {};

// The rotation texture made by Create (null when it could not be made).
extern Tevra::IDirect3DTexture9* rySSAORotationTexture;
// The occlusion program's pixel constants c110 to c113 for a parameter block.
void RySSAOConstants(const RYSSAOPARAMETERS& p, float out[4][4]);
// The 64 x 64 32-bit image the rotation texture is read from: an 18-byte
// header and the pixels (blue, green, red, alpha), drawn with rand().
constexpr uint32_t RY_SSAO_ROTATION_IMAGE_BYTES = 18 + 64 * 64 * 4;
void RySSAORotationImage(uint8_t out[RY_SSAO_ROTATION_IMAGE_BYTES]);

// ---------------------------------------------------------------------------
// Speed blur

class RySpeedBlurFilterGen : public RyPostFilter {
public:
    void CreateShaders() override;
    void Render() override;

    int32_t program = 0;
    const RYSPEEDBLURPARAMETERS* parameters = nullptr;
    uint32_t motionRegister = 128;
};
class RySpeedBlurFilter : public RySpeedBlurFilterGen {};

// The screen-space motion vector of the block's two matrices and strength.
void RySpeedBlurMotionVector(const RySpeedBlurFilterGen* filter, float out[4]);

// ---------------------------------------------------------------------------
// Ring effect

// The render core's post colour: the view rectangle (x, y offset, width,
// height scale) the post filters hand their programs as uniform 121; the
// ring effect leaves the whole view, (0, 0, 1, 1).
extern float ryPostColour[4];

class RyRingEffectFilterGen : public RyPostFilter {
public:
    void CreateShaders() override;
    void Render() override;
    // The creation entry, called in place of Create.
    virtual void CreateTargets(int32_t width, int32_t height);

    RyTexture* noiseTexture = nullptr;
    RyTexture* glassTarget = nullptr;
    const RyRingEffectParams* parameters = nullptr;
    // Per pair: [0] the smear, kept from frame to frame, [1] the blurred scene.
    RyTexture* accumulation[2][2] = {};
    int32_t currentPair = 0;
    int32_t secondIndex = 0;
    RyRingEffectState animation = {};
    int32_t programs[3] = {};
};
class RyRingEffectFilter : public RyRingEffectFilterGen {};

// ---------------------------------------------------------------------------
// Motion accumulation and post motion blur

class RyMotionAccumFilterGen : public RyPostFilter {
public:
    void CreateShaders() override;
    void Create(int32_t width, int32_t height, void* arena) override;
    void Release() override;
    void Render() override;
    // Create under the render core's name.
    void CreateTargets(int32_t width, int32_t height) { Create(width, height, nullptr); }

    int32_t program = 0;
    RyTexture* result = nullptr;
    RyTexture* accumA = nullptr;
    RyTexture* accumB = nullptr;
    int32_t groupCount = 1;  // K
    float exponent = 1.0f;   // p
    int32_t subSamples = 1;  // S
    int32_t cycleLength = 1;
    int32_t frameIndex = 0;
    // Of the last Render: the parameters of the group draw and, at a group's
    // end, of the result draw.
    float lastGroupParams[4] = {};
    float lastResultParams[4] = {};
    uint8_t lastDrewResult = 0;
};
class RyMotionAccumFilter : public RyMotionAccumFilterGen {};

// Normalised weights w(1..K) = (i / K)^p and the running blend factors
// f(i) = w(i) / (w(1) + ... + w(i)); K is clamped to 1..32.
void RyMotionAccumWeights(int32_t groupCount, float exponent, float weights[32], float factors[32]);
// The weight cache: 32 entries {x, p, x^p} filled round-robin.
float RyMotionAccumPower(float x, float p);
void RyMotionAccumCacheReset();

class RyPostMotionBlurFilterGen : public RyPostFilter {
public:
    RyPostMotionBlurFilterGen();
    void Render() override;

    float identity[16];
};
class RyPostMotionBlurFilter : public RyPostMotionBlurFilterGen {};

// The speed-blur block of a camera move: the previous and current view
// matrices times the projection, strength 1.
void RyPostMotionBlurMatrices(const float previousView[16], const float view[16], const float projection[16],
                              RYSPEEDBLURPARAMETERS* out);

// ---------------------------------------------------------------------------
// Edge anti-aliasing and the lens

class RyEdgeAAFilterGen : public RyPostFilter {
public:
    void CreateShaders() override;
    void Render() override;

    int32_t program = 0;
};
class RyEdgeAAFilter : public RyEdgeAAFilterGen {};

// half_pixel_offsets for an output of W x H.
void RyEdgeAAHalfPixelOffsets(uint32_t width, uint32_t height, float out[4]);

class RyLensFilterGen : public RyPostFilter {
public:
    void CreateShaders() override;
    void Render() override;
    // Binds P+ or P- for the block's distortion and writes its constants;
    // returns the program bound.
    virtual int32_t BindLensProgram();

    RYLENSFILTERPARAMETERS block;
    int32_t programPlus = 0;
    int32_t programMinus = 0;
    // The program the last Render drew with; 0 for the plain copy.
    int32_t lastProgram = 0;
};
class RyLensFilter : public RyLensFilterGen {};

// Scales (x, y) radially: t is the real root of k t^3 + t = r.
void RyRadialCubicDistort(RyLensFilterGen* filter, float* x, float* y, float k);
// g_lensFilterParams for a distortion k.
void RyLensParams(float k, float out[4]);
