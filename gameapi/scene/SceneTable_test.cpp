/*
 * Tests the level editor's scene slot table by adding, removing, showing and looking up slots and
 * then reading the slots back. The fixture hooks three observers to the global editor and
 * framework: a watcher, a thing in the global container and an event listener. Each writes down
 * what it is told, so a test can check both the stored slot and who heard of the change. Scenes
 * and instances are made-up pointer values that the tests compare but do not follow.
 */
#include "gameapi/levels/LevelEditor.h"

#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps slot numbers in the order of the calls, duplicates and the -1 of a failed add included.
class Watcher : public BaseEditor {
public:
    void SceneAdded(int32_t slot) override { added.push_back(slot); }
    void SceneRemoved(int32_t slot) override { removed.push_back(slot); }
    std::vector<int32_t> added, removed;
};

class Notices : public IFrameworkEventListener {
public:
    Notices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        types.push_back(type);
        // The type decides which event structure the pointer may be cast to, so each cast stays
        // behind its own type check.
        if (type == kEventSceneTableChanged)
            inUse = static_cast<FrameworkEventSceneData*>(event)->inUse;
        if (type == kEventSceneVisibility)
            visibilitySlot = static_cast<FrameworkEventDataSceneVisibility*>(event)->slot;
        return 1;
    }
    int Count(uint32_t type) const
    {
        int n = 0;
        // The comparison adds 0 or 1.
        for (uint32_t t : types)
            n += t == type;
        return n;
    }
    std::vector<uint32_t> types;
    // Starts at -1 so that a count of 0 from a real notice can be told from no notice at all.
    int32_t inUse = -1;
    SceneSlot* visibilitySlot = nullptr;
};

class SceneTable : public FrameworkTest {
protected:
    // The base set-up comes first because the lines after it work on framework.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        framework->levelContainers.globalContainer = &global;
        gLevelEditor.watchers.Append(&watcher);
        LevelContainer::AddThing(&global, &thing);
        CMListBase::PushBack(&framework->listeners, &notices);
    }
    // gLevelEditor outlives the fixture, so the watcher must leave its list before the member is
    // destroyed. The pointer to the global container is cleared for the same reason.
    void TearDown() override
    {
        gLevelEditor.watchers.Unlink(&watcher);
        framework->levelContainers.globalContainer = nullptr;
        FrameworkTest::TearDown();
    }
    // Gives distinct non-null values for comparing, such as 0x200 for Scene(2); they must not be
    // dereferenced.
    static RYSCENE* Scene(uintptr_t n) { return reinterpret_cast<RYSCENE*>(n * 0x100); }

    // Declared first and so destroyed last, after the thing that was added to it.
    LevelContainer global{"Global", nullptr};
    Watcher watcher;
    RecordingThing thing;
    Notices notices;
};

// The second add replaces scene and path but keeps the first spelling of the name and does not
// raise the count. The observers still hear of it as an add, hence two entries for slot 0.
TEST_F(SceneTable, AddingOneNameTwiceReusesTheFirstSlot)
{
    SceneAddRequest request;
    request.name = "Castle";
    request.path = "levels\\castle.gsc";
    request.scene = Scene(1);
    request.flags = kSceneSlotActive;
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    request.name = "CASTLE"; // compared without regard to case
    request.scene = Scene(2);
    request.path = "levels\\castle2.gsc";
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    const SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, 0);
    EXPECT_EQ(slot->scene, Scene(2));
    EXPECT_STREQ(slot->path, "levels\\castle2.gsc");
    EXPECT_STREQ(slot->name, "Castle");
    EXPECT_EQ(slot->state, kSceneSlotScene);
    EXPECT_EQ(slot->container, &global); // null in the request: the global container
    EXPECT_EQ(slot->nameHash, RyStrHash("Castle"));
    EXPECT_EQ(gLevelEditor.slotsInUse, 1);
    EXPECT_EQ(watcher.added, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(thing.events, (std::vector<uint32_t>{kEventSceneAdded, kEventSceneAdded}));
    EXPECT_EQ(notices.Count(kEventSceneTableChanged), 2);
    EXPECT_EQ(notices.inUse, 1);
}

TEST_F(SceneTable, AnAddWithoutANameIsNamedFromThePathAndTheCounter)
{
    SceneAddRequest request;
    request.path = "gui\\scenes\\menu.gsc";
    request.scene = Scene(1);
    FrameworkContextRecord context{1, -7, 0};
    request.context = &context;
    const int32_t first = SceneTable_AddScene(&gLevelEditor, &request);
    // The same record goes with both adds, so afterwards it holds the slot of the second one.
    const int32_t second = SceneTable_AddScene(&gLevelEditor, &request);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(context.sceneSlot, 1); // the table writes its slot number
    const std::string a = gLevelEditor.slots[0].name, b = gLevelEditor.slots[1].name;
    // rfind from position 0 can match at the start alone, which makes this a prefix test.
    ASSERT_EQ(a.rfind("menu", 0), 0u) << a;
    ASSERT_EQ(b.rfind("menu", 0), 0u) << b;
    // Skips the four letters of "menu" and compares the numbers after them. The counter may start
    // anywhere, so the test asks for a difference of one and not for fixed values.
    EXPECT_EQ(std::stoul(b.substr(4)), std::stoul(a.substr(4)) + 1);
    EXPECT_EQ(gLevelEditor.slotsInUse, 2);
}

// An add with neither scene nor instance reserves the slot. A later scene under that name lands in
// the same slot, yet the state stays reserved.
TEST_F(SceneTable, AReservedSlotKeepsItsStateAndAnInstanceTakesState3)
{
    SceneAddRequest request;
    request.name = "Later";
    request.path = "a.gsc";
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    EXPECT_EQ(gLevelEditor.slots[0].state, kSceneSlotReserved);
    request.scene = Scene(3);
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    EXPECT_EQ(gLevelEditor.slots[0].state, kSceneSlotReserved);

    SceneAddRequest instance;
    instance.name = "Inst";
    instance.path = "b.gsc";
    instance.instance = reinterpret_cast<SceneInstance*>(0x40);
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &instance), 1);
    EXPECT_EQ(gLevelEditor.slots[1].state, kSceneSlotInstance);
    // A scene under an instance's name does not take the instance slot.
    instance.instance = nullptr;
    instance.scene = Scene(4);
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &instance), 2);
}

TEST_F(SceneTable, AFullTableAnswersMinus1AndStillTellsTheWatchers)
{
    SceneAddRequest request;
    request.path = "x.gsc";
    request.scene = Scene(1);
    // The request has no name, so each add gets a generated one and takes a new slot; a fixed name
    // would reuse slot 0.
    for (int i = 0; i < kSceneSlotCount; ++i)
        ASSERT_EQ(SceneTable_AddScene(&gLevelEditor, &request), i);
    // Drops what filling the table recorded, so the checks below see the failed add alone.
    watcher.added.clear();
    thing.events.clear();
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), -1);
    EXPECT_EQ(watcher.added, std::vector<int32_t>{-1});
    EXPECT_EQ(thing.events, std::vector<uint32_t>{kEventSceneAdded});
    EXPECT_EQ(gLevelEditor.slotsInUse, kSceneSlotCount);
}

TEST_F(SceneTable, LongNamesAndPathsAreCut)
{
    const std::string name(200, 'n'), path(300, 'p');
    SceneAddRequest request;
    request.name = name.c_str();
    request.path = path.c_str();
    request.scene = Scene(1);
    ASSERT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    EXPECT_EQ(std::strlen(gLevelEditor.slots[0].name), 63u);
    EXPECT_EQ(std::strlen(gLevelEditor.slots[0].path), 127u);
}

// Slot 4 holds no scene here: visibility is a flag on the slot itself. A notice goes out when the
// flag changes, so the repeated 1 is silent and the 2, which hides the slot, sends the second.
TEST_F(SceneTable, SettingASlotVisibleTwiceSendsOneNotice)
{
    SceneTable_SetVisible(&gLevelEditor, 4, 1);
    SceneTable_SetVisible(&gLevelEditor, 4, 1);
    EXPECT_EQ(notices.Count(kEventSceneVisibility), 1);
    EXPECT_EQ(notices.visibilitySlot, &gLevelEditor.slots[4]);
    EXPECT_NE(gLevelEditor.slots[4].flags & kSceneSlotVisible, 0u);
    SceneTable_SetVisible(&gLevelEditor, 4, 2); // only 1 means visible
    EXPECT_EQ(gLevelEditor.slots[4].flags & kSceneSlotVisible, 0u);
    EXPECT_EQ(notices.Count(kEventSceneVisibility), 2);
    // 120 is the first index past the table and 119 the last valid one, as the lookups below show.
    SceneTable_SetVisible(&gLevelEditor, 120, 1);
    EXPECT_EQ(notices.Count(kEventSceneVisibility), 2);
    EXPECT_EQ(SceneTable_GetSlotState(&gLevelEditor, 120), nullptr);
    EXPECT_EQ(SceneTable_GetSlotState(&gLevelEditor, 119), &gLevelEditor.slots[119]);
}

TEST_F(SceneTable, ARemoveClearsTheSlotAndSendsOneTableNotice)
{
    SceneAddRequest request;
    request.name = "Gone";
    request.path = "gone.gsc";
    request.scene = Scene(1);
    request.flags = kSceneSlotActive | kSceneSlotVisible;
    ASSERT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    // Forgets the notices of the add, so that the counts below belong to the remove.
    notices.types.clear();
    thing.events.clear();

    FrameworkContextRecord context{1, -1, 0};
    SceneTable_RemoveScene(&gLevelEditor, 0, &context);
    const SceneSlot& slot = gLevelEditor.slots[0];
    EXPECT_EQ(slot.state, kSceneSlotFree);
    EXPECT_EQ(slot.name[0], 0);
    EXPECT_EQ(slot.path[0], 0);
    EXPECT_EQ(slot.scene, nullptr);
    EXPECT_EQ(slot.container, nullptr);
    EXPECT_EQ(slot.flags, 0u);
    EXPECT_EQ(slot.resource.resource, nullptr);
    EXPECT_EQ(gLevelEditor.slotsInUse, 0);
    EXPECT_EQ(context.sceneSlot, 0);
    EXPECT_EQ(watcher.removed, std::vector<int32_t>{0});
    EXPECT_EQ(thing.events, std::vector<uint32_t>{kEventSceneRemoving});
    EXPECT_EQ(notices.Count(kEventSceneTableChanged), 1);

    // Removing a free slot or one past the table counts nothing out.
    SceneTable_RemoveScene(&gLevelEditor, 0, nullptr);
    SceneTable_RemoveScene(&gLevelEditor, 500, nullptr);
    EXPECT_EQ(gLevelEditor.slotsInUse, 0);
    // A removed name is not found again by name.
    request.name = "Gone";
    EXPECT_EQ(SceneTable_AddScene(&gLevelEditor, &request), 0);
    // The count rising from 0 to 1 shows that the name was entered as new.
    EXPECT_EQ(gLevelEditor.slotsInUse, 1);
}

} // namespace
