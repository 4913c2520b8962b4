/*
 * Checks the action-type table through its two lookups, by id and by name, and through the fixed
 * ids filled from it. The GameActionTable cases share a fixture whose member lives for one test
 * body, and they read the table in use at that time. The single case outside the fixture empties
 * the table itself and has to put it back. Two cases go past the data and run what depends on it:
 * a query on a character's action, and a row's handler.
 */
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterQueries.h"

#include "game/characters/CharacterInstance.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameFlow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct GameActionTable : ::testing::Test {
    GameActionsInUse inUse;
};

TEST_F(GameActionTable, NamesStandAtTheirIds)
{
    struct Case {
        int32_t id;
        const char* name;
    } cases[] = {{0, "Jump"}, {5, "Combo"}, {41, "Turn"}, {65, "ZappedByFloor"}, {101, "wheelie"},
                 {102, "ZappedByFloor"}, {128, "Locomote"}, {134, "Potion Transformation"}, {156, "Waiting"},
                 {157, "Phobia2"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ActionType_Get(c.id)->name, c.name) << c.id;
    EXPECT_EQ(gActionTypeCount, 158);
    // Every row has a name, and only ZappedByFloor stands twice.
    int32_t repeats = 0;
    // Comparing only b above a counts a repeated name once per pair: ids 65 and 102 add one, while
    // a name standing three times would add three.
    for (int32_t a = 0; a < 158; ++a) {
        ASSERT_NE(ActionType_Get(a)->name, nullptr) << a;
        for (int32_t b = a + 1; b < 158; ++b)
            if (std::strcmp(ActionType_Get(a)->name, ActionType_Get(b)->name) == 0)
                ++repeats;
    }
    EXPECT_EQ(repeats, 1);
}

TEST_F(GameActionTable, NoContextStandsForMinusOneAndIdsOutsideTheTable)
{
    // 158 is the first id past the last row, 157, so it tests the upper bound exactly; -2 shows
    // that the fallback is not tied to -1 alone.
    for (int32_t id : {-1, -2, 158, 40000}) {
        const ActionType* t = ActionType_Get(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_STREQ(t->name, "NoContext") << id;
        EXPECT_EQ(t->flags, 0x1000u) << id;
        EXPECT_EQ(t->flags2, 0u) << id;
        EXPECT_EQ(t->handler, nullptr) << id;
    }
    // NoContext is the first element, so a row's place in the game's table is its id plus one: id
    // 157 is element 158.
    EXPECT_EQ(ActionType_Get(-1), ActionTypes_GameTable());
    EXPECT_EQ(ActionType_Get(0), ActionTypes_GameTable() + 1);
}

TEST_F(GameActionTable, FullRowsCarryTheirFlagWords)
{
    struct Case {
        int32_t id;
        uint32_t flags, flags2;
    } cases[] = {{0, 0x01000000, 0x00044880},  {5, 0x00800010, 0x00000801},  {8, 0x00000232, 0x00000804},
                 {10, 0x00000011, 0x00000800}, {27, 0x00000231, 0x00040804}, {37, 0x00010032, 0x00000001},
                 {48, 0x00000010, 0x00000810}, {50, 0x40000030, 0x00040800}, {72, 0x00020030, 0x00260442},
                 {87, 0x00000431, 0x004480C0}, {115, 0x00000433, 0x00840000}, {128, 0x00000010, 0x00000804}};
    // Whole words are compared, so one changed bit in a listed row fails here; the id is printed
    // to tell which row it was.
    for (const Case& c : cases) {
        EXPECT_EQ(ActionType_Get(c.id)->flags, c.flags) << c.id;
        EXPECT_EQ(ActionType_Get(c.id)->flags2, c.flags2) << c.id;
    }
}

TEST_F(GameActionTable, NamesResolveWithoutCaseAndTheFirstRowWins)
{
    // Id 102 has this name too, but a search by name gives the lower id.
    EXPECT_EQ(ActionType_FindByName("zappedbyfloor"), 65);
    EXPECT_EQ(ActionType_FindByName("potion transformation"), 134);
    EXPECT_EQ(ActionType_FindByName("WHEELIE"), 101);
    // The -1 for "none" is also the id NoContext stands for, so handing a failed search to
    // ActionType_Get gives the NoContext record and not null.
    EXPECT_EQ(ActionType_FindByName("NoContext"), -1); // not an action id
    EXPECT_EQ(ActionType_FindByName("Swim"), -1);
    EXPECT_EQ(ActionType_FindByName(nullptr), -1);
}

TEST_F(GameActionTable, InstallFillsTheFixedIds)
{
    // These ids are the positions of the named rows, so inserting, removing or moving a row above
    // one of them changes the expected number.
    EXPECT_EQ(gFixedActions.jump, 0);
    EXPECT_EQ(gFixedActions.shoot, 10);
    EXPECT_EQ(gFixedActions.holdBody, 23);
    EXPECT_EQ(gFixedActions.punch, 37);
    EXPECT_EQ(gFixedActions.push, 38);
    EXPECT_EQ(gFixedActions.landCombatRoll, 40);
    EXPECT_EQ(gFixedActions.turn, 41);
    EXPECT_EQ(gFixedActions.doomed, 42);
    EXPECT_EQ(gFixedActions.specialMoveVictim, 47);
    EXPECT_EQ(gFixedActions.slide, 50);
    EXPECT_EQ(gFixedActions.floatAction, 72);
    EXPECT_EQ(gFixedActions.superCarry, 84);
    EXPECT_EQ(gFixedActions.grappleCatch, 99);
    EXPECT_EQ(gFixedActions.wheelie, 101);
    EXPECT_EQ(gFixedActions.specialMoveAttacker, 105);
    EXPECT_EQ(gFixedActions.lightUp, 153);
    EXPECT_EQ(gFixedActions.waiting, 156);
    EXPECT_EQ(gThrowCharacterAction, 106) << "a player throwing the character it holds";
}

// A character waiting in NetWait is using the action its used-object word names,
// which the queued special moves, switches, signals and super-carry look for.
TEST_F(GameActionTable, ACharacterInNetWaitUsesTheActionItWaitsFor)
{
    EXPECT_EQ(gFixedActions.useObject, 94);
    CharacterInstance c;
    c.typeBlock.action.id = 94;
    c.typeBlock.action.usedObject = gFixedActions.superCarry;
    EXPECT_EQ(Character_IsUsingObject(&c, gFixedActions.superCarry), 1);
    EXPECT_EQ(Character_IsUsingObject(&c, gFixedActions.specialMoveAttacker), 0);
    // The used-object word still names superCarry here; only the action id has changed, which
    // shows that the query needs both to match.
    c.typeBlock.action.id = gFixedActions.jump;
    EXPECT_EQ(Character_IsUsingObject(&c, gFixedActions.superCarry), 0) << "not waiting";
}

TEST(ActionTypeTable, WithoutATableEveryIdReadsAsNoContextAndNoNameResolves)
{
    ActionType* saved = gActionTypes;
    const int32_t savedCount = gActionTypeCount;
    gActionTypes = nullptr;
    gActionTypeCount = 0;
    EXPECT_STREQ(ActionType_Get(0)->name, "NoContext");
    EXPECT_EQ(ActionType_FindByName("Jump"), -1);
    // The checks above are EXPECTs, which carry on after a failure, so the table is put back
    // either way; a failing ASSERT would return before this line and leave later tests with an
    // empty table.
    gActionTypes = saved;
    gActionTypeCount = savedCount;
}

// The PickUpDetonator row walks the character to the stand point behind the
// detonator (eight times the horizontal gap per second) through the table.
TEST_F(GameActionTable, ThePickUpDetonatorRowWalksToTheStandPoint)
{
    const ActionType* row = ActionType_Get(gFixedActions.pickUpDetonator);
    ASSERT_STREQ(row->name, "PickUpDetonator");
    ASSERT_NE(row->handler, nullptr);
    CharacterInstance c;
    // The gaps are 0.5 in x and 0.25 in z, which at eight times per second give the velocities 4
    // and 2. The point's height of 7 must leave the vertical velocity at 0.
    c.position[0] = 1.0f, c.position[2] = -1.0f;
    c.typeBlock.action.point[0] = 1.5f, c.typeBlock.action.point[1] = 7.0f, c.typeBlock.action.point[2] = -0.75f;
    float rates[3] = {};
    // The result is kActionHandled alone, and the walk needs neither a pad nor any stick.
    EXPECT_EQ(row->handler(&c, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_FLOAT_EQ(c.desiredVelocity[0], 4.0f);
    EXPECT_FLOAT_EQ(c.desiredVelocity[1], 0.0f);
    EXPECT_FLOAT_EQ(c.desiredVelocity[2], 2.0f);
}

} // namespace
