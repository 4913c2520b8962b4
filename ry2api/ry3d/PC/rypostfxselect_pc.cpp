/*
 * Decides which post effects run for a view and copies their settings into ryPostFilterInputs.
 * RyPostEffectsSelect first clears disallowed effects in the snapshot itself, then may force
 * exposure on, and finally hands over each effect whose filter exists. With apply at 0 it leaves
 * the filter inputs alone and only answers whether anything would run, though the snapshot is
 * still changed. RyPostEffectsPlan uses that form to ask about passes 4 and 6 and turns the
 * answers into nine plan values.
 */
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"

#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderthread.h"

#include <cstring>

RyPostFilterInputs ryPostFilterInputs = {};
const RyPassRecord* ryPassTable[3][9] = {};
const uint32_t* ryTargetTable[32] = {};

namespace {

// True when at least one of the given bits is set, not necessarily all of them.
bool Has(uint32_t bits) { return (ryPostFilterInputs.createdMask & bits) != 0; }
bool MainExists() { return Has(RY_FILTERSET_MAIN_FILTER); }

// Can only switch off: an effect the snapshot has disabled stays disabled even when its switch is
// on.
void Gate(uint8_t& enabled, bool on)
{
    if (!on)
        enabled = 0;
}

} // namespace

// Counts an effect once however often it is marked, so activeCount matches the number of flags set
// as long as both are reset together.
void RyMainFilterMark(RyMainSubEffect effect)
{
    RyPostFilterInputs& in = ryPostFilterInputs;
    if (!in.subActive[effect]) {
        in.subActive[effect] = 1;
        ++in.activeCount;
    }
}

// Returns 1 when at least one enabled effect has its filter created, even if apply is 0 or the
// main filter is missing. Inputs of effects that are off are not cleared but keep their earlier
// values.
uint32_t RyPostEffectsSelect(RyViewSnapshot* snapshot, int32_t, int32_t passKind, uint8_t apply,
                             uint8_t colourAllowed)
{
    if (!snapshot)
        return 0;
    RYVIEW& s = snapshot->settings;
    const RyFramePostEffects& fx = ryRenderFrame.postEffects;
    const RyPostEffectSwitches& sw = fx.switches;
    RyPostFilterInputs& in = ryPostFilterInputs;
    bool master = fx.master != 0;
    uint32_t result = 0;

    // The cleared flag stays in the snapshot, so a call with colourAllowed 0 also turns colour off
    // for later calls on the same snapshot.
    Gate(s.processColour.head.enabled, master && sw.processColourEnabled && colourAllowed);
    // Shared by the early exit for pass kind 4 and the end of the full path, so both fill the
    // colour inputs alike.
    auto colourRow = [&] {
        if (s.processColour.head.enabled && Has(RY_FILTERSET_COLOUR)) {
            result = 1;
            if (apply && MainExists()) {
                RyMainFilterMark(RY_MAIN_COLOUR);
                const RYPROCESSCOLOURPARAMETERS& c = s.processColour;
                in.colourEnabled = c.head.enabled;
                const float values[12] = {c.brightness, c.contrast,        c.saturation,     c.gamma,
                                          c.cyanRed,    c.magentaGreen,    c.yellowBlue,     c.filmGrainNoise,
                                          c.filmGrainBoost, c.filmGrainSize, c.filmGrainExtra, c.gain};
                std::memcpy(in.colour, values, sizeof(values));
                in.colourFlag = c.flag;
            }
        }
    };
    // Pass kind 4 considers colour alone and leaves before the other effects are gated or exposure
    // is forced.
    if (passKind == 4) {
        colourRow();
        return result;
    }

    // 1. Gating.
    Gate(s.dof.head.enabled, master && sw.dofEnabled);
    Gate(s.bloom.head.enabled, master && sw.bloomEnabled);
    Gate(s.exposure.head.enabled, master && sw.exposureControlEnabled);
    Gate(s.motionBlur[0].head.enabled, master && fx.accumulationMotionBlur);
    Gate(s.speedBlur.head.enabled, master && sw.speedBlurEnabled);
    Gate(s.waterDistortion.head.enabled, master && sw.waterDistortionEnabled);
    Gate(s.ssao.head.enabled, master && sw.ssaoEnabled);
    Gate(s.lensFilter.head.enabled, master && sw.lensFilterEnabled);
    Gate(ryFrameEdgeAA, master && sw.edgeAAEnabled);

    // 2. Exposure forcing, after the gating.
    if (fx.exposureDebugMode > 0 || fx.exposureDisplay || fx.exposureOverride > 0.0f) {
        RYEXPOSURECONTROLPARAMETERS& e = s.exposure;
        // Default values are filled in only when exposure was off; a view with its own exposure
        // keeps its settings apart from the override below.
        if (!e.head.enabled) {
            e.head.enabled = 1;
            e.maxExposure = 1.0f;
            e.minExposure = 1.0f;
            e.idealLuminance = 0.3f;
            e.brightAdaptSpeed = 100.0f;
            e.darkAdaptSpeed = 100.0f;
            e.contrastControl = 2.0f;
        }
        // Equal limits pin the exposure: an override of 2 sets both maximum and minimum to 2.
        if (fx.exposureOverride > 0.0f) {
            e.maxExposure = fx.exposureOverride;
            e.minExposure = fx.exposureOverride;
        }
    }

    // 3. The hand-over table.
    bool main = apply && MainExists();
    if (s.dof.head.enabled && Has(RY_FILTERSET_DOF)) {
        result = 1;
        if (main) {
            RyMainFilterMark(RY_MAIN_DOF);
            const RYDOFPARAMETERS& d = s.dof;
            const float values[5] = {float(d.slowMode), d.fStop, d.focalLength, d.focalPlane, float(d.technique)};
            std::memcpy(in.dof, values, sizeof(values));
        }
    }
    if (s.bloom.head.enabled && Has(RY_FILTERSET_BLOOM)) {
        result = 1;
        if (main) {
            RyMainFilterMark(RY_MAIN_BLOOM);
            const RyBloomParameters& b = s.bloom;
            in.bloomEnabled = b.head.enabled;
            // The last word never falls below 1: a bloomScale of 0.5 is passed as 1, and 2 stays
            // 2.
            const float words[7] = {b.startAngle,  b.minIntensity,       b.endAngle,  b.maxIntensity,
                                    b.bloomFactor, float(b.hideOriginal), b.bloomScale > 1.0f ? b.bloomScale : 1.0f};
            std::memcpy(in.bloomWords, words, sizeof(words));
            in.bloomEighth = b.fragmentGlowFactor / 10.0f;
            const float tail[12] = {b.threshold,           float(b.sourceAvailable), b.sourceDirection[0],
                                    b.sourceDirection[1],  b.sourceDirection[2],     b.sourceInnerRadius,
                                    b.sourceInnerIntensity, b.sourceOuterRadius,     b.sourceOuterIntensity,
                                    b.sourceFalloffPower,  b.intensity,              0.0f};
            std::memcpy(in.bloomTail, tail, sizeof(tail));
        }
    }
    if (s.exposure.head.enabled && Has(RY_FILTERSET_EXPOSURE)) {
        result = 1;
        if (main) {
            RyMainFilterMark(RY_MAIN_EXPOSURE);
            const RYEXPOSURECONTROLPARAMETERS& e = s.exposure;
            const float values[6] = {e.maxExposure,      e.minExposure,    e.idealLuminance,
                                     e.brightAdaptSpeed, e.darkAdaptSpeed, e.contrastControl};
            std::memcpy(in.exposure, values, sizeof(values));
        }
    }
    if (s.motionBlur[0].head.enabled && Has(RY_FILTERSET_ACCUM_MOTION_BLUR)) {
        result = 1;
        if (apply) {
            const RYACCUMULATIONMOTIONBLURPARAMETERS& m = s.motionBlur[0];
            in.run[RY_FILTER_MOTION_ACCUM] = 1;
            // The main filter's copy keeps the raw numbers, while the accumulation filter's own
            // fields below are raised to at least 1.
            if (MainExists()) {
                in.mainAccumSamples = m.samplesPerFrame;
                in.mainAccumB = m.shutterTime;
                in.mainAccumA = m.centreBias;
                in.mainAccumFrames = int32_t(m.word);
            }
            int32_t n = m.samplesPerFrame > 1 ? m.samplesPerFrame : 1;
            int32_t frames = int32_t(m.word) > 1 ? int32_t(m.word) : 1;
            in.accumSamples = n;
            in.accumB = m.shutterTime;
            in.accumA = m.centreBias;
            in.accumFrames = frames;
            // Samples within a frame take precedence over the frame count: 4 samples and 3 frames
            // give 4 steps, 0 samples and 3 frames give 3, and 0 of both gives 1.
            in.accumSteps = n >= 2 ? n : frames;
        }
    }
    if (s.speedBlur.head.enabled && Has(RY_FILTERSET_SPEED_BLUR)) {
        result = 1;
        if (apply) {
            in.run[RY_FILTER_SPEED_BLUR] = 1;
            // Stores a pointer into the snapshot, not a copy, so the snapshot must outlive the
            // filter's use of it; the same holds for ssao below.
            in.speedBlur = &s.speedBlur;
        }
    }
    if (s.waterDistortion.head.enabled && Has(RY_FILTERSET_WATER)) {
        result = 1;
        if (main) {
            RyMainFilterMark(RY_MAIN_WATER);
            const RYWATERDISTORTIONPARAMETERS& w = s.waterDistortion;
            in.waterEnabled = w.head.enabled;
            const float values[5] = {w.sinScaleX, w.sinScaleY, w.cosScaleX, w.cosScaleY, w.cameraUpperBound};
            std::memcpy(in.water, values, sizeof(values));
        }
    }
    if (s.ssao.head.enabled && Has(RY_FILTERSET_SSAO)) {
        result = 1;
        if (apply) {
            in.run[RY_FILTER_SSAO] = 1;
            in.ssao = &s.ssao;
        }
    }
    // Edge smoothing depends on a frame-wide flag instead of the view's settings, and it runs in
    // pass kind 6 only.
    if (ryFrameEdgeAA && Has(RY_FILTERSET_EDGE_AA) && passKind == 6) {
        result = 1;
        if (apply)
            in.run[RY_FILTER_EDGE_AA] = 1;
    }
    if (s.lensFilter.head.enabled && Has(RY_FILTERSET_LENS)) {
        result = 1;
        if (apply) {
            in.run[RY_FILTER_LENS] = 1;
            in.lensEnabled = s.lensFilter.head.enabled;
            in.lensValue = s.lensFilter.barrelDistortion;
        }
    }
    colourRow();
    return result;
}

// Needs a valid snapshot, since it reads the light data directly; a view outside 0 to 2 falls back
// to the passes of view 0.
void RyPostEffectsPlan(RyViewSnapshot* s, int32_t view, uint32_t plan[9])
{
    int32_t v = view >= 0 && view < 3 ? view : 0;
    const RyPassRecord* const* passes = ryPassTable[v];
    bool deferred = passes[1] && s->lightCount != 0 && Has(RY_FILTERSET_DEFERRED);

    bool targetOk;
    if (s->settings.surfaceFlag) {
        targetOk = true;
    } else {
        const RyPassRecord* p5 = passes[5];
        // The order matters: the entry must be in range before it indexes the table, and the slot
        // non-null before its first word is read.
        targetOk = p5 && p5->targetEntry >= 0 && p5->targetEntry < 32 && ryTargetTable[p5->targetEntry] &&
                   ryTargetTable[p5->targetEntry][0] != 0;
    }
    bool r4 = false;
    // Must come before the pass 6 query, which is made with colourAllowed 0 when targetOk holds
    // and so clears the colour flag this query depends on.
    if (targetOk && passes[4])
        r4 = RyPostEffectsSelect(s, v, 4, 0, 1) != 0;
    // Colour counts towards pass 6 only when targetOk is false.
    bool p6 = passes[6] ? RyPostEffectsSelect(s, v, 6, 0, targetOk ? 0 : 1) != 0 : false;

    bool anyLightFlag = s->lightFlags[0] || s->lightFlags[1] || s->lightFlags[2] || s->lightFlags[3];
    // Deferred work with a light flag set gives 1; deferred work without one, or a pass 4 or 6
    // effect alone, gives 2.
    if (!p6 && !deferred && !r4)
        plan[0] = 4;
    else if (deferred && anyLightFlag)
        plan[0] = 1;
    else
        plan[0] = 2;
    static const uint32_t withP6[8] = {3, 3, 3, 3, 2, 4, 4, 4};
    static const uint32_t withR4[8] = {3, 3, 3, 4, 4, 4, 4, 4};
    // Pass 6 wins over pass 4 when both have work. Entries shift by one, so the lone 2 in
    // withP6[4] lands in plan[5]; with neither pass active all eight are 4, even if deferred is
    // set.
    for (int i = 0; i < 8; ++i)
        plan[1 + i] = p6 ? withP6[i] : (r4 ? withR4[i] : 4u);
}
