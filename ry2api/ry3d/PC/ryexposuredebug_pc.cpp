// The exposure overlay: what exposure control measures and does, drawn over
// the finished frame as a graph with scene luminance across, in fractions of
// the screen (0 to 1, y downwards).

#include "ry2api/ry3d/PC/ryexposuredebug_pc.h"

#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>

// Draws the state of exposure control as a graph with a legend, for the first enabled view whose
// overlay is switched on. RyExposureDebugDraw remaps primitive context 0 to screen fractions; the
// rectangle, line and legend helpers draw through that mapping, so it must be set before them and
// restored on each exit that follows. The measured curve comes from the last finished histogram,
// the bars below it from the current exposure. Besides drawing, the function sets the filter to 32
// bins and can publish statistics.
const float kRyExposureReference[32] = {
    0.0627f, 0.2049f, 0.2437f, 0.1425f, 0.0935f, 0.0697f, 0.0455f, 0.0303f, 0.0231f, 0.0194f, 0.0136f,
    0.0092f, 0.0069f, 0.0050f, 0.0045f, 0.0029f, 0.0024f, 0.0022f, 0.0016f, 0.0014f, 0.0013f, 0.0012f,
    0.0011f, 0.0010f, 0.0008f, 0.0007f, 0.0006f, 0.0005f, 0.0004f, 0.00035f, 0.0003f, 0.0002f,
};

namespace {

// ARGB in, the vertex colour the batches store (ABGR) out.
uint32_t Abgr(uint32_t argb)
{
    // Swaps red and blue and keeps alpha and green: 0xFFC83232 becomes 0xFF3232C8.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

float Power(float x, float y) { return x > 0.0f ? RyPowCached(x, y) : 0.0f; }

// Maps luminance 0 to range onto x 0.3 to 0.7, and height 0 to 1 onto y 0.27 to 0.12. X divides by
// range, so range must not be 0.
struct Graph {
    float range;
    float X(float luminance) const { return 0.3f + 0.4f * luminance / range; }
    static float Y(float height) { return 0.12f + 0.15f * (1.0f - height); }
};

void Label(float x, float y, uint32_t argb, const char* text)
{
    (void)argb;
    RyQFontPrintfAt(nullptr, x, y, 0, "%s", text);
}

} // namespace

void RyScreenRectDraw(float x, float y, float z, float width, float height, uint32_t colour, RYMTL* material)
{
    (void)z;
    RyPrimBegin2D(RY_PRIM_QUADS, 37, material, 2, 0);
    const uint32_t stored = RyPrimColour(Abgr(colour), g_PrimContext[0].halveColours);
    const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
    RyPrimVertex2D(x, y, uv0, stored, 0xFF);
    RyPrimVertex2D(x + width, y + height, uv1, stored, 0xFF);
    RyPrimEnd2D(0);
}

void RyScreenLineDraw(float x0, float y0, float x1, float y1, uint32_t colour, RYMTL* material)
{
    RyPrimBegin2D(RY_PRIM_LINELIST, 37, material, 2, 0);
    const uint32_t stored = RyPrimColour(Abgr(colour), g_PrimContext[0].halveColours);
    RyPrimVertex2D(x0, y0, nullptr, stored, 0xFF);
    RyPrimVertex2D(x1, y1, nullptr, stored, 0xFF);
    RyPrimEnd2D(0);
}

void RyExposureLegendEntry(float x, float y, uint32_t colour, const char* text, bool withSwatch)
{
    if (withSwatch) {
        // Drawn first, the larger dark square leaves a border of 0.0025 around the swatch.
        RyScreenRectDraw(x - 0.0025f, y - 0.0025f, 0.0f, 0.03f, 0.03f, 0xFF141414u, nullptr);
        RyScreenRectDraw(x, y, 0.0f, 0.025f, 0.025f, colour, nullptr);
    }
    Label(x + 0.0375f, y + 0.02f, colour, text);
}

bool RyExposureStatistics(const RyMainFilter& filter, const RyExposureView& view, float groups[5])
{
    // The grouping assumes 32 bins and no pass under way; otherwise the caller's array stays
    // unwritten.
    if (filter.binCount != 32 || view.thresholdIndex != 0 || view.measuredLuminance < 0.0f)
        return false;
    const float* c = view.binsCopy;
    // After bin 0 the groups double in width: bin 1, bins 2 to 3, 4 to 7 and 8 to 15. Bins 16 to
    // 31 belong to no group, so the groups can add up to less than 1.
    groups[0] = c[0];
    groups[1] = c[1];
    groups[2] = c[2] + c[3];
    groups[3] = c[4] + c[5] + c[6] + c[7];
    groups[4] = 0.0f;
    for (int i = 8; i < 16; ++i)
        groups[4] += c[i];
    return true;
}

// Gives the luminance at the graph's right edge. Mode 1 follows the current exposure, 0.5 giving
// 4; mode 2 uses the minimum exposure, so the axis holds still while the exposure adapts. 0 makes
// the caller draw no graph.
float RyExposureAxisRange(int32_t mode, float exposure, float minimumExposure)
{
    if (mode == 1)
        return exposure != 0.0f ? 2.0f / exposure : 0.0f;
    if (mode == 2)
        return minimumExposure != 0.0f ? 2.0f / minimumExposure : 0.0f;
    return 0.0f;
}

void RyExposureDebugDraw(RyMainFilter* filter)
{
    if (!filter)
        return;
    int32_t view = -1;
    for (int32_t v = 0; v < 3 && view < 0; ++v)
        if (ryPostRenderState.viewOverlay[v] && ryViewTable[v].enabled)
            view = v;
    if (view < 0)
        return;
    // This affects the measurement itself: later queries step through 32 thresholds, and nothing
    // here puts the old count back.
    filter->binCount = 32;
    const RyExposureView& r = filter->exposureViews[view];
    const float e = r.exposure;
    const float m = r.measuredLuminance;
    const float eAt = r.exposureAtMeasurement != 0.0f ? r.exposureAtMeasurement : e;

    RyPrimContext saved = g_PrimContext[0];
    // Coordinate mode 3: screen fractions.
    g_PrimContext[0].scaleX = 320.0f;
    g_PrimContext[0].scaleY = -112.0f;
    g_PrimContext[0].offsetX = 320.0f;
    g_PrimContext[0].offsetY = 112.0f;

    float groups[5];
    // Placed before the range test, so the statistics are updated even in a mode that draws no
    // graph.
    if (ryPostRenderState.statisticsSwitch && RyExposureStatistics(*filter, r, groups)) {
        float score = 0.0f;
        for (int i = 0; i < 5; ++i) {
            ryPostRenderState.statistics[i] = groups[i];
            score += std::fabs(groups[i] - ryPostRenderState.statisticsTargets[i]) * ryPostRenderState.statisticsWeights[i];
        }
        // A weighted deviation of 0.1 scores 0.7; from one third upwards the score is 0.
        const float s = 1.0f - 3.0f * score;
        ryPostRenderState.statistics[5] = s > 0.0f ? s : 0.0f;
        // Each factor is twice the centre of its group on the 0 to 1 histogram: bins 4 to 7 centre
        // on 6 / 32, hence 0.375. The sum is an average on the scale where the histogram's top is
        // 2.
        ryPostRenderState.statistics[6] =
            0.03125f * groups[0] + 0.09375f * groups[1] + 0.1875f * groups[2] + 0.375f * groups[3] + 0.75f * groups[4];
    }

    const float visible = e != 0.0f ? 2.0f / e : 0.0f;
    const Graph g{RyExposureAxisRange(ryPostRenderState.exposureOverlayMode, e, filter->minExposure)};
    if (!(g.range > 0.0f)) {
        g_PrimContext[0] = saved;
        return;
    }
    char text[32];
    RyScreenRectDraw(0.296f, 0.111f, 0.0f, 0.408f, 0.1905f, 0xFF282828u, nullptr);
    RyScreenRectDraw(0.3f, 0.12f, 0.0f, 0.4f, 0.15f, 0xFF000000u, nullptr);
    for (int32_t i = 1; i <= int32_t(g.range); ++i) {
        RyScreenRectDraw(g.X(float(i)), 0.12f, 0.0f, 0.002f, 0.15f, 0xFF282828u, nullptr);
        std::snprintf(text, sizeof text, "%d", i);
        Label(g.X(float(i)), 0.12f, 0xFF282828u, text);
        if (i == 1)
            Label(g.X(0.5f), 0.12f, 0xFF646464u, "Visible Range");
        if (i == 2)
            Label(g.X(1.5f), 0.12f, 0xFF646464u, "HDR Range");
    }
    float px = 0.3f, py = 0.27f;
    for (int i = 0; i < 32; ++i) {
        const float x = g.X((float(i) + 0.5f) / 32.0f * visible);
        // The factor 4 brings the largest entry, 0.2437, to 0.97, just inside the graph. The power
        // 0.4 lifts small entries: 0.0002 still reaches about 0.06 of the height.
        const float y = Graph::Y(Power(4.0f * kRyExposureReference[i], 0.4f));
        RyScreenLineDraw(px, py, x, y, 0xFF006464u, nullptr);
        px = x, py = y;
    }
    const int32_t n = filter->binCount < RY_EXPOSURE_BINS_MAX ? filter->binCount : RY_EXPOSURE_BINS_MAX;
    // Bars are scaled to the largest bin; the floor avoids dividing by 0 when the histogram is
    // empty.
    float largest = 0.01f;
    for (int i = 0; i < n; ++i)
        largest = r.binsCopy[i] > largest ? r.binsCopy[i] : largest;
    // Uses the exposure stored with the histogram, because the current one may have moved on and
    // would shift the bars to wrong luminances.
    const float measuredRange = eAt != 0.0f ? 2.0f / eAt : 0.0f;
    px = g.X(0.0f), py = Graph::Y(0.0f);
    for (int i = 0; i < n; ++i) {
        const float x = g.X((float(i) + 0.5f) / float(n) * measuredRange);
        const float h = Power(r.binsCopy[i] / largest, 0.4f);
        RyScreenRectDraw(x, Graph::Y(h), 0.0f, 0.002f, Graph::Y(0.0f) - Graph::Y(h), 0xFF0000FFu, nullptr);
        RyScreenLineDraw(px, py, x, Graph::Y(h), 0xFF0000FFu, nullptr);
        px = x, py = Graph::Y(h);
    }
    RyScreenLineDraw(px, py, g.X(measuredRange), Graph::Y(0.0f), 0xFF0000FFu, nullptr);
    RyScreenRectDraw(g.X(m > 0.0f ? m : 0.0f), 0.12f, 0.0f, 0.0025f, 0.15f, 0xFFFF00FFu, nullptr);
    std::snprintf(text, sizeof text, "%.3f", double(m));
    Label(g.X(m > 0.0f ? m : 0.0f), 0.12f, 0xFFFF00FFu, text);
    const float oneOverE = e != 0.0f ? 1.0f / e : 0.0f;
    // The bar is split at 1 / e and ends at 2 / e: exposure 0.5 shows the visible part up to
    // luminance 2 and the rest up to 4.
    RyScreenRectDraw(g.X(0.0f), 0.2775f, 0.0f, g.X(oneOverE) - g.X(0.0f), 0.015f, 0xFFC83232u, nullptr);
    RyScreenRectDraw(g.X(oneOverE), 0.2775f, 0.0f, g.X(2.0f * oneOverE) - g.X(oneOverE), 0.015f, 0xFF641414u,
                     nullptr);
    std::snprintf(text, sizeof text, "%.3f", double(e));
    Label(g.X(oneOverE), 0.2775f, 0xFFC83232u, text);
    for (float exposure : {filter->minExposure, filter->maxExposure}) {
        if (exposure == 0.0f)
            continue;
        const float l = 1.0f / exposure;
        // Marks that would fall at or beyond the right edge are left out.
        if (l / g.range < 1.0f)
            RyScreenRectDraw(g.X(l), 0.27375f, 0.0f, 0.002f, 0.0225f, 0xFFC86464u, nullptr);
    }
    // Divides by the exposure to find the scene luminance that is shown at the ideal level: ideal
    // 0.4 at exposure 0.5 is marked at 0.8.
    const float ideal = oneOverE * filter->idealLuminance;
    RyScreenRectDraw(g.X(ideal), 0.2775f, 0.0f, 0.0035f, 0.015f, 0xFF00FFFFu, nullptr);
    std::snprintf(text, sizeof text, "%.3f", double(filter->idealLuminance * eAt));
    Label(g.X(ideal), 0.2775f, 0xFF00FFFFu, text);

    RyExposureLegendEntry(0.02f, 0.1f, 0xFF646464u, "Exposure Control", false);
    // These colours repeat the literals used in the drawing above, so the two have to be changed
    // together.
    static const struct {
        uint32_t colour;
        const char* text;
    } kLegend[] = {{0xFFC83232u, "Visible range"},
                   {0xFF641414u, "Non-visible HDR range"},
                   {0xFFC86464u, "Min/Max luminance (whitepoints)"},
                   {0xFF00FFFFu, "Ideal average luminance"},
                   {0xFF006464u, "Ideal screen luminance curve"},
                   {0xFF0000FFu, "Actual luminance curve"},
                   {0xFFFF00FFu, "Actual average luminance"}};
    float y = 0.15f;
    for (const auto& entry : kLegend) {
        RyExposureLegendEntry(0.02f, y, entry.colour, entry.text, true);
        y += 0.05f;
    }
    g_PrimContext[0] = saved;
}
