// Level-editor data end to end: class-editor sections written per layer as
// ".led" files through the engine file layer, loaded back by a level-editor
// data resource into the scene table and the classes' objects, and the slot
// removed when the resource goes.
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The property descriptions in the fixture address these fields by byte offset, value at 0 and
// weight at 4, so the order and sizes must stay in step with them.
struct Item {
    int32_t value;
    float weight;
};

// Creates and walks the objects of one class. The objects live in a deque because appending to it
// leaves the addresses of earlier elements valid, and CreateObject hands those addresses out.
class ItemHelper : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context) override
    {
        objects.push_back(Item{});
        // -2 marks an object made without a context, which cannot be mistaken for a scene slot,
        // since the test requires that to be 0 or more.
        slots.push_back(context ? context->sceneSlot : -2);
        return &objects.back();
    }
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(objects, current); }
    std::deque<Item> objects;
    std::vector<int32_t> slots; // the scene slot each object was created for
};

// Sets up two listed classes on different layers, a class editor watching the level editor, and a
// resource loader. TearDown detaches what the globals point at before the fixture's members are
// destroyed.
class LedEndToEnd : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        framework->levelContainers.globalContainer = &global;
        registry = scope.get();
        // Listed classes, so each layer's file holds only its layer's objects.
        crates.classRecord =
            EdClassRegistry_AddClass(registry, "Crate", &crates, ED_CLASS_LIST_A, nullptr, nullptr, 1.0f);
        lamps.classRecord =
            EdClassRegistry_AddClass(registry, "Lamp", &lamps, ED_CLASS_LIST_A, "lighting", nullptr, 1.0f);
        ASSERT_NE(crates.classRecord, nullptr);
        ASSERT_NE(lamps.classRecord, nullptr);
        // Both classes store Item, so the same two property descriptions serve each of them.
        for (EdClassRecord* record : {crates.classRecord, lamps.classRecord}) {
            EdClass_AddProperty(record, &value);
            EdClass_AddProperty(record, &weight);
        }
        editor.Init();
        gLevelEditor.watchers.Append(&editor);
        loader = ResLoader_Create(0, 0, 16);
        ASSERT_NE(loader, nullptr);
    }
    void TearDown() override
    {
        // The loader goes first, while the editor is still linked and the global container still
        // set, in the reverse of the order they were set up.
        ResLoader_Destroy();
        gLevelEditor.watchers.Unlink(&editor);
        framework->levelContainers.globalContainer = nullptr;
        FrameworkTest::TearDown();
    }
    // One layer's file: the class editor's section with the layer's objects.
    void WriteLayer(const char* path, int32_t layer)
    {
        const uint32_t handle = RyFileOpen(path, 1);
        // A failed assertion leaves just this helper, not the calling test, so the test goes on
        // and has to check for the file itself.
        ASSERT_NE(handle, 0u) << path;
        {
            // The inner scope destroys the stream before the handle is closed, so its destructor
            // never works on a closed file.
            EdFileOutputStream out(handle);
            out.BeginChunk("FileInfo");
            // Differs per layer, 0x1234 for layer 0 and 0x1235 for layer 1, so the loaded value
            // tells which file was read last.
            uint32_t info = 0x1234 + uint32_t(layer);
            out.Write(&info, 4, 1);
            out.EndChunk();
            out.BeginChunk("Editors");
            // The number of editor sections that follow inside this chunk; it must match the
            // single one written below.
            int32_t count = 1;
            out.Write(&count, 4, 1);
            out.BeginChunk(editor.GetName());
            EdSerialiseContext context;
            context.stream = &out;
            // Limits the section to one layer: 0 gives the crates and 1 the lamps, whose class was
            // added under "lighting".
            context.layerFilter = layer;
            EXPECT_TRUE(editor.Serialise(&context)) << context.error;
            out.EndChunk();
            out.EndChunk();
        }
        RyFileClose(handle);
    }

    ry::test::FileLayerRoot root;
    ed::test::RegistryScope scope;
    EdClassRegistry* registry = nullptr;
    ItemHelper crates, lamps;
    // The first number is the field's byte offset in Item, 0 here and 4 for the weight below.
    EdRef value{&gEdClassRegistry, "Int", "Value", 0, 4, 0};
    EdRef weight{&gEdClassRegistry, "Float", "Weight", 4, 4, 0};
    ClassEditor editor;
    LevelContainer global{"Global", nullptr};
    ResourceLoader* loader = nullptr;
};

// Writes the two layer files from live objects, empties the lists, loads the level by its main
// file and compares what comes back, then releases the handle and expects the scene slot to be
// free.
TEST_F(LedEndToEnd, LayersLoadIntoTheSceneTableAndTheClassesObjects)
{
    // The two groups are the unnamed one of the crates and "lighting"; WriteLayer is given their
    // indexes, 0 and 1.
    ASSERT_EQ(registry->groupCount, 2);
    for (int i = 0; i < 3; ++i)
        crates.objects.push_back(Item{10 + i, i * 0.5f});
    // The crates hold 10, 11 and 12 with weights 0, 0.5 and 1, so a lamp loaded into the wrong
    // class would show at once.
    lamps.objects.push_back(Item{99, 7.5f});
    // The level's folder, made through the file device.
    ASSERT_NE(RyFileDeviceFind("levels")->MakeDir("levels"), 0);
    // The parent folder has to exist first, which is why the two levels are made one after the
    // other.
    RyFileDeviceFind("levels\\town")->MakeDir("levels\\town");
    WriteLayer("levels\\town\\town.led", 0);
    WriteLayer("levels\\town\\town_lighting.led", 1);
    ASSERT_TRUE(root.Has("levels\\town\\town_lighting.led"));
    // Whatever the lists hold after this must come from the files. The slots lists are still
    // empty, because the objects above were added directly and not through CreateObject.
    crates.objects.clear();
    lamps.objects.clear();

    const uint32_t parameters[4] = {0, 0, 0, 0};
    // Names just the main file; the lamps can come back only if the load also picks up
    // town_lighting.led beside it.
    LEDResourceInfo info("levels\\town\\town.led", parameters);
    ResourceRef handle;
    ResourceLoader_RequestNow(&handle, loader, &info, nullptr);
    ASSERT_NE(handle.resource, nullptr);
    // The handle refers to the loader's slot record, and the level data resource hangs off that,
    // hence the two casts.
    auto* led = static_cast<LEDResource*>(static_cast<ResourceSlot*>(handle.resource)->resource);
    EXPECT_EQ(led->state, 3);
    // Copied out because the scene table is checked again after the handle is released, when led
    // must no longer be used.
    const int32_t slot = led->sceneSlot;
    ASSERT_GE(slot, 0);
    EXPECT_STREQ(gLevelEditor.slots[slot].name, "town");
    EXPECT_STREQ(gLevelEditor.slots[slot].path, "levels\\town\\town.led");

    ASSERT_EQ(crates.objects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(crates.objects[size_t(i)].value, 10 + i);
        EXPECT_FLOAT_EQ(crates.objects[size_t(i)].weight, i * 0.5f);
    }
    ASSERT_EQ(lamps.objects.size(), 1u);
    EXPECT_EQ(lamps.objects[0].value, 99);
    // The objects were made for the level's slot; the lighting layer came first
    // and the last file information read is the main layer's.
    EXPECT_EQ(crates.slots, (std::vector<int32_t>{slot, slot, slot}));
    EXPECT_EQ(gLevelEditor.slots[slot].fileInfo, 0x1234u);

    handle.Release();
    EXPECT_EQ(gLevelEditor.slots[slot].state, kSceneSlotFree);
}

} // namespace
