// The loading cauldron over a scene in memory holding its two objects, the real screen
// transitions and the engine's camera; the glow and the lighting are recorded.
#include "game/front-end/LoadingCauldron.h"

#include "game/transitions/ScreenFade.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylighting.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MemoryScene {
    explicit MemoryScene(std::vector<std::string> objectNames) : names(std::move(objectNames))
    {
        specials.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            specials[i].namePtr = names[i].c_str();
        display.specialCount = uint32_t(specials.size());
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    std::vector<std::string> names;
    std::vector<RySpecial> specials;
    RySceneDisplay display{};
    RyGScene scene;
};

struct Record {
    float dt = 1.0f / 60.0f;
    int32_t quick = 0;
    std::vector<float> glows;
    int32_t lightings = 0;
    float cameraFovAtGlow = 0.0f;
};
Record* gRec = nullptr;

class CauldronTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRec = &rec_;
        savedServices_ = gCauldronServices;
        CauldronServices s;
        s.frameTime = [] { return gRec->dt; };
        s.widescreen = [] { return 0; };
        s.quickLevel = [] { return gRec->quick; };
        s.defaultLighting = [](float) { ++gRec->lightings; };
        s.drawGlow = [](const float*, uint16_t, uint16_t, float alpha, float) {
            gRec->glows.push_back(alpha);
            gRec->cameraFovAtGlow = ryFrameState.currentCamera.fov;
        };
        gCauldronServices = s;
        savedFadeServices_ = gScreenFadeServices;
        gScreenFadeServices = ScreenFadeServices{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();
        savedCamera_ = ryFrameState.currentCamera;
        savedRender_ = std::make_unique<RyRenderState>(ryRenderState);
        savedLighting_ = std::make_unique<RyLightingState>(ryLightingState);
        ryFrameState.currentCamera.fov = 1.2f;
        Cauldron_FindSpecials(&display_, &scene_.scene);
    }
    void TearDown() override
    {
        ScreenFade_ClearCurrent();
        gScreenFadeServices = savedFadeServices_;
        gCauldronServices = savedServices_;
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = *savedRender_;
        ryLightingState = *savedLighting_;
        gRec = nullptr;
    }
    // Frames drawn until the cauldron shows, or -1 after the limit.
    int32_t FramesUntilShown(int32_t limit)
    {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            EXPECT_EQ(Cauldron_Draw(&display_), 1);
            if (!rec_.glows.empty())
                return frame;
        }
        return -1;
    }
    void CoverTheScreen() { ScreenFade_StartKind(1, 2, 1.0f); }

    Record rec_;
    MemoryScene scene_{{"other", "CauldronBoil_nearlyFull", "CauldronBoil_nearlyFull_LG"}};
    CauldronDisplay display_;
    CauldronServices savedServices_;
    ScreenFadeServices savedFadeServices_;
    RYCAMERA savedCamera_{};
    std::unique_ptr<RyRenderState> savedRender_;
    std::unique_ptr<RyLightingState> savedLighting_;
};

} // namespace

TEST_F(CauldronTest, BothObjectsAreFoundByNameAndAMissingOneDrawsNothing)
{
    EXPECT_EQ(display_.first.special, &scene_.specials[1]);
    EXPECT_EQ(display_.second.special, &scene_.specials[2]);

    MemoryScene half({"CauldronBoil_nearlyFull"});
    CauldronDisplay missing;
    Cauldron_FindSpecials(&missing, &half.scene);
    EXPECT_EQ(RySpecialIsValid(&missing.second), 0);
    EXPECT_EQ(Cauldron_Draw(&missing), 0);
    EXPECT_EQ(missing.timer, 0.0f);
    Cauldron_FindSpecials(&missing, nullptr);
    EXPECT_EQ(Cauldron_Draw(&missing), 0);
    EXPECT_TRUE(rec_.glows.empty());
}

TEST_F(CauldronTest, AnUncoveredScreenShowsItAtOnceUnderItsOwnCameraThenTheFramesCameraComesBack)
{
    EXPECT_EQ(FramesUntilShown(1), 1);
    EXPECT_NE(display_.flags & kCauldronStarted, 0u);
    EXPECT_EQ(rec_.lightings, 1);
    EXPECT_FLOAT_EQ(rec_.cameraFovAtGlow, 0.75f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.2f);
    // At 60 frames a second the spin grows by 109 units a frame; the glow stays within 0.4-0.7.
    EXPECT_EQ(display_.spin, 109);
    for (int i = 0; i < 200; ++i)
        Cauldron_Draw(&display_);
    EXPECT_EQ(display_.spin, 201 * 109);
    for (float a : rec_.glows) {
        EXPECT_GE(a, 0.4f - 1e-6f);
        EXPECT_LE(a, 0.7f + 1e-6f);
    }
}

TEST_F(CauldronTest, ACoveredScreenWaitsThreeSecondsOrHalfASecondAfterAQuickLevelThenFadesIn)
{
    struct Case {
        int32_t quick;
        int32_t firstShownFrame; // at 8 frames a second
    } cases[] = {{0, 25}, {1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quick);
        rec_ = Record{};
        rec_.dt = 0.125f;
        rec_.quick = c.quick;
        Cauldron_Reset(&display_);
        CoverTheScreen();
        ASSERT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
        EXPECT_EQ(FramesUntilShown(40), c.firstShownFrame);
        EXPECT_EQ(gScreenFadeCurrent, ScreenFade_Kind(kCauldronFadeType)) << "the fade of type 6 took over";
        EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 1);
        ScreenFade_ClearCurrent();
    }
}

TEST(Cauldron, TheMatrixIsScaledSpunAndTiltedAtThePointRaisedAlongTheTilt)
{
    const float point[3] = {0.45f, -0.4f, 1.5f};
    float m[16];
    Cauldron_Matrix(0, point, m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 0.5f * 0.9714130f);
    EXPECT_FLOAT_EQ(m[6], -0.5f * 0.2373961f);
    EXPECT_FLOAT_EQ(m[12], 0.45f);
    EXPECT_FLOAT_EQ(m[13], -0.4f + 0.025f * 0.9714130f);
    EXPECT_FLOAT_EQ(m[14], 1.5f - 0.025f * 0.2373961f);
    Cauldron_Matrix(16384, point, m); // a quarter turn: x goes to -z before the tilt
    EXPECT_NEAR(std::fabs(m[2]), 0.5f * 0.9714130f, 1e-4f);
    EXPECT_NEAR(m[0], 0.0f, 1e-4f);
}
