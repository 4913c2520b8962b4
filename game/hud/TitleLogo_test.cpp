#include "game/hud/TitleLogo.h"

#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/app/GameServices.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Drawn {
    const void* object;
    float x, alpha;
};

// The screen object's place across, undoing the tangent of the fixed view (lens 0.75) the
// screen draw scaled it by.
float ScreenX(const float* m)
{
    RYCAMERA fixed = ryFrameState.currentCamera;
    fixed.fov = 0.75f;
    RyCameraUpdateFrustum(&fixed);
    const float t = fixed.tangents[0];
    return t != 0.0f ? m[12] / t : m[12];
}

// The logo on the game's free clock, attract word and level-change request; its two objects are
// specials of a scene, read back where the screen draw hands them to the engine; the world logo's
// faded draws are read back from the engine's display list.
class TitleLogoTest : public ::testing::Test {
protected:
    TitleLogoState savedState_ = gTitleLogo;
    gizmo_test::LitDrawScene scene_;
    RyHSpecial& logo_ = scene_.Piece()->object->drawn.special;
    RyHSpecial& second_ = scene_.Piece()->object->drawn.special;
    GameTimerSet savedTimers_ = gGameTimers;
    LevelFlowState savedFlow_ = gLevelFlow;
    uint8_t savedPending_ = gLevelChangePending;

    void SetUp() override
    {
        gLevelFlow.demoFlag = 0;
        gLevelChangePending = 0;
        gTitleLogo = TitleLogoState{};
        gTitleLogo.logo = &logo_;
        gTitleLogo.second = &second_;
        gTitleLogo.introTime = 1.0f;
    }
    void TearDown() override
    {
        gTitleLogo = savedState_;
        gGameTimers = savedTimers_;
        gLevelFlow = savedFlow_;
        gLevelChangePending = savedPending_;
    }
    static void Seconds(float t) { gGameTimers.free.time = t; }
    // The overlay's screen draws since the last look: which object, its place across, its alpha.
    std::vector<Drawn> Overlay()
    {
        std::vector<Drawn> out;
        for (const gizmo_test::LitDraw& d : scene_.Draws())
            out.push_back({d.piece == 0 ? &logo_ : &second_, ScreenX(d.matrix), d.opacity});
        scene_.Clear();
        return out;
    }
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
    std::vector<Drawn> drawn = Overlay();
    ASSERT_EQ(drawn.size(), 1u) << "the second object not yet: at no alpha it is not drawn";
    EXPECT_EQ(drawn[0].object, &logo_);
    EXPECT_GT(drawn[0].alpha, 0.0f);
    EXPECT_LT(drawn[0].alpha, 1.0f) << "the logo at partial alpha";

    Seconds(2.3f);
    TitleLogo_DrawOverlay();
    drawn = Overlay();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].object, &second_);
    EXPECT_GT(drawn[1].alpha, 0.0f);
    EXPECT_LT(drawn[1].x, 2.5f);
    EXPECT_GT(drawn[1].x, 2.0f) << "sliding in from the right";

    Seconds(3.5f);
    TitleLogo_DrawOverlay();
    drawn = Overlay();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0].alpha, 1.0f, 1e-4f);
    EXPECT_NEAR(drawn[1].x, 0.0f, 1e-6f);

    // Before the intro clock starts nothing is drawn.
    gTitleLogo.introTime = 0.0f;
    TitleLogo_DrawOverlay();
    EXPECT_TRUE(Overlay().empty());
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
    const RYCAMERA kept = ryFrameState.currentCamera;
    RYCAMERA game = kept;
    std::memcpy(game.world, RyMtxIdentity, sizeof game.world);
    game.world[12] = 4.0f; // the game's view stands away from the origin
    game.fov = 1.2f;
    ryFrameState.currentCamera = game;
    Seconds(5.0f);
    TitleLogo_DrawOverlay();
    // Both stand at the middle across, half way up the fixed view: not moved by the game's view
    // at x 4, and raised by the fixed lens's tangent.
    RYCAMERA fixed = game;
    fixed.fov = 0.75f;
    RyCameraUpdateFrustum(&fixed);
    const std::vector<gizmo_test::LitDraw> drawn = scene_.Draws();
    ASSERT_EQ(drawn.size(), 2u);
    for (const gizmo_test::LitDraw& d : drawn) {
        EXPECT_NEAR(d.at[0], 0.0f, 1e-5f) << d.piece;
        EXPECT_NEAR(d.at[1], 0.5f * fixed.tangents[1], 1e-5f) << d.piece;
    }
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 4.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.2f);
    ryFrameState.currentCamera = kept;
}

} // namespace
