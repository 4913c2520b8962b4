// The main filter's arithmetic: exposure measurement and adaptation, the
// colour table, the film-grain noise and constants, the depth-of-field and
// bloom values, and the composite choice.

#include "ry2api/ry3d/PC/rymainfilter_pc.h"

#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Picks one byte out of a packed texel: shift 16 is red, 8 green and 0 blue, with alpha in the top
// byte. Channel(0xFF0000FF, 0) gives 255 and Channel(0xFF0000FF, 16) gives 0.
uint32_t Channel(uint32_t texel, int shift) { return (texel >> shift) & 0xFFu; }

TEST(Exposure, MeasureIsTwiceThePowerMeanOfTheBinCentres)
{
    // The whole image sits in the last bin, whose centre is (7 + 0.5) / 8 = 0.9375. Twice that is
    // 1.875, and a measuring exposure of 2 halves it to 0.9375.
    float bins[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_NEAR(RyExposureMeasure(bins, 8, 1.0f, 2.0f), 1.875f, 1e-5f);
    // The centres are divided by the exposure the image was measured at.
    EXPECT_NEAR(RyExposureMeasure(bins, 8, 2.0f, 2.0f), 0.9375f, 1e-5f);
    // An empty histogram must give exactly zero, because the adaptation step takes a measurement
    // of zero to mean that nothing was measured.
    float empty[8] = {};
    EXPECT_EQ(RyExposureMeasure(empty, 8, 1.0f, 2.0f), 0.0f);
    // Half the pixels lie at centre 0.0625 and half at 0.9375. With power 2 the mean is
    // sqrt(0.4414) = 0.664, so the measure is about 1.329. A plain average would give 1.0, which
    // tells the two apart.
    float half[8] = {0.5f, 0, 0, 0, 0, 0, 0, 0.5f};
    const float expected = 2.0f * std::sqrt(0.5f * (0.0625f * 0.0625f) + 0.5f * (0.9375f * 0.9375f));
    EXPECT_NEAR(RyExposureMeasure(half, 8, 1.0f, 2.0f), expected, 1e-5f);
}

TEST(Exposure, AdaptationMovesTowardsTheIdealAndStaysInsideTheClamps)
{
    // One adaptation step: exposure before, measurement, clamp range, whether the frame is a
    // repeat, and the exposure after.
    struct Case {
        float e, m, minimum, maximum;
        bool repeat;
        float expected;
    } cases[] = {
        {1.0f, 0.75f, 0.5f, 2.0f, false, 0.99f},  // bright speed 60 at 60 fps: f = 0.98
        {1.0f, 0.0f, 0.5f, 2.0f, false, 1.0f},    // nothing measured: only the clamp
        {3.0f, 0.0f, 0.5f, 2.0f, false, 2.0f},
        {0.1f, 0.0f, 0.5f, 2.0f, false, 0.5f},
        {1.0f, 0.75f, 1.5f, 1.2f, false, 1.5f},   // minimum above maximum: the minimum wins
        {1.0f, 0.75f, 0.5f, 2.0f, true, 1.0f},    // the same frame again: fixed
        {1.9f, 0.75f, 0.5f, 2.0f, true, 1.9f},
    };
    for (const Case& c : cases) {
        // The step writes the measurement back through its argument, so it gets a local copy and
        // the case table stays const.
        float m = c.m;
        // First case traced: the ideal is 0.375 / 0.75 = 0.5, below the current 1.0, so the bright
        // speed 60 applies. Over 1/60 s the kept share is 0.98, giving 0.5 + 0.5 x 0.98 = 0.99. In
        // the fifth case 0.99 ends at 1.5, so the minimum has to be applied after the maximum.
        const float e = RyExposureStep(c.e, m, 0.375f, 30.0f, 60.0f, c.minimum, c.maximum, 1.0f / 60.0f, c.repeat);
        EXPECT_NEAR(e, c.expected, 1e-4f) << c.e << " " << c.m << " " << c.minimum << " " << c.maximum;
    }
    // A tiny measurement is raised to 0.01 and stored back; the dark speed applies.
    float m = 0.001f;
    // The raised measurement makes the ideal 0.375 / 0.01 = 37.5, which is 36.5 above the start.
    // The dark speed 30 over 1/60 s gives the exponent 0.5, so f is about 0.98995 and the result
    // about 1.367, far below the maximum of 100.
    const float e = RyExposureStep(1.0f, m, 0.375f, 30.0f, 60.0f, 0.5f, 100.0f, 1.0f / 60.0f, false);
    EXPECT_EQ(m, 0.01f);
    const float f = std::exp(0.5f * std::log(0.98f));
    EXPECT_NEAR(e, 1.0f + (1.0f - f) * 36.5f, 1e-3f);
}

TEST(ColourTable, DefaultsAreTheIdentityUpToTruncation)
{
    RYPROCESSCOLOURPARAMETERS c;
    // 64 red by 32 green by 16 blue steps, one 32-bit texel per cell.
    std::vector<uint32_t> table(64 * 32 * 16);
    RyColourTableFill(c, table.data());
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 32; ++g)
            for (int r = 0; r < 64; ++r) {
                // Red runs fastest, then green, then blue. Cell r = 1, g = 2, b = 3 is at (3 x 32
                // + 2) x 64 + 1 = 6273.
                const uint32_t t = table[size_t((b * 32 + g) * 64 + r)];
                ASSERT_EQ(t >> 24, 0xFFu);
                // Cells are truncated to bytes, not rounded, so a value may fall almost one short:
                // r = 1 is 4.05 and is stored as 4. The tolerance is just over one for that
                // reason.
                EXPECT_NEAR(double(Channel(t, 16)), r / 63.0 * 255.0, 1.01) << r;
                EXPECT_NEAR(double(Channel(t, 8)), g / 31.0 * 255.0, 1.01) << g;
                EXPECT_NEAR(double(Channel(t, 0)), b / 15.0 * 255.0, 1.01) << b;
            }
}

TEST(ColourTable, CellMathsOfSaturationBalanceAndGamma)
{
    RYPROCESSCOLOURPARAMETERS grey;
    grey.saturation = 0.0f;
    for (float r : {0.0f, 0.25f, 1.0f})
        for (float b : {0.0f, 0.6f}) {
            const uint32_t t = RyColourTableCell(grey, r, 0.5f, b);
            // Luminance of the input, truncated like the cell. For r = 0.25 and b = 0.6 it is
            // 0.075 + 0.295 + 0.066 = 0.436, or byte 111.
            const uint32_t l = uint32_t((0.3f * r + 0.59f * 0.5f + 0.11f * b) * 255.0f);
            EXPECT_NEAR(double(Channel(t, 16)), l, 1.0);
            // The three channels must match exactly, since a difference of one would tint the
            // grey.
            EXPECT_EQ(Channel(t, 16), Channel(t, 8));
            EXPECT_EQ(Channel(t, 8), Channel(t, 0));
        }

    RYPROCESSCOLOURPARAMETERS red;
    // 0.5 is the neutral balance. Moving cyan-red to 1 lifts red of mid-grey from 0.5 to 0.75
    // (byte 191) and lowers green and blue to 0.25 (byte 63).
    red.cyanRed = 1.0f;
    const uint32_t mid = RyColourTableCell(red, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Channel(mid, 16), uint32_t(0.75f * 255.0f));
    EXPECT_EQ(Channel(mid, 8), uint32_t(0.25f * 255.0f));
    EXPECT_EQ(Channel(mid, 0), uint32_t(0.25f * 255.0f));

    // Zero and negative gamma give no usable exponent. The table then becomes a step in which the
    // top entry alone stays lit.
    for (float gamma : {0.0f, -1.0f}) {
        RYPROCESSCOLOURPARAMETERS g;
        g.gamma = gamma;
        const uint8_t* table = RyGammaTable(gamma);
        for (int i = 0; i < 255; ++i)
            EXPECT_EQ(table[i], 0) << i;
        EXPECT_EQ(table[255], 255);
        // Red 0.9 and green 0.5 fall below entry 255 and go to 0, while blue 1.0 reaches it, so
        // the cell is pure opaque blue.
        EXPECT_EQ(RyColourTableCell(g, 0.9f, 0.5f, 1.0f), 0xFF0000FFu);
    }
    const uint8_t* two = RyGammaTable(2.0f);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[255], 255);
    // Gamma 2 is the exponent 1/2: sqrt(64 / 255) x 255.99 is about 128.2.
    EXPECT_NEAR(double(two[64]), std::sqrt(64.0 / 255.0) * 255.99, 1.0);
    // Out-of-range and not-a-number results clamp.
    RYPROCESSCOLOURPARAMETERS bright;
    bright.brightness = 3.0f;
    // Tripling 0.1 would give just 0.3, so full white also shows that brightness is not a plain
    // factor.
    EXPECT_EQ(RyColourTableCell(bright, 0.1f, 0.1f, 0.1f), 0xFFFFFFFFu);
    RYPROCESSCOLOURPARAMETERS nan;
    nan.gain = NAN;
    // Comparisons with NaN are false, so the clamp has to send such a value to 0 rather than
    // convert it to a byte. Alpha stays 255.
    EXPECT_EQ(RyColourTableCell(nan, 0.5f, 0.5f, 0.5f), 0xFF000000u);
}

TEST(ColourTable, OnlyTheEightColourValuesOrAResizeRebuildIt)
{
    RyMainFilter filter;
    RyTexture fake{};
    filter.colourTable = &fake; // never built into: no device texture, no lock
    // The constructor gives the built copy a gamma of -1, which differs from the default values,
    // so the first call reports a rebuild.
    ASSERT_TRUE(filter.ColourTableRefresh()); // the first comparison always differs
    EXPECT_FALSE(filter.ColourTableRefresh());
    // The grain values go to the shader as constants and are not baked into the table, so changing
    // them must not cost a rebuild.
    filter.colour.filmGrainNoise = 0.7f;
    filter.colour.filmGrainSize = 3.0f;
    filter.colour.filmGrainBoost = 0.2f;
    EXPECT_FALSE(filter.ColourTableRefresh());
    filter.colour.gain = 1.1f;
    EXPECT_TRUE(filter.ColourTableRefresh());
    // A resize leaves the colour values alone but raises a pending flag. The next refresh rebuilds
    // because of it and clears it.
    filter.Resize(10, 10);
    EXPECT_TRUE(filter.ColourTableRefresh());
    EXPECT_EQ(filter.resizePending, 0);
    filter.colour.saturation = NAN;
    EXPECT_TRUE(filter.ColourTableRefresh());
    EXPECT_TRUE(filter.ColourTableRefresh()); // a NaN never equals itself
    // The local texture is destroyed before the filter, being declared after it, so the pointer is
    // dropped first.
    filter.colourTable = nullptr;
}

TEST(FilmGrain, NoiseTilesSeamlesslyWithOpaqueTexels)
{
    // Fixes the C library's random sequence, so noise drawn from it is the same on each run.
    std::srand(7);
    const int w = 16, h = 8;
    std::vector<uint8_t> out(size_t(w * h * 4)), first(size_t(w * h * 4));
    RyPostNoiseBuild(out.data(), first.data(), w, h);
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(out[size_t(4 * i + 3)], 255) << i;
    // Every texel is the weighted 3 x 3 sum of the first buffer, wrapping at the edges.
    const float k[3] = {0.25f, 0.5f, 0.25f};
    // The corners need neighbours from the opposite edges, and column 5 has its horizontal
    // neighbours inside the row.
    for (int y : {0, h - 1})
        for (int x : {0, w - 1, 5})
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                // Adding h and w before the remainder keeps it from going negative: x = 0 with dx
                // = -1 gives (0 - 1 + 16) % 16 = 15.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += k[dy + 1] * k[dx + 1] * first[size_t(4 * (((y + dy + h) % h) * w + (x + dx + w) % w) + c)];
                EXPECT_NEAR(double(out[size_t(4 * (y * w + x) + c)]), sum, 1.0) << x << "," << y;
            }
    // The ranges: blue over the whole byte, green half of it, red 0.4, about mid-grey.
    for (int i = 0; i < w * h; ++i) {
        // Texel bytes run blue, green, red, alpha. Green spans 127.5 +/- 63.75 and red 127.5 +/-
        // 51, and the bounds are widened to whole bytes: 63 to 192 and 76 to 179.
        EXPECT_GE(first[size_t(4 * i + 1)], 63);
        EXPECT_LE(first[size_t(4 * i + 1)], 192);
        EXPECT_GE(first[size_t(4 * i + 2)], 76);
        EXPECT_LE(first[size_t(4 * i + 2)], 179);
    }
}

TEST(FilmGrain, ConstantsScaleWithTheOutputAndJumpTwentyFourTimesASecond)
{
    // The grain state is global and remembers the last grain frame and offsets, so the test starts
    // it afresh.
    ryFilmGrain = RyFilmGrainState{};
    RYPROCESSCOLOURPARAMETERS c;
    c.filmGrainNoise = 0.5f;
    c.filmGrainBoost = 2.0f;
    c.filmGrainExtra = 4.0f;
    float k[12];
    RyFilmGrainConstants(c, 1.5f, 2.0f, 1280, 720, 1000, k);
    EXPECT_NEAR(k[4], 1280.0f / 384.0f, 1e-4f); // 3.33 repetitions across
    EXPECT_NEAR(k[5], 720.0f / 384.0f, 1e-4f);  // 1.875 down
    EXPECT_NEAR(k[6], 0.0f, 1e-5f);
    EXPECT_NEAR(k[7], (1.0f + 0.5f * 2.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(k[8], 0.2f, 1e-6f);
    EXPECT_EQ(k[9], 2.0f);
    // A new offset lies 0.15 to 0.85 away from the old one on each axis.
    const float oldX = ryFilmGrain.newOffset[0];
    RyFilmGrainConstants(c, 1.0f, 1.0f, 1280, 720, 1100, k);
    EXPECT_EQ(k[0], oldX);
    const float d = std::fabs(k[2] - k[0]);
    // The noise tiles, so a shift of 0.85 equals one of 0.15 the other way. Keeping within both
    // bounds stops the pattern from landing close to where it was.
    EXPECT_GE(d, 0.15f);
    EXPECT_LE(d, 0.85f);
    EXPECT_NEAR(k[6], 0.4f, 1e-3f); // 1100 ms x 24 / 1000 = 26.4
    // Within the same grain frame the offsets stay.
    const float newX = k[2];
    // 1110 ms is grain frame 26.64, still within frame 26, so no new offset is drawn.
    RyFilmGrainConstants(c, 1.0f, 1.0f, 1280, 720, 1110, k);
    EXPECT_EQ(k[2], newX);
    // The extra flag freezes them and the fraction.
    c.flag = 1;
    // 5000 ms is grain frame 120, which would draw a new offset if the flag were not set.
    RyFilmGrainConstants(c, 1.0f, 1.0f, 1280, 720, 5000, k);
    EXPECT_EQ(k[2], newX);
    EXPECT_EQ(k[6], 0.0f);
}

TEST(MainFilterValues, BloomWeightsFloorTheFactorAtOneHundredth)
{
    float w[8];
    // Level 1 gets 1.5 / 1 = 1.5. Levels 3 to 5 get 1.5 divided by the running product 1.5, which
    // is 1. Levels 0, 2 and 6 have a zero table entry and stay 0.
    RyBloomLevelWeights(1.0f, 6, w);
    const float expected[7] = {0, 1.5f, 0, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(w[i], expected[i], 1e-6f) << i;
    float zero[8], hundredth[8];
    RyBloomLevelWeights(0.0f, 6, zero);
    RyBloomLevelWeights(0.01f, 6, hundredth);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(zero[i], hundredth[i]) << i;
    EXPECT_NEAR(zero[1], 0.015f, 1e-7f);
}

TEST(MainFilterValues, CircleOfConfusionIsTheThinLensFormulaInDeviceDepth)
{
    float c5[4];
    const float n = 0.5f, f = 200.0f, plane = 10.0f;
    RyDofCoCConstants(5.3f, 35.0f, plane, n, f, 1.0f, 4.0f, c5);
    EXPECT_EQ(c5[2], 4.0f);
    const float aperture = 35.0f / 5.3f, fl = 0.035f, a = aperture * 0.001f * fl;
    // Points before, on and behind the focal plane: the circle is negative at 1, zero at 10 and
    // positive at 50.
    for (float z : {1.0f, 10.0f, 50.0f}) {
        // Converts a view distance to device depth. With these planes q is about 1.0025, so z = 10
        // gives d of about 0.952.
        const float q = f / (f - n);
        const float d = q - n * q / z; // 1/z = (q - d) / (n q)
        const float coc = a * (z - plane) / (z * (plane - fl));
        EXPECT_NEAR(c5[0] * d + c5[1], 20000.0f * coc, 2e-3f) << z;
    }
    // A wide-open f-stop: the aperture 5000.
    RyDofCoCConstants(0.0f, 35.0f, plane, n, f, 1.0f, 4.0f, c5);
    EXPECT_GT(c5[0], 0.0f);
}

TEST(MainFilterValues, CompositeIndexAndWhenDepthOfFieldCounts)
{
    ryShaderLevel = 6;
    RyMainFilter filter;
    // An f-stop low enough for depth of field to count once its component flag is set.
    filter.fStop = 5.0f;
    EXPECT_EQ(filter.CompositeIndex(), 0);
    filter.changed[RY_MAIN_COMPONENT_WATER] = 1;
    EXPECT_EQ(filter.CompositeIndex(), 1);
    filter.changed[RY_MAIN_COMPONENT_COLOUR] = 1;
    EXPECT_EQ(filter.CompositeIndex(), 3);
    filter.colour.flag = 1;
    EXPECT_EQ(filter.CompositeIndex(), 5);
    filter.changed[RY_MAIN_COMPONENT_BLOOM] = 1;
    // The index adds up as water 1, colour 2 or 4 with its flag, depth of field 6 and bloom 12.
    // Here 1 + 4 + 12 = 17, and effective depth of field makes it 23.
    EXPECT_EQ(filter.CompositeIndex(), 17);
    filter.changed[RY_MAIN_COMPONENT_DOF] = 1;
    EXPECT_TRUE(filter.DofEffective());
    EXPECT_EQ(filter.CompositeIndex(), 23);
    // From f-stop 64 upwards depth of field counts as off, and the index drops back from 23 to 17
    // although the component flag is still set.
    for (float stop : {64.0f, 100.0f}) {
        filter.fStop = stop;
        EXPECT_FALSE(filter.DofEffective()) << stop;
        EXPECT_EQ(filter.CompositeIndex(), 17);
    }
    filter.fStop = 5.0f;
    ryShaderLevel = 5;
    EXPECT_FALSE(filter.DofEffective());
    ryShaderLevel = 6;
    filter.dofEnabled = 0;
    EXPECT_FALSE(filter.DofEffective());
}

TEST(MainFilterValues, TheViewsHandOverBecomesTheComponentFlagsAndEndFrameClearsThem)
{
    RyMainFilter filter;
    // A reference to the global hand-over block. It is reset at both ends of the test so that
    // marks do not leak into other tests.
    RyPostFilterInputs& in = ryPostFilterInputs;
    in = RyPostFilterInputs{};
    RyMainFilterMark(RY_MAIN_EXPOSURE);
    RyMainFilterMark(RY_MAIN_COLOUR);
    in.exposure[0] = 3.0f;
    in.colour[2] = 0.25f;
    in.colourFlag = 1;
    filter.TakeInputs();
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.componentCount, 2);
    EXPECT_EQ(filter.maxExposure, 3.0f);
    EXPECT_EQ(filter.colour.saturation, 0.25f);
    EXPECT_EQ(filter.colour.flag, 1);
    // Ending the frame also clears the global marks. Without that, the second TakeInputs would
    // switch the same components on again with nothing newly marked.
    filter.EndFrame();
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(in.activeCount, 0);
    filter.TakeInputs();
    EXPECT_FALSE(filter.IsActive());
    in = RyPostFilterInputs{};
}

TEST(MainFilterValues, ConstructorStartsFromTheQualityZeroRowAndUnbuiltColours)
{
    RyMainFilter filter;
    EXPECT_EQ(filter.bloomBase, 512);
    EXPECT_EQ(filter.bloomLevels, 5);
    EXPECT_EQ(filter.bloomMinLevel, 1);
    EXPECT_EQ(filter.dofSize, 512);
    EXPECT_EQ(filter.dofLevels, 3);
    EXPECT_EQ(filter.blurPasses, 2);
    EXPECT_EQ(filter.blurRadius, 4.0f);
    EXPECT_EQ(filter.colourBuilt.gamma, -1.0f);
    EXPECT_EQ(filter.binCount, 8);
    EXPECT_EQ(filter.maxExposure, 1.25f);
    EXPECT_EQ(filter.contrastControl, 1.0f);
    EXPECT_EQ(kRyDofQuality[1].size, 2048);
    EXPECT_EQ(kRyDofQuality[1].levels, 4);
}

} // namespace

#include "ry2api/ry3d/PC/ryexposuredebug_pc.h"
#include "ry2api/ry3d/ryview.h"

namespace {

TEST(ExposureOverlay, AxisRangeAndTheStatisticsOfACompleteHistogram)
{
    EXPECT_EQ(RyExposureAxisRange(1, 2.0f, 0.5f), 1.0f); // no integer tick beyond the first
    EXPECT_EQ(RyExposureAxisRange(2, 2.0f, 0.5f), 4.0f);
    EXPECT_EQ(RyExposureAxisRange(3, 2.0f, 0.5f), 0.0f);
    RyMainFilter filter;
    RyExposureView view{};
    // Bins of 1 to 32 are all different, so a sum over the wrong range shows up.
    for (int i = 0; i < 32; ++i)
        view.binsCopy[i] = float(i + 1);
    float g[5];
    EXPECT_FALSE(RyExposureStatistics(filter, view, g)); // 8 bins
    filter.binCount = 32;
    ASSERT_TRUE(RyExposureStatistics(filter, view, g));
    // The groups double in width: bin 0, bin 1, bins 2-3, 4-7 and 8-15, with sums 1, 2, 7, 26 and
    // 100.
    EXPECT_EQ(g[0], 1.0f);
    EXPECT_EQ(g[1], 2.0f);
    EXPECT_EQ(g[2], 3.0f + 4.0f);
    EXPECT_EQ(g[3], 5.0f + 6.0f + 7.0f + 8.0f);
    EXPECT_EQ(g[4], 9.0f + 10 + 11 + 12 + 13 + 14 + 15 + 16);
    // A threshold index other than 0 means the cycle is part way through and the bins mix old and
    // new measurements, so no statistics are given.
    view.thresholdIndex = 3;
    EXPECT_FALSE(RyExposureStatistics(filter, view, g));
}

TEST(ExposureOverlay, ShowingItOnceLeavesExposureMeasuringThirtyTwoBins)
{
    RyMainFilter filter;
    ryPostRenderState.viewOverlay[0] = 1;
    ryPostRenderState.exposureOverlayMode = 7; // a mode that draws nothing
    // The view table is global, so the flag is saved here and put back at the end.
    const uint8_t enabled = ryViewTable[0].enabled;
    ryViewTable[0].enabled = 1;
    RyExposureDebugDraw(&filter);
    EXPECT_EQ(filter.binCount, 32);
    // Reading a query of 32 bins keeps cycling through all of them.
    filter.exposureViews[0].thresholdIndex = 31;
    EXPECT_TRUE(filter.ReadLuminanceQuery());
    ryViewTable[0].enabled = enabled;
    ryPostRenderState.viewOverlay[0] = 0;
    ryPostRenderState.exposureOverlayMode = 0;
}

} // namespace
