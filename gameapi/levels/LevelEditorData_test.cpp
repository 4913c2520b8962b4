// Level-editor data: slots reserved and announced, the layer order, each
// editor's own section, the resource list in both directions and quiet
// nested loads, over editor streams written by the test.
#include "gameapi/levels/LevelEditorData.h"

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes an editor stream of the version into memory.
std::string Stream(int32_t version, const std::function<void(EdStream&)>& body)
{
    // A zeroed 64 KiB buffer (1 << 16 bytes) backs the file, so the whole test stream has to fit
    // in it.
    std::vector<uint8_t> memory(1 << 16);
    const uint32_t handle = RyFileMemOpen(memory.data(), uint32_t(memory.size()), 1);
    EXPECT_NE(handle, 0u);
    int64_t size = 0;
    {
        EdFileOutputStream out(handle, false);
        // The version goes first because the reader needs it before any section: it decides
        // whether resources and animations are looked for.
        out.BeginChunk("StreamInfo");
        out.Write(&version, 4, 1);
        out.EndChunk();
        body(out);
        // The position after the last chunk is the stream's length. It is taken while the file is
        // still open, and the unused rest of the buffer is cut off below.
        size = RyFileGetPos(handle);
    }
    RyFileClose(handle);
    // Built with an explicit length, since the binary data holds zero bytes that would end a C
    // string.
    return std::string(reinterpret_cast<char*>(memory.data()), size_t(size));
}

// An "Editors" section whose one editor chunk holds a word.
void Editors(EdStream& s, const char* editor, uint32_t word)
{
    // The count covers both chunks. Putting the unclaimed one first shows that an unknown editor's
    // data is passed over and the next editor still reads its own word.
    s.BeginChunk("Editors");
    int32_t count = 2;
    s.Write(&count, 4, 1);
    s.BeginChunk("Nobody"); // no watcher claims it
    s.Write(&word, 4, 1);
    s.EndChunk();
    s.BeginChunk(editor);
    s.Write(&word, 4, 1);
    s.EndChunk();
    s.EndChunk();
}

// Keeps the types of the events it receives in order of arrival, so that tests can check both
// which notices were sent and when.
class Notices : public IFrameworkEventListener {
public:
    Notices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

// An editor that reads the word of its section.
class WordEditor : public BaseEditor {
public:
    // The pointer is borrowed: the recorder must outlive the editor, which holds in the fixture
    // because it is declared first.
    explicit WordEditor(Notices* notices) : notices_(notices) {}
    const char* GetEditorName() override { return "Alpha"; }
    void LoadSection(void* r) override
    {
        auto* record = static_cast<LevelEditorLoadRecord*>(r);
        uint32_t word = 0;
        record->stream->Read(&word, 4, 1);
        words.push_back(word);
        flags.push_back(record->flags);
        // Copies the whole history at the moment the section is read, so a test can later tell
        // which notices came before the layer and which after.
        noticesBefore.push_back(notices_->types);
    }
    std::vector<uint32_t> words, flags;
    std::vector<std::vector<uint32_t>> noticesBefore;

private:
    Notices* notices_;
};

// Hooks a recorder and one editor into the global level editor and swaps in a private group name
// table. All of these are globals, so whatever SetUp links or replaces, TearDown has to unlink or
// restore before the members are destroyed.
class LevelEditorDataTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown, because the lines between use the
        // framework.
        FrameworkTest::SetUp();
        framework->levelContainers.globalContainer = &global;
        CMListBase::PushBack(&framework->listeners, &notices);
        gLevelEditor.watchers.Append(&editor);
        gLevelEditor.nestedLoad = 0;
        gLevelEditor.lastLoaded = -1;
        savedNames = gEdClassRegistry.groupNames;
        savedCount = gEdClassRegistry.groupCount;
        // Zeroed names with a count of 1 give a single unnamed layer, which is what a test gets
        // unless it calls Layers.
        std::memset(groups, 0, sizeof groups);
        gEdClassRegistry.groupNames = groups;
        gEdClassRegistry.groupCount = 1;
    }
    void TearDown() override
    {
        gEdClassRegistry.groupNames = savedNames;
        gEdClassRegistry.groupCount = savedCount;
        gLevelEditor.watchers.Unlink(&editor);
        gLevelEditor.nestedLoad = 0;
        framework->levelContainers.globalContainer = nullptr;
        FrameworkTest::TearDown();
    }
    // The copy stops one byte short of each name's size and relies on the zeroed table for the
    // terminator. The table has room for 20 names.
    void Layers(std::initializer_list<const char*> names)
    {
        int32_t i = 0;
        for (const char* n : names)
            std::strncpy(groups[i++], n, ED_GROUP_NAME_BYTES - 1);
        gEdClassRegistry.groupCount = i;
    }
    // The source points into the strings, so the blocks must live until the load returns. An empty
    // string becomes a null address, the form of an absent layer.
    int32_t Load(const std::vector<std::string>& blocks, int32_t slot = 0, FrameworkContextRecord* context = nullptr)
    {
        LevelEditorDataSource source;
        source.slot = slot;
        source.path = "levels\\town\\town.led";
        for (const std::string& b : blocks)
            source.layers.push_back({uint32_t(b.size()), b.empty() ? nullptr : b.data()});
        // A load yields a slot number or -1, so -2 would remain only if the output were not
        // written.
        int32_t out = -2;
        const int32_t used = LevelEditorData_Load(&gLevelEditor, &source, nullptr, context, 0, 0, &out);
        EXPECT_EQ(out, used);
        return used;
    }
    int Count(uint32_t type) const
    {
        int n = 0;
        // Each comparison adds 0 or 1.
        for (uint32_t t : notices.types)
            n += t == type;
        return n;
    }

    LevelContainer global{"Global", nullptr};
    Notices notices;
    WordEditor editor{&notices};
    char groups[20][ED_GROUP_NAME_BYTES];
    char (*savedNames)[ED_GROUP_NAME_BYTES] = nullptr;
    int32_t savedCount = 0;
};

// Follows one block through a reserving load, then loads it twice more into the same slot with a
// context of its own.
TEST_F(LevelEditorDataTest, SlotZeroReservesANamedSlotAndAnnouncesItBeforeTheLayers)
{
    const std::string block = Stream(20, [](EdStream& s) {
        s.BeginChunk("FileInfo");
        uint32_t info = 0xABCD;
        s.Write(&info, 4, 1);
        s.EndChunk();
        s.BeginChunk("Settings");
        s.EndChunk();
        // The chunk is named "ALPHA" while the editor calls itself "Alpha", so the match has to
        // ignore case.
        Editors(s, "ALPHA", 7);
    });
    SceneAddRequest first; // slot 0 taken, so the reserved slot can be given back (0 reserves)
    first.name = "First";
    first.path = "levels\\first.gsc";
    ASSERT_EQ(SceneTable_AddScene(&gLevelEditor, &first), 0);
    // Adding the first scene may have sent notices of its own; they must not count towards this
    // load.
    notices.types.clear();
    const int32_t slot = Load({block});
    ASSERT_GE(slot, 0);
    // The source has no scene name, so the slot is named after the file: levels\town\town.led
    // gives "town".
    EXPECT_STREQ(gLevelEditor.slots[slot].name, "town");
    EXPECT_EQ(gLevelEditor.slots[slot].state, kSceneSlotReserved);
    EXPECT_EQ(gLevelEditor.lastLoaded, slot);
    ASSERT_EQ(editor.words, (std::vector<uint32_t>{7}));
    // The sections are read with 256, whatever flags the caller gave, and 64 is added for the
    // editors: 320 in all.
    EXPECT_EQ(editor.flags[0], 256u | 64u);
    // The table notice and the begin notice came before the layer was read.
    const std::vector<uint32_t>& before = editor.noticesBefore[0];
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before[before.size() - 2], uint32_t(kEventSceneTableChanged));
    EXPECT_EQ(before.back(), uint32_t(kEventEditorDataLoadBegin));
    EXPECT_EQ(notices.types.back(), uint32_t(kEventSceneTableChanged));
    EXPECT_EQ(Count(kEventEditorDataLoadEnd), 1);
    // The reserved slot is the context record's: the file information is kept there.
    EXPECT_EQ(gLevelEditor.slots[slot].fileInfo, 0xABCDu);

    // A given slot with a context record naming another slot.
    FrameworkContextRecord record;
    // The context names slot 7 while the load uses another slot, so the value shows which of the
    // two receives the file information.
    record.sceneSlot = 7;
    EXPECT_EQ(Load({block}, slot, &record), slot);
    EXPECT_EQ(gLevelEditor.slots[7].fileInfo, 0xABCDu);
    // 120 is one past the last slot, the first value the range check has to turn away.
    record.sceneSlot = kSceneSlotCount; // out of the table: ignored
    EXPECT_EQ(Load({block}, slot, &record), slot);
}

TEST_F(LevelEditorDataTest, TheLightingLayerIsReadFirst)
{
    // The upper-case name also checks that the lighting layer is found without regard to case.
    Layers({"", "a", "b", "_LIGHTING", "c"});
    std::vector<std::string> blocks;
    for (uint32_t i = 0; i < 5; ++i)
        blocks.push_back(Stream(20, [i](EdStream& s) { Editors(s, "Alpha", i); }));
    blocks[2].clear(); // an absent block is skipped
    Load(blocks);
    // Each word is its layer's index. Swapping 0 and 3 gives the order 3 1 2 0 4, and the cleared
    // block 2 drops out, leaving 3 1 0 4.
    EXPECT_EQ(editor.words, (std::vector<uint32_t>{3, 1, 0, 4}));
}

TEST_F(LevelEditorDataTest, OldStreamsSkipTheirAnimationsAndCarryNoResourceList)
{
    Layers({"", "x"});
    auto old = [](int32_t version, uint32_t word) {
        return Stream(version, [version, word](EdStream& s) {
            // Mirrors the reader's limit: from version 10 on a stream carries a resource list,
            // here one with a folder and no entries.
            if (version >= 10) {
                s.BeginChunk("Resources");
                s.WriteString("folder");
                int32_t none = 0;
                s.Write(&none, 4, 1);
                s.EndChunk();
            }
            Editors(s, "Alpha", word);
            s.BeginChunk("Animations");
            uint32_t junk[4] = {1, 2, 3, 4};
            s.Write(junk, 4, 4);
            s.EndChunk();
        });
    };
    // A known starting value, so that the later check proves the folder was replaced by the list.
    std::strcpy(gFrameworkSceneFolder, "before");
    // Version 12 is the unnamed layer 0 and takes the animation branch. Version 9 is layer 1 and
    // doesn't; its animations stay unread at the end of its own stream, where they disturb
    // nothing.
    Load({old(12, 1), old(9, 2)});
    EXPECT_EQ(editor.words, (std::vector<uint32_t>{1, 2}));
    EXPECT_STREQ(gFrameworkSceneFolder, "folder"); // version 12 carries the list
    // The animation section of the first unnamed layer is skipped whole: the
    // same stream as the second layer and as a newer one reads the same.
    editor.words.clear();
    // Version 16 lies outside 9 to 14, so now even the unnamed layer leaves its animation section
    // alone, and the editor words must still come through.
    Load({old(16, 3), old(12, 4)});
    EXPECT_EQ(editor.words, (std::vector<uint32_t>{3, 4}));
}

// A nested load still reads its layers, but the begin and end events are left out. The table
// notices stay, since they are sent without regard to the nested flag.
TEST_F(LevelEditorDataTest, NestedLoadsSendOnlyTableNotices)
{
    gLevelEditor.nestedLoad = 1;
    Load({Stream(20, [](EdStream& s) { Editors(s, "Alpha", 5); })});
    EXPECT_EQ(editor.words, (std::vector<uint32_t>{5}));
    ASSERT_FALSE(notices.types.empty());
    for (uint32_t t : notices.types)
        EXPECT_EQ(t, uint32_t(kEventSceneTableChanged));
}

// The slots are marked as taken directly instead of being added one by one. The load must then
// give -1 through both the return value and the output, and leave before it reads the valid block.
TEST_F(LevelEditorDataTest, FullTableStopsTheLoad)
{
    for (SceneSlot& s : gLevelEditor.slots) {
        s.state = kSceneSlotScene;
        std::strcpy(s.name, "taken");
    }
    gLevelEditor.slotsInUse = kSceneSlotCount;
    EXPECT_EQ(Load({Stream(20, [](EdStream& s) { Editors(s, "Alpha", 5); })}), -1);
    EXPECT_TRUE(editor.words.empty());
}

// The managers of the placeable classes hear of a load around its layers.
class LoggingManager : public EdClassManager {
public:
    // Shares its log with the event listener below, so that manager calls and framework events
    // land in one sequence and can be compared by order.
    explicit LoggingManager(std::vector<std::string>* log) : log_(log) {}
    void BeginLoad(EdClassRecord* record) override { log_->push_back(std::string("begin ") + record->name); }
    void EndLoad(EdClassRecord* record) override { log_->push_back(std::string("end ") + record->name); }

private:
    std::vector<std::string>* log_;
};

class LoggingNotices : public IFrameworkEventListener {
public:
    explicit LoggingNotices(std::vector<std::string>* log) : IFrameworkEventListener(0xFFFFFFFF, 0), log_(log) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        // Other events, such as table notices, are left out so the log holds just the load's own
        // steps.
        if (type == kEventEditorDataLoadBegin || type == kEventEditorDataLoadEnd)
            log_->push_back(type == kEventEditorDataLoadBegin ? "load begins" : "load ends");
        return 1;
    }

private:
    std::vector<std::string>* log_;
};

// Registers four classes that cover the cases of the manager walk: two placeable classes sharing
// one manager, one class with a plain helper, and one placeable class whose manager is absent.
// Only the sharing pair should appear in the log.
class ClassManagerLoadTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        framework->levelContainers.globalContainer = &global;
        CMListBase::PushBack(&framework->listeners, &notices);
        gLevelEditor.nestedLoad = 0;
        EdClassRegistry* r = scope.get();
        // The order of this list matters, as the managers are called in registry order: Crate
        // comes before Barrel in the expected log.
        for (auto [name, helper] : {std::pair<const char*, EdClassInterface*>{"Crate", &crates}, {"Plain", &plain},
                                    {"Barrel", &barrels}, {"Guard", &guards}}) {
            EdClassRecord* record = EdClassRegistry_AddClass(r, name, helper, 0, nullptr, nullptr, 1.0f);
            ASSERT_NE(record, nullptr);
            helper->classRecord = record;
        }
        ASSERT_TRUE(LevelContainer_SetManager(&global, kManagerKine, &kine));
        // The guards' manager index has no manager in the container.
    }
    void TearDown() override
    {
        framework->levelContainers.globalContainer = nullptr;
        FrameworkTest::TearDown();
    }
    void Load(LevelContainer* container)
    {
        const std::string block = Stream(20, [](EdStream& s) { Editors(s, "Alpha", 1); });
        LevelEditorDataSource source;
        source.path = "levels\town\town.led";
        source.layers.push_back({uint32_t(block.size()), block.data()});
        // The output pointer is null here, which a load accepts.
        LevelEditorData_Load(&gLevelEditor, &source, container, nullptr, 0, 0, nullptr);
    }

    ed::test::RegistryScope scope;
    // Declared before the listener and the manager, which keep pointers to it, so it is destroyed
    // after them.
    std::vector<std::string> log;
    LevelContainer global{"Global", nullptr};
    LoggingNotices notices{&log};
    LoggingManager kine{&log};
    EdPlaceableHelper crates{kManagerKine};
    EdPlaceableHelper barrels{kManagerKine};
    EdPlaceableHelper guards{kManagerAI};
    EdClassInterface plain;
};

TEST_F(ClassManagerLoadTest, EachClassManagerBeginsBeforeTheNoticeAndEndsAfterTheLayers)
{
    // One manager serves both classes, so it is called once for each with that class's record. The
    // end calls run in the same order as the begin calls, not reversed.
    const std::vector<std::string> expected = {"begin Crate", "begin Barrel", "load begins",
                                               "end Crate",   "end Barrel",   "load ends"};
    Load(&global);
    EXPECT_EQ(log, expected);
    log.clear();
    Load(nullptr); // the framework's current container
    EXPECT_EQ(log, expected);
    log.clear();
    // The nested flag silences the managers as well as the two events, so nothing may be logged.
    gLevelEditor.nestedLoad = 1;
    Load(&global);
    EXPECT_TRUE(log.empty());
    // The level editor is global, so the flag would otherwise stay set after this test.
    gLevelEditor.nestedLoad = 0;
}

// Adds a resource loader to the level fixture. Without one, a resource entry could neither be
// found nor requested and would just send a table notice.
class ResourceListTest : public LevelEditorDataTest {
protected:
    void SetUp() override
    {
        LevelEditorDataTest::SetUp();
        loader = ResLoader_Create(0, 0, 16);
        ASSERT_NE(loader, nullptr);
    }
    void TearDown() override
    {
        RyPakStreamReset();
        // The loader goes before the framework is torn down, the reverse of the order in SetUp.
        ResLoader_Destroy();
        LevelEditorDataTest::TearDown();
    }
    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
};

// The loader already knows the castle's resource and the table has a slot of that name, so the
// entry must reuse the slot, change its two bits and attach the resource.
TEST_F(ResourceListTest, AnEntryWhoseNameIsInTheTableUpdatesOnlyItsBits)
{
    // The scene resource is in the global context (its file is missing, so it
    // is loaded without a scene).
    SceneResourceInfo info("levels\\castle.gsc");
    ResourceRef held;
    ResourceLoader_RequestNow(&held, loader, &info, nullptr);
    ASSERT_NE(held.resource, nullptr);
    auto* entry = static_cast<ResourceSlot*>(held.resource);
    // Taken while the test holds its reference, as the base for the comparison after the load.
    const uint16_t references = entry->referenceCount;

    SceneAddRequest add;
    add.name = "First"; // slot 0, so the castle's slot is not 0 (0 reserves)
    add.path = "levels\\first.gsc";
    // A made-up address: the slot needs a non-null scene, and nothing may read through this
    // pointer.
    add.scene = reinterpret_cast<RYSCENE*>(uintptr_t(0x800));
    ASSERT_EQ(SceneTable_AddScene(&gLevelEditor, &add), 0);
    add.name = "Castle";
    add.path = "levels\\castle.gsc";
    add.scene = reinterpret_cast<RYSCENE*>(uintptr_t(0x1000));
    // The slot starts visible and not active, the opposite of the saved entry, so both bits have
    // to change.
    add.flags = kSceneSlotVisible;
    const int32_t slot = SceneTable_AddScene(&gLevelEditor, &add);
    ASSERT_GE(slot, 0);
    // The count after both adds; it must not move if the entry finds its slot by name.
    const int32_t inUse = gLevelEditor.slotsInUse;

    const std::string block = Stream(20, [](EdStream& s) {
        s.BeginChunk("Resources");
        s.WriteString("levels\\");
        int32_t count = 2;
        s.Write(&count, 4, 1);
        s.BeginChunk("Resource");
        s.WriteString("CASTLE");
        s.WriteString("levels\\castle.gsc");
        uint8_t visible = 0, active = 1;
        s.Write(&visible, 1, 1);
        s.Write(&active, 1, 1);
        s.EndChunk();
        s.BeginChunk("Resource"); // an empty entry only notifies
        s.WriteString("");
        s.WriteString("");
        s.Write(&visible, 1, 1);
        s.Write(&active, 1, 1);
        s.EndChunk();
        s.EndChunk();
    });
    // A slot other than 0 is given, so the load reserves nothing and the slot count can change
    // only through the resource list.
    Load({block}, slot);
    const SceneSlot& s = gLevelEditor.slots[slot];
    EXPECT_EQ(gLevelEditor.slotsInUse, inUse);
    // Flags start at 8. Saved visible 0 clears that bit and saved active 1 sets bit 0, leaving 1.
    EXPECT_EQ(s.flags & kSceneSlotVisible, 0u);
    EXPECT_NE(s.flags & kSceneSlotActive, 0u);
    EXPECT_EQ(s.resource.resource, held.resource); // the slot holds the resource
    // Exactly one more: the slot's own reference remains, and the temporary one used while reading
    // the entry has been released.
    EXPECT_EQ(entry->referenceCount, references + 1);
    EXPECT_STREQ(gFrameworkSceneFolder, "levels\\");
    // The visible bit changed once, and the empty entry returns before it reaches any flags.
    EXPECT_EQ(Count(kEventSceneVisibility), 1);
    // Both references are given back while the loader still exists, since TearDown destroys it.
    gLevelEditor.slots[slot].resource.Release();
    held.Release();
}

// Writes the list with one slot that has a scene and one that has none, then reads the raw fields
// to check the stored layout without going through the list reader.
TEST_F(ResourceListTest, WritingListsTheSlotsWithScenes)
{
    SceneAddRequest add;
    add.name = "Keep";
    add.path = "levels\\keep.gsc";
    add.scene = reinterpret_cast<RYSCENE*>(uintptr_t(0x2000));
    add.flags = kSceneSlotActive;
    ASSERT_GE(SceneTable_AddScene(&gLevelEditor, &add), 0);
    add.name = "Empty";
    // The request is reused with its scene taken away, so this slot must be left out of both the
    // count and the entries.
    add.scene = nullptr;
    SceneTable_AddScene(&gLevelEditor, &add);
    std::strcpy(gFrameworkSceneFolder, "scenes\\");
    const std::string block = Stream(20, [](EdStream& s) {
        s.BeginChunk("Resources");
        // The output stream selects the writing side, where the container isn't used, so null will
        // do.
        LevelEditorData_SerialiseResources(&gLevelEditor, &s, nullptr);
        s.EndChunk();
    });
    // Read it back field by field.
    std::string copy = block;
    const uint32_t handle = RyFileMemOpen(copy.data(), uint32_t(copy.size()), 0);
    EdFileInputStream in(handle);
    ASSERT_NE(in.BeginChunk("Resources"), nullptr);
    char folder[64] = {};
    in.ReadString(folder, sizeof folder);
    EXPECT_STREQ(folder, "scenes\\");
    int32_t count = 0;
    in.Read(&count, 4, 1);
    // Of the two slots added, "Keep" alone has a scene.
    ASSERT_EQ(count, 1);
    ASSERT_NE(in.BeginChunk("Resource"), nullptr);
    char name[64] = {}, path[64] = {};
    // Neither byte can be 9 in a written entry, so the 0 and 1 checked below must have come from
    // the stream.
    uint8_t visible = 9, active = 9;
    in.ReadString(name, sizeof name);
    in.ReadString(path, sizeof path);
    in.Read(&visible, 1, 1);
    in.Read(&active, 1, 1);
    EXPECT_STREQ(name, "Keep");
    EXPECT_STREQ(path, "levels\\keep.gsc");
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(active, 1);
    RyFileClose(handle);
}

} // namespace
