// The main filter's exposure control (an occlusion query per frame builds a
// luminance histogram; the exposure adapts towards the ideal luminance) and
// its colour-processing lookup table.

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"

#include <cmath>
#include <cstring>

namespace {

// Moves each view's exposure towards a wanted luminance and bakes the colour settings into a
// lookup table. ExposureFrame collects the pending occlusion query, issues the next one unless
// that result is still outstanding, then takes an adaptation step. Each query fills one histogram
// bin of the current view, so a full measurement needs at least one frame per bin; an out-of-range
// view uses slot 0. ColourTableRefresh separately rebuilds the table when a parameter has changed
// or a resize is pending.
int32_t View() { return ryCurrentView >= 0 && ryCurrentView < RY_EXPOSURE_VIEWS ? ryCurrentView : 0; }

// x^y as e^(y ln x); 0 for a base that is not positive.
float PowerOf(float x, float y) { return x > 0.0f ? std::exp(y * std::log(x)) : 0.0f; }

} // namespace

// Takes a power mean over the bin centres, divided by the exposure to get back to scene luminance;
// the top of the histogram stands for 2 / exposure. With 32 bins, exposure 1 and the whole weight
// of 1 in bin 15 it gives 2 * 15.5 / 32 = 0.97. An empty histogram gives 0, which RyExposureStep
// treats as no measurement.
float RyExposureMeasure(const float* bins, int32_t count, float exposure, float contrast)
{
    if (!bins || count <= 0 || exposure == 0.0f || contrast == 0.0f)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        sum += bins[i] * PowerOf((float(i) + 0.5f) / (float(count) * exposure), contrast);
    return sum > 0.0f ? 2.0f * PowerOf(sum, 1.0f / contrast) : 0.0f;
}

float RyExposureStep(float e, float& measured, float ideal, float darkSpeed, float brightSpeed, float minimum,
                     float maximum, float frameSeconds, bool repeat)
{
    if (!repeat && measured > 0.0f) {
        // The floor is written back through the reference into the view's stored measurement.
        if (measured < 0.01f)
            measured = 0.01f;
        const float d = ideal / measured - e;
        const float speed = d > 0.0f ? darkSpeed : brightSpeed;
        // f is the share of the gap that remains, so the pace follows time, not the number of
        // frames. With e 1, ideal 0.5, measured 0.25 and frameSeconds * speed 1, d is 1, f is 0.98
        // and e becomes 1.02.
        const float f = RyPowCached(0.98f, frameSeconds * speed);
        e = e + (1.0f - f) * d;
    }
    // Repeated and unmeasured frames are clamped too; if the limits cross, the minimum wins.
    return e > maximum ? (maximum > minimum ? maximum : minimum) : (e < minimum ? minimum : e);
}

// Returns whether a new query may be issued. Without a query object that is true, so that
// IssueLuminanceQuery can create one; false leaves the query pending for the next frame.
bool RyMainFilter::ReadLuminanceQuery()
{
    const int32_t v = View();
    RyExposureView& r = exposureViews[v];
    Tevra::IDirect3DQuery9* q = queries[v];
    if (!q)
        return true;
    if (!r.queryPending)
        return true;
    DWORD count = 0;
    if (q->GetData(&count, sizeof count, 0) != D3D_OK)
        return false;
    const int32_t n = binCount < RY_EXPOSURE_BINS_MAX ? binCount : RY_EXPOSURE_BINS_MAX;
    int32_t k = r.thresholdIndex < n ? r.thresholdIndex : 0;
    r.bins[k] = r.pixelTotal > 0 ? float(count) / float(r.pixelTotal) : 0.0f;
    // Each share is cumulative until the next threshold's share is taken off it: 1.0, 0.7 and 0.2
    // end as 0.3, 0.5 and 0.2, the last bin keeping all above its threshold. The shares come from
    // different frames, so a changing scene can make the difference negative.
    if (k > 0) {
        const float rest = r.bins[k - 1] - r.bins[k];
        r.bins[k - 1] = rest > 0.0f ? rest : 0.0f;
    }
    r.queryPending = 0;
    ++k;
    if (k < n) {
        r.thresholdIndex = k;
        return true;
    }
    r.thresholdIndex = 0;
    // The copy keeps a finished histogram while the next pass overwrites bins one by one; the
    // exposure stored with it fixes the luminance scale of those bins.
    r.exposureAtMeasurement = r.exposure;
    std::memcpy(r.binsCopy, r.bins, sizeof r.bins);
    r.measuredLuminance = RyExposureMeasure(r.bins, n, r.exposure, contrastControl);
    return true;
}

void RyMainFilter::IssueLuminanceQuery(RyTexture* source, int32_t level, RyTexture*)
{
    const int32_t v = View();
    RyExposureView& r = exposureViews[v];
    if (!ryDevice)
        return;
    if (!queries[v] && ryPostRenderState.occlusionQueries) {
        // A failure clears the switch shared by the views, so creation is not retried while it
        // stays 0.
        if (ryDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, &queries[v]) != D3D_OK || !queries[v]) {
            queries[v] = nullptr;
            ryPostRenderState.occlusionQueries = 0;
        }
    }
    if (!queries[v])
        return;
    r.queryPending = 1;
    const RyShaderProgram* p = RyShaderProgramGet(luminanceProgram);
    RyShaderPair pair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
    RySetShaderPair(&pair);
    const int32_t n = binCount > 0 ? binCount : 1;
    const float threshold[4] = {0.34f, 0.45f, 0.21f, float(r.thresholdIndex) / float(n)};
    ryLastResult = ryDevice->SetPixelShaderConstantF(30, threshold, 1);

    uint32_t w = 0, h = 0;
    if (ryPassMode >= 1 && ryPassMode <= 5)
        RyRenderTargetSize(ryPassMode, &w, &h);
    float scaleBias[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (ryPostRenderState.alternateMeasure) {
        const RyTexture* scene = ryDeviceRecord.targetTextures[0];
        const uint64_t sceneArea = scene ? uint64_t(scene->width) * scene->height : 0;
        // Scales the count from scene size to target size: 200000 pixels of a 1280x720 scene
        // become 50000 at 640x360. The product is 64-bit because it can exceed 32 bits.
        r.pixelTotal = sceneArea ? int32_t(uint64_t(ryPostRenderState.measurePixelCount) * w * h / sceneArea) : 0;
    } else if (w > 0 && h > 0) {
        const uint32_t smaller = w < h ? w : h;
        // Measures a centred square of at most 256 pixels a side. At 1280x720 s is 256, giving a
        // horizontal offset of 0.4 and scale of 0.2; at 640x480 s is 240.
        const uint32_t s = smaller < 512 ? smaller / 2 : 256;
        r.pixelTotal = int32_t(s * s);
        scaleBias[0] = (1.0f - float(s) / float(w)) * 0.5f;
        scaleBias[1] = (1.0f - float(s) / float(h)) * 0.5f;
        scaleBias[2] = float(s) / float(w);
        scaleBias[3] = float(s) / float(h);
    } else {
        r.pixelTotal = 0;
    }
    // The measured square is the view's rectangle for the draw.
    std::memcpy(ryViewportFractions, scaleBias, sizeof scaleBias);
    RyViewportApply();
    RyShaderSetUniform(0, SEMANTIC_VIEWPORT_SCALEBIAS, ryViewportFractions);
    if (source && source->hardwareRecord) {
        uint32_t pair2[2] = {source->hardwareRecord->samplerPair[0], source->hardwareRecord->samplerPair[1]};
        pair2[0] = RySamplerWordWith(RySamplerWordWith(pair2[0], RY_SAMPLER_ADDRESSU_SHIFT, 3),
                                     RY_SAMPLER_ADDRESSV_SHIFT, 3);
        pair2[0] = (pair2[0] & ~0xFu) | (uint32_t(level) & 0xFu);
        RyTexApplySamplerState(0, pair2);
        RySetTexture(0, source->hardwareRecord->deviceTexture);
    }
    RySetRenderState(D3DRS_ZENABLE, 1);
    // 8 is D3DCMP_ALWAYS, so old depth values cannot lower the pixel count. With colour and depth
    // writes off, the draw counts without changing the target.
    RySetRenderState(D3DRS_ZFUNC, 8);
    RySetRenderState(D3DRS_COLORWRITEENABLE, 0);
    RySetRenderState(D3DRS_ZWRITEENABLE, 0);
    if (queries[v])
        queries[v]->Issue(D3DISSUE_BEGIN);
    if (ryPostRenderState.alternateMeasure && ryPostRenderState.measureMesh)
        RyRenderMeshDraw(ryPostRenderState.measureMesh, 0);
    else
        RyScreenQuadDraw();
    if (queries[v])
        queries[v]->Issue(D3DISSUE_END);
    RySetRenderState(D3DRS_ZENABLE, 0);
    RySetRenderState(D3DRS_ZFUNC, 4);
    RySetRenderState(D3DRS_ZWRITEENABLE, 1);
    RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
    RySetTexture(0, nullptr);
    const float full[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(ryViewportFractions, full, sizeof full);
    RyViewportApply();
    RyShaderSetUniform(0, SEMANTIC_VIEWPORT_SCALEBIAS, full);
}

// Runs even when no new histogram is finished, so the exposure keeps moving towards the last
// measurement. The global value is the input; the view's record receives a copy.
void RyMainFilter::ExposureAdapt()
{
    const int32_t v = View();
    RyExposureView& r = exposureViews[v];
    float e = ryExposureValue[v];
    e = RyExposureStep(e, r.measuredLuminance, idealLuminance, darkAdaptSpeed, brightAdaptSpeed, minExposure,
                       maxExposure, ryRenderFrame.frameTimeStep, ryPostRenderState.frameRepeat != 0);
    r.exposure = e;
    ryExposureValue[v] = e;
    ryExposureScale[v] = 2.0f;
    ryLastMeasuredLuminance = r.measuredLuminance > 0.0f ? r.measuredLuminance : 0.0f;
}

void RyMainFilter::ExposureFrame(RyTexture* source)
{
    // Has to precede the read, which uses this copy to turn a completed histogram into luminance.
    exposureViews[View()].exposure = ryExposureValue[View()];
    if (ReadLuminanceQuery())
        IssueLuminanceQuery(source, 0, nullptr);
    ExposureAdapt();
}

void RyMainFilter::ExposureInactive(bool bloomActive)
{
    const int32_t v = View();
    ryExposureValue[v] = 1.0f;
    ryExposureScale[v] = bloomActive ? 2.0f : 1.0f;
    ryLastMeasuredLuminance = 0.5f;
}

// ---------------------------------------------------------------------------
// Colour table.

const uint8_t* RyGammaTable(float gamma)
{
    // One table serves all callers: a returned pointer holds its values until a call with another
    // gamma refills it.
    static uint8_t table[256];
    static float builtFor = -1.0f;
    if (gamma == builtFor)
        return table;
    const float inverse = gamma > 0.0f ? 1.0f / gamma : 100000.0f;
    table[0] = 0;
    int32_t i = 1;
    for (float x = 1.0f / 255.0f; x < 1.0001f && i < 256; x += 1.0f / 255.0f, ++i) {
        // Computes (i / 255) ^ (1 / gamma) * 255.99, so entry 64 at gamma 2 is 128. Entry 0 is
        // preset because log10(0) is not finite.
        const double v = std::pow(10.0, double(std::log10(x)) * inverse) * 255.99;
        table[i] = uint8_t(v >= 255.0 ? 255.0 : (v > 0.0 ? v : 0.0));
    }
    for (; i < 256; ++i)
        table[i] = 255;
    builtFor = gamma;
    return table;
}

uint32_t RyColourTableCell(const RYPROCESSCOLOURPARAMETERS& c, float r, float g, float b)
{
    const float cr = c.cyanRed - 0.5f, mg = c.magentaGreen - 0.5f, yb = c.yellowBlue - 0.5f;
    const float balance[3] = {2.0f * (cr - mg - yb), 2.0f * (mg - cr - yb), 2.0f * (yb - cr - mg)};
    const float in[3] = {r, g, b};
    const float l = 0.3f * r + 0.59f * g + 0.11f * b;
    const uint8_t* gamma = c.gamma != 1.0f ? RyGammaTable(c.gamma) : nullptr;
    uint32_t bytes[3];
    for (int ch = 0; ch < 3; ++ch) {
        const float c1 = l - (l - in[ch]) * c.saturation;
        // c1 - c1 * c1 is 0 at black and white and peaks at 0.25 in the middle, so balance shifts
        // the midtones most. With cyanRed 0.6 and the others 0.5, a mid grey gains 0.05 in red and
        // loses 0.05 in green and blue.
        const float c2 = c1 + (c1 - c1 * c1) * balance[ch];
        const float c3 = c.gain * ((c2 - 0.5f) * c.contrast + c.brightness - 0.5f);
        uint32_t byte;
        // The negated test below also sends NaN to 0, keeping it out of the cast to an unsigned
        // integer.
        if (c3 >= 1.0f)
            byte = 255;
        else if (!(c3 > 0.0f))
            byte = 0;
        else
            byte = uint32_t(c3 * 255.0f);
        bytes[ch] = gamma ? gamma[byte] : byte;
    }
    return 0xFF000000u | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

void RyColourTableFill(const RYPROCESSCOLOURPARAMETERS& c, uint32_t* texels)
{
    float bf = 0.0f;
    for (int32_t b = 0; b < 16; ++b, bf += 1.0f / 15.0f) {
        float gf = 0.0f;
        for (int32_t g = 0; g < 32; ++g, gf += 1.0f / 31.0f) {
            float rf = 0.0f;
            // Red varies fastest, then green, then blue: r 1, g 2, b 3 lands at (3 * 32 + 2) * 64
            // + 1 = 6273.
            for (int32_t r = 0; r < 64; ++r, rf += 1.0f / 63.0f)
                texels[(b * 32 + g) * 64 + r] = RyColourTableCell(c, rf, gf, bf);
        }
    }
}

void RyMainFilter::BuildColourTable()
{
    if (!colourTable)
        return;
    static uint32_t texels[64 * 32 * 16];
    RyColourTableFill(colour, texels);
    for (uint32_t slice = 0; slice < 16; ++slice) {
        // A slice that cannot be locked is skipped. The single copy per slice relies on locked
        // rows lying 256 bytes apart.
        if (auto* bits = static_cast<uint8_t*>(RyTexLockLevel(colourTable, 0, slice)))
            std::memcpy(bits, texels + slice * 64 * 32, 64 * 32 * 4);
    }
    RyTexUnlockLevels(colourTable);
}

bool RyMainFilter::ColourTableRefresh()
{
    if (!colourTable)
        return false;
    const RYPROCESSCOLOURPARAMETERS& c = colour;
    RYPROCESSCOLOURPARAMETERS& b = colourBuilt;
    // A new colour parameter belongs both in this test and in the copies below, or changing it
    // will not trigger a rebuild.
    const bool differs = c.brightness != b.brightness || c.contrast != b.contrast || c.saturation != b.saturation ||
                         c.gamma != b.gamma || c.cyanRed != b.cyanRed || c.magentaGreen != b.magentaGreen ||
                         c.yellowBlue != b.yellowBlue || c.gain != b.gain;
    if (!resizePending && !differs)
        return false;
    resizePending = 0;
    b.brightness = c.brightness;
    b.contrast = c.contrast;
    b.saturation = c.saturation;
    b.gamma = c.gamma;
    b.cyanRed = c.cyanRed;
    b.magentaGreen = c.magentaGreen;
    b.yellowBlue = c.yellowBlue;
    b.gain = c.gain;
    BuildColourTable();
    return true;
}
