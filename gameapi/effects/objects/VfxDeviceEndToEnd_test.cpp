// Placed effects on the real emulated device: an effect data file and a
// level's placed-effect file from a temporary data root, loaded and started
// through the container's level events, drawn with a beam into the frame,
// presented and read back; after the level ends the beam's pixels clear.
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxDraw.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxPlacedGroups.h"
#include "gameapi/effects/objects/VfxThing.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The picture is compared without the top byte, so a pixel counts as lit when its colour differs
// from 3366CC.
constexpr uint32_t kClear = 0xFF3366CCu;

// Makes the missing folders first, so a test can name a path of any depth under its data root.
void WriteFile(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class VfxDeviceEndToEnd : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
    }
    void TearDown() override
    {
        // The rig is stopped before the base class tears down what it runs on.
        rig_.Stop();
        ryFrameState.currentCamera = savedCamera_;
        // View 0 is shared by the whole process, so its state is cleared for the tests that
        // follow.
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    DeviceFrame rig_;
    RYCAMERA savedCamera_;
};

TEST_F(VfxDeviceEndToEnd, APlacedEffectAndABeamDrawAndTheBeamClearsAfterTheLevel)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    // The settings are global; the copy is put back at the end of the test.
    const RySettings savedSettings = RyEngineSettings;
    RyEngineSettings.shadowsEnabled = 0;
    // Held by pointer so that it can be ended at a chosen point, after the thing and the effect
    // data are gone.
    auto scope = std::make_unique<ParticleSystemScope>();
    {
        RyGLContextSection section;
        Particles_InitPerm(nullptr, nullptr, false);
    }
    particleSystem.drawBlocks = nullptr;

    ed::test::DataRoot root;
    ASSERT_EQ(ptltest::LoadGlowType(root.root()), 0);
    // The special named here exists in no scene, so the particles alone can light pixels for
    // Spark. Bolt has equal start and end widths, which gives a beam of even thickness.
    WriteFile(root.root() / "stuff" / "vfx" / "vfx.cfg",
              "; the level's effects\nBegin Spark\nParticle glow 1 0 0\nSpecial missing 1 0 0 1\nWaitUntil 5\n"
              "Callback none 0\nEnd\nBEAM_BEGIN Bolt\nBEAM_FADEOUT 0.01\nBEAM_STARTWIDTH 0.1\nBEAM_ENDWIDTH 0.1\n"
              "BEAM_END\n");
    // The matrix puts the effect at y = 0.15, as far above the centre as the beam runs below it,
    // so each can be checked apart from the other.
    WriteFile(root.root() / "levels" / "castle" / "VFX_Placed.cfg",
              "Begin_inst spark\nVFX Spark\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0.15 0 1\nEnd_inst\n");
    EffectScript_Init(false);
    ASSERT_TRUE(EffectScript_Load("stuff\\vfx\\vfx.cfg", false));
    gEffectScriptLoads = 1;
    BeamDefinition* bolt = VfxBeamDef_Find("Bolt", true);
    ASSERT_NE(bolt, nullptr);

    LevelContainer container("Level", nullptr);
    auto* thing = new VfxThing(&container);
    thing->set = VfxSet_Create();
    ThingLevelData event;
    event.levelContainer = &container;
    // The folder matches the one the placed-effect file was written to above.
    event.sceneName = "levels\\castle\\castle";
    thing->HandleEvent(kEventLevelWorldLoaded, &event);
    thing->HandleEvent(kEventLevelStarted, &event);
    // No effect scene here: the beam draws with the default material (the
    // level load bound it to the missing scene's nothing).
    EXPECT_EQ(bolt->resolvedPart, nullptr);
    ASSERT_NE(ryPrimDefaultMaterial3D, nullptr);
    // DrawStrip and DrawQuad draw nothing for a definition without a resolved part.
    bolt->resolvedPart = ryPrimDefaultMaterial3D;

    // The camera 0.6 units behind the origin, looking along +z.
    RYCAMERA camera{};
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.6f, 1};
    std::memcpy(camera.world, eye, sizeof eye);
    // A right angle: at depth 0.6 the view reaches 0.6 units to each side, so 64 pixels span 1.2
    // units and 0.15 is 8 pixels from the centre.
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.05f;
    camera.farDist = 200.0f;
    ryFrameState.currentCamera = camera;

    const int32_t pass = kVfxThingUpdatePass;
    ThingProcessData frameData;
    frameData.frameTime = 1.0f / 60.0f;
    const float from[4] = {-0.3f, -0.15f, 0.0f, 1.0f}, to[4] = {0.3f, -0.15f, 0.0f, 1.0f};
    // Starts negative, so the first step makes the beam and writes its id; later steps refresh
    // that same beam.
    int32_t beam = -1;
    // The refresh comes before the update, so the beam's life is renewed before the frame's time
    // is taken off. A failed ASSERT in here leaves the lambda, not the test.
    auto step = [&](bool refresh) {
        if (refresh)
            ASSERT_NE(Vfx_StartBeam(thing, &beam, from, to, bolt, 0), nullptr);
        thing->Update(&frameData, &pass, 0);
        Particles_Update(0);
    };
    auto draw = [&] {
        ASSERT_TRUE(rig_.Frame(
            [&] {
                RYVIEW& view = ryViewTable[0];
                view.updated = 0;
                view.lightCount = 0;
                view.passKind = 0;
                ryCurrentView = 0;
                RyCameraSet(&ryFrameState, &camera, 0);
                RyGLContextSection section;
                // The thing's specials and beams go first, then the particle layer, within one
                // context section.
                VfxThing_DrawEffects(thing, nullptr, 0);
                Particles_RenderLayer(0, 0);
            },
            true));
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    };
    // Ten frames of 1/60 s give the particles a sixth of a second to appear before the single
    // draw.
    for (int i = 0; i < 10; ++i)
        step(true);
    draw();

    // y = -0.15 at depth 0.6 is row 40; the placed effect at y = 0.15 is row 24.
    const uint32_t clear = kClear & 0xFFFFFFu;
    // The beam from x = -0.3 to 0.3 covers columns 16 to 47 of row 40, and
    // about 0.1 across: rows 37 to 42.
    auto beamPixels = [&] {
        int lit = 0;
        // Leaves out the border columns 16 and 47, so 30 columns are counted.
        for (int x = 17; x < 47; ++x)
            lit += ry::test::PresentedAt(x, 40) != clear;
        return lit;
    };
    EXPECT_EQ(beamPixels(), 30) << "the whole beam between its end points";
    // The nearest columns tested, 14 and 50, lie a few pixels outside the beam's ends.
    for (int x : {8, 14, 50, 56})
        EXPECT_EQ(ry::test::PresentedAt(x, 40), clear) << "nothing beyond its ends: column " << x;
    for (int y : {30, 34, 46})
        EXPECT_EQ(ry::test::PresentedAt(32, y), clear) << "nothing off its width: row " << y;
    // Looks in a box of 8 by 8 pixels around column 32, row 24, and asks for one lit pixel or
    // more, as the particles' exact places are not fixed here.
    int effect = 0;
    for (int y = 20; y < 28; ++y)
        for (int x = 28; x < 36; ++x)
            effect += ry::test::PresentedAt(x, y) != clear;
    EXPECT_GT(effect, 0) << "the placed effect's particles at its place";

    thing->HandleEvent(kEventLevelEnding, &event);
    // No refresh now, and the fade of 0.01 s is shorter than one frame of about 0.017 s.
    step(false);
    step(false);
    draw();
    EXPECT_EQ(beamPixels(), 0);
    // The pixels alone could clear through a zero alpha; the count shows that the beam has left
    // the set.
    EXPECT_EQ(thing->set->beams.count, 0u);

    // The thing goes before the effect data, since running beams point at their definitions.
    delete thing;
    EffectScript_Release();
    BeamDefinitions_Release();
    particleSystem.drawBlocks = nullptr;
    scope.reset();
    RyEngineSettings = savedSettings;
}

} // namespace
