#include "game/actions/AimingTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/camera/GameCamera.h"

#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/items/GizItem.h"
#include "game/actions/RangedTargeting.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/characters/TargetLock.h"

#include <cmath>

namespace {

using TargetsTest = AimingFixture;

TargetRecord CharacterRecord(CharacterInstance* c, int32_t visibility = kTargetVisible)
{
    TargetRecord r;
    r.object = c;
    r.word = Target_WithVisibility(kTargetCharacter, visibility);
    return r;
}

TEST_F(TargetsTest, AFullListDropsItsOldestEntry)
{
    TargetLists_Create(2, 3);
    CharacterInstance player, t[4];
    MakePlayer(player);
    player.targetList = TargetLists_Get(0);
    for (CharacterInstance& c : t) {
        const TargetRecord r = CharacterRecord(&c);
        Character_LockTarget(&player, &r);
    }
    const TargetList* list = player.targetList;
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->entries[0].object, &t[1]);
    EXPECT_EQ(list->entries[1].object, &t[2]);
    EXPECT_EQ(list->entries[2].object, &t[3]);
    EXPECT_TRUE(list->entries[2].word & kTargetKept);
    EXPECT_FLOAT_EQ(list->entries[2].holdTime, 1.0f);
    EXPECT_EQ(player.typeBlock.action.targetRecord, &t[3]);
    EXPECT_FLOAT_EQ(player.typeBlock.action.value, 1.0f); // the lock fade

    // Locking a target already listed only moves the hover object; a blocked one only hovers.
    const TargetRecord again = CharacterRecord(&t[2]);
    Character_LockTarget(&player, &again);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->hoverObject, &t[2]);
    CharacterInstance hidden;
    const TargetRecord blocked = CharacterRecord(&hidden, kTargetBlocked);
    Character_LockTarget(&player, &blocked);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->hoverTarget, &hidden);

    // An object that is freed leaves every list first.
    TargetLists_RemoveObject(&t[2]);
    TargetLists_RemoveObject(&hidden);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[1].object, &t[3]);
    EXPECT_EQ(list->hoverTarget, nullptr);
    EXPECT_EQ(TargetLists_Get(2), nullptr);
    EXPECT_EQ(TargetLists_Get(-1), nullptr);
}

TEST_F(TargetsTest, RecreatingAPoolOfTheSameShapeEmptiesItInPlace)
{
    TargetLists_Create(2, 3);
    CharacterInstance player, t;
    MakePlayer(player);
    player.targetList = TargetLists_Get(1);
    const TargetRecord r = CharacterRecord(&t);
    Character_LockTarget(&player, &r);
    ASSERT_EQ(player.targetList->count, 1);
    player.targetList->limit = 2;
    // The level start makes the pool again: the list the player holds stays valid, emptied.
    TargetLists_Create(2, 3);
    EXPECT_EQ(TargetLists_Get(1), player.targetList);
    EXPECT_EQ(player.targetList->count, 0);
    EXPECT_EQ(player.targetList->limit, 3);
    EXPECT_EQ(player.targetList->hoverObject, nullptr);
    Character_LockTarget(&player, &r);
    EXPECT_EQ(player.targetList->count, 1);
    // Another shape is new storage.
    TargetLists_Create(3, 3);
    EXPECT_EQ(TargetLists_Count(), 3);
    TargetLists_Free();
    EXPECT_EQ(TargetLists_Count(), 0);
    EXPECT_EQ(TargetLists_Get(0), nullptr);
}

TEST_F(TargetsTest, ALockJoinsTheListOrBecomesTheSingleTarget)
{
    TargetLists_Create(1, 2);
    CharacterInstance player, a, b;
    MakePlayer(player);
    player.targetList = TargetLists_Get(0);
    const TargetRecord ra = CharacterRecord(&a);
    Character_LockTarget(&player, &ra);
    ASSERT_EQ(player.targetList->count, 1);
    EXPECT_EQ(player.targetList->entries[0].object, &a);

    CharacterInstance single;
    MakePlayer(single);
    Character_LockTarget(&single, &ra);
    EXPECT_EQ(single.targetRecord.object, &a);
    EXPECT_EQ(single.targetRecord.word & 0x840u, 0x840u);
    const TargetRecord rb = CharacterRecord(&b);
    Character_LockTarget(&single, &rb);
    EXPECT_EQ(single.targetRecord.object, &b);
    EXPECT_EQ(single.typeBlock.action.targetRecord, &b);
}

TEST_F(TargetsTest, RemovingTheLastEntryUnderTheCursorResetsTheCursor)
{
    TargetLists_Create(1, 4);
    TargetList* list = TargetLists_Get(0);
    int objects[3];
    for (int& o : objects) {
        const TargetListEntry e{&o, kTargetCharacter, 1.0f};
        TargetList_InsertAt(list, list->count, &e);
    }
    list->cursor = 2;
    TargetList_RemoveAt(list, 2);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->cursor, 0);
    list->cursor = 1;
    TargetList_PopFront(list);
    EXPECT_EQ(list->entries[0].object, &objects[1]);
    EXPECT_EQ(list->cursor, 0);
    // Out-of-range indices and a full list change nothing.
    const TargetListEntry e{&objects[0], kTargetCharacter, 1.0f};
    TargetList_InsertAt(list, 5, &e);
    TargetList_RemoveAt(list, 3);
    EXPECT_EQ(list->count, 1);
    list->limit = 1;
    TargetList_InsertAt(list, 0, &e);
    EXPECT_EQ(list->count, 1);
}

TEST_F(TargetsTest, LineOfSightByZoneRayAndBodyRadius)
{
    CharacterInstance target;
    MakeTarget(target, 0.0f, 1.0f, 10.0f);
    const TargetRecord r = CharacterRecord(&target);
    const float eye[3] = {0.0f, 1.0f, 0.0f};
    SightWalls walls;
    RigidBody* wall = walls.Add(0.0f, 1.0f, 5.0f, 2.0f, 2.0f, 0.1f); // a wall half way

    // A level whose one zone (bounded by no planes: it holds every point) is hidden.
    RyZone zone{};
    RyGScene scene;
    scene.portals.zones.data = &zone;
    scene.portals.zones.count = 1;
    uint8_t hidden[1] = {0};
    WorldInfo level;
    level.levelScene = &scene;
    level.zoneVisibility = hidden;
    level.zoneVisibilityCount = 1;
    gCurrentWorld = &level;
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetHiddenZone);
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 0), kTargetBlocked) << "zones unchecked: the wall";
    hidden[0] = 1;
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetBlocked) << "a shown zone: the wall";
    gCurrentWorld = nullptr; // no level: no zones
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetBlocked);
    walls.scene.RemoveEntity(wall);
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetVisible) << "nothing in the way";
    // A hit within the body radius of the target (its near side at 9.6) is the target itself.
    walls.Add(0.0f, 1.0f, 10.2f, 2.0f, 2.0f, 0.6f);
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetVisible);

    // Level objects answer through their kind's own ray test: an obstacle
    // behind that box is seen only when the ray hit its own body (it has none).
    GizmoBase obstacle;
    obstacle.position[1] = 1.0f, obstacle.position[2] = 12.0f;
    TargetRecord ri;
    ri.object = &obstacle;
    ri.word = kTargetObstacle;
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &ri, 1), kTargetBlocked);
    int other = 0;
    ri.object = &other;
    ri.word = kTargetObjectStored; // kinds without a test are blocked
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &ri, 1), kTargetBlocked);
}

TEST_F(TargetsTest, QueriesByKind)
{
    CharacterInstance c;
    MakeTarget(c, 1.0f, 2.0f, 3.0f);
    c.velocity[0] = 4.0f;
    TargetRecord r = CharacterRecord(&c);
    float p[3];
    Target_ComputeAimPoint(p, 0, &r);
    EXPECT_FLOAT_EQ(p[1], 2.0f) << "a type without a target locator: the centre";
    c.stateFlags = 1u; // not live: the centre
    Target_ComputeAimPoint(p, 0, &r);
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    EXPECT_EQ(Target_IsValid(&r), 0);
    Target_GetVelocity(p, &r);
    EXPECT_FLOAT_EQ(p[0], 4.0f);
    EXPECT_EQ(Target_HasCollisionObject(&r), 0);
    c.physicsObjectId = 12;
    EXPECT_EQ(Target_HasCollisionObject(&r), 1);
    EXPECT_EQ(Target_OwnsCollisionObject(12, &r), 1);
    EXPECT_EQ(Target_OwnsCollisionObject(-1, &r), 0);

    // Destroyables: not broken and active (flags 0x10000 and 0x20000).
    BlowUp blowUp;
    blowUp.flags = 0x30000;
    TargetRecord d;
    d.object = &blowUp;
    d.word = kTargetDestroyable;
    EXPECT_EQ(Target_IsValid(&d), 1);
    blowUp.state = 0x2;
    EXPECT_EQ(Target_IsValid(&d), 0);
    blowUp.state = 0, blowUp.flags = 0x10000;
    EXPECT_EQ(Target_IsValid(&d), 0);
    d.word = kTargetMagic; // other kinds count as valid
    EXPECT_EQ(Target_IsValid(&d), 1);
    d.object = nullptr;
    EXPECT_EQ(Target_IsValid(&d), 0);

    // Kinds 3 and 4 keep their positions in the record.
    TargetRecord stored;
    stored.word = kTargetObjectSecond;
    stored.second[1] = 5.0f;
    stored.position[1] = 6.0f;
    Target_ComputeAimPoint(p, 0, &stored);
    EXPECT_FLOAT_EQ(p[1], 5.0f);
    stored.word = kTargetObjectStored;
    Target_ComputeAimPoint(p, 0, &stored);
    EXPECT_FLOAT_EQ(p[1], 6.0f);

    // Clearing keeps the high bits of the word only.
    r.word = 0xFFFFFFFFu;
    r.subIndex = 4;
    Target_Clear(&r);
    EXPECT_EQ(r.word, 0xFFFFC001u);
    EXPECT_EQ(r.subIndex, 0);
    EXPECT_EQ(r.object, nullptr);
}

// A character whose type names a "target_locator" is aimed at that locator once its model has
// placed it; without the locator, or before the model is posed, at its centre.
TEST_F(TargetsTest, ACharacterIsAimedAtItsTypesTargetLocator)
{
    CharSysRenderServices render = CharSys_RenderServices();
    render.hasLocator = [](const ResourceRef*, int32_t l) { return l == 5; };
    const CharSysRenderServices* saved = CharSys_SetRenderServices(&render);
    CharDefinition definition;
    CharRecord record;
    record.definition = &definition;
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    MakeTarget(c, 1.0f, 2.0f, 3.0f);
    c.record = &record;
    c.entry = &entry;
    c.typeBlock.locators[5][12] = 7.0f;
    c.typeBlock.locators[5][13] = 8.0f;
    c.typeBlock.locators[5][14] = 9.0f;
    const TargetRecord r = CharacterRecord(&c);
    struct Row {
        uint8_t locator;
        bool posed;
        float y;
    };
    for (const Row& row : {Row{5, true, 8.0f}, Row{5, false, 2.0f}, Row{6, true, 2.0f}, Row{255, true, 2.0f}}) {
        SCOPED_TRACE(int(row.locator));
        params.namedLocators[kNamedLocatorTarget] = row.locator;
        c.typeBlock.flags3804 = row.posed ? kCharLocatorsCached : 0u;
        float p[3];
        Target_ComputeAimPoint(p, 0, &r);
        EXPECT_FLOAT_EQ(p[1], row.y);
    }
    CharSys_SetRenderServices(saved);
}

TEST_F(TargetsTest, WithinRadiusFallsBackToTheDistance)
{
    int o = 0;
    const float a[3] = {0, 0, 0}, b[3] = {0.9f, 0, 0};
    struct Case {
        int32_t id, other;
        float radius;
        int32_t expected;
    };
    const Case cases[] = {{5, 5, 0.0f, 1}, {5, -1, 1.0f, 1}, {-1, -1, 1.0f, 1}, {5, -1, 0.9f, 0}, {5, 6, 0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Target_IsWithinRadius(&o, a, b, c.id, c.other, c.radius), c.expected) << c.id << " " << c.other;
    EXPECT_EQ(Target_IsWithinRadius(nullptr, a, b, 5, 5, 1.0f), 0);
    EXPECT_EQ(Target_IsWithinRadius(&o, nullptr, b, 5, 5, 1.0f), 0);
}

TEST_F(TargetsTest, TheMarkerStartsAtTheTargetUnlessOneIsMoving)
{
    TargetLists_Create(1, 3);
    CharacterInstance player, t;
    MakePlayer(player);
    MakeTarget(t, 3.0f, 4.0f, 5.0f);
    player.targetList = TargetLists_Get(0);
    const TargetRecord r = CharacterRecord(&t);
    int arg = 0;
    TargetList_SetMarkerFrom(&player, &arg, &r);
    EXPECT_FLOAT_EQ(player.targetList->marker[0], 3.0f);
    player.targetList->marker[0] = 0.0f;
    const TargetListEntry moving{&t, kTargetCharacter | kTargetMarkerMoving, 1.0f};
    TargetList_InsertAt(player.targetList, 0, &moving);
    TargetList_SetMarkerFrom(&player, &arg, nullptr); // the moving entry is the target
    EXPECT_FLOAT_EQ(player.targetList->marker[0], 0.0f);
    EXPECT_FALSE(player.targetList->entries[0].word & kTargetMarkerMoving);
    TargetList_SetMarkerFrom(&player, nullptr, &r); // no second argument: nothing
    EXPECT_FLOAT_EQ(player.targetList->marker[0], 0.0f);
}

// The game's readers of gizmo targets: a breakable is aimed at its centre and
// stops counting once blown up; another gizmo is aimed at its position and
// counts while active and shown.
TEST_F(TargetsTest, GizmoTargetsAreAimedAtWhereTheGizmoStands)
{
    BlowUp breakable;
    breakable.centre[0] = 1.0f, breakable.centre[1] = 2.0f, breakable.centre[2] = 3.0f;
    TargetRecord r;
    r.object = &breakable;
    r.word = kTargetDestroyable;
    float aim[3] = {};
    Target_ComputeAimPoint(aim, 0, &r);
    EXPECT_EQ(aim[0], 1.0f);
    EXPECT_EQ(aim[1], 2.0f);
    EXPECT_EQ(aim[2], 3.0f);
    float at[3] = {};
    Target_GetPosition(at, -1, &r);
    EXPECT_EQ(at[1], 2.0f);
    EXPECT_EQ(Target_IsValid(&r), 1);
    breakable.state |= kBlowUpBlownUp;
    EXPECT_EQ(Target_IsValid(&r), 0);

    GizmoBase obstacle;
    obstacle.position[0] = -4.0f, obstacle.position[1] = 0.5f, obstacle.position[2] = 6.0f;
    r.object = &obstacle;
    r.word = kTargetObstacle;
    Target_ComputeAimPoint(aim, 0, &r);
    EXPECT_EQ(aim[0], -4.0f);
    EXPECT_EQ(aim[2], 6.0f);
    EXPECT_EQ(Target_IsValid(&r), 1);
    obstacle.SetFlag(kGizmoActive, 0);
    EXPECT_EQ(Target_IsValid(&r), 0);
}

// The game's own ray tests: a breakable is seen when the ray ends inside it,
// a wall in front of it blocks it, and a level without zones hides nothing.
TEST_F(TargetsTest, TheDefaultRayTestSeesABreakableUnlessAWallIsInFront)
{
    BlowUpData data;
    data.size = 1.0f;
    BlowUp breakable;
    breakable.data = &data;
    breakable.centre[0] = 0.0f, breakable.centre[1] = 1.0f, breakable.centre[2] = 10.0f;
    TargetRecord r;
    r.object = &breakable;
    r.word = kTargetDestroyable;
    const float eye[3] = {0.0f, 1.0f, 0.0f};

    SightWalls walls;
    // The ray stops on a surface at z = 9.5, inside the breakable's reach.
    RigidBody* surface = walls.Add(0.0f, 1.0f, 10.0f, 2.0f, 2.0f, 0.5f);
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetVisible);
    walls.scene.RemoveEntity(surface);
    walls.Add(0.0f, 1.0f, 5.0f, 2.0f, 2.0f, 0.1f); // a wall half way
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &r, 1), kTargetBlocked);
    // A breakable without a special has no body to hit or own.
    EXPECT_EQ(Target_HasCollisionObject(&r), 0);
    EXPECT_EQ(Target_OwnsCollisionObject(42, &r), 0);

    // A kind with no own test stays blocked by any hit.
    int other = 0;
    TargetRecord ro;
    ro.object = &other;
    ro.word = kTargetObjectStored;
    EXPECT_EQ(Target_TestLineOfSight(0, eye, &ro, 1), kTargetBlocked);
}

} // namespace
