#include "game/camera/CameraTestSupport_test.h"
#include "game/front-end/AreaLoading.h"

#include "ry2api/rycore/ryparse.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using camera_test::CameraTest;

class SockCameraTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        UseSocks();
        world_.evaluate = [](SockCameraQuery* q) {
            q->eye[0] = q->focus[0][0] + 9.0f, q->eye[1] = q->focus[0][1], q->eye[2] = q->focus[0][2];
            std::memcpy(q->target, q->focus[0], sizeof q->target);
            return 0;
        };
    }
};

TEST_F(SockCameraTest, ThePlayerFilterFramesOnlyThatPlayerAtTwoThirdsOfTheDistance)
{
    AddPlayer(0, 0, 0, 0);
    AddPlayer(1, 20, 0, 0);
    gGameCamPlayerFilter = 1;
    GameCam_Update(0);
    ASSERT_EQ(world_.queries.size(), 1u);
    const auto& q = world_.queries[0];
    EXPECT_EQ(q.playerCount, 1);
    EXPECT_EQ(q.positions[0][0], 20.0f);
    EXPECT_EQ(q.split, 0);
    // Target (20, 0.5, 0), evaluated eye 9 to its side, pulled to 0.666.
    EXPECT_FLOAT_EQ(gGameCamDefault->eye[0], 20.0f + 9.0f * 0.666f);
    EXPECT_FLOAT_EQ(gGameCamDefault->target[0], 20.0f);

    gGameCamPlayerFilter = -1;
    world_.queries.clear();
    GameCam_Update(0);
    ASSERT_FALSE(world_.queries.empty());
    EXPECT_EQ(world_.queries[0].playerCount, 2);
    EXPECT_EQ(gGameCamSockOverride, -1);
}

TEST_F(SockCameraTest, PlayersNotInPlayAreFramedOnlyOnTheFirstFrame)
{
    AddPlayer(0, 0, 0, 0).inPlay = 0;
    AddPlayer(1, 5, 0, 0);
    Sync();
    GameCam_Update(0);
    ASSERT_FALSE(world_.queries.empty());
    EXPECT_EQ(world_.queries.back().playerCount, 1);
    EXPECT_EQ(world_.queries.back().positions[0][0], 5.0f);
    Frame(0);
    GameCam_Update(0);
    EXPECT_EQ(world_.queries.back().playerCount, 2);
}

TEST_F(SockCameraTest, InABuilderLevelTheEyeStaysInsideTheShrunkLayout)
{
    AddPlayer(0, 0, 0, 0);
    BuilderLevel(1);
    world_.arena[0] = -4.0f;
    world_.arena[1] = 6.0f;
    static float offset[3];
    gGameCamNeighbours.builderSetCameraOffset = [](const float* o) { std::memcpy(offset, o, sizeof offset); };
    for (float x : {-30.0f, 0.0f, 30.0f}) {
        world_.players[0].position[0] = x;
        GameCam_Reset(nullptr);
        GameCam_Update(0);
        EXPECT_GE(gGameCamDefault->eye[0], -3.0f) << x;
        EXPECT_LE(gGameCamDefault->eye[0], 5.0f) << x;
    }
    EXPECT_FLOAT_EQ(offset[1], 2.0f);
    EXPECT_FLOAT_EQ(offset[2], -3.75f);
    float eye[3] = {10.0f, 0, 0}, seek = 1.0f;
    level_.flags2 = 0; // the arena is still there, the level is not a builder's
    GameCam_ApplyArenaBounds(eye, &seek);
    EXPECT_EQ(eye[0], 10.0f); // only in builder levels
}

TEST_F(SockCameraTest, CloseUpMenusPullTheEyeIn)
{
    float eye[3] = {10, 0, 0};
    const float target[3] = {0, 0, 0};
    GameCam_PullEyeIn(eye, target, -1);
    EXPECT_EQ(eye[0], 10.0f);
    TopMenu(29);
    GameCam_PullEyeIn(eye, target, -1);
    EXPECT_FLOAT_EQ(eye[0], 8.0f);
}

// A table of 32 socks with two edge splines each, and the GAME hook.
class SockRulesTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        socks.resize(SOCK_COUNT);
        for (SockRecord& s : socks)
            s = SockRecord{};
        gGameSocks = socks.data();
        // Sock 3: floor at y 0, ceiling at y 10, along two points.
        floor = {0, 0, 0, 10, 0, 0};
        ceiling = {0, 10, 0, 10, 10, 0};
        edges[0] = {"floor", floor.data(), 2};
        edges[1] = {"ceiling", ceiling.data(), 2};
        socks[3].sides[0] = &edges[0];
        socks[3].sides[1] = &edges[1];
    }
    void Game(int32_t sock, const char* line)
    {
        std::string text = line;
        RyParser* p = RyParOpenMem("socks", text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_NE(p, nullptr);
        RyParNextLine(p);
        char word[16];
        RyParReadWord(p, word, sizeof word); // GAME
        Sock_ParseGameFlags(p, &socks[sock]);
        RyParClose(p);
    }
    std::vector<SockRecord> socks;
    std::vector<float> floor, ceiling;
    RySpline edges[2];
};

TEST_F(SockRulesTest, TwoPlayerSocksSwitchOnTheFrameAfterASecondPlayerDropsIn)
{
    Game(4, "GAME two_player_only\n");
    Game(5, "GAME ONE_PLAYER_ONLY side_view\n");
    EXPECT_EQ(gGameSocks[4].gameFlags, kSockTwoPlayerOnly);
    EXPECT_EQ(gGameSocks[5].gameFlags, kSockOnePlayerOnly | kSockSideView);
    AddPlayer(0, 0, 0, 0);
    Socks_ApplyPlayerCountFlags();
    EXPECT_TRUE(socks[4].flags & SOCK_TURNED_OFF);
    EXPECT_FALSE(socks[5].flags & SOCK_TURNED_OFF);
    AddPlayer(1, 0, 0, 0); // drops in
    EXPECT_TRUE(socks[4].flags & SOCK_TURNED_OFF);
    Socks_ApplyPlayerCountFlags(); // the next frame
    EXPECT_FALSE(socks[4].flags & SOCK_TURNED_OFF);
    EXPECT_TRUE(socks[5].flags & SOCK_TURNED_OFF);
}

TEST_F(SockRulesTest, TheListForPlayersNeverHoldsASockAlreadyOff)
{
    gGameSocks[2].gameFlags = kSockSideView;
    gGameSocks[6].gameFlags = kSockSideView;
    Socks_TurnOff(gGameSocks, 6);
    Socks_TurnOff(gGameSocks, 9);
    int32_t list[SOCK_COUNT];
    EXPECT_EQ(Socks_ListForPlayers(list), 0); // no players
    AddPlayer(0, 0, 0, 0);
    ASSERT_EQ(Socks_ListForPlayers(list), 1); // not side-view: the side-view socks go
    EXPECT_EQ(list[0], 2);
    world_.players[0].sideViewCapable = world_.players[0].ridesOther = 1;
    Sync();
    const int32_t n = Socks_ListForPlayers(list);
    EXPECT_EQ(n, SOCK_COUNT - 3); // all but 2, 6 and 9
    Socks_SwitchOffList(list, n);
    Socks_SwitchOnList(list, n);
    EXPECT_TRUE(socks[9].flags & SOCK_TURNED_OFF);
    EXPECT_TRUE(socks[6].flags & SOCK_TURNED_OFF);
}

TEST_F(SockRulesTest, SideViewLimitsPushRidersBackBetweenFloorAndCeiling)
{
    gGameSocks[3].gameFlags = kSockSideView;
    SockLocation at{};
    at.sock = 3;
    at.point = 0;
    at.nextPoint = 1;
    at.fraction = 0.5f;
    CamPlayer& p = AddPlayer(0, 5, 9.5f, 0);
    p.sock = &at;
    p.mayRise = p.sideViewCapable = p.ridesOther = 1;
    p.moveSpeed = 4.0f;
    struct Case {
        float y, dv;
    } cases[] = {{9.5f, -1.0f * 4.0f}, {0.0f, 2.0f * 4.0f}, {5.0f, 0.0f}};
    for (const Case& k : cases) {
        p.position[1] = k.y;
        float v[3] = {};
        Sock_ClampSideViewHeight(p, v);
        EXPECT_FLOAT_EQ(v[1], k.dv) << k.y;
    }
    p.ridesOther = 0;
    float v[3] = {};
    p.position[1] = 0.0f;
    Sock_ClampSideViewHeight(p, v);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(GameCam_CharInFlaggedZone(p), 1);
    at.sock = -1;
    EXPECT_EQ(GameCam_CharInFlaggedZone(p), 0);
}

} // namespace

namespace {

using camera_test::CameraTest;

TEST_F(CameraTest, FocusPointsTakeInWhatThePlayerFramesAndFollowThrownObjects)
{
    CamPlayer& p = AddPlayer(0, 0, 0, 0);
    p.heightAbove = 1.0f, p.heightBelow = 1.0f; // h = 1.0
    const float eye[3] = {0, 1, -10};
    float f[3];
    GameCam_CharacterFocusPoint(world_.players[0], f, eye);
    EXPECT_EQ(f[1], 1.0f);
    // A weighted point pulls by its weight.
    p.hasSecondary = 1;
    p.secondary[0] = 4.0f, p.secondary[1] = 1.0f;
    p.secondaryWeight = 0.25f;
    GameCam_CharacterFocusPoint(world_.players[0], f, eye);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    // Weight 0: by the distances from the eye (10 and 30 here).
    p.secondary[0] = 0.0f, p.secondary[2] = 20.0f;
    p.secondaryWeight = 0.0f;
    GameCam_CharacterFocusPoint(world_.players[0], f, eye);
    EXPECT_FLOAT_EQ(f[2], 20.0f * 10.0f / 40.0f);

    // A thrown object to follow: the default camera blends on each change.
    GameCamera* c = gGameCamDefault;
    c->mode = kCamModeSocks;
    p.hasSecondary = 0;
    static int object;
    p.thrownObject = &object;
    p.thrownPoint[1] = 1.0f, p.thrownPoint[2] = 20.0f;
    GameCam_CharacterFocusPoint(world_.players[0], f, eye);
    EXPECT_FLOAT_EQ(c->blendDuration, 0.5f);
    EXPECT_FLOAT_EQ(f[2], 5.0f);
    c->blendDuration = 0.0f;
    GameCam_CharacterFocusPoint(world_.players[0], f, eye); // the same object
    EXPECT_EQ(c->blendDuration, 0.0f);
    p.thrownObject = nullptr; // gone: blends back
    GameCam_CharacterFocusPoint(world_.players[0], f, eye);
    EXPECT_FLOAT_EQ(c->blendDuration, 0.5f);
}

// The sock camera over a real sock table and the framework's sock evaluation.
TEST_F(CameraTest, TheDefaultCameraFollowsThePlayerThroughARealSock)
{
    camera_test::RibbonSocks socks;
    UseSocks();
    gGameCamNeighbours.evaluateSocks = nullptr;
    AddPlayer(0, 0.0f, 0.0f, 5.0f);
    Frames(120);
    GameCamera* c = gGameCamDefault;
    EXPECT_EQ(c->mode, kCamModeSocks);
    // Focus 0.5 up; the sock's offset (0, 3, -6) puts the eye behind it.
    EXPECT_NEAR(c->eye[1], 3.5f, 1e-2f);
    EXPECT_NEAR(c->eye[2], -1.0f, 1e-2f);
    EXPECT_NEAR(c->target[2], 5.0f, 1e-2f);
    // The eye stands in the sock's first segment, and the camera knows it.
    EXPECT_EQ(c->sock.sock, -1);
    world_.players[0].position[2] = 9.5f;
    Frames(120);
    EXPECT_EQ(c->sock.sock, 0);
    EXPECT_EQ(c->sock.point, 3);
}

TEST_F(CameraTest, AFreeRoamHopCarriesAHiddenCharactersFocusAlongItsTravel)
{
    const uint32_t keptFreeRoam = gAreaKind.freeRoam;
    gAreaKind.freeRoam = 1;
    CamPlayer& p = AddPlayer(0, 1.0f, 0.0f, 1.0f);
    p.hidden = 1;
    p.travel[0] = 2.0f, p.travel[1] = 5.0f, p.travel[2] = -4.0f;
    const struct {
        float timer;
        float f;
    } cases[] = {{1.0f, 1.0f}, {1.5f, 0.70710678f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {2.0f, 0.0f}};
    for (const auto& k : cases) {
        p.hopTimer = k.timer;
        float out[3];
        GameCam_CharacterFocusPoint(p, out, nullptr);
        EXPECT_NEAR(out[0], 1.0f + 2.0f * k.f, 1e-5f) << k.timer;
        EXPECT_NEAR(out[1], 0.5f, 1e-6f) << k.timer; // x and z only
        EXPECT_NEAR(out[2], 1.0f - 4.0f * k.f, 1e-5f) << k.timer;
    }
    // Outside free roam the hop does not move the point.
    gAreaKind.freeRoam = 0;
    p.hopTimer = 1.0f;
    float out[3];
    GameCam_CharacterFocusPoint(p, out, nullptr);
    EXPECT_EQ(out[0], 1.0f);
    gAreaKind.freeRoam = keptFreeRoam;
}

class SockForcesTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        socks = std::make_unique<camera_test::RibbonSocks>();
        at.sock = 0;
        at.point = 2;
        at.nextPoint = 3;
        at.midPoint[1] = 0.0f, at.midPoint[2] = 2.5f;
        player = &AddPlayer(0, 0.0f, 0.0f, 2.5f);
        player->sock = &at;
    }
    SockRecord& sock() { return gGameSocks[0]; }
    std::unique_ptr<camera_test::RibbonSocks> socks;
    SockLocation at{};
    CamPlayer* player = nullptr;
};

TEST_F(SockForcesTest, TheMidForcePullsTowardsTheMiddleLineByItsRanges)
{
    sock().midRangeInner = 1.0f;
    sock().midRangeOuter = 3.0f;
    struct Case {
        uint32_t flags;
        float position[3];
        float ratio;
        float velocity[3];
    } cases[] = {
        // Full sock: 2 off to the side, r = 0.5, pulled back at half speed.
        {0, {2.0f, 0.0f, 2.5f}, 0.5f, {-2.0f, 0.0f, 0.0f}},
        // Inside the inner range: nothing.
        {0, {0.5f, 0.0f, 2.5f}, 0.0f, {0.0f, 0.0f, 0.0f}},
        // Far out: the ratio stops at 3.
        {0, {9.0f, 0.0f, 2.5f}, 3.0f, {-12.0f, 0.0f, 0.0f}},
        // Vertical only: dy = -2, r = 0.5, vertical velocity += dy x speed x r.
        {SOCK_MID_FORCE_Y, {2.0f, 2.0f, 2.5f}, 0.5f, {0.0f, -4.0f, 0.0f}},
        // Horizontal only: the height difference is ignored.
        {SOCK_MID_FORCE_XZ, {0.0f, 5.0f, 4.5f}, 0.5f, {0.0f, 0.0f, -2.0f}},
    };
    for (const Case& k : cases) {
        sock().flags = SOCK_RIBBON | k.flags;
        std::memcpy(player->position, k.position, sizeof k.position);
        float v[3] = {};
        EXPECT_NEAR(Sock_ApplyMidForce(*player, v), k.ratio, 1e-5f) << k.flags << " " << k.position[0];
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(v[a], k.velocity[a], 1e-4f) << k.flags << " " << a;
    }
    // An outer range the loader made equal to the inner one gives the
    // largest ratio, not a division by zero.
    sock().flags = SOCK_RIBBON;
    sock().midRangeOuter = 1.0f;
    player->position[0] = 2.0f;
    float v[3] = {};
    EXPECT_EQ(Sock_ApplyMidForce(*player, v), 3.0f);
    EXPECT_TRUE(std::isfinite(v[0]));
    sock().flags = SOCK_RIBBON | SOCK_MID_FORCE_Y;
    player->position[1] = 2.0f;
    EXPECT_EQ(Sock_ApplyMidForce(*player, v), 3.0f);
    EXPECT_TRUE(std::isfinite(v[1]));
}

TEST_F(SockForcesTest, PushDownWithoutRangesAndNoForceOutsideASock)
{
    sock().flags = SOCK_RIBBON | SOCK_MID_FORCE_DOWN;
    player->heightAbove = 1.0f; // top = mid + 1 x 1 x 3
    player->position[1] = 1.5f;
    float v[3] = {};
    EXPECT_EQ(Sock_ApplyMidForce(*player, v), 0.0f);
    EXPECT_NEAR(v[1], -0.5f * 4.0f, 1e-5f);
    player->position[1] = 5.0f;
    v[1] = 0.0f;
    Sock_ApplyMidForce(*player, v);
    EXPECT_NEAR(v[1], -4.0f, 1e-5f);
    // A side-view sock pulls only side-view characters; no sock, no force.
    gGameSocks[0].gameFlags = kSockSideView;
    v[1] = 0.0f;
    Sock_ApplyMidForce(*player, v);
    EXPECT_EQ(v[1], 0.0f);
    gGameSocks[0].gameFlags = 0;
    at.sock = -1;
    Sock_ApplyMidForce(*player, v);
    EXPECT_EQ(v[1], 0.0f);
}

TEST_F(SockForcesTest, LocatingACharacterKeepsToTheSocksItsCapabilityAllows)
{
    SockLocation out{};
    SockTrackPosition path{};
    player->position[2] = 4.5f;
    EXPECT_EQ(Socks_LocateCharacter(*player, &out, &path), 1);
    EXPECT_EQ(out.sock, 0);
    EXPECT_EQ(out.point, 4);
    EXPECT_EQ(path.sock, 0);
    EXPECT_EQ(path.segment, 4);
    // A side-view sock is not for a character that cannot take side view,
    // and it is back on afterwards.
    gGameSocks[0].gameFlags = kSockSideView;
    EXPECT_EQ(Socks_LocateCharacter(*player, &out, nullptr), 0);
    EXPECT_EQ(out.sock, -1);
    EXPECT_EQ(gGameSocks[0].flags & SOCK_TURNED_OFF, 0u);
    player->sideViewCapable = 1;
    EXPECT_EQ(Socks_LocateCharacter(*player, &out, nullptr), 1);
    gGameSocks[0].gameFlags = 0;
    EXPECT_EQ(Socks_LocateCharacter(*player, &out, nullptr), 0);
    EXPECT_EQ(gGameSocks[0].flags & SOCK_TURNED_OFF, 0u);
}

TEST_F(SockForcesTest, NarrowSocksNeedTheLevelTheSwitchAndBothPlayers)
{
    // The level's narrow-socks flag (second flag word bit 0x80) enables the rule.
    LevelRecord level;
    WorldInfo current{};
    current.level = &level;
    gCurrentWorld = &current;
    sock().flags |= SOCK_MISC_1;
    EXPECT_EQ(Sock_CharacterInNarrowSock(*player), 0); // the level does not enable it
    level.flags2 = 0x80u;
    EXPECT_EQ(Sock_CharacterInNarrowSock(*player), 1);
    Sock_DisableNarrowSocksCommand(nullptr);
    EXPECT_EQ(Sock_CharacterInNarrowSock(*player), 0);
    Sock_DisableNarrowSocksCommand("false");
    EXPECT_EQ(Sock_CharacterInNarrowSock(*player), 1);
    Sock_DisableNarrowSocksCommand("TRUE");
    EXPECT_EQ(Sock_CharacterInNarrowSock(*player), 0);
    Sock_EnableNarrowSocks();
    // Player two outside a narrow sock holds player one back.
    CamPlayer& two = AddPlayer(1, 30.0f, 0.0f, 0.0f);
    SockLocation none{};
    none.sock = -1;
    two.sock = &none;
    Sync();
    EXPECT_EQ(Sock_CharacterInNarrowSock(world_.players[0]), 0);
    two.sock = &at;
    Sync();
    EXPECT_EQ(Sock_CharacterInNarrowSock(world_.players[0]), 1);
    sock().flags &= ~SOCK_MISC_1;
    EXPECT_EQ(Sock_CharacterInNarrowSock(world_.players[0]), 0);
}

} // namespace

namespace {

// A flying player (its definition's flag) turned to face the camera makes it
// back off; a walking one facing the same way does not.
TEST_F(SockCameraTest, AFlyingPlayerFacingTheCameraMakesItBackOff)
{
    BuilderLevel(0);
    level_.camPullback = 2;
    CamPlayer& p = AddPlayer(0, 0, 0, 0);
    p.facingYaw = 0x4000; // towards the camera, which stands 9 along +x
    GameCamera* c = GameCam_Get(0);
    Frames(60);
    EXPECT_EQ(c->nudgeA, 0.0f) << "walking";
    p.flying = 1;
    Frames(60);
    EXPECT_GT(c->nudgeA, 0.9f);
    EXPECT_GT(c->nudgeASmoothed, 0.0f);
    p.facingYaw = 0xC000; // turned away again
    Frames(120);
    EXPECT_EQ(c->nudgeA, 0.0f);
}

} // namespace
