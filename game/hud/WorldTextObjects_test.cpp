// Scene objects of world-text entries drawn through the game's own services:
// projected through the current camera and drawn fixed on the screen where
// the entry stands, so a flying icon is seen where the player sees it.
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/hud/WorldText.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include "game/basics/GameMaths.h"
#include "game/app/GameServices.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Draw {
    std::array<float, 16> matrix;
    float opacity;
};

class WorldTextObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        // A camera at (1, 2, -5) looking along +z, 90 degrees high, 4:3.
        ryFrameState.surfaceWidth = 640;
        ryFrameState.surfaceHeight = 480;
        ryFrameState.currentCamera = ry::test::CameraAt(1.0f, 2.0f, -5.0f, 0.75f, 0.1f);
        Game_FrameTime = 0.05f;
    }
    void TearDown() override
    {
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        ryFrameState.currentCamera = savedCamera_;
        ryFrameState.surfaceWidth = savedWidth_;
        ryFrameState.surfaceHeight = savedHeight_;
        Game_FrameTime = savedFrameTime_;
    }
    // Where a world point lands on the current camera's view.
    static std::array<float, 2> OnScreen(const float* world)
    {
        float v[3];
        RyVecTransformProject(v, world, ryFrameState.currentCamera.viewProj);
        return {v[0], v[1]};
    }

    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* savedPool_ = gWorldTextPool;
    RYCAMERA savedCamera_ = ryFrameState.currentCamera;
    uint32_t savedWidth_ = ryFrameState.surfaceWidth, savedHeight_ = ryFrameState.surfaceHeight;
    float savedFrameTime_ = Game_FrameTime;
    // The object's special, its engine draws read back.
    game::test::SpecialDraws<1> drawn_;
    RySpecial* specials_ = drawn_.Special(0);
    RyGScene& scene_ = *drawn_.Scene();
    std::vector<Draw> Draws()
    {
        std::vector<Draw> out;
        for (const game::test::SpecialDraw& d : drawn_.Draws()) {
            out.push_back({{}, d.opacity});
            std::copy(d.matrix, d.matrix + 16, out.back().matrix.begin());
        }
        return out;
    }
};

TEST_F(WorldTextObjectTest, AnIconAtAScreenPlaceOrAWorldPointIsDrawnWhereItShows)
{
    WorldTextObject object{&scene_, &specials_[0]};
    // An icon already in view coordinates, drawn with the entry's alpha.
    WorldTextRequest onScreen;
    const float place[3] = {0.5f, -0.5f, 1.0f};
    onScreen.position = place;
    onScreen.object = &object;
    onScreen.size = 0.25f;
    onScreen.colour[3] = 64;
    onScreen.flags = kWTObjectAlpha;
    ASSERT_NE(WorldText_Add(&onScreen), nullptr);
    WorldText_DrawView();
    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<Draw> first = Draws();
    const float* at = &first[0].matrix[12];
    const auto shown = OnScreen(at);
    EXPECT_NEAR(shown[0], 0.5f, 1e-4f);
    EXPECT_NEAR(shown[1], -0.5f, 1e-4f);
    EXPECT_NEAR(at[2], -4.0f, 1e-5f) << "one unit in front of the camera";
    EXPECT_NEAR(Draws()[0].matrix[0], 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(Draws()[0].opacity, 0.5f);

    // An icon rising from a world point in front of the camera is drawn on
    // the line of sight to that point; an opaque one plainly.
    WorldText_Clear();
    drawn_.Clear();
    WorldTextRequest fromWorld;
    const float point[3] = {3.0f, 0.5f, 5.0f};
    fromWorld.position = point;
    fromWorld.object = &object;
    fromWorld.flags = kWTWorldPosition | kWTObjectOpaque;
    ASSERT_NE(WorldText_Add(&fromWorld), nullptr);
    WorldText_DrawView();
    ASSERT_EQ(Draws().size(), 1u);
    const auto want = OnScreen(point);
    const std::vector<Draw> second = Draws();
    const auto got = OnScreen(&second[0].matrix[12]);
    EXPECT_NEAR(got[0], want[0], 1e-4f);
    EXPECT_NEAR(got[1], want[1], 1e-4f);
    EXPECT_EQ(Draws()[0].opacity, 1.0f) << "a plain draw";

    // A point behind the camera is not drawn.
    WorldText_Clear();
    drawn_.Clear();
    const float behind[3] = {1.0f, 2.0f, -9.0f};
    fromWorld.position = behind;
    ASSERT_NE(WorldText_Add(&fromWorld), nullptr);
    WorldText_DrawView();
    EXPECT_TRUE(Draws().empty());
}

} // namespace
