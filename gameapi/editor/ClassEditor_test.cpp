// The class editor: the registry's start-up, the editors step of the
// framework's start-up, and a save and load of every object.
#include "gameapi/editor/ClassEditor.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>

namespace {

// The save and load test registers these two members by byte offset, value at 0 and weight at 4,
// so reordering the fields means changing those offsets too.
struct Counter {
    int32_t value;
    float weight;
};

// Stands in for a real class helper: it owns its objects and records the last argument given to
// Update and Render. The objects sit in a deque because CreateObject hands out element addresses,
// and push_back on a deque leaves existing elements where they are, while a growing vector could
// move them.
class CounterHelper : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // The new element is zeroed, so any other value found after a load must have come from the
        // stream.
        objects.push_back(Counter{});
        return &objects.back();
    }
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(objects, current); }
    void Update(void* argument) override { lastUpdate = argument; }
    void Render(void* argument) override { lastRender = argument; }
    std::deque<Counter> objects;
    void* lastUpdate = nullptr;
    void* lastRender = nullptr;
};

TEST(ClassEditor, StartsTheRegistryAndJoinsTheEditors)
{
    RyMemInit();
    // This test works on the global registry itself, so it frees whatever an earlier test left
    // there and frees it again at the end.
    EdClassRegistry_Free(&gEdClassRegistry);
    ClassEditor editor;
    EXPECT_STREQ(editor.GetName(), "Class Editor");
    EXPECT_STREQ(editor.GetEditorName(), "Class Editor");
    editor.Slot2();
    EXPECT_TRUE(gEdClassRegistry.initialised);
    EXPECT_EQ(gEdClassRegistry.typeCount, ED_TYPE_BUILTIN_COUNT);
    EXPECT_EQ(EdClassRegistry_FindType(&gEdClassRegistry, "RyVec"), ED_TYPE_VEC3);
    // The address of the class table is kept so that a second start-up which rebuilt the table
    // could be noticed by comparing pointers.
    EdClassRecord* before = gEdClassRegistry.classes;
    editor.Slot2(); // once only: the tables stay
    EXPECT_EQ(gEdClassRegistry.classes, before);
    EXPECT_EQ(editor.HandleEvent(5, nullptr), 1);

    // The step runs twice on purpose: the loop below counts how often the class editor is listed,
    // and a count of 1 shows that the second run added no duplicate.
    ClassEditor_StartEditors(nullptr);
    ClassEditor_StartEditors(nullptr);
    int listed = 0;
    for (BaseEditor* e = gLevelEditor.watchers.First(); e; e = gLevelEditor.watchers.Next(e))
        listed += e == &gClassEditor ? 1 : 0;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(gCurrentEditor, &gClassEditor);
    // The level editor and the current-editor pointer are globals that outlive this test, so both
    // are put back before the registry is freed.
    gLevelEditor.watchers.Unlink(&gClassEditor);
    gCurrentEditor = nullptr;
    EdClassRegistry_Free(&gEdClassRegistry);
}

TEST(ClassEditor, SavesEveryObjectAndLoadsThemBack)
{
    ed::test::RegistryScope scope;
    EdClassRegistry* r = scope.get();
    CounterHelper helper;
    EdClassRecord* record = EdClassRegistry_AddClass(r, "Counter", &helper, 0, nullptr, nullptr, 1.0f);
    // Registering the class is followed by setting the helper's link back to its record by hand,
    // just as Camera_DefineClass does.
    helper.classRecord = record;
    EdRef value(r, "Int", "Value", 0, 4, 0);
    EdRef weight(r, "Float", "Weight", 4, 4, 0);
    EdClass_AddProperty(record, &value);
    EdClass_AddProperty(record, &weight);
    // The objects hold 0, 11, 22 and 0.25, 1.25, 2.25. Each differs from the others, so a swapped
    // or repeated object would show, and the fractions are exact in binary.
    for (int i = 0; i < 3; ++i)
        helper.objects.push_back(Counter{i * 11, i + 0.25f});

    ClassEditor editor;
    // A new editor's registry pointer is null until Init has run, so Init comes before Update,
    // Render and Serialise.
    editor.Init();
    // The value is irrelevant; its address is compared to show that the argument reaches the
    // helper unchanged.
    int frame = 0;
    editor.Update(&frame);
    editor.Render(&frame);
    EXPECT_EQ(helper.lastUpdate, &frame);
    EXPECT_EQ(helper.lastRender, &frame);

    ed::test::MemoryFile file(1 << 14);
    {
        // The inner block ends the output stream's life before the written bytes are taken from
        // the file.
        EdFileOutputStream out(file.handle());
        EdSerialiseContext context;
        context.stream = &out;
        ASSERT_TRUE(editor.Serialise(&context));
    }
    const std::vector<uint8_t> bytes = file.Written();
    // With the helper emptied, the three objects counted after the load can only have been made by
    // CreateObject during that load.
    helper.objects.clear();
    ed::test::MemoryFile back(bytes);
    EdFileInputStream in(back.handle());
    EdSerialiseContext context;
    context.stream = &in;
    ASSERT_TRUE(editor.Serialise(&context)) << context.error;
    // This has to be an ASSERT, since the loop below indexes three elements and must not run on a
    // shorter deque.
    ASSERT_EQ(helper.objects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(helper.objects[static_cast<size_t>(i)].value, i * 11);
        EXPECT_FLOAT_EQ(helper.objects[static_cast<size_t>(i)].weight, i + 0.25f);
    }
}

TEST(ClassEditorHelpers, AttributesAndDataLayers)
{
    ed::test::RegistryScope scope;
    EdClassRegistry* r = scope.get();
    struct Placed {
        uint32_t attributes;
        int8_t slot;
    };
    // Static because PlacedHelper is a local class, and its methods may not use automatic
    // variables of the enclosing function.
    static Placed made{};
    struct PlacedHelper : EdClassInterface {
        void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
        {
            // The object starts with a bit of its own, 0x10, so the test can tell bits being added
            // from the whole word being replaced.
            made = Placed{0x10, 0};
            return &made;
        }
    } helper;
    EdClassRecord* record = EdClassRegistry_AddClass(r, "Placed", &helper, 0, nullptr, nullptr, 1.0f);
    helper.classRecord = record;
    EdRef attributes(r, "Int", "Attributes", offsetof(Placed, attributes), 4, 1);
    EdRef slot(r, "Char", "Slot", offsetof(Placed, slot), 1, ED_REF_SCENE_SLOT);
    EdClass_AddProperty(record, &attributes);
    EdClass_AddProperty(record, &slot);

    // The requested bits are ORed into what CreateObject set: 0x10 | 0x3 gives 0x13, and bit 0
    // makes the object count as marked.
    Placed* object = static_cast<Placed*>(EdHelper_CreateObjectWithAttributes(&helper, nullptr, 0x3, nullptr));
    ASSERT_EQ(object, &made);
    EXPECT_EQ(object->attributes, 0x13u);
    EXPECT_EQ(EdHelper_IsObjectMarked(record, object), 1);
    // Clearing removes just the given bit: 0x13 without 0x1 is 0x12, so the object is no longer
    // marked while 0x10 and 0x2 stay.
    EdHelper_SetObjectAttributes(record, object, 0x1, 0);
    EXPECT_EQ(object->attributes, 0x12u);
    EXPECT_EQ(EdHelper_IsObjectMarked(record, object), 0);

    // A class without an attributes member: nothing read or changed.
    EdClassRecord* plain = EdClassRegistry_AddClass(r, "Plain", nullptr, 0, nullptr, nullptr, 1.0f);
    // Bit 0 is set here, so a helper that took the object's first word for attributes would answer
    // 1 instead of 0.
    uint32_t word = 1;
    EXPECT_EQ(EdHelper_IsObjectMarked(plain, &word), 0);
    EdHelper_SetObjectAttributes(plain, &word, 0x4, 1);
    EXPECT_EQ(word, 1u);

    // Layers: slot 120 has none; a file-loaded slot with a layer past the registry's gives -1.
    int32_t layer = 77;
    // The layer starts at 77, a value the call would not produce here, so finding 77 afterwards
    // proves that the output was left alone.
    object->slot = static_cast<int8_t>(120);
    EdHelper_GetObjectDataLayer(object, record, &layer);
    EXPECT_EQ(layer, 77);
    object->slot = 3;
    // The layer comes from the class record's group. With slot 3 marked as loaded, group 40 lies
    // past the registry's layers and gives -1, while group 0 further down is returned as it is.
    record->group = 40;
    gLevelEditor.slots[3].state = 1;
    EdHelper_GetObjectDataLayer(object, record, &layer);
    EXPECT_EQ(layer, -1);
    record->group = 0;
    EdHelper_GetObjectDataLayer(object, record, &layer);
    EXPECT_EQ(layer, 0);
    // Back at state 0 the slot no longer counts as loaded from a file, so the file name asked for
    // below is the scene's own name, "Town".
    gLevelEditor.slots[3].state = 0;
    std::strcpy(gLevelEditor.slots[3].name, "Town");
    char name[64];
    ASSERT_EQ(EdHelper_GetObjectDataFileName(object, record, name, sizeof name), 1);
    EXPECT_STREQ(name, "Town");
    // The slot belongs to the global level editor, so its name is emptied again for later tests;
    // its state was already reset above.
    gLevelEditor.slots[3].name[0] = '\0';
}

} // namespace
