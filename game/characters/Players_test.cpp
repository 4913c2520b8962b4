/*
 * Tests how the player functions read and update shared player state: the slots, the player table
 * with its records, the two focus pointers, the start points and the split-screen adaptors. A test
 * typically puts characters into PlayerSlots, changes flags or records, calls a function and
 * checks what it returns or leaves in the globals. Because that state is global, the fixture hands
 * some of it to Keep, and some tests put values back by hand. Later checks in a test build on the
 * slots and values set by earlier ones, so their order matters.
 */
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/front-end/AreaLoading.h"
#include "game/gizmos/GizmoMessages.h"

namespace {

using chartest::CharacterLevelTest;

class PlayersTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // Tests point these globals at locals such as other and points, which die with the test
        // body, so they go to Keep before a test changes them.
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        for (PlayerStartPoint& start : gPlayerStartPoints)
            Keep(start);
    }
    void TearDown() override
    {
        // The start cursor keeps its place between calls. Without this rewind the StartPoints test
        // would leave it advanced for the next test.
        Players_ResetStartCursor();
        CharacterLevelTest::TearDown();
    }

    // The slot holds the character, playerIndex repeats the slot number and the player-controlled
    // flag is set. Tests that need these to disagree change them afterwards.
    CharacterInstance* Player(int32_t slot)
    {
        CharacterInstance* c = Take();
        c->playerIndex = static_cast<int8_t>(slot);
        c->stateFlags |= kCharPlayerControlled;
        PlayerSlots[slot] = c;
        return c;
    }
};

TEST_F(PlayersTest, FocusFollowsTheActivePlayers)
{
    CharacterInstance other;
    PlayerFocus1 = &other;
    PlayerFocus2 = &other;
    Players_UpdateFocus();
    EXPECT_EQ(PlayerFocus1, nullptr);
    EXPECT_EQ(PlayerFocus2, &other); // kept without any player

    // Only slot 1 is filled, yet its character becomes the first focus: the focuses are packed and
    // do not mirror slot numbers.
    CharacterInstance* two = Player(1);
    Players_UpdateFocus();
    EXPECT_EQ(PlayerFocus1, two);
    EXPECT_EQ(PlayerFocus2, nullptr);

    CharacterInstance* one = Player(0);
    CharacterInstance vehicle;
    one->typeBlock.controller = &vehicle;
    one->riding = 1;
    Players_UpdateMainCharacters();
    EXPECT_EQ(PlayerFocus1, &vehicle); // a rider is represented by what it rides
    EXPECT_EQ(PlayerFocus2, two);

    // The global "Player2Active" message says whether a second player plays.
    KUBOMessage* active =
        KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "Player2Active", 0, nullptr);
    ASSERT_NE(active, nullptr);
    // The message belongs to the shared message system, so its value is put back at the end. The
    // checks in between are EXPECTs, which do not leave the test early.
    const float kept = active->value;
    Players_UpdateFocus();
    EXPECT_EQ(active->value, 1.0f);
    PlayerSlots[1] = nullptr;
    Players_UpdateFocus();
    EXPECT_EQ(active->value, 0.0f);
    active->value = kept;
}

TEST_F(PlayersTest, CentreOfThePlayers)
{
    float out[3] = {};
    PlayerLocation location;
    EXPECT_EQ(Players_GetCentre(out, &location), 0);
    EXPECT_EQ(location.bytes[1], -1);

    // A character in slot 0 without the player flag stands in for the players.
    CharacterInstance* c = Take();
    c->position[0] = 4.0f;
    PlayerSlots[0] = c;
    EXPECT_EQ(Players_GetCentre(out, nullptr), 1);
    EXPECT_EQ(out[0], 4.0f);

    CharacterInstance* p = Player(1);
    p->position[0] = 10.0f;
    EXPECT_EQ(Players_GetCentre(out, nullptr), 1);
    EXPECT_EQ(out[0], 10.0f); // only active players once there is one
}

TEST_F(PlayersTest, SmallTableQueries)
{
    PlayerTable empty{0, nullptr};
    // An empty table answers yes to both questions, as no record can contradict them.
    EXPECT_EQ(Players_AllIdleFor(&empty, 10.0f), 1);
    EXPECT_EQ(Players_NoneActive(&empty), 1);
    infos[0].idleTime = 11.0f;
    infos[1].idleTime = 9.0f;
    EXPECT_EQ(Players_AllIdleFor(&gPlayerTable, 10.0f), 0);
    // An idle time equal to the limit is enough: 10 passes for 10, while 9 failed above.
    infos[1].idleTime = 10.0f;
    EXPECT_EQ(Players_AllIdleFor(&gPlayerTable, 10.0f), 1);
    // Indices outside the table give null rather than a record past it.
    EXPECT_EQ(PlayerInfo_At(&gPlayerTable, 1), &infos[1]);
    for (int32_t i : {2, 7, -1, 255})
        EXPECT_EQ(PlayerInfo_At(&gPlayerTable, i), nullptr) << i;
    CharacterInstance* p = Player(5);
    infos[0].idleTime = 3.0f;
    // The character sits in slot 5 but has playerIndex 0, so the reset of infos[0] from 3 to 0
    // shows that playerIndex picks the record.
    p->playerIndex = 0;
    Character_SetPlayerFlag(p, 1);
    EXPECT_EQ(infos[0].idleTime, 0.0f);
    EXPECT_EQ(Players_CountFlag200(), 1);
    Character_SetPlayerFlag(p, 0);
    EXPECT_EQ(Players_CountFlag200(), 0);
}

TEST_F(PlayersTest, ThePlayersAverageThrottle)
{
    Keep(gAreaKind);
    CharacterInstance a, b;
    a.stateFlags = b.stateFlags = kCharPlayerControlled;
    gPlayerTable.count = 2;
    PlayerSlots[0] = &a;
    a.throttle = 0.6f;
    gAreaKind.freeRoam = 0;
    EXPECT_EQ(Players_AverageThrottle(), 0.0f) << "outside the special control mode";
    gAreaKind.freeRoam = 1;
    EXPECT_FLOAT_EQ(Players_AverageThrottle(), 0.6f) << "one vehicle: its own";
    a.throttle = 0.1f;
    EXPECT_FLOAT_EQ(Players_AverageThrottle(), 0.25f) << "at least 0.25";
    PlayerSlots[1] = &b;
    // 0.4 and 0.8 average to 0.6. Once b loses its player flag it leaves the divisor too: 0.4 / 2
    // would be 0.2, raised to 0.25, not 0.4.
    a.throttle = 0.4f, b.throttle = 0.8f;
    EXPECT_FLOAT_EQ(Players_AverageThrottle(), 0.6f);
    b.stateFlags = 0;
    EXPECT_FLOAT_EQ(Players_AverageThrottle(), 0.4f) << "computer drivers do not count";
    // Slot 0 still holds a with throttle 0.4, so 0.25 shows that the table count limits the slots
    // read and that no drivers at all give the minimum.
    gPlayerTable.count = 0;
    EXPECT_FLOAT_EQ(Players_AverageThrottle(), 0.25f);
}

TEST_F(PlayersTest, StartPoints)
{
    float points[8][3];
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        points[i][0] = static_cast<float>(i);
        gPlayerStartPoints[i].position = points[i];
    }
    CharacterInstance* c = nullptr;
    for (int32_t i = 0; i < 14; ++i)
        c = Take();
    ASSERT_EQ(c->index, 13);
    // Without a player index the start point follows the character's own index, wrapped at eight:
    // 13 - 8 = 5. The checks compare addresses, not coordinates.
    c->playerIndex = -1;
    EXPECT_EQ(Player_GetStartPoint(c), points[5]);
    c->playerIndex = 2;
    EXPECT_EQ(Player_GetStartPoint(c), points[2]);

    Players_ResetStartCursor();
    const int32_t expected[9] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    for (int32_t want : expected)
        EXPECT_EQ(Players_NextStartPoint(), points[want]);
    // A missing point falls back to start point 0.
    gPlayerStartPoints[1].position = nullptr;
    // Nine calls have moved the cursor round from 0 to 1, so this one lands on the point just
    // cleared.
    EXPECT_EQ(Players_NextStartPoint(), points[0]);
}

TEST_F(PlayersTest, RecordingTypesSkipsAnIdAnotherPlayerUses)
{
    chartypes::test::CollectedTypes collected({0, 1, 2, 3});
    for (CharacterParams& p : params)
        p.recordable = 1;
    params[2].flags = kParamsCategoryA;
    CharacterInstance* a = Player(0);
    CharacterInstance* b = Player(1);
    a->typeId = 2;
    b->typeId = 3;
    // Record 1 starts with type 2, the id offered to record 0. Record 0 is handled first and keeps
    // 1, although record 1 gives up 2 for 3 in the same call.
    infos[0] = PlayerInfo{1, -1, -1, 0, 0.0f};
    infos[1] = PlayerInfo{2, -1, -1, 0, 0.0f};
    const int16_t ids[8] = {2, 3, -1, -1, -1, -1, -1, -1};
    Players_RecordTypes(&gPlayerTable, 1, ids);
    EXPECT_EQ(infos[0].currentType, 1); // record 1 already holds 2
    EXPECT_EQ(infos[0].rememberedA, -1);
    EXPECT_EQ(infos[1].currentType, 3);

    // Frees id 2, so record 0 can now take it.
    infos[1].currentType = 0;
    Players_RecordCurrentTypes(&gPlayerTable, 1);
    EXPECT_EQ(infos[0].currentType, 2);
    EXPECT_EQ(infos[0].rememberedA, 2);
    EXPECT_EQ(Players_UsesType(&gPlayerTable, 2, 2), 1);
    EXPECT_EQ(PlayerTable_HasType(&gPlayerTable, 2, 3), 0);
    EXPECT_EQ(Players_UsesType(&gPlayerTable, 3, 4), 1);
    EXPECT_EQ(Players_UsesType(&gPlayerTable, 3, 5), 0);
}

TEST_F(PlayersTest, AdaptorsAndColours)
{
    PlayerTable table;
    SplitScreenCharacterAdaptor* saved[kMaxPlayers];
    // Cleared first, so that the non-null check further down proves that Players_InitSlots filled
    // the adaptor.
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        saved[i] = gSplitScreenAdaptors[i];
        gSplitScreenAdaptors[i] = nullptr;
    }
    EXPECT_NE(Players_InitSlots(&table), nullptr);
    EXPECT_EQ(table.count, 2);
    ASSERT_NE(table.records, nullptr);
    EXPECT_EQ(table.records[1].currentType, -1);
    struct Colour {
        int32_t slot;
        uint32_t r, g, b;
    } colours[] = {{0, 255, 127, 0}, {1, 0, 255, 0}, {2, 255, 255, 0}, {7, 255, 255, 0}};
    for (const Colour& k : colours) {
        // Red is in the top byte and 128 in the lowest: 255, 127, 0 packs to 0xFF7F0080.
        const uint32_t v = PlayerColours[k.slot];
        EXPECT_EQ((v >> 24) & 0xFF, k.r);
        EXPECT_EQ((v >> 16) & 0xFF, k.g);
        EXPECT_EQ((v >> 8) & 0xFF, k.b);
        EXPECT_EQ(v & 0xFF, 128u);
    }
    EXPECT_EQ(table.records[0].colour, PlayerColours[0]);

    SplitScreenCharacterAdaptor* adaptor = gSplitScreenAdaptors[0];
    ASSERT_NE(adaptor, nullptr);
    VirtualSplitScreenCharacter* asked = adaptor;
    // Binding, a filled slot and a list entry are all needed before the adaptor reports a
    // character. They are added one at a time.
    EXPECT_EQ(asked->HasCharacter(), 0); // unbound
    Players_BindAdaptors();
    EXPECT_EQ(asked->HasCharacter(), 0); // empty slot
    CharacterInstance* c = Player(0);
    c->entry = nullptr;
    EXPECT_EQ(asked->HasCharacter(), 0); // no list entry
    c->entry = &entries[0];
    c->zone.zone = 255;
    EXPECT_EQ(asked->HasCharacter(), 1);
    EXPECT_EQ(asked->GetFocusPoint(), c->centre);
    EXPECT_EQ(asked->GetZone(), -1);
    EXPECT_EQ(asked->GetPlayerIndex(), 0);
    EXPECT_EQ(asked->IsActive(), 1);
    EXPECT_EQ(asked->InFlaggedZone(), 0);

    // The saved pointers go back only after the slots set up by this test are freed.
    Players_FreeSlots(&table);
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        gSplitScreenAdaptors[i] = saved[i];
}

} // namespace
