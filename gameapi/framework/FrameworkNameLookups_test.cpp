// Name lookups over the framework's lists, scene-slot accessors and the
// operations that take objects out of their lists and registrations.
#include "gameapi/framework/FrameworkNameLookups.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- named element lists

struct Elements {
    // Elements are held by pointer so their addresses stay fixed when the vector grows; the list
    // links those same addresses.
    std::vector<std::unique_ptr<NamedElement>> owned;
    NamedElementList list;

    NamedElement* Add(const char* name)
    {
        owned.push_back(std::make_unique<NamedElement>());
        NamedElement* e = owned.back().get();
        e->name = name ? ShortString_Create(name) : nullptr;
        list.Append(e);
        return e;
    }
    ~Elements()
    {
        // The name is a plain pointer that NamedElement does not release itself, so each one is
        // freed here while the elements still exist.
        for (auto& e : owned)
            ShortString_Free(&e->name);
    }
};

// Two entries differ only in case, which separates the rules: "gatenodes" gives the first of them
// when case is ignored but the second when it must match, and "GATENODES" has no exact match at
// all.
TEST(NamedElementLookups, FindFirstMatchWithTheirOwnCaseAndNameRules)
{
    Elements elements;
    NamedElement* unnamed = elements.Add(nullptr);
    NamedElement* gate = elements.Add("GateNodes");
    NamedElement* gateAgain = elements.Add("gatenodes");
    NamedElement* tower = elements.Add("Tower");

    // Each row holds the search name and the expected result of the four calls below, in the same
    // order.
    const struct {
        const char* name;
        NamedElement* plain;
        NamedElement* orNull;
        NamedElement* exactPart;
        NamedElement* anyCasePart;
    } cases[] = {
        {"gatenodes", gate, gate, gateAgain, gate},
        {"GATENODES", gate, gate, nullptr, gate},
        {"GateNodes", gate, gate, gate, gate},
        {"Tower", tower, tower, tower, tower},
        {"Towe", nullptr, nullptr, nullptr, nullptr},
        // An unnamed element reads as the empty name, except where unnamed
        // elements are skipped.
        {"", unnamed, nullptr, unnamed, unnamed},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(ObjectList_FindByName(&elements.list, c.name), c.plain);
        EXPECT_EQ(ObjectList_FindByNameOrNull(&elements.list, c.name), c.orNull);
        EXPECT_EQ(NamedParts_FindByName(&elements.list, c.name, 1), c.exactPart);
        EXPECT_EQ(NamedParts_FindByName(&elements.list, c.name, 0), c.anyCasePart);
    }
    EXPECT_EQ(ObjectList_FindByName(nullptr, "Tower"), nullptr);
    EXPECT_EQ(ObjectList_FindByNameOrNull(nullptr, "Tower"), nullptr);
    EXPECT_EQ(NamedParts_FindByName(nullptr, "Tower", 0), nullptr);
}

TEST(NamedElementLookups, NodesOfAnOwnerListSkipUnnamedNodes)
{
    // The unnamed node comes first, so the walk has to get past a null name before it reaches
    // either match.
    NamedNode nodes[3] = {{{}, nullptr}, {{}, "Hub"}, {{}, "hub"}};
    RyList owner;
    RyListInit(&owner);
    // A null position puts each node at the end, so the list keeps the array's order and "Hub"
    // precedes "hub".
    for (NamedNode& n : nodes)
        RyListInsertAfter(&owner, &n.link, nullptr);
    EXPECT_EQ(NamedNodes_FindByName("HUB", &owner), &nodes[1]);
    // Unlike the element lists, where an unnamed entry reads as empty text, a node with a null
    // name cannot be found by "".
    EXPECT_EQ(NamedNodes_FindByName("", &owner), nullptr);
    EXPECT_EQ(NamedNodes_FindByName("Spoke", &owner), nullptr);
    EXPECT_EQ(NamedNodes_FindByName(nullptr, &owner), nullptr);
    EXPECT_EQ(NamedNodes_FindByName("Hub", nullptr), nullptr);
}

// ---- placed objects and level data

TEST(LevelObjectLookups, PlacedObjectsAreNamedThroughTheirNameOperation)
{
    PlaceableStub crate, barrel, unnamed;
    crate.SetName("Crate");
    barrel.SetName("Barrel");
    PlacedObjectList placed;
    // The stub that was given no name is placed first, so both successful searches have to go past
    // it.
    for (Placeable* p : {static_cast<Placeable*>(&unnamed), static_cast<Placeable*>(&crate),
                         static_cast<Placeable*>(&barrel)})
        ASSERT_TRUE(CMListBase::PushBack(&placed, p));
    ASSERT_TRUE(CMListBase::PushBack(&placed, nullptr)); // a node without an object is passed over
    EXPECT_EQ(LevelObjects_FindByName(&placed, "barrel"), &barrel);
    EXPECT_EQ(LevelObjects_FindByName(&placed, "Crate"), &crate);
    EXPECT_EQ(LevelObjects_FindByName(&placed, "Box"), nullptr);
    EXPECT_EQ(LevelObjects_FindByName(&placed, nullptr), nullptr);
    EXPECT_EQ(LevelObjects_FindByName(nullptr, "Crate"), nullptr);
    CMListBase::Clear(&placed);
}

// Replaces the global post hook with one that records its calls, and empties the global list after
// each test so that nothing carries over to the next.
class LevelDataObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is global, so the present value is kept for TearDown to put back.
        saved = levelObjectsPostEvent;
        posted.clear();
        // The recorder looks the object up by name during the post. This works as a check only
        // because the names in the release test are distinct; a second object of the same name
        // still waiting in the list would be found.
        levelObjectsPostEvent = [](GUIDrawObject* object, uint32_t code, void* record, float delay,
                                   bool visibleOnly) -> uint8_t {
            // Each node has left the list before its object hears of it.
            EXPECT_EQ(LevelData_FindByName(&gLevelDataObjects, object->Name()), nullptr);
            EXPECT_EQ(record, nullptr);
            EXPECT_LE(delay, 0.0f);
            EXPECT_FALSE(visibleOnly);
            posted.push_back({object, code});
            return 1;
        };
    }
    void TearDown() override
    {
        // Clearing here also covers tests that leave their objects listed, or that stop early on a
        // failed assertion. The objects are locals of the test and gone by now, so the nodes must
        // not be walked again.
        CMListBase::Clear(&gLevelDataObjects.objects);
        levelObjectsPostEvent = saved;
    }
    // A failed ASSERT returns from Add only; the calling test goes on.
    void Add(GUIDrawObject* object) { ASSERT_TRUE(CMListBase::PushBack(&gLevelDataObjects.objects, object)); }

    // Static because the hook is a plain function pointer, so the lambda stored in it can capture
    // nothing. SetUp empties it for each test.
    static inline std::vector<std::pair<GUIDrawObject*, uint32_t>> posted;
    uint8_t (*saved)(GUIDrawObject*, uint32_t, void*, float, bool) = nullptr;
};

TEST_F(LevelDataObjectsTest, FindAndCollectByNameWithinTheLimit)
{
    GUIText timer("HudTimer"), score("HudScore"), map("Map"), hud("hud");
    for (GUIDrawObject* o : {&timer, &score, &map, &hud})
        Add(o);
    EXPECT_EQ(LevelData_FindByName(&gLevelDataObjects, "MAP"), &map);
    // Finding compares whole names: "HudTimer" and "HudScore" come earlier and contain the text,
    // yet the fourth object is the answer.
    EXPECT_EQ(LevelData_FindByName(&gLevelDataObjects, "Hud"), &hud);
    EXPECT_EQ(LevelData_FindByName(&gLevelDataObjects, "Compass"), nullptr);

    GUIDrawObject* out[4] = {};
    // Each row gives the text, the limit and the objects expected in list order. With "hud" and a
    // limit of 2, the walk ends after timer and score and never reaches the third match. Empty
    // text is contained in every name, and a zero or negative limit stores nothing.
    const struct {
        const char* text;
        int32_t max;
        std::vector<GUIDrawObject*> want;
    } cases[] = {
        {"HUD", 4, {&timer, &score, &hud}},
        {"hud", 2, {&timer, &score}},
        {"score", 4, {&score}},
        {"Compass", 4, {}},
        {"", 4, {&timer, &score, &map, &hud}},
        {"hud", 0, {}},
        {"hud", -3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
        // The array is reset for each row so that pointers from the row before cannot hide a
        // missing or surplus write.
        std::fill(std::begin(out), std::end(out), nullptr);
        const int32_t n = LevelData_CollectByName(&gLevelDataObjects, c.text, out, c.max);
        EXPECT_EQ(std::vector<GUIDrawObject*>(out, out + n), c.want);
        for (int32_t i = n; i < 4; ++i)
            EXPECT_EQ(out[i], nullptr) << "written past the count at " << i;
    }
    EXPECT_EQ(LevelData_CollectByName(&gLevelDataObjects, nullptr, out, 4), 0);
    EXPECT_EQ(LevelData_CollectByName(&gLevelDataObjects, "hud", nullptr, 4), 0);
}

// Three nodes go in but only two events come out: the node without an object is unlinked and freed
// like the others, with nothing to post to.
TEST_F(LevelDataObjectsTest, ReleasingTheListPostsTheReleaseEventToEachObjectInOrder)
{
    GUIText a("A"), b("B");
    Add(&a);
    Add(nullptr);
    Add(&b);
    LevelObjects_ReleaseList();
    // This must be an ASSERT, since the next lines index into posted.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], std::make_pair(static_cast<GUIDrawObject*>(&a), kLevelObjectReleaseEvent));
    EXPECT_EQ(posted[1], std::make_pair(static_cast<GUIDrawObject*>(&b), kLevelObjectReleaseEvent));
    // First, last and count are updated separately during the release, so each is checked.
    EXPECT_EQ(gLevelDataObjects.objects.first, nullptr);
    EXPECT_EQ(gLevelDataObjects.objects.last, nullptr);
    EXPECT_EQ(gLevelDataObjects.objects.count, 0u);
    posted.clear();
    LevelObjects_ReleaseList(); // an empty list posts nothing
    EXPECT_TRUE(posted.empty());
}

// ---- class containers

struct Sign {
    char name[32];
};

// A helper whose objects sit in a vector. NextObject hands out addresses inside it, so signs must
// not grow once a result is being compared.
class SignHelper : public EdClassInterface {
public:
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(signs, current); }
    std::vector<Sign> signs;
};

TEST(ContainerLookups, ObjectsAreWalkedInTheHelpersOrderAndNamedByTheClass)
{
    ed::test::RegistryScope scope;
    SignHelper helper;
    EdClassRecord* record = EdClassRegistry_AddClass(scope.get(), "Sign", &helper, 0, nullptr, nullptr, 1.0f);
    ASSERT_NE(record, nullptr);
    // The container lookups read names through classRecord, so it has to point at this class
    // before any of them runs.
    helper.classRecord = record;
    // The 0 and 32 agree with Sign, whose name is a 32-byte array at the very start. ED_REF_NAME
    // makes this the property the lookups read as the object's name.
    EdRef name(scope.get(), "String", "Name", 0, 32, ED_REF_NAME);
    EdClass_AddProperty(record, &name);
    for (const char* n : {"NorthGate", "SouthGate", "Well", "northgate"}) {
        Sign s{};
        // The longest name here has nine characters, so it fits the 32 bytes together with its
        // terminator.
        std::strcpy(s.name, n);
        helper.signs.push_back(s);
    }

    // "NorthGate" and "northgate" are equal when case is ignored, so the one at index 0 wins over
    // the one at index 3.
    EXPECT_EQ(Container_FindByName(&helper, "NORTHGATE"), &helper.signs[0]);
    EXPECT_EQ(Container_FindByName(&helper, "well"), &helper.signs[2]);
    // Part of a name is not enough for the finder, although the collector below accepts the same
    // text.
    EXPECT_EQ(Container_FindByName(&helper, "Gate"), nullptr);
    EXPECT_EQ(Container_FindByName(&helper, nullptr), nullptr);
    EXPECT_EQ(Container_FindByName(nullptr, "Well"), nullptr);

    void* out[3] = {};
    // Indexes 0, 1 and 3 contain "gate" and are packed into out without a gap for "Well".
    EXPECT_EQ(Container_CollectByName(&helper, "gate", out, 3), 3);
    EXPECT_EQ(out[0], &helper.signs[0]);
    EXPECT_EQ(out[1], &helper.signs[1]);
    EXPECT_EQ(out[2], &helper.signs[3]);
    // The array has exactly as many entries as the limit, while three signs match; the walk must
    // stop after the second.
    void* two[2] = {};
    EXPECT_EQ(Container_CollectByName(&helper, "gate", two, 2), 2);
    EXPECT_EQ(Container_CollectByName(&helper, "Tower", out, 3), 0);
    EXPECT_EQ(Container_CollectByName(&helper, "gate", out, 0), 0);

    // A class without a name member names nothing.
    SignHelper nameless;
    // The signs are the same as before, so the only difference is that this class never gets a
    // name property.
    nameless.signs = helper.signs;
    nameless.classRecord = EdClassRegistry_AddClass(scope.get(), "Plain", &nameless, 0, nullptr, nullptr, 1.0f);
    EXPECT_EQ(Container_FindByName(&nameless, "Well"), nullptr);
    // Empty text would match any name that was read, so a result of 0 shows that no name was read
    // at all.
    EXPECT_EQ(Container_CollectByName(&nameless, "", out, 3), 0);
}

// ---- scene table slots

class SceneSlotAccessors : public ::testing::Test {
protected:
    // Slot 2 has a scene and slot 7 is taken but has none; the remaining slots stay as a new
    // LevelEditor leaves them.
    void SetUp() override
    {
        table = std::make_unique<LevelEditor>();
        scene = std::make_unique<RyGScene>();
        table->slots[2].state = kSceneSlotScene;
        table->slots[2].scene = AsScene(scene.get());
        table->slots[7].state = kSceneSlotReserved; // named, no scene yet
    }
    // Work areas outlive the table and scene they were made for. Without this, a later test whose
    // table and scene landed at the same addresses would be handed the old area with its old
    // contents.
    void TearDown() override { SceneTable_ReleaseCutsceneWorkAreas(); }
    static RYSCENE* AsScene(RyGScene* s) { return reinterpret_cast<RYSCENE*>(s); }

    std::unique_ptr<LevelEditor> table;
    std::unique_ptr<RyGScene> scene;
};

TEST_F(SceneSlotAccessors, SlotWordAndLightingDataForEachIndex)
{
    RySceneLightSet lights;
    // Valid indexes run from 0 to 119, so -1 and 120 are the nearest values outside on either
    // side.
    const struct {
        int32_t index;
        RYSCENE* word;
    } words[] = {{2, AsScene(scene.get())}, {7, nullptr}, {0, nullptr}, {-1, nullptr}, {120, nullptr}};
    for (const auto& c : words)
        EXPECT_EQ(SceneTable_GetSlotWord(table.get(), c.index), c.word) << c.index;
    EXPECT_EQ(SceneTable_GetSlotWord(nullptr, 2), nullptr);

    EXPECT_EQ(SceneTable_HasLightingData(table.get(), 2), 0); // no light set
    scene->lights = &lights;
    EXPECT_EQ(SceneTable_HasLightingData(table.get(), 2), 0); // an empty one
    // Setting the count alone is enough, because the accessor reads no light.
    lights.lights.count = 3;
    EXPECT_EQ(SceneTable_HasLightingData(table.get(), 2), 1);
    for (int32_t index : {7, 0, -1, 120})
        EXPECT_EQ(SceneTable_HasLightingData(table.get(), index), 0) << index;
    EXPECT_EQ(SceneTable_HasLightingData(nullptr, 2), 0);
    // The light set is a local that ends with this test, while the scene lives on in the fixture,
    // so the pointer is dropped first.
    scene->lights = nullptr;
}

TEST_F(SceneSlotAccessors, TheCutsceneWorkAreaIsMadeOnceZeroedAndAligned)
{
    uint8_t* area = SceneTable_GetCutsceneWorkArea(table.get(), 2);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(area) % 16, 0u);
    for (uint32_t i = 0; i < kCutsceneWorkAreaBytes; ++i)
        ASSERT_EQ(area[i], 0) << i;
    // The first and last bytes are marked: the first shows below that a repeated call returns the
    // area without zeroing it again, and the last lies at the far end of the block.
    area[0] = 0x5A;
    area[kCutsceneWorkAreaBytes - 1] = 0xA5; // the whole block is the caller's
    EXPECT_EQ(SceneTable_GetCutsceneWorkArea(table.get(), 2), area);
    EXPECT_EQ(area[0], 0x5A);

    for (int32_t index : {7, 0, -1, 120})
        EXPECT_EQ(SceneTable_GetCutsceneWorkArea(table.get(), index), nullptr) << index;
    EXPECT_EQ(SceneTable_GetCutsceneWorkArea(nullptr, 2), nullptr);

    // Another scene in the slot gets a fresh area.
    auto other = std::make_unique<RyGScene>();
    // The first scene is still alive in the fixture, so the second is sure to have another
    // address. That matters because a change of scene is recognised by address alone.
    table->slots[2].scene = AsScene(other.get());
    uint8_t* fresh = SceneTable_GetCutsceneWorkArea(table.get(), 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[0], 0);
    EXPECT_EQ(fresh[kCutsceneWorkAreaBytes - 1], 0);

    // Released, the next use starts zeroed again; another table's release
    // leaves this one's area alone.
    fresh[5] = 9;
    auto stranger = std::make_unique<LevelEditor>();
    // The index is the same but the entry records a different table, so the call returns before
    // freeing anything and the 9 written above survives.
    SceneTable_ReleaseCutsceneWorkArea(stranger.get(), 2);
    EXPECT_EQ(SceneTable_GetCutsceneWorkArea(table.get(), 2)[5], 9);
    SceneTable_ReleaseCutsceneWorkArea(table.get(), 2);
    // Indexes outside the table are ignored, so these two calls must not touch any entry.
    SceneTable_ReleaseCutsceneWorkArea(table.get(), -1);
    SceneTable_ReleaseCutsceneWorkArea(table.get(), 120);
    // The byte was 9 before the release; reading 0 shows that a new zeroed area was made.
    EXPECT_EQ(SceneTable_GetCutsceneWorkArea(table.get(), 2)[5], 0);
}

// ---- leaving lists and registrations

class CountedThing : public BaseThing {
public:
    const char* GetName() const override { return "CountedThing"; }
};

int32_t Registrations(const ThingRegistrationList& list, const BaseThing* thing)
{
    int32_t n = 0;
    for (const ThingRegistrationNode* node = list.first; node; node = node->next)
        n += node->registration->thing == thing;
    return n;
}

TEST(ObjectRegistry, UnregisteringTakesEveryRegistrationAndTheOwnersLink)
{
    // Unregister reaches the manager through the global, which has to refer to the local manager
    // during the block; the earlier value is put back once that manager is gone.
    LevelContainerManager* saved = gLevelContainerManager;
    {
        LevelContainerManager manager;
        LevelContainer level("Level", nullptr);
        // Declared after the manager and the level, so both things are destroyed before either of
        // them.
        CountedThing leaving, staying;
        LevelContainer::AddThing(&level, &leaving);
        LevelContainer::AddThing(&level, &staying);
        const int32_t ids[] = {10, 20, 30};
        // Each thing is registered once per id, which makes six process registrations; the three
        // of staying must remain.
        for (int32_t id : ids) {
            ASSERT_TRUE(manager.AddProcessThing(&leaving, &id, 0));
            ASSERT_TRUE(manager.AddProcessThing(&staying, &id, 0));
        }
        // Stage 8 appears twice, so each thing has two registrations in one list, and removal may
        // not stop at the first one found.
        for (int32_t stage : {0, 4, 8, 8}) {
            ASSERT_TRUE(manager.AddRenderThing(&leaving, &stage, &ids[0], 0));
            ASSERT_TRUE(manager.AddRenderThing(&staying, &stage, &ids[1], 0));
        }

        ObjectRegistry_Unregister(&level, &leaving);
        EXPECT_EQ(Registrations(manager.process, &leaving), 0);
        EXPECT_EQ(Registrations(manager.process, &staying), 3);
        EXPECT_EQ(manager.process.count, 3u);
        // Comparing the count with staying's own registrations shows that no other node is left: 1
        // each at stages 0 and 4, 2 at stage 8, and 0 elsewhere.
        for (int stage = 0; stage < kRenderStageCount; ++stage) {
            EXPECT_EQ(Registrations(manager.render[stage], &leaving), 0) << stage;
            EXPECT_EQ(manager.render[stage].count, uint32_t(Registrations(manager.render[stage], &staying)));
        }
        EXPECT_EQ(manager.render[8].count, 2u);
        EXPECT_EQ(leaving.owner, nullptr);
        EXPECT_EQ(level.things.First(), &staying);
        EXPECT_EQ(level.things.count, 1u);

        // Without an owner the thing's own container is used; a thing listed
        // nowhere is left as it is.
        ObjectRegistry_Unregister(nullptr, &staying);
        EXPECT_EQ(level.things.count, 0u);
        EXPECT_EQ(staying.owner, nullptr);
        EXPECT_EQ(manager.process.count, 0u);
        // A second call with the level given finds no link to staying, so Unlink is not reached
        // and the count stays at 0 instead of dropping further.
        ObjectRegistry_Unregister(&level, &staying);
        EXPECT_EQ(level.things.count, 0u);
    }
    gLevelContainerManager = saved;
}

TEST(LevelObjectDetach, LeavesTheOwnerTellsTheClassSystemAndMarksTheChildren)
{
    // Static so the captureless lambda can reach it, and therefore cleared before use in case the
    // test runs more than once.
    static std::vector<DetachableObject*> told;
    told.clear();
    DetachOwner owner{};
    RyListInit(&owner.objects);
    owner.detached = [](DetachOwner* o, DetachableObject* object) {
        EXPECT_FALSE(RyListContains(&o->objects, &object->link)); // told after it left
        told.push_back(object);
    };
    DetachableObject parent{}, other{}, children[2]{};
    RyListInit(&parent.children);
    RyListInsertAfter(&owner.objects, &parent.link, nullptr);
    RyListInsertAfter(&owner.objects, &other.link, nullptr);
    for (DetachableObject& c : children) {
        // Bit 0 is set beforehand to show that marking adds to the flags: 1 becomes 1 | 2 | 4 = 7.
        c.flags = 1u << 0;
        RyListInsertAfter(&parent.children, &c.childLink, nullptr);
    }

    LevelObject_Detach(&owner, &parent);
    EXPECT_EQ(RyListCount(&owner.objects), 1);
    EXPECT_EQ(RyListFirst(&owner.objects), &other.link);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], &parent);
    for (const DetachableObject& c : children)
        EXPECT_EQ(c.flags, (1u << 0) | kDetachDeleteFirst | kDetachDeleteSecond);
    // Only the children are marked; the detached object's own flags stay as they were.
    EXPECT_EQ(parent.flags, 0u);
    EXPECT_EQ(RyListCount(&parent.children), 2); // still its children

    // An object not in the owner's list: the list is unchanged, the class
    // system still hears of it.
    DetachableObject stray{};
    // Detach walks the children even of an object its owner does not list, so the empty list has
    // to be initialised as well.
    RyListInit(&stray.children);
    LevelObject_Detach(&owner, &stray);
    EXPECT_EQ(RyListCount(&owner.objects), 1);
    EXPECT_EQ(told.size(), 2u);
}

// Two records share one helper with another between them, so clearing must go on past the first
// hit and leave the middle record alone.
TEST(ClassRecords, ClearingAnOwnerForgetsItInEveryRecordThatNamesIt)
{
    ed::test::RegistryScope scope;
    EdClassInterface going, staying;
    EdClassRecord* a = EdClassRegistry_AddClass(scope.get(), "A", &going, 0, nullptr, nullptr, 1.0f);
    EdClassRecord* b = EdClassRegistry_AddClass(scope.get(), "B", &staying, 0, nullptr, nullptr, 1.0f);
    EdClassRecord* c = EdClassRegistry_AddClass(scope.get(), "C", &going, 0, nullptr, nullptr, 1.0f);
    ASSERT_TRUE(a && b && c);
    ClassRecords_ClearOwner(scope.get(), &going);
    EXPECT_EQ(a->helper, nullptr);
    EXPECT_EQ(b->helper, &staying);
    EXPECT_EQ(c->helper, nullptr);
    // A null owner or a null registry returns at once, and the record that still has a helper
    // keeps it.
    ClassRecords_ClearOwner(scope.get(), nullptr);
    EXPECT_EQ(b->helper, &staying);
    ClassRecords_ClearOwner(nullptr, &staying);
    EXPECT_EQ(b->helper, &staying);
}

} // namespace
