// The post-effect blend and the level's post-effect manager thing.

#include "gameapi/lights/EffectsManagerT.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Builds an enabled region at (x, 0, 0). Bloom and fog alone get defaults and are switched on
// here, whatever the type, so a case that needs another block, such as the ring or depth of field,
// must fill it in itself.
RyPostEffectSet Object(int32_t type, float x, float inner, float outer)
{
    RyPostEffectSet o{};
    o.type = type;
    o.enabled = 1;
    o.position[0] = x;
    o.innerRadius = inner;
    o.outerRadius = outer;
    o.bloom.SetDefaults();
    o.bloom.head.enabled = 1;
    o.fog.SetDefaults();
    o.fog.head.enabled = 1;
    return o;
}

// Between the radii the weight is (outer - distance) / (outer - inner): at 15 between 10 and 20 it
// is 5 / 10 = 0.5. A disabled object weighs 0 even inside its inner radius. With both radii at 10
// there is no slope to divide by, and a point exactly at 10 is expected to weigh 0.
TEST(PostEffectsBlend, WeightFallsLinearlyFromTheInnerToTheOuterRadius)
{
    struct Case {
        float x;
        float inner, outer;
        int32_t enabled;
        float weight;
    } cases[] = {
        {0, 10, 20, 1, 1.0f},  {10, 10, 20, 1, 1.0f},   {15, 10, 20, 1, 0.5f}, {20, 10, 20, 1, 0.0f},
        {25, 10, 20, 1, 0.0f}, {5, 10, 20, 0, 0.0f},    {11, 10, 10, 1, 0.0f}, {10, 10, 10, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in " << c.inner << "-" << c.outer);
        RyPostEffectSet o = Object(0, 0, c.inner, c.outer);
        o.enabled = c.enabled;
        const float p[3] = {c.x, 0, 0};
        EXPECT_FLOAT_EQ(RyPostEffectWeight(o, p), c.weight);
    }
}

// The camera at x = 1 lies inside the inner radius of the first and third objects. The second is
// 99 away with an outer radius of 10, so it weighs nothing.
TEST(PostEffectsBlend, OneObjectInsideItsInnerRadiusGivesItsBlockUnchanged)
{
    RyPostEffectSet objects[3] = {Object(0, 0, 5, 10), Object(0, 100, 5, 10), Object(6, 0, 5, 10)};
    objects[0].bloom.threshold = 0.37f;
    objects[0].bloom.hideOriginal = 3;
    // A marker: if the distant object leaked into the blend, the threshold would no longer come
    // out as 0.37.
    objects[1].bloom.threshold = 0.9f;
    const float camera[3] = {1, 0, 0};
    RyPostEffectSet out;
    const uint32_t types = RyPostEffectsBlend(objects, 3, camera, &out);
    // Bits 0 and 6 stand for the bloom and fog objects in range. The second bloom object adds
    // nothing to the mask.
    EXPECT_EQ(types, (1u << 0) | (1u << 6));
    EXPECT_FLOAT_EQ(out.bloom.threshold, 0.37f);
    EXPECT_EQ(out.bloom.hideOriginal, 3);
    EXPECT_FLOAT_EQ(out.bloom.startAngle, objects[0].bloom.startAngle);
    EXPECT_FLOAT_EQ(out.bloom.intensity, objects[0].bloom.intensity);
    EXPECT_EQ(out.bloom.head.enabled, 1);
    EXPECT_FLOAT_EQ(out.fog.fogNear, objects[2].fog.fogNear);
    EXPECT_FLOAT_EQ(out.fog.density, objects[2].fog.density);
    // The blended colour comes back with its top byte full, whatever the object's own top byte
    // holds.
    EXPECT_EQ(out.fog.colour, objects[2].fog.colour | 0xFF000000u);
    EXPECT_EQ(out.dof.head.enabled, 0) << "no object of the type: switched off";
}

// Checks that values are divided by the sum of the weights, in three settings: weights that add up
// to 1, to less than 1 and to more than 1.
TEST(PostEffectsBlend, PartialAndOverlappingObjectsAverageTheirFloatsAndColours)
{
    RyPostEffectSet a = Object(6, 0, 0, 20), b = Object(6, 20, 0, 20);
    a.fog.fogNear = 100.0f;
    b.fog.fogNear = 300.0f;
    a.fog.colour = 0xFF0000FFu;
    b.fog.colour = 0xFFFF0000u;
    a.fog.multiplier = 1.0f;
    RyPostEffectSet objects[2] = {a, b};
    RyPostEffectSet out;
    // Half way between: weights 0.5 and 0.5.
    const float middle[3] = {10, 0, 0};
    RyPostEffectsBlend(objects, 2, middle, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 200.0f);
    // Each full channel is halved, 255 * 0.5 = 127.5, and cut down to 127, which is 0x7F.
    EXPECT_EQ(out.fog.colour, 0xFF7F007Fu);
    // Only the first reaches, at a quarter: averaged fields keep its value.
    const float near[3] = {-15, 0, 0};
    // The first object is 15 away, so it weighs (20 - 15) / 20 = 0.25; the second is 35 away and
    // weighs 0. Dividing by the weight sum brings 25 back to 100.
    RyPostEffectsBlend(objects, 2, near, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 100.0f);
    // Both at full weight average rather than add.
    objects[0].innerRadius = objects[1].innerRadius = 50.0f;
    // At 10 units from each centre both weights are now 1, so the result is (100 + 300) / 2 = 200
    // and not 400.
    objects[0].outerRadius = objects[1].outerRadius = 60.0f;
    RyPostEffectsBlend(objects, 2, middle, &out);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 200.0f);
    // No objects: everything off.
    EXPECT_EQ(RyPostEffectsBlend(nullptr, 5, middle, &out), 0u);
    // The output still held enabled fog from the call before, so this also shows that an empty
    // blend resets the record.
    EXPECT_EQ(out.fog.head.enabled, 0);
}

// The effects manager of a level container whose post-effect manager holds
// the regions; the framework's post-effect state reset around each case.
class EffectsManager : public testing::Test {
protected:
    // The passes read and write engine globals shared with other tests, so these are saved before
    // the first change and put back in TearDown.
    void SetUp() override
    {
        savedView_ = ryViewTable[0];
        savedSecond_ = ryViewTable[1];
        savedCurrent_ = ryCurrentView;
        savedMain_ = rySelectedView;
        savedCamera_ = ryFrameState.currentCamera;
        savedState_ = ryRenderState;
        savedRing_ = ryRingEffectParams;
        savedBlur_ = ryCameraBlur;
        ryCurrentView = 0;
        rySelectedView = 5; // neither view 0 nor 1
        // Switched on beforehand so that a case can see the render pass switch it off.
        ryViewTable[0].dof.head.enabled = 1;
        // Leaves a camera at (2, 0, 0) looking along (0, 0, 1). A region at x = 0 with an inner
        // radius of 5 therefore acts at full weight.
        std::memset(ryFrameState.currentCamera.world, 0, sizeof ryFrameState.currentCamera.world);
        ryFrameState.currentCamera.world[10] = 1.0f;
        ryFrameState.currentCamera.world[12] = 2.0f;
        // Rebuilding the object in place restores its member defaults. It keeps its address, so
        // references to it, such as F, remain valid.
        gFrameworkPostEffects.~FrameworkPostEffects();
        new (&gFrameworkPostEffects) FrameworkPostEffects;
        gCameraBlurHistory = CameraBlurHistory{};
        LevelContainer_SetManager(&container_, kManagerPostEffect, &regions_);
        thing_.owner = &container_;
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so container_ outlives regions_. The pointer is
        // withdrawn first so that the container is not left holding a dead manager.
        LevelContainer_SetManager(&container_, kManagerPostEffect, nullptr);
        ryViewTable[0] = savedView_;
        ryViewTable[1] = savedSecond_;
        ryCurrentView = savedCurrent_;
        rySelectedView = savedMain_;
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = savedState_;
        ryRingEffectParams = savedRing_;
        ryCameraBlur = savedBlur_;
        gFrameworkPostEffects.~FrameworkPostEffects();
        new (&gFrameworkPostEffects) FrameworkPostEffects;
    }
    // A region in the first free pool record.
    RyPostEffectSet& Region(int32_t type, float x, float inner, float outer)
    {
        // The search has no upper limit, so a case must leave a record free. The returned
        // reference is the live record: later edits through it show up in the next pass.
        int32_t i = 0;
        while (regions_.inUse[i])
            ++i;
        regions_.records[i] = Object(type, x, inner, outer);
        regions_.inUse[i] = 1;
        return regions_.records[i];
    }
    void Update()
    {
        const int32_t update = kEffectsManagerUpdateCode;
        thing_.Update(nullptr, &update, 0);
    }
    void Render(int32_t view = 0)
    {
        // The view stays current after the call. Lens, water and depth of field depend on whether
        // it is the main view, and the camera blur runs only when it is not.
        ryCurrentView = view;
        const int32_t render = kEffectsManagerRenderCode;
        thing_.Render(nullptr, &render, 0);
    }
    LevelContainer container_{"Level", nullptr};
    PostEffectManager regions_{&container_};
    EffectsManagerT thing_;
    FrameworkPostEffects& F = gFrameworkPostEffects;
    RYVIEW savedView_, savedSecond_;
    int32_t savedCurrent_ = 0, savedMain_ = -1;
    RYCAMERA savedCamera_;
    RyRenderState savedState_;
    RyRingEffectParams savedRing_;
    RyCameraBlurState savedBlur_;
};

// A ring region at the camera sets the engine's ring-effect parameters (its
// glass scroll speed excepted) and the view's switch; without one the
// parameters stay and only the switch goes off.
TEST_F(EffectsManager, TheRingBlockReachesTheEnginesRingEffect)
{
    RyPostEffectSet& ring = Region(5, 0, 5, 10);
    ring.ring.SetDefaults();
    ring.ring.head.enabled = 1;
    ring.ring.glassMapScale = 0.9f;
    ring.ring.glassScrollSpeed = 0.5f;
    ring.ring.colourScaleMax = 3.0f;
    ring.ring.numAccumTextures = 3;
    // Read before the passes, since the region carries its own scroll speed of 0.5, which must not
    // reach the engine.
    const float scroll = ryRingEffectParams.glassScrollSpeed;
    Update();
    Render();
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassMapScale, 0.9f);
    EXPECT_FLOAT_EQ(ryRingEffectParams.colourScaleMax, 3.0f);
    EXPECT_EQ(ryRingEffectParams.numAccumTextures, 3);
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassScrollSpeed, scroll);
    EXPECT_EQ(ryViewTable[0].ringEffect, 1);

    // Freeing the record takes the region out of the blend. The script weight is 0, so the ring
    // has no source left.
    regions_.inUse[0] = 0;
    Update();
    Render();
    EXPECT_FLOAT_EQ(ryRingEffectParams.glassMapScale, 0.9f);
    EXPECT_EQ(ryViewTable[0].ringEffect, 0);
}

TEST_F(EffectsManager, ActsOnlyOnItsTwoPassCodesAndSetsTheFog)
{
    EXPECT_STREQ(thing_.GetName(), "EffectsManager");
    EXPECT_EQ(thing_.HandleThingEvent(0, nullptr), 1);
    Region(0, 0, 5, 10).bloom.threshold = 0.25f;
    Region(6, 0, 5, 10).fog.fogFar = 77.0f;
    // Neither 23 nor 5200, so the manager must ignore it, as it must a null registration. The
    // region kinds staying 0 shows that no blend ran.
    const int32_t other = 24;
    thing_.Update(nullptr, &other, 0);
    thing_.Update(nullptr, nullptr, 0);
    EXPECT_EQ(F.regionKinds, 0u);
    Update();
    EXPECT_EQ(F.regionKinds, PostEffectBit(kPostEffectBloom) | PostEffectBit(kPostEffectFog));
    EXPECT_FLOAT_EQ(F.bloomRegion.threshold, 0.25f);
    EXPECT_NE(ryViewTable[0].bloom.threshold, 0.25f) << "the update pass writes no view";

    Render();
    EXPECT_FLOAT_EQ(ryViewTable[0].bloom.threshold, 0.25f);
    EXPECT_EQ(ryViewTable[0].dof.head.enabled, 0) << "no depth of field anywhere";
    EXPECT_EQ(ryRenderState.fogEnable, 1);
    EXPECT_FLOAT_EQ(ryRenderState.fogEnd, 77.0f);
    // The engine keeps the density as raw float bits, so the bits are compared. The fog region is
    // record 1 because bloom took record 0.
    EXPECT_EQ(ryRenderState.fogWords[0], std::bit_cast<uint32_t>(regions_.records[1].fog.density));

    // Scripted fog without a fog region in range is not used.
    regions_.inUse[1] = 0;
    F.fogScript.SetDefaults();
    F.fogScript.head.enabled = 1;
    F.fogScript.fogFar = 5.0f;
    F.fogWeight = 1.0f;
    // Needed before the render pass, which sets the fog from the kinds of the previous blend.
    // Without it the fog bit would still be set and the script fog would be mixed in.
    Update();
    Render();
    EXPECT_FLOAT_EQ(ryRenderState.fogEnd, 0.0f);
    EXPECT_EQ(ryRenderState.fogColour, 0u);
}

TEST_F(EffectsManager, ScriptSetsWeightsAndOverrides)
{
    // No exposure region: a script weight of 0.3 uses the script set as it is.
    F.exposureScript.SetDefaults();
    F.exposureScript.head.enabled = 1;
    F.exposureScript.idealLuminance = 0.42f;
    F.exposureWeight = 0.3f;
    Update();
    Render();
    EXPECT_EQ(ryViewTable[0].exposure.head.enabled, 1);
    EXPECT_FLOAT_EQ(ryViewTable[0].exposure.idealLuminance, 0.42f);

    // A depth-of-field region: weight 1.0 takes the script set, 0.5 blends.
    RyPostEffectSet& dof = Region(1, 0, 5, 10);
    dof.dof.SetDefaults();
    dof.dof.head.enabled = 1;
    dof.dof.fStop = 2.0f;
    F.dofScript.SetDefaults();
    F.dofScript.head.enabled = 1;
    F.dofScript.fStop = 4.0f;
    // A weight of exactly 1 returns the script set itself without blending.
    F.dofWeight = 1.0f;
    ryFrameState.currentCamera.nearDist = 0.25f;
    Update();
    Render();
    EXPECT_FLOAT_EQ(ryViewTable[0].dof.fStop, 4.0f);
    EXPECT_FLOAT_EQ(ryViewTable[0].dof.tail[0], 0.25f);
    F.dofWeight = 0.5f;
    // No update is needed, as the render pass samples the regions itself. Half of 2 plus half of 4
    // gives 3.
    Render();
    EXPECT_FLOAT_EQ(ryViewTable[0].dof.fStop, 3.0f);

    // An override acts on the first view drawn only.
    F.dofOverride.SetDefaults();
    F.dofOverride.head.enabled = 1;
    F.dofOverride.fStop = 9.0f;
    // The first render uses the override and spends it, so view 1 falls back to the blend of 3.
    Render(0);
    Render(1);
    EXPECT_FLOAT_EQ(ryViewTable[0].dof.fStop, 9.0f);
    EXPECT_FLOAT_EQ(ryViewTable[1].dof.fStop, 3.0f);
    // The main view gets no depth of field at all.
    rySelectedView = 0;
    Render(0);
    EXPECT_EQ(ryViewTable[0].dof.head.enabled, 0);
    rySelectedView = 5;

    // A region focal plane of -1: the render pass keeps the set's, the update copies it.
    dof.dof.focalPlane = -1.0f;
    F.dofRegion.focalPlane = 6.0f;
    // The render pass saves the 6, copies the region's block and puts the 6 back because -1 is
    // below 0.
    Render();
    EXPECT_FLOAT_EQ(F.dofRegion.focalPlane, 6.0f);
    Update();
    EXPECT_FLOAT_EQ(F.dofRegion.focalPlane, -1.0f);
}

TEST_F(EffectsManager, LensWaterAndNeutralValuesSwitchFiltersOff)
{
    struct Case {
        float barrel;
        uint8_t on;
    };
    // The limit is 0.005 and the sign does not count. There is no lens region, so the script set
    // is used directly.
    for (const Case c : {Case{0.004f, 0}, Case{-0.006f, 1}}) {
        F.lensScript.SetDefaults();
        F.lensScript.head.enabled = 1;
        F.lensScript.barrelDistortion = c.barrel;
        F.lensWeight = 1.0f;
        Render();
        EXPECT_EQ(ryViewTable[0].lensFilter.head.enabled, c.on) << c.barrel;
    }
    // The camera moving 0.1 a frame with an upper bound of 10: no water.
    F.waterScript.SetDefaults();
    F.waterScript.head.enabled = 1;
    F.waterScript.cameraUpperBound = 10.0f;
    // The limit for movement is 0.01 * 10 = 0.1. The water weight stays 0, yet the script set is
    // used because there is no water region.
    F.waterScript.sinScaleX = F.waterScript.cosScaleY = 1.0f;
    RYVIEW& v = ryViewTable[0];
    for (int k = 0; k < 3; ++k)
        v.previousEye[k] = v.eye[k] = 0.0f;
    v.eye[0] = 0.1f;
    Render();
    EXPECT_EQ(v.waterDistortion.head.enabled, 0);
    // The previous eye is still at 0, so the move is 0.05, half the limit, and the scales are
    // halved.
    v.eye[0] = 0.05f;
    Render();
    EXPECT_EQ(v.waterDistortion.head.enabled, 1);
    EXPECT_FLOAT_EQ(v.waterDistortion.sinScaleX, 0.5f);
    // Neutral colour values switch colour processing off.
    F.colourScript.SetDefaults();
    F.colourScript.head.enabled = 1;
    F.colourScript.brightness = F.colourScript.contrast = F.colourScript.saturation = F.colourScript.gamma = 1.0f;
    F.colourScript.cyanRed = F.colourScript.magentaGreen = F.colourScript.yellowBlue = 0.5f;
    F.colourScript.filmGrainNoise = F.colourScript.filmGrainBoost = F.colourScript.filmGrainExtra = 0.0f;
    F.colourScript.filmGrainSize = 2.0f;
    F.colourScript.gain = 1.0f;
    F.colourWeight = 1.0f;
    Render();
    EXPECT_EQ(v.processColour.head.enabled, 0);
    // One value away from neutral is enough to keep the filter on.
    F.colourScript.gamma = 1.2f;
    Render();
    EXPECT_EQ(v.processColour.head.enabled, 1);
}

// A cut in the camera (a turn past about 10 degrees or a move of 2 units)
// clamps both blur amounts for that frame; a steady camera keeps them.
TEST_F(EffectsManager, CameraCutsRestartTheBlur)
{
    ryCameraBlur.enabled = 1;
    float* world = ryFrameState.currentCamera.world;
    // Draws view 1, because the shared mode history rolls on that view alone, and returns a copy
    // of its blur block.
    auto frame = [&] {
        Render(1);
        return ryViewTable[1].cameraBlur;
    };
    // The history starts as zeros, so the first frame counts as a cut with a squared move of 4 and
    // a dot of 0. The second still differs too much from those stored values; from the third on
    // the camera is steady.
    frame();
    frame();
    frame();
    const RyViewCameraBlur steady = frame();
    EXPECT_EQ(steady.on, 1);
    EXPECT_GT(steady.amountB, 0.5f);
    // The limit is strict: a squared move of exactly 4 is already a cut.
    world[12] += 2.0f; // move^2 of 4
    EXPECT_LE(frame().amountB, 0.000001f);
    // This frame is still clamped, since its squared move of 0 is compared with the stored 4. The
    // one after it is steady again.
    frame();
    frame();
    EXPECT_GT(frame().amountB, 0.5f);
    world[8] = 0.2f; // a turn: the forward axis leaves the old one
    // The dot with the old axis (0, 0, 1) is now 0.9, below the limit of 0.9848.
    world[10] = 0.9f;
    EXPECT_LE(frame().amountB, 0.000001f);
    ryCameraBlur.enabled = 0;
    EXPECT_EQ(frame().on, 0);
}

} // namespace
