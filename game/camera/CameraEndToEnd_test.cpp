// The level's socks as the framework's loader reads them from a socks block,
// the game's sock rules over them, the default camera's update and the
// hand-over to the engine camera, whose matrix is read back from the render
// core.
#include "game/camera/CameraTestSupport_test.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <vector>

namespace {

using camera_test::CameraTest;

class CameraEndToEnd : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        specials[0].namePtr = "Lamp";
        display.specials = specials;
        display.specialCount = 1;
        scene.displayRecord = &display;
        table.assign(SOCK_COUNT, SockRecord{});
        gGameSocks = table.data();
        Socks_SetGameCommandHook(Sock_ParseGameFlags);
        const char* text = "sock_start 2\n"
                           "name Pairs\n"
                           "GAME two_player_only\n"
                           "sock_end\n"
                           "sock_start 5\n"
                           "name Ledge\n"
                           "GAME side_view split_off\n"
                           "sock_end\n";
        uint8_t* cursor = arena.data();
        Socks_Load(table.data(), text, 0, &cursor, arena.data() + arena.size(), &scene);
        Socks_SetGameCommandHook(nullptr);
    }

    RySpecial specials[1]{};
    RySceneDisplay display{};
    RyGScene scene;
    std::vector<SockRecord> table;
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 16);
};

TEST_F(CameraEndToEnd, TheSockCameraOverLoadedSocksReachesTheEngineCamera)
{
    ASSERT_EQ(gGameSocks[2].gameFlags, kSockTwoPlayerOnly);
    ASSERT_EQ(gGameSocks[5].gameFlags, kSockSideView | kSockSplitOff);
    AddPlayer(0, 3.0f, 0.0f, 2.0f);
    UseSocks();
    static uint32_t offAtEvaluation[2];
    world_.evaluate = [](SockCameraQuery* q) {
        offAtEvaluation[0] = gGameSocks[2].flags & SOCK_TURNED_OFF;
        offAtEvaluation[1] = gGameSocks[5].flags & SOCK_TURNED_OFF;
        q->eye[0] = q->focus[0][0] - 4.0f, q->eye[1] = q->focus[0][1] + 2.0f, q->eye[2] = q->focus[0][2] - 5.0f;
        std::memcpy(q->target, q->focus[0], sizeof q->target);
        q->blendTime = 0.4f;
        return 0;
    };

    // One player: the two-player sock is off for the frame; the side-view
    // sock only while the camera evaluates.
    for (int frame = 0; frame < 30; ++frame) {
        Socks_ApplyPlayerCountFlags();
        GameCam_WorldUpdate();
    }
    EXPECT_NE(offAtEvaluation[0], 0u);
    EXPECT_NE(offAtEvaluation[1], 0u);
    EXPECT_EQ(table[5].flags & SOCK_TURNED_OFF, 0u);
    EXPECT_NE(table[2].flags & SOCK_TURNED_OFF, 0u);

    GameCamera* c = gGameCamDefault;
    EXPECT_EQ(c->mode, kCamModeSocks);
    EXPECT_NEAR(c->eye[0], -1.0f, 1e-3f);
    EXPECT_NEAR(c->eye[2], -3.0f, 1e-3f);
    const float* world = ryFrameState.currentCamera.world;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(world[i], c->output[i], 1e-5f) << i;
    EXPECT_NEAR(engineCamera.world[12], c->eye[0], 1e-6f);
    // The view reference is published from the same camera.
    EXPECT_EQ(std::memcmp(gGameCamViewReference.matrix, c->output, sizeof c->output), 0);
    EXPECT_EQ(gGameCamViewReference.hasPulledBack, 1);

    // A second player drops in: the two-player sock is on the frame after.
    AddPlayer(1, 5.0f, 0.0f, 2.0f);
    Socks_ApplyPlayerCountFlags();
    GameCam_WorldUpdate();
    EXPECT_EQ(offAtEvaluation[0], 0u);
    EXPECT_EQ(table[2].flags & SOCK_TURNED_OFF, 0u);
}

} // namespace
