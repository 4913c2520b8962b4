// The class editor: the registry's start-up, the editors step of the
// framework's start-up, and a save and load of every object.
#include "gameapi/ClassEditor.h"

#include "gameapi/EdClassInterface.h"
#include "gameapi/EdObjectStream.h"
#include "gameapi/EdRef.h"
#include "gameapi/EdStream.h"
#include "gameapi/EdTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// The byte offsets of these fields, 0 and 4, are repeated in the property definitions of the save
// and load test; change them together.
struct Counter {
    int32_t value;
    float weight;
};

// Keeps its objects in a deque and records the last update and draw arguments, so a test can see
// what the editor passed on.
class CounterHelper : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // Appending to a deque leaves pointers to its existing elements valid, so objects handed
        // out earlier survive later creations. A vector could move them.
        objects.push_back(Counter{});
        return &objects.back();
    }
    // Walks the objects in order: null gives the first, an object gives the one after it. With
    // three objects the steps are null to 0, 0 to 1, 1 to 2, then 2 to null. A pointer that isn't
    // in the deque also ends the walk.
    void* NextObject(void* current, void*) override
    {
        if (objects.empty())
            return nullptr;
        if (!current)
            return &objects.front();
        // Written as i + 1 < size so that the last element is never matched and objects[i + 1]
        // stays in range.
        for (size_t i = 0; i + 1 < objects.size(); ++i)
            if (&objects[i] == current)
                return &objects[i + 1];
        return nullptr;
    }
    void Update(void* argument) override { lastUpdate = argument; }
    void Render(void* argument) override { lastRender = argument; }
    std::deque<Counter> objects;
    void* lastUpdate = nullptr;
    void* lastRender = nullptr;
};

TEST(ClassEditor, StartsTheRegistryAndJoinsTheEditors)
{
    RyMemInit();
    // Frees whatever registry an earlier test left, so that Slot2 has to build the tables itself.
    EdClassRegistry_Free(&gEdClassRegistry);
    ClassEditor editor;
    EXPECT_STREQ(editor.GetName(), "Class Editor");
    EXPECT_STREQ(editor.GetEditorName(), "Class Editor");
    editor.Slot2();
    EXPECT_TRUE(gEdClassRegistry.initialised);
    EXPECT_EQ(gEdClassRegistry.typeCount, ED_TYPE_BUILTIN_COUNT);
    EXPECT_EQ(EdClassRegistry_FindType(&gEdClassRegistry, "RyVec"), ED_TYPE_VEC3);
    EdClassRecord* before = gEdClassRegistry.classes;
    editor.Slot2(); // once only: the tables stay
    EXPECT_EQ(gEdClassRegistry.classes, before);
    EXPECT_EQ(editor.HandleEvent(5, nullptr), 1);

    // Called twice on purpose: the count below must still be 1.
    ClassEditor_StartEditors(nullptr);
    ClassEditor_StartEditors(nullptr);
    int listed = 0;
    for (BaseEditor* e = gLevelEditor.watchers.First(); e; e = gLevelEditor.watchers.Next(e))
        listed += e == &gClassEditor ? 1 : 0;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(gCurrentEditor, &gClassEditor);
    // The level editor's list and the current editor are shared by the whole program, so both are
    // put back for the tests that follow.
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
    helper.classRecord = record;
    // The 0 here and the 4 on the next line match the offsets of value and weight in Counter.
    EdRef value(r, "Int", "Value", 0, 4, 0);
    EdRef weight(r, "Float", "Weight", 4, 4, 0);
    EdClass_AddProperty(record, &value);
    EdClass_AddProperty(record, &weight);
    // Gives the pairs 0 and 0.25, 11 and 1.25, 22 and 2.25. They all differ, so a mixed-up order
    // or a skipped object shows up after loading.
    for (int i = 0; i < 3; ++i)
        helper.objects.push_back(Counter{i * 11, i + 0.25f});

    ClassEditor editor;
    // Init points the editor at the global registry; the checks below rely on the Counter class
    // being found there.
    editor.Init();
    int frame = 0;
    editor.Update(&frame);
    editor.Render(&frame);
    EXPECT_EQ(helper.lastUpdate, &frame);
    EXPECT_EQ(helper.lastRender, &frame);

    ed::test::MemoryFile file(1 << 14);
    {
        // The inner block destroys the output stream before the written bytes are collected.
        EdFileOutputStream out(file.handle());
        EdSerialiseContext context;
        context.stream = &out;
        ASSERT_TRUE(editor.Serialise(&context));
    }
    const std::vector<uint8_t> bytes = file.Written();
    // With the deque emptied, the three objects checked below can only come from the load, through
    // CreateObject.
    helper.objects.clear();
    ed::test::MemoryFile back(bytes);
    EdFileInputStream in(back.handle());
    EdSerialiseContext context;
    context.stream = &in;
    // The same call as for saving; only the stream in the context differs.
    ASSERT_TRUE(editor.Serialise(&context)) << context.error;
    // Has to stop the test on a mismatch, because the loop below indexes three elements.
    ASSERT_EQ(helper.objects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(helper.objects[static_cast<size_t>(i)].value, i * 11);
        EXPECT_FLOAT_EQ(helper.objects[static_cast<size_t>(i)].weight, i + 0.25f);
    }
}

} // namespace
