/*
 * Checks the character slot table at three levels: a record of two hand-made switches, a record
 * mixing four gizmo kinds over a real floor, and a level whose groups are read from text. The
 * table tests mostly follow one path: gizmos and links are set up, CharSlots_Build or
 * CharSlots_LevelStart fills a record, a player's action marks one gizmo as worked, and a refresh
 * hands the other places to helpers. Results are read on both sides, the record's assigned slots
 * and the per-character arrays. Group numbers count from 1 and the table's records from 0, so
 * group 3 is records[2].
 */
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
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/aiscript/AICharacterPass.h"

#include <cstring>
#include <string>

namespace {

// An active character that may be sent to slots and work switches, at x.
CharacterInstance* MakeHelper(CharacterInstance* c, float x)
{
    // These marks make a character a candidate for a switch slot. The kinds tests use their own
    // Helper instead, which sets navigation abilities and not the switch ability, because no
    // helper there has to take a switch.
    c->stateFlags |= kCharStateMask;
    c->sched |= kSchedSlotEligible;
    c->flags4536 |= kCharSwitchAbility;
    // Only x is set, so helpers made this way are told apart by their distance along x.
    c->ai.aiPosition[0] = x;
    return c;
}

// Record 3 holds two switches ten units apart, and the player already works the first. Slot 1 is
// therefore the one place a helper can be sent to.
class CharSlotTableTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // The globals are handed to Keep while they still hold their values from before the test,
        // ahead of the assignments below.
        Keep(gCharSlotHooks);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharSlotHooks = CharSlotHooks{};
        // This id must equal the action id given to the player below: the refresh takes a
        // character as working a switch from its action id and the object it acts on.
        gFixedActions.gizSwitch = 126;
        table = CharSlots_Create(nullptr);
        player = Take();
        player->stateFlags |= kCharStateMask | kCharPlayerControlled;
        PlayerFocus1 = player;
        for (int32_t i = 0; i < 2; ++i) {
            // Each use point lies one unit in front of its switch, so the places are (0, -1) and
            // (10, -1) in x and z, both looking along +z.
            switches[i].usePoint[0] = float(i) * 10.0f;
            switches[i].usePoint[2] = -1.0f;
            switches[i].position[0] = float(i) * 10.0f;
            switches[i].state = 0;
            links[i] = {&switches[i], kSlotSwitch};
        }
        // The group is a local and is needed only during the build. The links are members because
        // the record goes on pointing at them.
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

    CharacterInstance* Helper(float x) { return MakeHelper(Take(), x); }

    // Group 3 fills index 2, one less than its number.
    CharSlotRecord& Record() { return table->records[2]; }

    CharSlotTable* table = nullptr;
    CharacterInstance* player = nullptr;
    GizSwitch switches[2];
    // The record reads these on each refresh, so a test can change a link after the build and see
    // the effect, as when a gizmo is set to null.
    CharSlotLink links[2];
    AISystem system{};
};

TEST_F(CharSlotTableTest, OnePlayerSendsAHelperToTheFreeSlot)
{
    // The helper stands at x = 10, the x of slot 1's place.
    CharacterInstance* h = Helper(10.0f);
    CharSlots_Refresh(table);
    // The value is a bit mask: 1 is bit 0, the slot of switches[0].
    EXPECT_EQ(Record().engaged, 1);
    EXPECT_EQ(Record().assigned[1], h->index);
    // The per-character array holds the zero-based record index, so 2 here means group 3.
    EXPECT_EQ(table->characterRecord[h->index], 2);
    EXPECT_EQ(table->characterSlot[h->index], 1);
    // A removed gizmo frees its character in the same frame.
    links[1].gizmo = nullptr;
    CharSlots_Refresh(table);
    // Freeing has to clear both sides, the record's slot and the character's entry, or the two
    // would disagree about who stands where.
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
    EXPECT_EQ(table->characterSlot[h->index], kCharSlotNone);
}

TEST_F(CharSlotTableTest, TwoPlayersFillNothing)
{
    CharacterInstance* second = Take();
    second->stateFlags |= kCharStateMask | kCharPlayerControlled;
    // Two players for two places leave none for a helper. The second player counts although no
    // action is given to it here, and the slot stays free with an eligible helper standing right
    // at it.
    PlayerFocus2 = second;
    Helper(10.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
}

TEST_F(CharSlotTableTest, ExcludedCharactersAreNeverSent)
{
    CharacterInstance* h = Helper(10.0f);
    // The mask is indexed by zero-based record, so bit 2 bars the character from group 3.
    h->excludedRecords = 1u << 2;
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], kCharSlotNone);
}

TEST_F(CharSlotTableTest, TheLowerPoolIndexWinsATie)
{
    // The place is at x = 10, so helpers at 5 and 15 are both 5 away in x and distance cannot
    // decide.
    CharacterInstance* a = Helper(5.0f);
    Helper(15.0f);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().assigned[1], a->index);
}

TEST_F(CharSlotTableTest, ALocatorNamedAsTheGizmoGivesItsPlaceOfAnyKind)
{
    AIManager data;
    // 0x14000 is one full turn (0x10000) plus 0x4000. The place must keep only the part within a
    // turn, 0x4000.
    ai_test::AddLocator(data, "crank", 7.0f, 1.0f, -4.0f)->heading = 0x14000;
    system.levelData = &data;
    GizSwitch crank;
    std::strcpy(crank.name, "crank");
    // The switch's own use point is far from the locator, so a place at x = 7 can only have come
    // from the locator.
    crank.usePoint[0] = 50.0f;
    // One gizmo may fill two slots of a record. The second link has a kind that is refused when no
    // locator carries the gizmo's name.
    CharSlotLink byLocator[] = {{&crank, kSlotSwitch}, {&crank, kSlotObstacle}};
    CharSlotGroup group{9, 0, byLocator, 2};
    // Building record 9 adds to the table and leaves record 3 as SetUp built it, which the last
    // check of this test relies on.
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
    // The locator data is a local of this test while the AI system belongs to the fixture, so the
    // pointer is cleared before the data goes out of scope.
    system.levelData = nullptr;
}

TEST_F(CharSlotTableTest, SwitchFacingAndRefusals)
{
    // Yaw starts at +z and grows towards +x: -z is half a turn (32768) and +x a quarter (16384).
    // The length of the direction does not matter, as (0, 2) gives 0.
    EXPECT_EQ(CharSlots_Facing(0.0f, -1.0f), 32768u);
    EXPECT_EQ(CharSlots_Facing(0.0f, 2.0f), 0u);
    EXPECT_EQ(CharSlots_Facing(1.0f, 0.0f), 16384u);
    EXPECT_EQ(Record().places[0].facing, 0u); // from (0, -1) to (0, 0)
    // Records outside 1-32 and ninth slots are refused.
    CharSlotLink more[9];
    for (CharSlotLink& l : more)
        l = {&switches[0], kSlotSwitch};
    // 0 and 33 lie just outside the valid range on either side. The third group offers nine links
    // for eight places: the first eight are kept and the group is not dropped as a whole.
    CharSlotGroup groups[] = {{0, 0, more, 1}, {33, 0, more, 1}, {5, 0, more, 9}};
    CharSlots_Build(&system, table, groups, 3);
    EXPECT_EQ(table->records[4].count, 8);
    CharSlotLink obstacle{&switches[0], kSlotObstacle};
    // No group here names record 6, so records[5] never got its in-use bit. A refused slot returns
    // 0.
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
    // One test runs this several times on the same object, so the fields its cases change are set
    // here explicitly and do not rely on their initial values. Leaving one out would carry a
    // case's change into the next.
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
        // Both grapple ids count as being on a grapple point: the tests mark it busy once with 68
        // and once with 99.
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
        // Height 2 is above the floor's top at 0.5, so this place must not be pulled down to it.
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
        // Places are worked out here and not in the refresh, so the floor and the gizmo positions
        // must be set before this call. Who works what is read later, which is why the player's
        // action can follow.
        CharSlots_Build(&system, table, &group, 1);
        Works(player, 126, &sw);
    }
    void TearDown() override
    {
        CharSlots_Destroy(table);
        // The collision world is global. It is put back so that it does not go on pointing at the
        // scene made for this test.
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
        // The box reaches 25 along x and z and 0.5 up from the origin. The magic target at x = 10
        // and the grapple point at x = 20 are therefore above it, and the panel at x = 30 is past
        // its edge.
        RigidBody* floor = kinetest::MakeBoxBody(KineVec(25, 0.5f, 25, 0), KineIdentityAt(0, 0, 0), 0.0f);
        scene->AddEntity(floor);
        owned.push_back(floor);
        gCharacterLevel.physics = scene;
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }

    // Action id and object are set together, since an id alone does not say which gizmo is meant.
    // Being static, it can be called from the captureless lambdas of the cases.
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
        // The grapple slot depends on these abilities: with them set to 0 the helper is not sent
        // there, unless the mode flag turns the kind rules off.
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
        // The state bits are cleared before the new ones go in, so passing 0 gives a character
        // that is not live whatever state it was taken with.
        crane->stateFlags = (crane->stateFlags & ~kCharStateMask) | state;
        std::strcpy(techno.targetName, "crane");
        techno.targetKind = kTechnoTargetCharacter;
        techno.target = crane;
    }

    // The members from here on are public because the cases reach them through a CharSlotKindsTest
    // pointer. A derived test class may not use protected non-static members through a pointer to
    // its base.
    CharSlotTable* table = nullptr;
    KineScene* previousWorld_ = nullptr;
    CharacterInstance* player = nullptr;
    GizSwitch sw;
    GizmoMagic magic;
    GizmoGrapple grapple;
    GizmoTechno techno;
    // With flags 0 the panel asks for no ability. One case sets 0x02, and a helper holding only
    // 0x10 is then not sent.
    TechnoType technoType{};
    CharSlotLink links[4];
    AISystem system{};
};

TEST_F(CharSlotKindsTest, PlacesComeFromEachKindRaisedToTheGround)
{
    // Stops the test if a kind was refused, because the places below are read by slot number.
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
    // The record is in use and has four slots left, and no locator data is set, so the kind alone
    // causes the refusal.
    EXPECT_EQ(CharSlots_AddSlot(&system, &table->records[6], &obstacle), 0) << "obstacles are refused";
}

TEST_F(CharSlotKindsTest, HelpersAreSentToEachFreeKindAndFreedByItsRule)
{
    // Each helper stands at the x of a different place, so nearest-first pairs them with slots 1,
    // 2 and 3 in order.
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
    // This character is live but is not marked eligible for slots, so it can occupy gizmos without
    // being sent to one itself.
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
        // Plain function pointers take no captures, so the fixture and the helper are passed in.
        void (*arrange)(CharSlotKindsTest* t, CharacterInstance* helper);
        bool sent;
    } cases[] = {
        {"magic target with a user", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.user = t->player; }, false},
        {"magic target with a claim", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.claim = 1; }, false},
        {"inactive magic target", 1, [](CharSlotKindsTest* t, CharacterInstance*) { t->magic.flags = 0; }, false},
        {"free magic target", 1, [](CharSlotKindsTest*, CharacterInstance*) {}, true},
        {"grapple point in use", 2,
         [](CharSlotKindsTest* t, CharacterInstance*) {
             // A character that is not a player is enough to make the point busy.
             CharacterInstance* o = t->Take();
             o->stateFlags |= kCharStateMask;
             Works(o, 68, &t->grapple);
         },
         false},
        {"helper that cannot grapple", 2, [](CharSlotKindsTest*, CharacterInstance* h) { h->ai.navAbilities = 0; }, false},
        {"helper that cannot grapple, kind rules off", 2,
         [](CharSlotKindsTest*, CharacterInstance* h) {
             h->ai.navAbilities = 0;
             // SetUp resets the hooks before the next case, so the flag does not leak into it.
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
        // The framework has already run SetUp once and will run TearDown once at the end. Tearing
        // down first keeps the pairs matched, with a fresh fixture for each case.
        TearDown();
        SetUp();
        // Indexed by slot: the helper starts at the x of the place under test, so distance is
        // never the reason it is not sent.
        const float x[] = {0.0f, 10.0f, 20.0f, 30.0f};
        CharacterInstance* h = Helper(x[k.slot]);
        // Only the slot of the case is offered.
        for (int32_t s = 1; s < 4; ++s)
            if (s != k.slot)
                Record().links[s] = nullptr;
        // The change comes after the build and before the refresh, so the cases test what the
        // refresh reads at that moment.
        k.arrange(this, h);
        CharSlots_Refresh(table);
        EXPECT_EQ(Record().assigned[k.slot] == h->index, k.sent) << k.what;
    }
}

TEST_F(CharSlotKindsTest, APlayerOnAGrapplePointEngagesItsSlot)
{
    Works(player, 68, &grapple);
    CharSlots_Refresh(table);
    // The player's switch action from SetUp has been overwritten, so bit 0 is gone and only bit 2
    // remains. The mask is worked out anew on each refresh and does not gather bits.
    EXPECT_EQ(Record().engaged, 1u << 2);
    Works(player, 77, &techno);
    CharSlots_Refresh(table);
    EXPECT_EQ(Record().engaged, 1u << 3) << "the grapple slot is let go";
}

} // namespace

namespace {

using gizmo_test::Giz;

constexpr GizmoTypeTableRow kSlotLevelTypes[] = {{GizSwitch_Register, nullptr}, {nullptr, nullptr}};

// A level whose gizmo file holds two switches, "left" and "right", that its text groups into record 3.
class CharSlotLevelTest : public gizmo_test::GizmoFixtureOn<chartest::CharacterLevelTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kSlotLevelTypes; }
    void SetUp() override
    {
        // Read before the base set-up and put back after the base tear-down, so the value survives
        // whatever registering the types does to it.
        savedSwitchType_ = gGizSwitchType;
        GizmoFixtureOn::SetUp();
        Keep(gCharSlotHooks);
        gCharSlotHooks = CharSlotHooks{};
        gFixedActions.gizSwitch = 126;
        Giz list;
        for (const char* name : {"left", "right"}) {
            Giz sw;
            sw.u16(0).i8(3).i8(0).str("").f32(1.0f).f32(0.5f).f32(1.0f).f32(0.0f).u8(1).u8(0).u8(0);
            sw.str("").str("").i8(0).i8(0).i8(0).i8(0);
            // The two switches differ only in this name, which is also what the group line uses to
            // find them. Their places are the same, so only the helpers' own positions decide who
            // is nearer.
            sw.str(name).vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
            list.raw(sw.bytes.data(), sw.bytes.size());
        }
        Giz file;
        file.i32(11);
        file.section("GizSwitch", Giz().i32(5).i32(2).raw(list.bytes.data(), list.bytes.size()));
        file.i32(0).u8(0);
        ASSERT_TRUE(LoadGizBytes(file.bytes));
        world.charSlots = CharSlots_Create(nullptr);
        const char text[] = "char_slots 3 left right\n";
        // The length leaves out the terminating zero of the array.
        world.charSlotGroups = CharSlots_LoadGroups(text, sizeof text - 1);
        ASSERT_NE(world.charSlotGroups, nullptr);
    }
    void TearDown() override
    {
        // The records point at links stored inside the groups, so the table goes before the
        // groups.
        CharSlots_Destroy(world.charSlots);
        CharSlots_FreeGroups(world.charSlotGroups);
        GizmoFixtureOn::TearDown();
        gGizSwitchType = savedSwitchType_;
    }
    GizSwitch* Switch(const char* name)
    {
        // The cast holds because the search is limited to the switch type.
        return static_cast<GizSwitch*>(GizmoSys_FindManagedGizmo(sys, gGizSwitchType, name));
    }
    CharacterInstance* Helper(float x) { return MakeHelper(Take(), x); }

    int32_t savedSwitchType_ = -1;
    AISystem system{};
};

TEST_F(CharSlotLevelTest, TheLevelStartFillsTheTableAndTheHelperTakesTheOtherSwitch)
{
    ASSERT_NE(Switch("left"), nullptr);
    ASSERT_NE(Switch("right"), nullptr);
    // The level's start makes its switches ready before the table is filled.
    for (const char* name : {"left", "right"})
        Switch(name)->Reset(&world);
    ASSERT_EQ(Switch("right")->state, kSwitchReady);
    CharSlots_LevelStart(&world, &system);
    // A reference, not a copy: the checks after the refresh and after the second level start see
    // the record's current contents.
    const CharSlotRecord& r = world.charSlots->records[2];
    ASSERT_EQ(r.flags & 1, 1u);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.links[0]->gizmo, Switch("left"));
    EXPECT_EQ(r.links[1]->gizmo, Switch("right"));

    CharacterInstance* player = Take();
    player->stateFlags |= kCharStateMask | kCharPlayerControlled;
    PlayerFocus1 = player;
    player->typeBlock.action.id = 126;
    player->typeBlock.action.object = Switch("left");
    // One slot is open. At x = 1 this helper is nearer to it than the one at 50, which stays
    // unassigned.
    CharacterInstance* near = Helper(1.0f);
    CharacterInstance* far = Helper(50.0f);
    // The frame's AI pass does the refresh.
    Keep(gLevelAISystem);
    // Set before the pass runs, so that the pass works with the fixture's AI system.
    gLevelAISystem = &system;
    AIGame_CharacterPass(&world);
    EXPECT_EQ(r.engaged, 1u) << "the player works the first switch";
    EXPECT_EQ(r.assigned[1], near->index);
    EXPECT_EQ(world.charSlots->characterSlot[near->index], 1);
    EXPECT_EQ(world.charSlots->characterSlot[far->index], kCharSlotNone) << "one player and one helper fill two slots";
    // A player shows up in the engaged mask and is never entered as an assigned character.
    EXPECT_EQ(world.charSlots->characterSlot[player->index], kCharSlotNone);

    // The next level's start finds the table afresh: its own groups, no assignments kept.
    CharSlots_FreeGroups(world.charSlotGroups);
    // The gizmos are not loaded again, so "right" is still found by name in the same world.
    const char next[] = "char_slots 5 right\n";
    world.charSlotGroups = CharSlots_LoadGroups(next, sizeof next - 1);
    // Once the old groups are freed, record 3 still points at their links until this call resets
    // the table. No refresh may run in between.
    CharSlots_LevelStart(&world, &system);
    // The new text does not name record 3, so it is left empty and out of use.
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(world.charSlots->characterSlot[near->index], kCharSlotNone);
    EXPECT_EQ(world.charSlots->records[4].count, 1);
    EXPECT_EQ(world.charSlots->records[4].assigned[0], kCharSlotNone);
}

TEST(CharSlotGroups, TheLevelTextsGroupLinesAreReadAndBadOnesSkipped)
{
    // The keyword matches in either case and lines of other kinds are passed over. A line is bad
    // when its number is 0, 33 or not a number, or when it names no gizmo, and a text with nothing
    // but bad lines gives null, not an empty list. Ten names are cut to the eight a record can
    // hold.
    const struct {
        const char* text;
        int32_t groups;   // -1: none at all
        int32_t record;   // of the first group
        int32_t gizmos;
    } kCases[] = {
        {"char_slots 3 left right\n", 1, 3, 2},
        {"CHAR_SLOTS 32 a\nchar_platform Hero raft\n", 1, 32, 1},
        {"char_slots 0 a\nchar_slots 33 a\nchar_slots x a\nchar_slots 7\nchar_slots\n", -1, 0, 0},
        {"char_slots 2 a b c d e f g h i j\n", 1, 2, kCharSlotsPerRecord},
        {"", -1, 0, 0},
    };
    for (const auto& c : kCases) {
        CharSlotLevelGroups* g = CharSlots_LoadGroups(c.text, std::strlen(c.text));
        if (c.groups < 0) {
            EXPECT_EQ(g, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(g, nullptr) << c.text;
        EXPECT_EQ(g->count, c.groups) << c.text;
        EXPECT_EQ(g->entries[0].record, c.record) << c.text;
        EXPECT_EQ(g->entries[0].count, c.gizmos) << c.text;
        CharSlots_FreeGroups(g);
    }
    // More groups than records: the table's worth is kept.
    std::string many;
    // Repeating a record number does not merge or drop lines: each one counts as a group of its
    // own, so 40 lines reach the limit of 32.
    for (int32_t i = 0; i < 40; ++i)
        many += "char_slots 1 g\n";
    CharSlotLevelGroups* g = CharSlots_LoadGroups(many.c_str(), many.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, kCharSlotRecords);
    CharSlots_FreeGroups(g);
    // A table and groups that are not there leave the start with nothing to do.
    CharSlots_LevelStart(nullptr, nullptr);
    WorldInfo empty;
    CharSlots_LevelStart(&empty, nullptr);
}

} // namespace
