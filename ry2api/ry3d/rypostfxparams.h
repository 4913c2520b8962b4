#pragma once

// Post-effect parameter blocks: the small value records every post filter
// reads its settings from, and the per-view post-effect record that holds two
// sets of them.
//
// The blocks are plain data. Each starts with a RyPostEffectParam head whose
// class pointer names the block's class (its name, size, defaults and editor
// fields); SetDefaults dispatches through it. A block whose bytes are all zero
// (class pointer included) is therefore a valid, switched-off state, and blocks
// may be copied and cleared as bytes.

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct RyPostEffectParam;

enum RyPostFxFieldType : uint8_t {
    RY_POSTFX_FLOAT = 0,
    RY_POSTFX_INT = 1,    // 32-bit signed
    RY_POSTFX_BYTE = 2,
    RY_POSTFX_COLOUR = 3, // 32-bit ARGB
};

// One field the level editor shows, by its label.
struct RyPostFxField {
    const char* label;
    uint16_t offset; // from the start of the block
    uint8_t type;    // RyPostFxFieldType
    uint8_t count;   // consecutive values (3 for a direction)
};

// What a block's class pointer points at.
struct RyPostFxClass {
    const char* name;
    uint32_t size;
    void (*setDefaults)(RyPostEffectParam* block);
    const RyPostFxField* fields;
    uint32_t fieldCount;
};

// The head of every block.
struct RyPostEffectParam {
    const RyPostFxClass* cls; // null in a cleared block
    uint8_t enabled;          // the constructor clears it; SetDefaults leaves it alone

    // Writes the block's defaults through its class; a cleared block has no
    // class and is left as it is.
    void SetDefaults();
};

struct RYDOFPARAMETERS {
    RyPostEffectParam head;
    int32_t slowMode;     // set by neither the constructor nor SetDefaults
    float fStop;
    float focalLength;
    float focalPlane;
    int32_t blurPasses;
    int32_t technique;
    uint8_t flag;
    float tail[2]; // not set by the constructor or SetDefaults

    RYDOFPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYACCUMULATIONMOTIONBLURPARAMETERS {
    RyPostEffectParam head;
    uint8_t flag;
    int32_t samplesPerFrame;
    float centreBias;
    float shutterTime;
    uint32_t word; // jitter samples: 0, 1, 2, 3, 4, 8 or 16

    RYACCUMULATIONMOTIONBLURPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYSPEEDBLURPARAMETERS {
    RyPostEffectParam head;
    float matrixA[16];
    float matrixB[16];
    float valueA; // 0
    float valueB; // 1.0

    RYSPEEDBLURPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYPROCESSCOLOURPARAMETERS {
    RyPostEffectParam head;
    float brightness;
    float contrast;
    float saturation;
    float gamma;
    float cyanRed;
    float magentaGreen;
    float yellowBlue;
    float filmGrainNoise;
    float filmGrainBoost;
    float filmGrainSize;
    float filmGrainExtra;       // the distortion amount of the distortion look
    float gain;
    uint8_t flag;

    RYPROCESSCOLOURPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYEXPOSURECONTROLPARAMETERS {
    RyPostEffectParam head;
    float maxExposure;
    float minExposure;
    float idealLuminance;
    float brightAdaptSpeed;
    float darkAdaptSpeed;
    float contrastControl;

    RYEXPOSURECONTROLPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYSSAOPARAMETERS {
    RyPostEffectParam head;
    float traceRadius;
    float linearAttenuation;
    float contrast;
    float angleBias;
    float farFalloffStart;
    float farFalloffRange;
    float nearFalloffStart;
    float nearFalloffRange;

    RYSSAOPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYLENSFILTERPARAMETERS {
    RyPostEffectParam head;
    float barrelDistortion;

    RYLENSFILTERPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYWATERDISTORTIONPARAMETERS {
    RyPostEffectParam head;
    float sinScaleX;
    float sinScaleY;
    float cosScaleX;
    float cosScaleY;
    float cameraUpperBound;

    RYWATERDISTORTIONPARAMETERS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RYFOGPARAMS {
    RyPostEffectParam head;
    uint32_t colour; // ARGB
    float fogNear;
    float fogFar;
    float density;
    float height;
    float multiplier;
    float fogNear2; // second platform set
    float fogFar2;

    RYFOGPARAMS();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RyBloomParameters {
    RyPostEffectParam head;
    float startAngle;
    float minIntensity;
    float endAngle;
    float maxIntensity;
    float bloomFactor;
    int32_t hideOriginal;
    float bloomScale; // set by neither the constructor nor SetDefaults
    float fragmentGlowFactor;
    float threshold;
    int32_t sourceAvailable;
    float sourceDirection[3];
    float sourceInnerRadius;
    float sourceInnerIntensity;
    float sourceOuterRadius;
    float sourceOuterIntensity;
    float sourceFalloffPower;
    float intensity;
    float extra; // not set by the constructor or SetDefaults

    RyBloomParameters();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

struct RyRingEffectParams {
    RyPostEffectParam head;
    float glassScrollSpeed;
    float glassMapScale;
    float smearColourScale;
    float smearAlphaFactor;
    float blurLodScale;
    float normalScale;
    float tangentScale;
    float dirOffsetVariance;
    float dirOffsetMinTime;
    float dirOffsetMaxTime;
    float baseSpeed;
    float speedVariance;
    float speedMinTime;
    float speedMaxTime;
    float dirSelectMinTime;
    float dirSelectMaxTime;
    float dirSelectMin;
    float dirSelectMax;
    float colourScaleMinTime;
    float colourScaleMaxTime;
    float colourScaleMin;
    float colourScaleMax;
    int32_t numAccumTextures;
    uint8_t flag;

    RyRingEffectParams();
    void SetDefaults();
    static const RyPostFxClass kClass;
};

// One set of a view's post-effect blocks.
struct RyPostFxBlockSet {
    RyBloomParameters bloom;
    RYEXPOSURECONTROLPARAMETERS exposure;
    RYDOFPARAMETERS dof;
    RYACCUMULATIONMOTIONBLURPARAMETERS motionBlur[2];
    RYSPEEDBLURPARAMETERS speedBlur;
    RYPROCESSCOLOURPARAMETERS colour;
    RYWATERDISTORTIONPARAMETERS water;
    RYSSAOPARAMETERS ssao;
    RYLENSFILTERPARAMETERS lens;
};

// A view's post-effect record: the current set and the target set the
// post-effect manager blends towards.
struct RyViewPostFx {
    float blend;       // 1.0 after RyViewPostFxInit
    float blendTarget; // 1.0 after RyViewPostFxInit
    RyPostFxBlockSet current;
    RyPostFxBlockSet target;
    int32_t mode;      // 9 after RyViewPostFxInit
};

// Blocks, sets and records are copied and cleared as bytes.
static_assert(std::is_trivially_copyable_v<RyPostFxBlockSet>);
static_assert(std::is_trivially_copyable_v<RyViewPostFx>);

// One level post-effect object's record, and the blended result of the
// post-effect manager: which block the object carries, where it acts, and one
// block of each class.
struct RyPostEffectSet {
    int32_t type; // 0 bloom, 1 depth of field, 2 exposure, 3 colour, 4 SSAO, 5 ring, 6 fog, 7 lens,
                  // 8 accumulation motion blur, 9 water distortion
    int32_t enabled;
    uint32_t words[2];
    float position[3];
    uint32_t positionWord;
    float innerRadius;
    float outerRadius;
    RyBloomParameters bloom;
    RYDOFPARAMETERS dof;
    RYEXPOSURECONTROLPARAMETERS exposure;
    RYPROCESSCOLOURPARAMETERS colour;
    RYSSAOPARAMETERS ssao;
    RyRingEffectParams ring;
    RYFOGPARAMS fog;
    RYLENSFILTERPARAMETERS lens;
    RYACCUMULATIONMOTIONBLURPARAMETERS motionBlur;
    RYWATERDISTORTIONPARAMETERS water;
};

// The editor class of post-effect objects and its group.
constexpr const char* kRyPostEffectClassName = "PostEffect";
constexpr const char* kRyPostEffectClassGroup = "Level Editor.Lighting";

// Writes one editor property of a block by its name (older names are read as
// the current ones). streamVersion is the version of the object stream the
// value comes from (0 for the editor itself): streams above 0 and up to 2.1
// ignore the last-generation bloom threshold and intensity, which take 0.5
// and 0.8. Colours (Colour3) are three floats 0 to 1. False when the block
// has no such property.
bool RyPostFxSetProperty(RyPostEffectParam* block, const char* name, const float* values, uint32_t count,
                         float streamVersion);
// Reads one editor property as floats; false when the block has no such property.
bool RyPostFxGetProperty(const RyPostEffectParam* block, const char* name, float* values, uint32_t count);

// Finishes a view's post-effect record after its blocks were constructed:
// everything cleared (blocks and their class pointers included), the two
// blend floats 1.0 and the last word 9.
void RyViewPostFxInit(RyViewPostFx* record);

// The engine's ring-effect parameters, which the ring-effect filter reads.
extern RyRingEffectParams ryRingEffectParams;

// Every block class, for the level editor and the blending code.
extern const RyPostFxClass* const kRyPostFxClasses[];
extern const uint32_t kRyPostFxClassCount;
