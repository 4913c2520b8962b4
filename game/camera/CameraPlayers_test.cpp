#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/support/ActionBlock.h"
#include "game/support/GamePads.h"
#include "gameapi/scene/Socks.h"

namespace {

using chartest::CharacterLevelTest;

// The cameras' own neighbours read the players from the player slots.
class CameraPlayersTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gGameCamNeighbours, GameCamNeighbours_Defaults());
    }
    CharacterInstance* Player(int32_t slot)
    {
        CharacterInstance* c = Take();
        c->playerIndex = static_cast<int8_t>(slot);
        c->stateFlags |= kCharPlayerControlled | kCharActive;
        PlayerSlots[slot] = c;
        return c;
    }
};

TEST_F(CameraPlayersTest, TheCamerasSeeThePlayersCharactersWhereTheyStandAndMove)
{
    EXPECT_EQ(GameCamN_PlayerCount(), 0);
    CamPlayer p;
    EXPECT_EQ(GameCamN_GetPlayer(0, &p), 0) << "an empty slot";

    CharacterInstance* one = Player(0);
    entries[0].top = 1.5f;
    entries[0].bottom = -0.25f;
    one->lifeScale = 2.0f;
    one->position[2] = -6.0f;
    one->velocity[2] = 3.0f;
    one->yaw = 0x4000;
    one->areaMask = 0x500000003ull;
    GamePadState pad;
    pad.inputKind = 2;
    one->typeBlock.control = &pad;
    Character_SetAction(&one->typeBlock.action, 7);
    CharacterInstance* two = Player(1);
    two->stateFlags &= ~kCharActive; // taken, not yet in the level

    EXPECT_EQ(GameCamN_PlayerCount(), 1);
    EXPECT_EQ(GameCamN_GetPlayer(1, &p), 0) << "an inactive character is no player of the cameras";
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.slot, 0);
    EXPECT_TRUE(p.present && p.inPlay);
    EXPECT_FLOAT_EQ(p.position[2], -6.0f);
    EXPECT_FLOAT_EQ(p.velocity[2], 3.0f);
    EXPECT_FLOAT_EQ((p.heightAbove + p.heightBelow) * p.scale, 3.5f) << "the definition's height at its scale";
    EXPECT_EQ(p.facingYaw, 0x4000);
    EXPECT_EQ(p.action, 7);
    EXPECT_EQ(p.areaMask[0], 3u);
    EXPECT_EQ(p.areaMask[1], 5u);
    EXPECT_TRUE(p.hasPad && !p.padDigital);

    one->stateFlags |= 1u << 24; // dying
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_FALSE(p.inPlay);
}

TEST_F(CameraPlayersTest, ASlotKeepsItsPlaceOnTheSocksUntilAnotherCharacterTakesIt)
{
    CharacterInstance* one = Player(0);
    CamPlayer p;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    ASSERT_NE(p.sock, nullptr);
    EXPECT_EQ(p.sock->sock, -1) << "nowhere yet";
    p.sock->sock = 4;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.sock->sock, 4) << "the camera's tracking stays with the character";

    PlayerSlots[0] = nullptr;
    EXPECT_EQ(GameCamN_GetPlayer(0, &p), 0);
    one->stateFlags = 0; // freed
    Player(0); // may be the same record again
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.sock->sock, -1) << "a new character starts from nowhere";
}

} // namespace
