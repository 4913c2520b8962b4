/*
 * Checks the sock push and the facing rule on players built by the camera fixture. The speed test
 * works on a copied player with its own sock record; the facing test turns one record that its
 * fixture has already tied to the player.
 */
#include "game/characters/CharacterSockRules.h"

#include "game/camera/CameraTestSupport_test.h"
#include "game/camera/SockRules.h"

namespace {

using camera_test::CameraTest;
// The players and their average speed as the camera keeps them, no sock table.
using CharacterSockSpeedTest = CameraTest;

// One player standing in sock 0, its location record the test turns.
class CharacterSockRulesTest : public CameraTest {
protected:
    void SetUp() override
    {
        // The base must be set up before AddPlayer can fill its world.
        CameraTest::SetUp();
        at.sock = 0;
        player = &AddPlayer(0, 0.0f, 0.0f, 2.5f);
        // The player points at the fixture's record, so a test changes the sock by writing to it.
        player->sock = &at;
    }
    SockLocation at{};
    CamPlayer* player = nullptr;
};

TEST_F(CharacterSockSpeedTest, SockSpeedPushUsesTenForZeroAndTheAverageSpeed)
{
    AddPlayer(0, 0, 0, 0).moveSpeed = 2.0f;
    AddPlayer(1, 0, 0, 0).moveSpeed = 4.0f;
    Sync();
    Players_UpdateAverageSpeed();
    EXPECT_FLOAT_EQ(gPlayersAverageSpeed, 3.0f);
    SockLocation at{};
    at.sock = 3;
    at.headingYaw = 0x4000; // along +x
    CamPlayer p = world_.players[0];
    p.sock = &at;
    p.speedModifier = 0.5f;
    float v[3] = {};
    EXPECT_FLOAT_EQ(Character_ApplySockSpeed(p, 0.0f, v), 10.0f * 3.0f * 1.5f);
    EXPECT_NEAR(v[0], 45.0f, 1e-3f);
    EXPECT_NEAR(v[2], 0.0f, 1e-3f);
    // The return is this call's push alone, 2 x 3 x 1.5 = 9, though v has gathered both pushes.
    EXPECT_FLOAT_EQ(Character_ApplySockSpeed(p, 2.0f, v), 9.0f);
    at.sock = -1;
    EXPECT_EQ(Character_ApplySockSpeed(p, 2.0f, v), 0.0f);
}

TEST_F(CharacterSockRulesTest, FacingTheSockHeadingInvertsEarlyInRunsAndBlends)
{
    at.headingYaw = 0x1000;
    // Against heading 0x1000, yaw 0x4800 is 0x3800 away and faces it; 0x5001 is 0x4001 away, just
    // past the quarter turn.
    struct Case {
        uint16_t yaw;
        int32_t action, subState;
        float progress;
        int32_t faces;
    } cases[] = {
        {0x1000, 0, 0, 0.0f, 1}, {0x4800, 0, 0, 0.0f, 1}, {0x5001, 0, 0, 0.0f, 0}, {0x9000, 0, 0, 0.0f, 0},
        {0x1000, 41, 0, 0.5f, 0}, {0x1000, 41, 0, 0.9f, 1}, {0x9000, 72, 2, 0.2f, 1}, {0x9000, 72, 1, 0.2f, 0},
    };
    for (const Case& k : cases) {
        player->facingYaw = k.yaw;
        player->action = k.action;
        player->subState = k.subState;
        player->actionProgress = k.progress;
        EXPECT_EQ(Character_FacesSockHeading(*player), k.faces) << std::hex << k.yaw << " " << k.action;
    }
    // Progress is still 0.2 from the last case, so this shows that the sock test returns before
    // the inversion.
    at.sock = -1;
    player->action = 41;
    EXPECT_EQ(Character_FacesSockHeading(*player), 0);
}

} // namespace
