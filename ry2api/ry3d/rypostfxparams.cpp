/*
 * Gives each post effect parameter block its defaults, describes its editable fields in tables,
 * and reads and writes those fields by label. A constructor clears its block, points the head at
 * the block's static class record and then fills in the defaults. From then on code holding only
 * the head can find the type, reset it or look up a field through that record. The property
 * functions translate older labels first, then try a few special names, and last search the
 * class's table for an offset and type. A block whose class pointer is null is refused by them.
 */
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstring>

// Stands in for a virtual call: the class record holds a function that casts the head back to its
// real block. A block with no class, such as one cleared as bytes, is left unchanged.
void RyPostEffectParam::SetDefaults()
{
    if (cls && cls->setDefaults)
        cls->setDefaults(this);
}

namespace {

void Identity(float* m)
{
    // The diagonal of a 4x4 matrix stored flat is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Clears the whole block, padding included, and sets the head; the defaults follow.
template <typename Block>
void Construct(Block* block)
{
    // Standard layout lets a pointer to the block and one to its first member stand for each
    // other, which the head casts rely on. Trivial copyability is what makes filling it as raw
    // bytes acceptable.
    static_assert(std::is_standard_layout_v<Block> && std::is_trivially_copyable_v<Block>);
    std::memset(static_cast<void*>(block), 0, sizeof(Block));
    // Must follow the memset, which would wipe the class pointer again.
    block->head.cls = &Block::kClass;
    block->head.enabled = 0;
}

// The class's SetDefaults, reached through a block's head.
template <typename Block>
void SetDefaultsThunk(RyPostEffectParam* head)
{
    // Valid only when the head really belongs to a Block and is its first member. The class record
    // pairs the two, so a record must name the thunk of its own type.
    reinterpret_cast<Block*>(head)->SetDefaults();
}

} // namespace

// ---------------------------------------------------------------------------

RYDOFPARAMETERS::RYDOFPARAMETERS()
{
    // Clearing comes first; the other way round the defaults would be wiped. Members that
    // SetDefaults doesn't mention, such as slowMode, get their zero from here. The other
    // constructors follow the same order.
    Construct(this);
    SetDefaults();
}

// Can be called again on a block in use: it leaves the head alone, so the class and the enabled
// state survive a reset. The slowMode member also keeps its value.
void RYDOFPARAMETERS::SetDefaults()
{
    fStop = 5.3f;
    // Not in the editor table. The property named "DOF Focal Length" changes fStop instead, using
    // the same 35 as its numerator.
    focalLength = 35.0f;
    focalPlane = 10.0f;
    blurPasses = 1;
    technique = 0;
    flag = 0;
}

RYACCUMULATIONMOTIONBLURPARAMETERS::RYACCUMULATIONMOTIONBLURPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYACCUMULATIONMOTIONBLURPARAMETERS::SetDefaults()
{
    flag = 1;
    samplesPerFrame = 0;
    centreBias = 0.0f;
    shutterTime = 0.0f;
    // Shown in the editor as "Jitter Samples". Zero is also what the setter stores there for input
    // below 1.
    word = 0;
}

RYSPEEDBLURPARAMETERS::RYSPEEDBLURPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYSPEEDBLURPARAMETERS::SetDefaults()
{
    // The cleared block holds all-zero matrices, which would collapse whatever they multiply, so
    // identity has to be written out.
    Identity(matrixA);
    Identity(matrixB);
    valueA = 0.0f;
    valueB = 1.0f;
}

RYPROCESSCOLOURPARAMETERS::RYPROCESSCOLOURPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYPROCESSCOLOURPARAMETERS::SetDefaults()
{
    brightness = 1.0f;
    contrast = 1.0f;
    saturation = 1.0f;
    gamma = 1.0f;
    // These three can be set one by one or together, in this order, through the property "Process
    // Colour".
    cyanRed = 0.5f;
    magentaGreen = 0.5f;
    yellowBlue = 0.5f;
    filmGrainNoise = 0.0f;
    filmGrainBoost = 0.0f;
    filmGrainSize = 1.5f;
    // Neither this member nor flag has an editor label, so the property functions can't reach
    // them.
    filmGrainExtra = 0.0f;
    gain = 1.0f;
    flag = 0;
}

RYEXPOSURECONTROLPARAMETERS::RYEXPOSURECONTROLPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYEXPOSURECONTROLPARAMETERS::SetDefaults()
{
    // The older labels for this and the next member spoke of luminance; CurrentName still accepts
    // them.
    maxExposure = 2.0f;
    minExposure = 0.5f;
    idealLuminance = 0.375f;
    brightAdaptSpeed = 60.0f;
    darkAdaptSpeed = 30.0f;
    contrastControl = 2.0f;
}

RYSSAOPARAMETERS::RYSSAOPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYSSAOPARAMETERS::SetDefaults()
{
    // Every member set here has its own entry in the SSAO field table.
    traceRadius = 0.01f;
    linearAttenuation = 1.0f;
    contrast = 1.25f;
    angleBias = 10.0f;
    farFalloffStart = 20.0f;
    farFalloffRange = 10.0f;
    nearFalloffStart = 2.0f;
    nearFalloffRange = 2.0f;
}

RYLENSFILTERPARAMETERS::RYLENSFILTERPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYLENSFILTERPARAMETERS::SetDefaults()
{
    barrelDistortion = 0.0f;
}

RYWATERDISTORTIONPARAMETERS::RYWATERDISTORTIONPARAMETERS()
{
    Construct(this);
    SetDefaults();
}

void RYWATERDISTORTIONPARAMETERS::SetDefaults()
{
    sinScaleX = 0.0f;
    sinScaleY = 0.0f;
    cosScaleX = 0.0f;
    cosScaleY = 0.0f;
    cameraUpperBound = 10.0f;
}

RYFOGPARAMS::RYFOGPARAMS()
{
    Construct(this);
    SetDefaults();
}

void RYFOGPARAMS::SetDefaults()
{
    // Opaque mid grey. Red, green and blue are equal, and each reads back through the property
    // getter as 127 / 255, about 0.498.
    colour = 0xFF7F7F7Fu;
    fogNear = 0.0f;
    fogFar = 100.0f;
    density = 0.05f;
    height = 0.0f;
    multiplier = 1.0f;
    // The second near and far pair starts at zero, unlike the first, which spans 0 to 100.
    fogNear2 = 0.0f;
    fogFar2 = 0.0f;
}

RyBloomParameters::RyBloomParameters()
{
    Construct(this);
    SetDefaults();
}

void RyBloomParameters::SetDefaults()
{
    startAngle = 0.0f;
    minIntensity = 0.0f;
    endAngle = 180.0f;
    maxIntensity = 1.0f;
    bloomFactor = 1.0f;
    hideOriginal = 0;
    fragmentGlowFactor = 1.0f;
    // The setter writes this same 0.5, and the 0.8 of intensity below, when it loads older
    // streams. Change a default here and those streams keep the old number unless the setter
    // changes too.
    threshold = 0.5f;
    sourceAvailable = 0;
    // A unit vector along +z. The editor reaches all three components through one entry.
    sourceDirection[0] = 0.0f;
    sourceDirection[1] = 0.0f;
    sourceDirection[2] = 1.0f;
    sourceInnerRadius = 0.0f;
    sourceInnerIntensity = 1.0f;
    sourceOuterRadius = 45.0f;
    sourceOuterIntensity = 0.0f;
    sourceFalloffPower = 1.0f;
    intensity = 0.8f;
}

RyRingEffectParams::RyRingEffectParams()
{
    Construct(this);
    SetDefaults();
}

void RyRingEffectParams::SetDefaults()
{
    glassScrollSpeed = 0.06f;
    glassMapScale = 0.6f;
    smearColourScale = 0.5f;
    smearAlphaFactor = 0.22f;
    blurLodScale = 0.75f;
    normalScale = 0.6f;
    tangentScale = 0.1f;
    dirOffsetVariance = 0.1f;
    dirOffsetMinTime = 0.2f;
    dirOffsetMaxTime = 0.3f;
    baseSpeed = 0.015f;
    speedVariance = 0.002f;
    speedMinTime = 0.3f;
    speedMaxTime = 0.5f;
    dirSelectMinTime = 2.0f;
    dirSelectMaxTime = 5.0f;
    dirSelectMin = 0.5f;
    dirSelectMax = 2.2f;
    colourScaleMinTime = 0.3f;
    colourScaleMaxTime = 0.5f;
    colourScaleMin = 0.6f;
    colourScaleMax = 0.8f;
    // The only member of the ring table stored as an integer; the rest are floats.
    numAccumTextures = 2;
    flag = 0;
}

// ---------------------------------------------------------------------------
// Editor fields and class records.

namespace {
// Each entry gives label, byte offset, type and number of consecutive values. The label is the
// lookup key and is matched exactly, so renaming one breaks stored names unless the old name is
// added to CurrentName. Offsets are cut to 16 bits, so a listed member must lie within the first
// 64 KiB of its block.
const RyPostFxField kFields_RYDOFPARAMETERS[] = {
    {"DOF Slow HD Mode", uint16_t(offsetof(RYDOFPARAMETERS, slowMode)), RY_POSTFX_INT, 1},
    {"DOF FStop", uint16_t(offsetof(RYDOFPARAMETERS, fStop)), RY_POSTFX_FLOAT, 1},
    {"DOF Focal Plane", uint16_t(offsetof(RYDOFPARAMETERS, focalPlane)), RY_POSTFX_FLOAT, 1},
    {"DOF Blur Passes", uint16_t(offsetof(RYDOFPARAMETERS, blurPasses)), RY_POSTFX_INT, 1},
    {"DOF Technique", uint16_t(offsetof(RYDOFPARAMETERS, technique)), RY_POSTFX_INT, 1},
};
// The setter singles out "Jitter Samples" by its label, so that text has to stay the same in both
// places.
const RyPostFxField kFields_RYACCUMULATIONMOTIONBLURPARAMETERS[] = {
    {"Samples Per Frame", uint16_t(offsetof(RYACCUMULATIONMOTIONBLURPARAMETERS, samplesPerFrame)), RY_POSTFX_INT, 1},
    {"Center Bias", uint16_t(offsetof(RYACCUMULATIONMOTIONBLURPARAMETERS, centreBias)), RY_POSTFX_FLOAT, 1},
    {"Shutter Time", uint16_t(offsetof(RYACCUMULATIONMOTIONBLURPARAMETERS, shutterTime)), RY_POSTFX_FLOAT, 1},
    {"Jitter Samples", uint16_t(offsetof(RYACCUMULATIONMOTIONBLURPARAMETERS, word)), RY_POSTFX_INT, 1},
};
// C++ has no zero-length arrays, so this holds one empty entry. The class record gives a count of
// 0, and FindField would skip the null label as well.
const RyPostFxField kFields_RYSPEEDBLURPARAMETERS[] = {
    {nullptr, 0, 0, 0},
};
// "Process Colour" is missing on purpose of lookup: the property functions handle it themselves
// before they search this table.
const RyPostFxField kFields_RYPROCESSCOLOURPARAMETERS[] = {
    {"Process Colour Brightness", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, brightness)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Contrast", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, contrast)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Saturation", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, saturation)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Gamma", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, gamma)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Cyan-Red", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, cyanRed)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Magenta-Green", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, magentaGreen)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Yellow-Blue", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, yellowBlue)), RY_POSTFX_FLOAT, 1},
    {"Film Grain Noise", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, filmGrainNoise)), RY_POSTFX_FLOAT, 1},
    {"Film Grain Exposure Boost", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, filmGrainBoost)), RY_POSTFX_FLOAT, 1},
    {"Film Grain Size", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, filmGrainSize)), RY_POSTFX_FLOAT, 1},
    {"Process Colour Gain", uint16_t(offsetof(RYPROCESSCOLOURPARAMETERS, gain)), RY_POSTFX_FLOAT, 1},
};
const RyPostFxField kFields_RYEXPOSURECONTROLPARAMETERS[] = {
    {"Exposure Max Exposure", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, maxExposure)), RY_POSTFX_FLOAT, 1},
    {"Exposure Min Exposure", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, minExposure)), RY_POSTFX_FLOAT, 1},
    {"Exposure Ideal Luminance", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, idealLuminance)), RY_POSTFX_FLOAT, 1},
    {"Exposure Bright Adapt Speed", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, brightAdaptSpeed)), RY_POSTFX_FLOAT, 1},
    {"Exposure Dark Adapt Speed", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, darkAdaptSpeed)), RY_POSTFX_FLOAT, 1},
    {"Exposure Contrast Control", uint16_t(offsetof(RYEXPOSURECONTROLPARAMETERS, contrastControl)), RY_POSTFX_FLOAT, 1},
};
const RyPostFxField kFields_RYSSAOPARAMETERS[] = {
    {"SSAO Trace Radius", uint16_t(offsetof(RYSSAOPARAMETERS, traceRadius)), RY_POSTFX_FLOAT, 1},
    {"SSAO Linear Attenuation", uint16_t(offsetof(RYSSAOPARAMETERS, linearAttenuation)), RY_POSTFX_FLOAT, 1},
    {"SSAO Contrast", uint16_t(offsetof(RYSSAOPARAMETERS, contrast)), RY_POSTFX_FLOAT, 1},
    {"SSAO Angle Bias", uint16_t(offsetof(RYSSAOPARAMETERS, angleBias)), RY_POSTFX_FLOAT, 1},
    {"SSAO Far Falloff Start", uint16_t(offsetof(RYSSAOPARAMETERS, farFalloffStart)), RY_POSTFX_FLOAT, 1},
    {"SSAO Far Falloff Range", uint16_t(offsetof(RYSSAOPARAMETERS, farFalloffRange)), RY_POSTFX_FLOAT, 1},
    {"SSAO Near Falloff Start", uint16_t(offsetof(RYSSAOPARAMETERS, nearFalloffStart)), RY_POSTFX_FLOAT, 1},
    {"SSAO Near Falloff Range", uint16_t(offsetof(RYSSAOPARAMETERS, nearFalloffRange)), RY_POSTFX_FLOAT, 1},
};
const RyPostFxField kFields_RYLENSFILTERPARAMETERS[] = {
    {"Barrel Distortion", uint16_t(offsetof(RYLENSFILTERPARAMETERS, barrelDistortion)), RY_POSTFX_FLOAT, 1},
};
const RyPostFxField kFields_RYWATERDISTORTIONPARAMETERS[] = {
    {"Sin Scale X", uint16_t(offsetof(RYWATERDISTORTIONPARAMETERS, sinScaleX)), RY_POSTFX_FLOAT, 1},
    {"Sin Scale Y", uint16_t(offsetof(RYWATERDISTORTIONPARAMETERS, sinScaleY)), RY_POSTFX_FLOAT, 1},
    {"Cos Scale X", uint16_t(offsetof(RYWATERDISTORTIONPARAMETERS, cosScaleX)), RY_POSTFX_FLOAT, 1},
    {"Cos Scale Y", uint16_t(offsetof(RYWATERDISTORTIONPARAMETERS, cosScaleY)), RY_POSTFX_FLOAT, 1},
    {"Camera Upper Bound", uint16_t(offsetof(RYWATERDISTORTIONPARAMETERS, cameraUpperBound)), RY_POSTFX_FLOAT, 1},
};
// The colour is one 32-bit word that callers see as three floats. Its handling goes by the type
// and ignores the count of 1.
const RyPostFxField kFields_RYFOGPARAMS[] = {
    {"Fog Colour", uint16_t(offsetof(RYFOGPARAMS, colour)), RY_POSTFX_COLOUR, 1},
    {"Fog Near", uint16_t(offsetof(RYFOGPARAMS, fogNear)), RY_POSTFX_FLOAT, 1},
    {"Fog Far", uint16_t(offsetof(RYFOGPARAMS, fogFar)), RY_POSTFX_FLOAT, 1},
    {"Fog Density", uint16_t(offsetof(RYFOGPARAMS, density)), RY_POSTFX_FLOAT, 1},
    {"Fog Height", uint16_t(offsetof(RYFOGPARAMS, height)), RY_POSTFX_FLOAT, 1},
    {"Fog Multiplier", uint16_t(offsetof(RYFOGPARAMS, multiplier)), RY_POSTFX_FLOAT, 1},
    {"Fog Near (Wii)", uint16_t(offsetof(RYFOGPARAMS, fogNear2)), RY_POSTFX_FLOAT, 1},
    {"Fog Far (Wii)", uint16_t(offsetof(RYFOGPARAMS, fogFar2)), RY_POSTFX_FLOAT, 1},
};
// The source direction is the one entry with a count of 3, and its components must stay next to
// each other in the block.
const RyPostFxField kFields_RyBloomParameters[] = {
    {"Bloom Start Angle", uint16_t(offsetof(RyBloomParameters, startAngle)), RY_POSTFX_FLOAT, 1},
    {"Bloom Min Intensity", uint16_t(offsetof(RyBloomParameters, minIntensity)), RY_POSTFX_FLOAT, 1},
    {"Bloom End Angle", uint16_t(offsetof(RyBloomParameters, endAngle)), RY_POSTFX_FLOAT, 1},
    {"Bloom Max Intensity", uint16_t(offsetof(RyBloomParameters, maxIntensity)), RY_POSTFX_FLOAT, 1},
    {"Bloom Factor (Next-Gen)", uint16_t(offsetof(RyBloomParameters, bloomFactor)), RY_POSTFX_FLOAT, 1},
    {"Bloom Hide Original Image", uint16_t(offsetof(RyBloomParameters, hideOriginal)), RY_POSTFX_INT, 1},
    {"Bloom Fragment Glow Factor", uint16_t(offsetof(RyBloomParameters, fragmentGlowFactor)), RY_POSTFX_FLOAT, 1},
    {"Bloom Threshold (Last-Gen)", uint16_t(offsetof(RyBloomParameters, threshold)), RY_POSTFX_FLOAT, 1},
    {"Bloom Source Available", uint16_t(offsetof(RyBloomParameters, sourceAvailable)), RY_POSTFX_INT, 1},
    {"Bloom Source Direction", uint16_t(offsetof(RyBloomParameters, sourceDirection)), RY_POSTFX_FLOAT, 3},
    {"Bloom Source Inner Radius", uint16_t(offsetof(RyBloomParameters, sourceInnerRadius)), RY_POSTFX_FLOAT, 1},
    {"Bloom Source Inner Intensity", uint16_t(offsetof(RyBloomParameters, sourceInnerIntensity)), RY_POSTFX_FLOAT, 1},
    {"Bloom Source Outer Radius", uint16_t(offsetof(RyBloomParameters, sourceOuterRadius)), RY_POSTFX_FLOAT, 1},
    {"Bloom Source Outer Intensity", uint16_t(offsetof(RyBloomParameters, sourceOuterIntensity)), RY_POSTFX_FLOAT, 1},
    {"Bloom Source Falloff Power", uint16_t(offsetof(RyBloomParameters, sourceFalloffPower)), RY_POSTFX_FLOAT, 1},
    {"Bloom Intensity (Last-Gen)", uint16_t(offsetof(RyBloomParameters, intensity)), RY_POSTFX_FLOAT, 1},
};
const RyPostFxField kFields_RyRingEffectParams[] = {
    {"Ring Glass Scroll Speed", uint16_t(offsetof(RyRingEffectParams, glassScrollSpeed)), RY_POSTFX_FLOAT, 1},
    {"Ring Glass Map Scale", uint16_t(offsetof(RyRingEffectParams, glassMapScale)), RY_POSTFX_FLOAT, 1},
    {"Ring Smear Colour Scale", uint16_t(offsetof(RyRingEffectParams, smearColourScale)), RY_POSTFX_FLOAT, 1},
    {"Ring Smear Alpha Factor", uint16_t(offsetof(RyRingEffectParams, smearAlphaFactor)), RY_POSTFX_FLOAT, 1},
    {"Ring Blur LOD Scale", uint16_t(offsetof(RyRingEffectParams, blurLodScale)), RY_POSTFX_FLOAT, 1},
    {"Ring Normal Scale", uint16_t(offsetof(RyRingEffectParams, normalScale)), RY_POSTFX_FLOAT, 1},
    {"Ring Tangent Scale", uint16_t(offsetof(RyRingEffectParams, tangentScale)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Offset Variance", uint16_t(offsetof(RyRingEffectParams, dirOffsetVariance)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Offset Min Time", uint16_t(offsetof(RyRingEffectParams, dirOffsetMinTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Offset Max Time", uint16_t(offsetof(RyRingEffectParams, dirOffsetMaxTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Base Speed", uint16_t(offsetof(RyRingEffectParams, baseSpeed)), RY_POSTFX_FLOAT, 1},
    {"Ring Speed Variance", uint16_t(offsetof(RyRingEffectParams, speedVariance)), RY_POSTFX_FLOAT, 1},
    {"Ring Speed Min Time", uint16_t(offsetof(RyRingEffectParams, speedMinTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Speed Max Time", uint16_t(offsetof(RyRingEffectParams, speedMaxTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Select Min Time", uint16_t(offsetof(RyRingEffectParams, dirSelectMinTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Select Max Time", uint16_t(offsetof(RyRingEffectParams, dirSelectMaxTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Select Min", uint16_t(offsetof(RyRingEffectParams, dirSelectMin)), RY_POSTFX_FLOAT, 1},
    {"Ring Dir Select Max", uint16_t(offsetof(RyRingEffectParams, dirSelectMax)), RY_POSTFX_FLOAT, 1},
    {"Ring Colour Scale Min Time", uint16_t(offsetof(RyRingEffectParams, colourScaleMinTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Colour Scale Max Time", uint16_t(offsetof(RyRingEffectParams, colourScaleMaxTime)), RY_POSTFX_FLOAT, 1},
    {"Ring Colour Scale Min", uint16_t(offsetof(RyRingEffectParams, colourScaleMin)), RY_POSTFX_FLOAT, 1},
    {"Ring Colour Scale Max", uint16_t(offsetof(RyRingEffectParams, colourScaleMax)), RY_POSTFX_FLOAT, 1},
    {"Ring Num Accum Textures", uint16_t(offsetof(RyRingEffectParams, numAccumTextures)), RY_POSTFX_INT, 1},
};
} // namespace

// Builds the record's name and its table's name from the type name, so a table must be called
// kFields_ followed by exactly that type. The size and reset function come from the same type,
// which keeps the parts of a record from being mixed up.
#define RY_POSTFX_CLASS(Block, count)                                                          \
    const RyPostFxClass Block::kClass = {#Block, sizeof(Block), &SetDefaultsThunk<Block>,      \
                                         kFields_##Block, count}
// Works only on the array itself; a pointer to the table would give a wrong count.
#define RY_POSTFX_COUNT(Block) uint32_t(sizeof(kFields_##Block) / sizeof(kFields_##Block[0]))

RY_POSTFX_CLASS(RYDOFPARAMETERS, RY_POSTFX_COUNT(RYDOFPARAMETERS));
RY_POSTFX_CLASS(RYACCUMULATIONMOTIONBLURPARAMETERS, RY_POSTFX_COUNT(RYACCUMULATIONMOTIONBLURPARAMETERS));
// The count is written by hand because counting the placeholder table would give 1.
RY_POSTFX_CLASS(RYSPEEDBLURPARAMETERS, 0);
RY_POSTFX_CLASS(RYPROCESSCOLOURPARAMETERS, RY_POSTFX_COUNT(RYPROCESSCOLOURPARAMETERS));
RY_POSTFX_CLASS(RYEXPOSURECONTROLPARAMETERS, RY_POSTFX_COUNT(RYEXPOSURECONTROLPARAMETERS));
RY_POSTFX_CLASS(RYSSAOPARAMETERS, RY_POSTFX_COUNT(RYSSAOPARAMETERS));
RY_POSTFX_CLASS(RYLENSFILTERPARAMETERS, RY_POSTFX_COUNT(RYLENSFILTERPARAMETERS));
RY_POSTFX_CLASS(RYWATERDISTORTIONPARAMETERS, RY_POSTFX_COUNT(RYWATERDISTORTIONPARAMETERS));
RY_POSTFX_CLASS(RYFOGPARAMS, RY_POSTFX_COUNT(RYFOGPARAMS));
RY_POSTFX_CLASS(RyBloomParameters, RY_POSTFX_COUNT(RyBloomParameters));
RY_POSTFX_CLASS(RyRingEffectParams, RY_POSTFX_COUNT(RyRingEffectParams));

#undef RY_POSTFX_CLASS
#undef RY_POSTFX_COUNT

// Code that walks the known classes sees only what is listed here, so a new block type needs an
// entry as well as its record above.
const RyPostFxClass* const kRyPostFxClasses[] = {
    &RYDOFPARAMETERS::kClass,
    &RYACCUMULATIONMOTIONBLURPARAMETERS::kClass,
    &RYSPEEDBLURPARAMETERS::kClass,
    &RYPROCESSCOLOURPARAMETERS::kClass,
    &RYEXPOSURECONTROLPARAMETERS::kClass,
    &RYSSAOPARAMETERS::kClass,
    &RYLENSFILTERPARAMETERS::kClass,
    &RYWATERDISTORTIONPARAMETERS::kClass,
    &RYFOGPARAMS::kClass,
    &RyBloomParameters::kClass,
    &RyRingEffectParams::kClass,
};
// Taken from the array, so it follows when entries are added or removed.
const uint32_t kRyPostFxClassCount = uint32_t(sizeof(kRyPostFxClasses) / sizeof(kRyPostFxClasses[0]));

// ---------------------------------------------------------------------------

void RyViewPostFxInit(RyViewPostFx* record)
{
    if (!record)
        return;
    // Plain data throughout, so clearing the blocks as bytes leaves them in
    // their cleared, class-less state.
    std::memset(static_cast<void*>(record), 0, sizeof(*record));
    // Set after the clear, which would erase them. Blend and target start equal, so there is no
    // difference between them to close.
    record->blend = 1.0f;
    record->blendTarget = 1.0f;
    record->mode = 9;
}

// ---------------------------------------------------------------------------
// Editor properties.

namespace {

// Older property names, read as the current ones.
const char* CurrentName(const char* name)
{
    // Each pair is the old name, then the current one. Keep the second text identical to a table
    // label, because it is what FindField goes on to compare.
    static const char* const kOld[][2] = {
        {"Exposure Max Luminance", "Exposure Max Exposure"},
        {"Exposure Min Luminance", "Exposure Min Exposure"},
        {"Bloom Threshold", "Bloom Threshold (Last-Gen)"},
        {"Bloom Intensity", "Bloom Intensity (Last-Gen)"},
    };
    // The translation is made once and its result is not looked up again, so an old name must map
    // straight to the current one. A name without a pair is returned as the same pointer.
    for (const auto& pair : kOld)
        if (std::strcmp(name, pair[0]) == 0)
            return pair[1];
    return name;
}

const RyPostFxField* FindField(const RyPostFxClass* cls, const char* name)
{
    // A null class ends the loop at once and gives null, as an unknown label does. The result
    // points into a static table and needs no release.
    for (uint32_t i = 0; cls && i < cls->fieldCount; ++i)
        if (cls->fields[i].label && std::strcmp(cls->fields[i].label, name) == 0)
            return &cls->fields[i];
    return nullptr;
}

// The largest of 1, 2, 3, 4, 8 and 16 not above the value; 0 below 1.
int32_t JitterChoice(float value)
{
    // Listed from the largest down, so the first match is the answer: 7 gives 4, 100 gives 16 and
    // 0.5 falls through to 0.
    static const int32_t kChoices[] = {16, 8, 4, 3, 2, 1};
    for (int32_t c : kChoices)
        if (value >= float(c))
            return c;
    return 0;
}

uint8_t ColourByte(float v)
{
    // Clamped while still a float, because converting an out-of-range float to a byte is
    // undefined. The fraction is dropped, so 0.5 becomes 127, and NaN fails both tests and becomes
    // 0.
    const float scaled = v * 255.0f;
    return uint8_t(scaled >= 255.0f ? 255.0f : (scaled > 0.0f ? scaled : 0.0f));
}

// The aperture the editor remembers between "DOF Aperture" and "DOF Focal Length".
float gRememberedAperture = 0.0f;

} // namespace

// Returns true when the name was recognised and handled, which doesn't always mean that the block
// changed. False means a missing argument, a block without a class, an unknown name or too few
// values, and in those cases nothing is written. A streamVersion of 0 switches off the rules for
// older streams.
bool RyPostFxSetProperty(RyPostEffectParam* block, const char* name, const float* values, uint32_t count,
                         float streamVersion)
{
    if (!block || !block->cls || !name || !values || count == 0)
        return false;
    // Has to come before the comparisons below, which know only the current names.
    name = CurrentName(name);
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    // For these versions the supplied value is dropped and the default stored. A version 2 stream
    // with "Bloom Threshold" 0.9 ends up with 0.5; the same call with version 0 stores 0.9.
    if (block->cls == &RyBloomParameters::kClass && streamVersion > 0.0f && streamVersion <= 2.1f) {
        auto* bloom = reinterpret_cast<RyBloomParameters*>(block);
        if (std::strcmp(name, "Bloom Threshold (Last-Gen)") == 0) {
            bloom->threshold = 0.5f;
            return true;
        }
        if (std::strcmp(name, "Bloom Intensity (Last-Gen)") == 0) {
            bloom->intensity = 0.8f;
            return true;
        }
    }
    if (block->cls == &RYDOFPARAMETERS::kClass) {
        auto* dof = reinterpret_cast<RYDOFPARAMETERS*>(block);
        if (std::strcmp(name, "DOF Aperture") == 0) {
            // Kept in a global, not in the block, and so shared by all depth of field blocks. It
            // must be sent before the focal length that uses it, and it stays until the next
            // aperture arrives.
            gRememberedAperture = values[0];
            return true;
        }
        if (std::strcmp(name, "DOF Focal Length") == 0) {
            // An aperture of 0.5 and a focal length of 14 give 7, so fStop becomes 5. A zero
            // product, as when no aperture has come yet, would divide by zero, so fStop keeps its
            // value and the call still succeeds.
            const float product = values[0] * gRememberedAperture;
            if (product != 0.0f)
                dof->fStop = 35.0f / product;
            return true;
        }
    }
    if (block->cls == &RYPROCESSCOLOURPARAMETERS::kClass && std::strcmp(name, "Process Colour") == 0) {
        // Checked before the first write, so the three values change together or not at all.
        if (count < 3)
            return false;
        auto* c = reinterpret_cast<RYPROCESSCOLOURPARAMETERS*>(block);
        c->cyanRed = values[0];
        c->magentaGreen = values[1];
        c->yellowBlue = values[2];
        return true;
    }
    const RyPostFxField* field = FindField(block->cls, name);
    if (!field)
        return false;
    uint8_t* at = bytes + field->offset;
    switch (field->type) {
    case RY_POSTFX_FLOAT:
        // Writes the smaller of what the field holds and what the caller gave. One value for the
        // source direction changes x only and still returns true.
        for (uint32_t i = 0; i < field->count && i < count; ++i)
            std::memcpy(at + 4 * i, &values[i], 4);
        break;
    case RY_POSTFX_INT: {
        // Truncates towards zero, so 2.9 stores 2.
        int32_t v = int32_t(values[0]);
        // Replaces the truncated number with one of the allowed sample counts; 5 is stored as 4.
        if (block->cls == &RYACCUMULATIONMOTIONBLURPARAMETERS::kClass && std::strcmp(name, "Jitter Samples") == 0)
            v = JitterChoice(values[0]);
        std::memcpy(at, &v, 4);
        break;
    }
    // Any positive value becomes 1, even 0.2, which a plain integer conversion would turn into 0.
    case RY_POSTFX_BYTE:
        *at = uint8_t(values[0] > 0.0f ? 1 : 0);
        break;
    case RY_POSTFX_COLOUR: {
        if (count < 3)
            return false;
        // Red in the lowest byte, then green, blue and an opaque alpha.
        const uint32_t packed = 0xFF000000u | uint32_t(ColourByte(values[2])) << 16 |
                                uint32_t(ColourByte(values[1])) << 8 | ColourByte(values[0]);
        // The input (1, 0.5, 0) is stored as 0xFF007FFF. A fourth value from the caller is not
        // used, as alpha is fixed.
        std::memcpy(at, &packed, 4);
        break;
    }
    default:
        return false;
    }
    return true;
}

// The reading side of RyPostFxSetProperty, with the same older names and the same checks. "DOF
// Aperture" and "DOF Focal Length" have no table entry and no case here, so asking for them
// returns false.
bool RyPostFxGetProperty(const RyPostEffectParam* block, const char* name, float* values, uint32_t count)
{
    if (!block || !block->cls || !name || !values || count == 0)
        return false;
    name = CurrentName(name);
    if (block->cls == &RYPROCESSCOLOURPARAMETERS::kClass && std::strcmp(name, "Process Colour") == 0) {
        // Refused before anything is written, so the caller's array is not overrun or half filled.
        if (count < 3)
            return false;
        const auto* c = reinterpret_cast<const RYPROCESSCOLOURPARAMETERS*>(block);
        values[0] = c->cyanRed;
        values[1] = c->magentaGreen;
        values[2] = c->yellowBlue;
        return true;
    }
    const RyPostFxField* field = FindField(block->cls, name);
    if (!field)
        return false;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(block) + field->offset;
    switch (field->type) {
    case RY_POSTFX_FLOAT:
        // Entries of values beyond the field's own count are left as the caller had them.
        for (uint32_t i = 0; i < field->count && i < count; ++i)
            std::memcpy(&values[i], at + 4 * i, 4);
        return true;
    case RY_POSTFX_INT: {
        int32_t v;
        // Copied as bytes into a real integer first; reading the member's bits as a float would
        // give a meaningless number.
        std::memcpy(&v, at, 4);
        values[0] = float(v);
        return true;
    }
    case RY_POSTFX_BYTE:
        // Returns the stored byte as it is, not reduced to 0 or 1.
        values[0] = float(*at);
        return true;
    case RY_POSTFX_COLOUR: {
        if (count < 3)
            return false;
        uint32_t packed;
        std::memcpy(&packed, at, 4);
        // Undoes the setter's packing with shifts of 0, 8 and 16 for red, green and blue; alpha is
        // not returned. A channel set to 0.5 was truncated to 127 and so reads back as about
        // 0.498.
        for (int i = 0; i < 3; ++i)
            values[i] = float((packed >> (8 * i)) & 0xFFu) / 255.0f;
        return true;
    }
    default:
        return false;
    }
}

// The constructor runs during static initialisation, so the block has its class record and
// defaults by the time main starts, with enabled at 0. A global in another source file can't count
// on that from its own constructor, since the order between files is not fixed.
RyRingEffectParams ryRingEffectParams;
