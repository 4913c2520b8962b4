/*
 * Runs the attack order on a player in slot 0 with attackers set at chosen distances along x. A
 * test changes the settings, places its attackers, calls AttackOrder_Update and then reads
 * gAttackLists, admittedPlayer, the turn test or the wait distance. The fixture puts the settings
 * back to their defaults before each test, so one attacker is admitted unless a test says
 * otherwise.
 */
#include "game/characters/AttackOrder.h"

#include "game/characters/CharacterTestSupport_test.h"

#include <cmath>

namespace {

class AttackOrderTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // Keep comes before the overwrite, so it is handed the settings as they stood before the
        // test.
        Keep(gAttackOrder);
        gAttackOrder = AttackOrderSettings{};
        player = Take();
        player->playerIndex = 0;
        // The player controls itself; the mount test below points a mount's controlling here
        // instead.
        player->controlling = player;
        PlayerSlots[0] = player;
    }

    // A taking-part attacker after the player at distance d along x.
    CharacterInstance* Attacker(float d)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->sched |= kSchedAttackOrder;
        c->ai.target = player;
        c->centre[0] = d;
        return c;
    }

    CharacterInstance* player = nullptr;
};

TEST_F(AttackOrderTest, NoAttackersAdmittedWhenTheMaximumIsZero)
{
    AttackOrder_SetMaxAttackers(0);
    CharacterInstance* a = Attacker(1.0f);
    CharacterInstance* b = Attacker(2.0f);
    AttackOrder_Update();
    EXPECT_EQ(AttackOrder_IsMyTurn(a, player), 0u);
    EXPECT_EQ(AttackOrder_IsMyTurn(b, player), 0u);
    // The refused hold 255, which is no player slot, rather than 0, which would name this player.
    EXPECT_EQ(a->admittedPlayer, kAttackNotAdmitted);
}

TEST_F(AttackOrderTest, ATargetOutsideThePartyAlwaysHasItsTurn)
{
    CharacterInstance* other = Take();
    other->playerIndex = -1;
    other->controlling = other;
    CharacterInstance* a = Attacker(1.0f);
    a->ai.target = other;
    AttackOrder_SetMaxAttackers(0);
    // Moved to 3 so that the 0.75 expected below cannot come from the initial row distance.
    AttackOrder_SetInitRowDist(3.0f);
    AttackOrder_Update();
    EXPECT_EQ(AttackOrder_IsMyTurn(a, other), 1u);
    EXPECT_FLOAT_EQ(AttackOrder_GetWaitDistance(a), 0.75f);
    // Without the taking-part bit anybody may attack.
    CharacterInstance* free = Attacker(1.0f);
    // The maximum is still 0 and no update follows, so only the cleared bit can give this one its
    // turn.
    free->sched &= ~kSchedAttackOrder;
    EXPECT_EQ(AttackOrder_IsMyTurn(free, player), 1u);
}

TEST_F(AttackOrderTest, EqualDistancesKeepTheirListingOrder)
{
    // Both squared distances are 4, so with one place to give, the listing order decides who
    // attacks.
    CharacterInstance* a = Attacker(2.0f);
    CharacterInstance* b = Attacker(-2.0f);
    AttackOrder_Update();
    EXPECT_EQ(gAttackLists[0][0].character, a);
    EXPECT_EQ(gAttackLists[0][1].character, b);
    EXPECT_EQ(gAttackLists[0][2].character, nullptr);
    EXPECT_EQ(AttackOrder_IsMyTurn(a, player), 1u);
    EXPECT_EQ(AttackOrder_IsMyTurn(b, player), 0u);
}

TEST_F(AttackOrderTest, TheOneAdmittedLastFrameIsFavoured)
{
    // In either order of listing: 1.2 x 0.75 = 0.9 of the newcomer's distance.
    for (bool admittedFirst : {true, false}) {
        // Each pass needs a level without the last pass's attackers. The test framework's own
        // SetUp and TearDown still pair up around the loop.
        CharacterLevelTest::TearDown();
        SetUp();
        // The newcomer's squared distance is 16 and the old one's 19.2, which would lose; weighted
        // by 0.75 it is 14.4 and wins.
        const float newcomer = 4.0f, kept = std::sqrt(1.2f * newcomer * newcomer);
        CharacterInstance* first = Attacker(admittedFirst ? kept : newcomer);
        CharacterInstance* second = Attacker(admittedFirst ? newcomer : kept);
        CharacterInstance* old = admittedFirst ? first : second;
        old->admittedPlayer = 0;
        AttackOrder_Update();
        EXPECT_EQ(gAttackLists[0][0].character, old) << admittedFirst;
        EXPECT_EQ(old->admittedPlayer, 0);
    }
}

TEST_F(AttackOrderTest, WaitersStandInRows)
{
    AttackOrder_SetMaxAttackers(2);
    AttackOrder_SetAttackersPerRow(2);
    AttackOrder_SetInitRowDist(1.0f);
    AttackOrder_SetRowDist(0.5f);
    CharacterInstance* c[6];
    for (int32_t i = 0; i < 6; ++i)
        c[i] = Attacker(float(i + 1));
    AttackOrder_Update();
    // Rows are counted from the first waiter, not from the head of the list: c[2] and c[3] fill
    // row 0 at 1.0, c[4] and c[5] row 1 at 1.0 + 0.5.
    const float expected[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 1.5f};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(AttackOrder_GetWaitDistance(c[i]), expected[i]) << i;
    EXPECT_EQ(AttackOrder_IsMyTurn(c[1], player), 1u);
    EXPECT_EQ(AttackOrder_IsMyTurn(c[2], player), 0u);
}

TEST_F(AttackOrderTest, ACharacterAfterAPlayersMountIsListedForThatPlayer)
{
    CharacterInstance* mount = Take();
    mount->controlling = player;
    mount->playerIndex = -1;
    CharacterInstance* a = Attacker(1.0f);
    a->ai.target = mount;
    AttackOrder_Update();
    EXPECT_EQ(gAttackLists[0][0].character, a);
    EXPECT_EQ(a->admittedPlayer, 0);
    // The turn test compares the player's character with the target itself.
    EXPECT_EQ(AttackOrder_IsMyTurn(a, player), 1u);
}

TEST_F(AttackOrderTest, AListNeverGrowsPastSixteen)
{
    // One more than a list holds; the farthest, c[16], drops out and entry 16 stays the end mark.
    CharacterInstance* c[17];
    for (int32_t i = 0; i < 17; ++i)
        c[i] = Attacker(float(i + 1));
    AttackOrder_Update();
    EXPECT_EQ(gAttackLists[0][16].character, nullptr);
    EXPECT_FLOAT_EQ(gAttackLists[0][16].distance, 1.0e9f);
    EXPECT_EQ(c[16]->admittedPlayer, kAttackNotAdmitted);
    EXPECT_EQ(AttackOrder_IsMyTurn(c[16], player), 0u);
}

TEST_F(AttackOrderTest, SettersClamp)
{
    AttackOrder_SetMaxAttackers(7);
    EXPECT_EQ(gAttackOrder.maxAttackers, 4);
    AttackOrder_SetMaxAttackers(-3);
    EXPECT_EQ(gAttackOrder.maxAttackers, 0);
    AttackOrder_SetRowDist(-1.0f);
    EXPECT_FLOAT_EQ(gAttackOrder.rowDist, 0.0f);
    AttackOrder_SetInitRowDist(-2.0f);
    EXPECT_FLOAT_EQ(gAttackOrder.initRowDist, 0.0f);
    AttackOrder_SetAttackersPerRow(-1);
    EXPECT_EQ(gAttackOrder.attackersPerRow, 0);
    // The maximum stands at 0 after the clamp of -3, so the 1 below shows the reset at work.
    AttackOrder_LevelStart();
    EXPECT_EQ(gAttackOrder.maxAttackers, 1);
}

} // namespace
