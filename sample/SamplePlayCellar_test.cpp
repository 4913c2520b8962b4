// The cellar played after the arena: its post effect region, as the play
// probe saw it in the frames read back from the device.
#include "sample/SampleCellarLamp.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// What the probe read of the frame at one stand.
struct Stand {
    int coloured = -1, pixels = -1;
    float chroma = -1, bright = -1, weight = -1;
    unsigned postRuns = 0, colourFrames = 0;
    float x = 0, y = 0, z = 0;
};

bool Read(const std::string& line, Stand* s)
{
    return std::sscanf(line.c_str(),
                       "coloured %d of %d chroma %f bright %f post runs %u colour frames %u weight %f at %f %f %f",
                       &s->coloured, &s->pixels, &s->chroma, &s->bright, &s->postRuns, &s->colourFrames, &s->weight,
                       &s->x, &s->y, &s->z) == 10;
}

} // namespace

// The cellar's editor data gives its level container the post effect region:
// the level loads and plays with it, the walker at the start.
TEST(SamplePlay, TheCellarPlaysWithItsPostEffectRegion)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int regions = -1;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cellar").c_str(), "regions %d player %f %f %f", &regions, &x, &y, &z), 4)
        << run.output;
    EXPECT_EQ(regions, 1);
    EXPECT_NEAR(z, -6.0f, 0.25f) << "at the cellar's start";
}

// The walker walks from the start into the region and back out; the camera
// follows it. Outside the region the floor in the frame read back is the
// lamp-lit orange and no colour processing is handed on; with the camera inside
// it, the region's colour processing runs in the frame's post pass and takes
// every bit of colour out of the same part of the picture, which stays lit;
// back outside, the colour returns and the processing stops again.
TEST(SamplePlay, TheCellarsPostEffectChangesThePictureOnlyWhileTheCameraIsInsideTheRegion)
{
    const PlayRun& run = SamplePlayRun();
    Stand out, in, back;
    ASSERT_TRUE(Read(run.Saw("cellar outside"), &out)) << run.output;
    ASSERT_TRUE(Read(run.Saw("cellar inside"), &in)) << run.output;
    ASSERT_TRUE(Read(run.Saw("cellar outside again"), &back)) << run.output;

    EXPECT_EQ(out.weight, 0.0f);
    EXPECT_EQ(in.weight, 1.0f) << "the camera within the region's inner radius";
    EXPECT_EQ(back.weight, 0.0f);
    EXPECT_GT(in.z, 10.0f) << "the walker stands at the far end";
    EXPECT_LT(back.z, out.z + 3.0f) << "and came back near the start";

    for (const Stand* s : {&out, &back}) {
        EXPECT_GT(s->coloured, s->pixels * 8 / 10) << "the orange floor fills the lower picture";
        EXPECT_GT(s->chroma, 100.0f);
        EXPECT_EQ(s->colourFrames, 0u) << "no post effect applies outside the region";
    }
    EXPECT_EQ(in.coloured, 0) << "no colour is left inside";
    EXPECT_LT(in.chroma, 2.0f);
    EXPECT_GT(in.bright, 150.0f) << "the picture is still drawn, and lit";
    EXPECT_GT(in.colourFrames, 0u) << "the view's colour processing is handed to the render thread";
    EXPECT_GT(in.postRuns, 0u) << "the post filters ran in the frame's passes";
}

// The cellar's lamp is a directional light of the level's own that casts
// shadows: at every stand the frame lists it in the player's view, its
// set-up makes its four nested shadow passes, the level's geometry is
// sorted into them as casters, and the forward light record handed to the
// render thread carries the shadow.
TEST(SamplePlay, TheCellarsLampCastsShadowsInEveryFrameItLights)
{
    const PlayRun& run = SamplePlayRun();
    for (const char* stand : {"cellar outside lamp", "cellar inside lamp", "cellar outside again lamp"}) {
        const std::string line = run.Saw(stand);
        int shadows = -1, method = -1, quality = -1, type = -1, mode = -1, kind = -1, cascades = -1, casters = -1,
            record = -1, shadow = -1;
        unsigned sets = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "shadows %d method %d quality %d type %d mode %d kind %d sets %u cascades %d with "
                              "casters %d record %d shadow %d",
                              &shadows, &method, &quality, &type, &mode, &kind, &sets, &cascades, &casters, &record,
                              &shadow),
                  11)
            << stand << ": " << line << "\n"
            << run.output;
        EXPECT_EQ(shadows, 1) << stand;
        EXPECT_EQ(method, 2) << stand << ": shadow maps";
        EXPECT_EQ(type, 0) << stand;
        EXPECT_EQ(mode, 1) << stand << ": lights and casts shadows";
        EXPECT_EQ(kind, 1) << stand << ": nested squares about the lamp's place";
        EXPECT_EQ(sets, 4u) << stand;
        EXPECT_EQ(cascades, 4) << stand;
        EXPECT_GT(casters, 0) << stand << ": the crate and the floor are in the maps";
        EXPECT_EQ(record, 1) << stand << ": the view's main directional light";
        EXPECT_EQ(shadow, 1) << stand;
    }
}

// The cellar's second lamp is a listed light that only casts shadows: the
// player's view records the deferred pass for it and hands its record to the
// deferred filter, which draws the crate's shadow maps and lays their shadow
// over the scene drawn into the scene targets. In the frames read back from
// outside the region the floor about the crate is still drawn, and lit
// beside the crate's shadow: the pass starts from the view's own picture.
TEST(SamplePlay, TheCellarsDeferredLampReachesTheDeferredFilterOverTheDrawnFloor)
{
    const PlayRun& run = SamplePlayRun();
    for (const char* stand : {"cellar outside deferred shadow", "cellar outside again deferred shadow"}) {
        const std::string line = run.Saw(stand);
        int lamp = -1, listed = -1, shadowOnly = -1, filter = -1;
        float shade = -1, side = -1, front = -1, beyond = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "lamp %d listed %d shadow only %d filter %d shade %f beside %f %f %f",
                              &lamp, &listed, &shadowOnly, &filter, &shade, &side, &front, &beyond),
                  8)
            << stand << ": " << line << "\n"
            << run.output;
        EXPECT_EQ(lamp, 1) << stand;
        EXPECT_GE(listed, 1) << stand << ": the lamp's record is in the view's light list";
        EXPECT_EQ(shadowOnly, 1) << stand;
        EXPECT_EQ(filter, 1) << stand << ": the deferred filter counted it";
        EXPECT_GT(shade, 50.0f) << stand << ": the floor in the crate's shadow is drawn";
        for (float at : {side, front, beyond})
            EXPECT_GT(at, 150.0f) << stand << ": the floor is drawn and lit";
    }
}

// At each outside stand the probe reads the view once with the lamps'
// shadows switched off and once more with them, the camera still: the floor
// where the lamp's light toward it passes through the crate is darker by
// about the shadow's strength (0.6) than the same floor without the shadow,
// the open floor beside it on three sides is as bright in both, and the
// shadow darkens only a small part of the picture (the crate's and the
// walkers' shadows) and brightens none of it beyond the few pixels at the
// edges of what the camera's last settling moved.
TEST(SamplePlay, TheCellarsLampShadowDarkensTheFloorOnlyWhereItsLightIsBlocked)
{
    const PlayRun& run = SamplePlayRun();
    for (const char* stand : {"cellar outside unshadowed", "cellar outside again unshadowed"}) {
        const std::string line = run.Saw(stand);
        float moved = -1, shade = -1, shadeWithout = -1, beside[3] = {-1, -1, -1}, without[3] = {-1, -1, -1};
        int darker = -1, brighter = -1;
        size_t pixels = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "camera moved %f darker %d brighter %d of %zu shade %f unshadowed %f beside %f %f %f "
                              "unshadowed %f %f %f",
                              &moved, &darker, &brighter, &pixels, &shade, &shadeWithout, &beside[0], &beside[1],
                              &beside[2], &without[0], &without[1], &without[2]),
                  12)
            << stand << ": " << line << "\n"
            << run.output;
        EXPECT_LT(moved, 0.05f) << stand << ": both frames show the same view";
        EXPECT_GT(shadeWithout, 150.0f) << stand << ": without the shadow the lamp lights that floor";
        EXPECT_LT(shade, shadeWithout * 0.6f) << stand << ": the crate's shadow darkens it";
        EXPECT_GT(shade, shadeWithout * 0.25f) << stand << ": by the shadow's strength, not to black";
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(without[i], 150.0f) << stand << ": open floor " << i;
            EXPECT_NEAR(beside[i], without[i], 8.0f) << stand << ": the open floor " << i << " keeps its light";
        }
        EXPECT_GT(darker, 0) << stand;
        EXPECT_LT(size_t(darker), pixels * 8 / 100) << stand << ": only the shadows darken";
        EXPECT_LT(size_t(brighter), pixels / 100) << stand << ": the shadow brightens nothing";
    }
}

// The cellar's deferred lamp shadows the floor at every dynamic-light
// quality the device supports. With the forward lamp's shadow switched off,
// so that the crate's shadow is the deferred lamp's alone, the view is read
// at each quality from the device's own down to 0, once with the shadows and
// once without them, the camera still: with them the deferred filter counts
// the lamp and the floor in the crate's shadow is darker than the same floor
// without it, by about the lamp's strength; the open floor beside it is lit
// alike in both.
TEST(SamplePlay, TheCellarsDeferredLampShadowsAtEveryLightQualityTheDeviceSupports)
{
    const PlayRun& run = SamplePlayRun();
    int device = -1;
    ASSERT_EQ(std::sscanf(run.Saw("cellar deferred qualities").c_str(), "device %d", &device), 1)
        << run.Saw("cellar deferred qualities") << "\n"
        << run.output;
    EXPECT_EQ(device, 2) << "the device takes the deferred lights' own quality";
    struct Read {
        int quality = -1, fullLighting = -1, lamp = -1, listed = -1, shadowOnly = -1, filter = -1;
        float shade = -1, side = -1, front = -1, beyond = -1;
    };
    const auto read = [&](const std::string& stand, Read* r) {
        const std::string line = run.Saw(stand.c_str());
        return std::sscanf(line.c_str(),
                           "quality %d full lighting %d lamp %d listed %d shadow only %d filter %d shade %f beside %f "
                           "%f %f",
                           &r->quality, &r->fullLighting, &r->lamp, &r->listed, &r->shadowOnly, &r->filter, &r->shade,
                           &r->side, &r->front, &r->beyond) == 10;
    };
    for (int q = device; q >= 0; --q) {
        const std::string stand = "cellar deferred quality " + std::to_string(q);
        Read with, without;
        ASSERT_TRUE(read(stand + " shadowed", &with)) << stand << ": " << run.Saw((stand + " shadowed").c_str());
        ASSERT_TRUE(read(stand + " unshadowed", &without))
            << stand << ": " << run.Saw((stand + " unshadowed").c_str());
        const std::string lines = run.Saw((stand + " shadowed").c_str()) + " / " +
                                  run.Saw((stand + " unshadowed").c_str());
        for (const Read* r : {&with, &without}) {
            EXPECT_EQ(r->quality, q) << lines;
            EXPECT_EQ(r->fullLighting, q == 2 ? 1 : 0) << stand << ": the frame was made at the quality: " << lines;
        }
        EXPECT_EQ(with.lamp, 1) << lines;
        EXPECT_EQ(with.shadowOnly, 1) << stand << ": the lamp's record only shadows: " << lines;
        EXPECT_EQ(with.filter, 1) << stand << ": the deferred filter counted it: " << lines;
        EXPECT_EQ(without.shadowOnly, 0) << lines;
        EXPECT_GT(without.shade, 150.0f) << stand << ": without the shadow the floor there is lit: " << lines;
        EXPECT_GT(with.shade, 50.0f) << stand << ": the floor in the crate's shadow is drawn: " << lines;
        EXPECT_NEAR(with.shade, without.shade * (1.0f - sample::kCellarDeferredShadowStrength), 25.0f)
            << stand << ": the crate's shadow darkens it by the lamp's strength: " << lines;
        for (auto [a, b] : {std::pair{with.side, without.side}, std::pair{with.front, without.front},
                            std::pair{with.beyond, without.beyond}})
            EXPECT_NEAR(a, b, 30.0f) << stand << ": the open floor is lit alike: " << lines;
    }
}
