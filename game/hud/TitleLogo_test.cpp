#include "game/hud/TitleLogo.h"

#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelFlow.h"
#include "game/app/GameServices.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Drawn {
    const void* object;
    float x, alpha;
};
std::vector<Drawn> gDrawn;

// The screen object's place across, undoing the view's tangent the screen draw scales it by.
float ScreenX(const float* m)
{
    const float t = ryFrameState.currentCamera.tangents[0];
    return t != 0.0f ? m[12] / t : m[12];
}

// The logo on the game's free clock, attract word and level-change request; its two objects are
// specials of a scene, read back where the screen draw hands them to the engine; the world logo's
// faded draws are read back from the engine's display list.
class TitleLogoTest : public ::testing::Test {
protected:
    TitleLogoState savedState_ = gTitleLogo;
    GameServices savedGame_ = gGameServices;
    gizmo_test::LitDrawScene scene_;
    RyHSpecial& logo_ = scene_.Piece()->object->drawn.special;
    RyHSpecial& second_ = scene_.Piece()->object->drawn.special;
    GameTimerSet savedTimers_ = gGameTimers;
    LevelFlowState savedFlow_ = gLevelFlow;
    uint8_t savedPending_ = gLevelChangePending;

    void SetUp() override
    {
        gDrawn.clear();
        gLevelFlow.demoFlag = 0;
        gLevelChangePending = 0;
        gTitleLogo = TitleLogoState{};
        gTitleLogo.logo = &logo_;
        gTitleLogo.second = &second_;
        gTitleLogo.introTime = 1.0f;
        gGameServices.drawSpecial = [](const RyHSpecial* o, const float* m, float alpha, int32_t) {
            gDrawn.push_back({o, ScreenX(m), alpha});
        };
    }
    void TearDown() override
    {
        gTitleLogo = savedState_;
        gGameServices = savedGame_;
        gGameTimers = savedTimers_;
        gLevelFlow = savedFlow_;
        gLevelChangePending = savedPending_;
    }
    static void Seconds(float t) { gGameTimers.free.time = t; }
    // The opacities the world logo was drawn at, in order.
    std::vector<float> Faded() const
    {
        std::vector<float> out;
        for (const gizmo_test::LitDraw& d : scene_.Draws()) {
            EXPECT_EQ(d.piece, 0) << "only the logo is drawn in the world";
            out.push_back(d.opacity);
        }
        return out;
    }
};

TEST_F(TitleLogoTest, TheLogoFadesInAndTheSecondObjectSlidesIn)
{
    Seconds(2.0f);
    TitleLogo_DrawOverlay();
    ASSERT_EQ(gDrawn.size(), 1u) << "the second object not yet: at no alpha it is not drawn";
    EXPECT_EQ(gDrawn[0].object, &logo_);
    EXPECT_GT(gDrawn[0].alpha, 0.0f);
    EXPECT_LT(gDrawn[0].alpha, 1.0f) << "the logo at partial alpha";

    gDrawn.clear();
    Seconds(2.3f);
    TitleLogo_DrawOverlay();
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[1].object, &second_);
    EXPECT_GT(gDrawn[1].alpha, 0.0f);
    EXPECT_LT(gDrawn[1].x, 2.5f);
    EXPECT_GT(gDrawn[1].x, 2.0f) << "sliding in from the right";

    gDrawn.clear();
    Seconds(3.5f);
    TitleLogo_DrawOverlay();
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_NEAR(gDrawn[0].alpha, 1.0f, 1e-4f);
    EXPECT_NEAR(gDrawn[1].x, 0.0f, 1e-6f);

    // Before the intro clock starts nothing is drawn.
    gDrawn.clear();
    gTitleLogo.introTime = 0.0f;
    TitleLogo_DrawOverlay();
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(TitleLogoTest, WaitingAtTheTitleHoldsTheLogo)
{
    gLevelFlow.demoFlag = 1;
    for (int32_t i = 0; i < 600; ++i)
        TitleLogo_DrawWorld(1.0f / 60.0f);
    std::vector<float> faded = Faded();
    ASSERT_EQ(faded.size(), 600u);
    EXPECT_EQ(faded.back(), 1.0f);
    // A level change lets the title time run out: the logo fades to nothing.
    gLevelChangePending = 1;
    for (int32_t i = 0; i < 60; ++i)
        TitleLogo_DrawWorld(1.0f / 60.0f);
    faded = Faded();
    ASSERT_GT(faded.size(), 600u);
    EXPECT_LT(faded.back(), 0.1f);
    EXPECT_GT(faded.back(), 0.0f);
    const size_t drawn = faded.size();
    TitleLogo_DrawWorld(1.0f / 60.0f);
    EXPECT_EQ(Faded().size(), drawn) << "gone after 9.9 s";
}

// Waiting at the title (the attract-mode word 1) holds the title time at 9.3
// until a level change is asked for.
TEST_F(TitleLogoTest, TheGamesAttractWordAndLevelChangeHoldTheTitleTime)
{
    gTitleLogo.logo = nullptr; // nothing to draw
    gLevelFlow.demoFlag = 1;
    gLevelChangePending = 0;
    gTitleLogo.titleTime = 2.0f;
    TitleLogo_DrawWorld(0.5f);
    EXPECT_FLOAT_EQ(gTitleLogo.titleTime, 9.3f);
    gLevelChangePending = 1;
    TitleLogo_DrawWorld(0.5f);
    EXPECT_FLOAT_EQ(gTitleLogo.titleTime, 9.8f) << "a pending level change lets it run on";
    gLevelChangePending = 0;
    gLevelFlow.demoFlag = 2; // the attract play runs
    TitleLogo_DrawWorld(0.5f);
    EXPECT_FLOAT_EQ(gTitleLogo.titleTime, 10.3f);
}

// The logo objects are drawn from the engine's identity view at lens 0.75;
// the game's own view is current again once they are drawn.
TEST_F(TitleLogoTest, TheLogoIsDrawnFromTheFixedViewAndTheGamesViewComesBack)
{
    static int32_t identityDraws;
    static float lens;
    identityDraws = 0;
    lens = 0.0f;
    gGameServices.drawSpecial = [](const RyHSpecial*, const float*, float, int32_t) {
        identityDraws += std::memcmp(ryFrameState.currentCamera.world, RyMtxIdentity, sizeof RyMtxIdentity) == 0;
        lens = ryFrameState.currentCamera.fov;
    };
    const RYCAMERA kept = ryFrameState.currentCamera;
    RYCAMERA game = kept;
    std::memcpy(game.world, RyMtxIdentity, sizeof game.world);
    game.world[12] = 4.0f; // the game's view stands away from the origin
    game.fov = 1.2f;
    ryFrameState.currentCamera = game;
    Seconds(5.0f);
    TitleLogo_DrawOverlay();
    EXPECT_EQ(identityDraws, 2);
    EXPECT_FLOAT_EQ(lens, 0.75f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 4.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.2f);
    ryFrameState.currentCamera = kept;
}

} // namespace
