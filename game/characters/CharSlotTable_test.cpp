#include "game/characters/CharSlotTable.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/gizmos/GizmoSwitch.h"
#include "gameapi/ai/AISystem.h"

namespace {

const GizmoBase* gWorked = nullptr;

class CharSlotTableTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharSlotHooks);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharSlotHooks = CharSlotHooks{};
        gCharSlotHooks.works = [](const CharacterInstance* c, const GizmoBase* g) {
            return int32_t(c && c == PlayerFocus1 && g == gWorked);
        };
        table = CharSlots_Create(nullptr);
        player = Take();
        player->stateFlags |= kCharStateMask | kCharPlayerControlled;
        PlayerFocus1 = player;
        for (int32_t i = 0; i < 2; ++i) {
            switches[i].usePoint[0] = float(i) * 10.0f;
            switches[i].usePoint[2] = -1.0f;
            switches[i].position[0] = float(i) * 10.0f;
            switches[i].state = 0;
            links[i] = {&switches[i], kSlotSwitch};
        }
        CharSlotGroup group{3, 0, links, 2};
        CharSlots_Build(&system, table, &group, 1);
        gWorked = &switches[0];
    }
    void TearDown() override
    {
        gWorked = nullptr;
        CharSlots_Destroy(table);
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* Helper(float x)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->sched |= kSchedSlotEligible;
        c->flags4536 |= kCharSwitchAbility;
        c->ai.aiPosition[0] = x;
        return c;
    }

    CharSlotRecord& Record() { return table->records[2]; }

    CharSlotTable* table = nullptr;
    CharacterInstance* player = nullptr;
    GizSwitch switches[2];
    CharSlotLink links[2];
    AISystem system{};
};

TEST_F(CharSlotTableTest, OnePlayerSendsAHelperToTheFreeSlot)
{
    CharacterInstance* h = Helper(10.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().engaged, 1);
    EXPECT_EQ(Record().assigned[1], h->index);
    EXPECT_EQ(table->characterRecord[h->index], 2);
    EXPECT_EQ(table->characterSlot[h->index], 1);
    // A removed gizmo frees its character in the same frame.
    links[1].gizmo = nullptr;
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
    EXPECT_EQ(table->characterSlot[h->index], kCharSlotNone);
}

TEST_F(CharSlotTableTest, TwoPlayersFillNothing)
{
    CharacterInstance* second = Take();
    second->stateFlags |= kCharStateMask | kCharPlayerControlled;
    PlayerFocus2 = second;
    Helper(10.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
}

TEST_F(CharSlotTableTest, ExcludedCharactersAreNeverSent)
{
    CharacterInstance* h = Helper(10.0f);
    h->excludedRecords = 1u << 2;
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
}

TEST_F(CharSlotTableTest, TheLowerPoolIndexWinsATie)
{
    CharacterInstance* a = Helper(5.0f);
    Helper(15.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], a->index);
}

TEST_F(CharSlotTableTest, SwitchFacingAndRefusals)
{
    EXPECT_EQ(CharSlots_Facing(0.0f, -1.0f), 32768u);
    EXPECT_EQ(CharSlots_Facing(0.0f, 2.0f), 0u);
    EXPECT_EQ(CharSlots_Facing(1.0f, 0.0f), 16384u);
    EXPECT_EQ(Record().places[0].facing, 0u); // from (0, -1) to (0, 0)
    // Records outside 1-32 and ninth slots are refused.
    CharSlotLink more[9];
    for (CharSlotLink& l : more)
        l = {&switches[0], kSlotSwitch};
    CharSlotGroup groups[] = {{0, 0, more, 1}, {33, 0, more, 1}, {5, 0, more, 9}};
    CharSlots_Build(&system, table, groups, 3);
    EXPECT_EQ(table->records[4].count, 8);
    CharSlotLink obstacle{&switches[0], kSlotObstacle};
    EXPECT_EQ(CharSlots_AddSlot(&system, &table->records[5], &obstacle), 0) << "not in use";
}

} // namespace
