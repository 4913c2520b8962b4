#include "game/characters/CharSlotTable.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTechno.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cstring>

namespace {

class CharSlotTableTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharSlotHooks);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharSlotHooks = CharSlotHooks{};
        gFixedActions.gizSwitch = 126;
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
        // The player pulls the first switch.
        player->typeBlock.action.id = 126;
        player->typeBlock.action.object = &switches[0];
    }
    void TearDown() override
    {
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

TEST_F(CharSlotTableTest, ALocatorNamedAsTheGizmoGivesItsPlaceOfAnyKind)
{
    AIManager data;
    ai_test::AddLocator(data, "crank", 7.0f, 1.0f, -4.0f)->heading = 0x14000;
    system.levelData = &data;
    GizSwitch crank;
    std::strcpy(crank.name, "crank");
    crank.usePoint[0] = 50.0f;
    CharSlotLink byLocator[] = {{&crank, kSlotSwitch}, {&crank, kSlotObstacle}};
    CharSlotGroup group{9, 0, byLocator, 2};
    CharSlots_Build(&system, table, &group, 1);
    const CharSlotRecord& r = table->records[8];
    ASSERT_EQ(r.count, 2) << "with a locator even an obstacle of no listed kind is taken";
    for (int32_t s = 0; s < 2; ++s) {
        EXPECT_FLOAT_EQ(r.places[s].position[0], 7.0f);
        EXPECT_FLOAT_EQ(r.places[s].position[2], -4.0f);
        EXPECT_EQ(r.places[s].facing, 0x4000u);
    }
    // A gizmo no locator names keeps its kind's place.
    EXPECT_FLOAT_EQ(Record().places[1].position[0], 10.0f);
    system.levelData = nullptr;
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

// A record of a switch the player works and a magic target, a grapple point
// and a techno panel for helpers, with the characters' own actions saying who
// works what (the table's default test).
class CharSlotKindsTest : public chartest::CharacterLevelTest {
public:
    // The cases below arrange the fixture through a pointer to it.
    using CharacterLevelTest::Take;

protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharSlotHooks);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharSlotHooks = CharSlotHooks{};
        // The level's ground: a floor whose top is at 0.5 that ends before x = 30.
        MakeFloor();
        gFixedActions.gizSwitch = 126;
        gFixedActions.magic = 8;
        gFixedActions.grapple = 68;
        gFixedActions.grappleCatch = 99;
        gFixedActions.techno = 77;
        table = CharSlots_Create(nullptr);
        player = Take();
        player->stateFlags |= kCharStateMask | kCharPlayerControlled;
        PlayerFocus1 = player;
        sw.position[2] = 1.0f;
        sw.flags = kGizmoActive;
        magic.position[0] = 10.0f;
        magic.flags = kGizmoActive;
        magic.user = nullptr;
        magic.claim = 0;
        magic.magicState = 0;
        techno.operatorCharacter = nullptr;
        techno.targetName[0] = 0;
        techno.targetKind = kTechnoTargetNone;
        techno.target = nullptr;
        grapple.groundPoint[0] = 20.0f;
        grapple.groundPoint[1] = 2.0f;
        techno.usePoint[0] = 30.0f;
        techno.usePoint[1] = -1.0f;
        technoType.flags = 0;
        techno.type = &technoType;
        links[0] = {&sw, kSlotSwitch};
        links[1] = {&magic, kSlotMagicTarget};
        links[2] = {&grapple, kSlotGrapple};
        links[3] = {&techno, kSlotTechno};
        CharSlotGroup group{7, 0, links, 4};
        CharSlots_Build(&system, table, &group, 1);
        Works(player, 126, &sw);
    }
    void TearDown() override
    {
        CharSlots_Destroy(table);
        Collision_SetWorld(previousWorld_);
        CharacterLevelTest::TearDown();
    }

    // The cases below tear down and set up again: the last floor is gone by then.
    void MakeFloor()
    {
        owned.clear();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        RigidBody* floor = kinetest::MakeBoxBody(KineVec(25, 0.5f, 25, 0), KineIdentityAt(0, 0, 0), 0.0f);
        scene->AddEntity(floor);
        owned.push_back(floor);
        gCharacterLevel.physics = scene;
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }

    static void Works(CharacterInstance* c, int16_t action, GizmoBase* g)
    {
        c->typeBlock.action.id = action;
        c->typeBlock.action.object = g;
    }

    CharacterInstance* Helper(float x)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->sched |= kSchedSlotEligible;
        c->ai.navAbilities = 0x10;
        c->ai.aiPosition[0] = x;
        return c;
    }

    CharSlotRecord& Record() { return table->records[6]; }

public:
    // The panel works a character of the level, in that state.
    void TargetCharacter(uint32_t state)
    {
        CharacterInstance* crane = Take();
        crane->stateFlags = (crane->stateFlags & ~kCharStateMask) | state;
        std::strcpy(techno.targetName, "crane");
        techno.targetKind = kTechnoTargetCharacter;
        techno.target = crane;
    }

    CharSlotTable* table = nullptr;
    KineScene* previousWorld_ = nullptr;
    CharacterInstance* player = nullptr;
    GizSwitch sw;
    GizmoMagic magic;
    GizmoGrapple grapple;
    GizmoTechno techno;
    TechnoType technoType{};
    CharSlotLink links[4];
    AISystem system{};
};

TEST_F(CharSlotKindsTest, PlacesComeFromEachKindRaisedToTheGround)
{
    ASSERT_EQ(Record().count, 4);
    const CharSlotPlace* p = Record().places;
    EXPECT_FLOAT_EQ(p[1].position[0], 10.0f);
    EXPECT_FLOAT_EQ(p[1].position[1], 0.5f) << "raised onto the ground";
    EXPECT_FLOAT_EQ(p[2].position[0], 20.0f);
    EXPECT_FLOAT_EQ(p[2].position[1], 2.0f) << "the ground is lower: kept";
    EXPECT_FLOAT_EQ(p[3].position[0], 30.0f);
    EXPECT_FLOAT_EQ(p[3].position[1], -1.0f) << "no ground below: kept";
    for (int32_t s = 1; s < 4; ++s)
        EXPECT_EQ(p[s].facing, 0u);
    CharSlotLink obstacle{&sw, kSlotObstacle};
    EXPECT_EQ(CharSlots_AddSlot(&system, &table->records[6], &obstacle), 0) << "obstacles are refused";
}

TEST_F(CharSlotKindsTest, HelpersAreSentToEachFreeKindAndFreedByItsRule)
{
    CharacterInstance* m = Helper(10.0f);
    CharacterInstance* g = Helper(20.0f);
    CharacterInstance* t = Helper(30.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().engaged, 1) << "the player works the switch";
    EXPECT_EQ(Record().assigned[1], m->index);
    EXPECT_EQ(Record().assigned[2], g->index);
    EXPECT_EQ(Record().assigned[3], t->index);
    // No longer eligible, the helpers stay only while their slots keep them.
    for (CharacterInstance* c : {m, g, t})
        c->sched &= ~kSchedSlotEligible;
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], m->index);
    EXPECT_EQ(Record().assigned[2], g->index);
    EXPECT_EQ(Record().assigned[3], t->index);
    // A finished magic target, another character on the grapple point and
    // another operator at the panel each free their slot's helper.
    magic.magicState |= kMagicFinished;
    CharacterInstance* other = Take();
    other->stateFlags |= kCharStateMask;
    Works(other, 99, &grapple);
    techno.operatorCharacter = other;
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
    EXPECT_EQ(Record().assigned[2], kCharSlotNone);
    EXPECT_EQ(Record().assigned[3], kCharSlotNone);
    EXPECT_EQ(table->characterSlot[g->index], kCharSlotNone);
}

TEST_F(CharSlotKindsTest, BusyGizmosAndMissingAbilitiesGetNoHelper)
{
    struct Case {
        const char* what;
        int32_t slot;
        void (*arrange)(CharSlotKindsTest* t, CharacterInstance* helper);
        bool sent;
    } cases[] = {
        {"magic target with a user", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.user = t->player; }, false},
        {"magic target with a claim", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.claim = 1; }, false},
        {"inactive magic target", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.flags = 0; }, false},
        {"free magic target", 1, [](CharSlotKindsTest*, CharacterInstance*) {}, true},
        {"grapple point in use", 2,
         [](CharSlotKindsTest* t, CharacterInstance*) {
             CharacterInstance* o = t->Take();
             o->stateFlags |= kCharStateMask;
             Works(o, 68, &t->grapple);
         },
         false},
        {"helper that cannot grapple", 2, [](CharSlotKindsTest*, CharacterInstance* h) { h->ai.navAbilities = 0; }, false},
        {"helper that cannot grapple, kind rules off", 2,
         [](CharSlotKindsTest*, CharacterInstance* h) {
             h->ai.navAbilities = 0;
             gCharSlotHooks.modeFlag = 1;
         },
         true},
        {"panel without a target", 3, [](CharSlotKindsTest*, CharacterInstance*) {}, true},
        {"panel whose target character is not live", 3,
         [](CharSlotKindsTest* t, CharacterInstance*) { t->TargetCharacter(0); }, false},
        {"panel whose target character is live", 3,
         [](CharSlotKindsTest* t, CharacterInstance*) { t->TargetCharacter(kCharStateMask); }, true},
        {"panel asking for an ability", 3, [](CharSlotKindsTest* t, CharacterInstance*) { t->technoType.flags = 0x02; },
         false},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        const float x[] = {0.0f, 10.0f, 20.0f, 30.0f};
        CharacterInstance* h = Helper(x[k.slot]);
        // Only the slot of the case is offered.
        for (int32_t s = 1; s < 4; ++s)
            if (s != k.slot)
                Record().links[s] = nullptr;
        k.arrange(this, h);
        CharSlots_Refresh(table);
        EXPECT_EQ(Record().assigned[k.slot] == h->index, k.sent) << k.what;
    }
}

TEST_F(CharSlotKindsTest, APlayerOnAGrapplePointEngagesItsSlot)
{
    Works(player, 68, &grapple);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().engaged, 1u << 2);
    Works(player, 77, &techno);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().engaged, 1u << 3) << "the grapple slot is let go";
}

} // namespace
