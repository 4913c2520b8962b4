// The grapple ropes drawn by the game's rope renderer on the emulated device
// (Mesa): a held rope covers the screen between its two ends and nowhere
// else, casts its shadow under its last point, and the renderer's limits.
#include "game/gizmos/GrappleRopeDraw.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GroundShadowsTestSupport_test.h"
#include "game/gizmos/GrappleRope.h"
#include "game/levels/Terrain.h"
#include "game/gizmos/GameRope.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t kClear = 0xFF000000u;


class GrappleRopeOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
        savedRow_ = gGrappleRopeTypes[0];
        shadows_.emplace();
        // Wide enough to cover whole pixels at this camera's distance.
        gGrappleRopeTypes[0].material = nullptr;
        gGrappleRopeTypes[0].width = 4.0f;
        grapple_.grappleFlags = kGrappleHasRope | (255u << kGrappleShadeShift);
        grapple_.ropeLength = 2.0f;
    }
    void TearDown() override
    {
        rig_.Stop();
        gGrappleRopeTypes[0] = savedRow_;
        shadows_.reset();
        ryFrameState.currentCamera = savedCamera_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    // Two units before the origin looking down +z, a quarter-turn field of
    // view: 16 pixels a unit at z 0.
    static void SetCamera()
    {
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
        DeviceFrame_SetCamera(eye, 1.5707964f, 0.5f, 200.0f);
    }
    // One frame on the device; the shadows it drew are read back before the frame renders
    // (and so empties) the engine's lists.
    bool Draw(const std::function<void()>& draw)
    {
        return rig_.Frame(
            [&] {
                SetCamera();
                RyGLContextSection section;
                const size_t before = shadows_->Drawn().size();
                draw();
                const std::vector<gizmo_test::GroundShadow> all = shadows_->Drawn();
                shadowsSeen_.assign(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end());
            },
            true);
    }
    static bool Lit(int x, int y) { return (ry::test::PresentedAt(x, y) & 0xFFFFFFu) != (kClear & 0xFFFFFFu); }

    DeviceFrame rig_;
    GizmoGrapple grapple_;
    // The level's floor, its top at -3.
    gizmo_test::FloorScene floor_{-3.0f};
    // The rope shadows the game's ground-shadow marker draws.
    std::optional<gizmo_test::GroundShadows> shadows_;
    std::vector<gizmo_test::GroundShadow> shadowsSeen_; // of the last frame

private:
    RYCAMERA savedCamera_;
    GrappleRopeType savedRow_{};
};

TEST_F(GrappleRopeOnTheDevice, AHeldRopeCoversTheScreenBetweenItsEndsAndCastsItsShadow)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    // From the hook at x -1 to a hand at x 1, level with the camera.
    const float hook[3] = {-1.0f, 0.0f, 0.0f};
    float points[5][3];
    for (int k = 0; k < 5; ++k) {
        points[k][0] = -1.0f + 0.4f * float(k + 1);
        points[k][1] = points[k][2] = 0.0f;
    }
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHeld(&grapple_, hook, points, 5, 0); }));
    ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    for (int x = 20; x <= 44; x += 4)
        EXPECT_TRUE(Lit(x, 32) || Lit(x, 31)) << "on the rope at pixel " << x;
    for (const auto& [x, y] : {std::pair{4, 32}, std::pair{60, 32}, std::pair{32, 8}, std::pair{32, 56}})
        EXPECT_FALSE(Lit(x, y)) << "off the rope at " << x << "," << y;
    ASSERT_EQ(shadowsSeen_.size(), 1u);
    EXPECT_FLOAT_EQ(shadowsSeen_[0].at[0], 1.0f);
    EXPECT_FLOAT_EQ(shadowsSeen_[0].at[1], -2.995f) << "on the ground under the last point";
    EXPECT_NEAR(shadowsSeen_[0].opacity, kRopeShadowOpacity, 1e-5f);

    // A whip hook's rope casts no shadow.
    grapple_.kindBits |= kGrappleWhipHook;
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHeld(&grapple_, hook, points, 5, 0); }));
    EXPECT_TRUE(Lit(32, 32) || Lit(32, 31));
    EXPECT_TRUE(shadowsSeen_.empty());
}

TEST_F(GrappleRopeOnTheDevice, AHangingRopeIsDrawnThroughItsNodesWithItsShadowOnlyWhileActive)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    // A rope hanging from (0, 1, 0) down to (0, -1, 0).
    grapple_.hookPoint[1] = 1.0f;
    for (int k = 0; k < kGrappleRopeNodes; ++k)
        grapple_.ropeNodes[k].position[1] = 1.0f - 2.0f / kGrappleRopeNodes * float(k + 1);
    grapple_.flags |= kGizmoActive;
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHanging(&grapple_, 0, false); }));
    for (int y = 20; y <= 44; y += 4)
        EXPECT_TRUE(Lit(32, y) || Lit(31, y)) << "on the rope at row " << y;
    EXPECT_FALSE(Lit(8, 32));
    EXPECT_FALSE(Lit(32, 4)) << "nothing above the hook";
    ASSERT_EQ(shadowsSeen_.size(), 1u);
    EXPECT_FLOAT_EQ(shadowsSeen_[0].at[1], -2.995f) << "on the floor under the rope's end";

    // Ground of a surface type whose first flag bit is set takes no rope shadow.
    // (The surface is the one the level's last downward probe found: here two tagged slabs far aside.)
    auto slabAt = [](float x) {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, -3.25f, 0.0f);
        return std::unique_ptr<RigidBody>(kinetest::MakeBoxBody(KineVec(1.0f, 0.25f, 1.0f, 0.0f), pose, 0.0f));
    };
    std::unique_ptr<RigidBody> three = slabAt(50.0f);
    std::unique_ptr<RigidBody> seventeen = slabAt(60.0f);
    three->geom->surfaceTag = 3;
    seventeen->geom->surfaceTag = 17;
    Collision_GetWorld()->AddEntity(three.get());
    Collision_GetWorld()->AddEntity(seventeen.get());
    auto probe = [](float x) {
        const float at[3] = {x, 0.0f, 0.0f};
        Collision_FindGround(at, 0, 5.0f, 5.0f, 1);
    };
    const uint32_t savedFlags = gTerrain[3].flags;
    gTerrain[3].flags |= 1u;
    probe(50.0f);
    ASSERT_EQ(Collision_GetGroundSurface3(), 3);
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHanging(&grapple_, 0, false); }));
    EXPECT_TRUE(shadowsSeen_.empty());
    probe(60.0f); // beyond the types that are looked at
    ASSERT_EQ(Collision_GetGroundSurface3(), 17);
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHanging(&grapple_, 0, false); }));
    EXPECT_EQ(shadowsSeen_.size(), 1u);
    gTerrain[3].flags = savedFlags;
    Collision_GetWorld()->RemoveEntity(three.get());
    Collision_GetWorld()->RemoveEntity(seventeen.get());
    probe(0.0f);

    grapple_.flags &= ~kGizmoActive;
    ASSERT_TRUE(Draw([&] { GrappleRope_DrawHanging(&grapple_, 0, false); }));
    EXPECT_TRUE(shadowsSeen_.empty());
    // More than 31 points after the start are cut to 32 in all.
    std::vector<GameRopePoint> many(40);
    for (size_t k = 0; k < many.size(); ++k)
        many[k].position[1] = -0.05f * float(k + 1);
    int32_t drawn = 0;
    ASSERT_TRUE(Draw([&] { drawn = GameRope_DrawPoints(grapple_.hookPoint, many.data(), 40, 1, GameRopeLook{}); }));
    EXPECT_EQ(drawn, kGameRopeMaxPoints);
}

TEST_F(GrappleRopeOnTheDevice, AStraightRopeCoversTheScreenBetweenItsTwoEndsOnly)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    const float from[3] = {-1.0f, 0.0f, 0.0f}, to[3] = {1.0f, 0.0f, 0.0f};
    int32_t drawn = 0;
    ASSERT_TRUE(Draw([&] { drawn = Rope_Draw(from, to, 4.0f, nullptr, 0.5f, 0.2f, 3.5f, 1.0f); }));
    EXPECT_EQ(drawn, 2);
    for (int x = 20; x <= 44; x += 4)
        EXPECT_TRUE(Lit(x, 32) || Lit(x, 31)) << "on the rope at pixel " << x;
    for (const auto& [x, y] : {std::pair{4, 32}, std::pair{60, 32}, std::pair{32, 8}, std::pair{32, 56}})
        EXPECT_FALSE(Lit(x, y)) << "off the rope at " << x << "," << y;
    EXPECT_EQ(Rope_Draw(nullptr, to, 1.0f, nullptr, 0.0f, 0.2f, 3.5f, 1.0f), 0);
    EXPECT_EQ(Rope_Draw(from, nullptr, 1.0f, nullptr, 0.0f, 0.2f, 3.5f, 1.0f), 0);
}

TEST(GameRope, TheRendererCutsLongRopesAndDrawsNothingWithoutPoints)
{
    const float start[3] = {};
    std::vector<GameRopePoint> points(40);
    GameRopeLook look;
    EXPECT_EQ(GameRope_DrawPoints(start, points.data(), 0, 0, look), 0);
    EXPECT_EQ(GameRope_DrawPoints(nullptr, points.data(), 3, 0, look), 0);
    EXPECT_EQ(GameRope_DrawRow(start, points.data(), 3, 0, nullptr, 1.0f, 1.0f, 255), 0);
}

} // namespace
