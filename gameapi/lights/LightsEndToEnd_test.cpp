// Level lights end to end: placed lights, dynamic lights and post effects of
// one scene slot saved as level-editor data, the slot removed, the data read
// back through the class system into a real level container's managers, the
// dynamic lights handed to the views at the gathering stage, the post
// effects blended by the viewer's place, and the scene's removal taking
// every object away again.
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/lights/FogClass.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "gameapi/lights/RTLLights.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Walks one manager's objects of a class: the placeable helpers create and
// destroy through the managers but do not list objects, which only writing
// the stream needs.
class ListingHelper : public EdClassInterface {
public:
    // The record goes into the base's classRecord, from which NextObject takes the class to walk.
    ListingHelper(EdClassManager* manager, EdClassRecord* record) : manager_(manager) { classRecord = record; }
    void* NextObject(void* current, void*) override { return manager_->NextObject(classRecord, current); }

private:
    EdClassManager* manager_;
};

// Fog objects live in the level's draw settings, not in a manager: the one
// record the stream is written from.
class FogListing : public EdClassInterface {
public:
    FogListing(EdClassRecord* record, FogRecord* fog) : fog_(fog) { classRecord = record; }
    // A walk of one step: a null current yields the record, and any other current ends the walk.
    void* NextObject(void* current, void*) override { return current ? nullptr : fog_; }

private:
    FogRecord* fog_;
};

// Joins a real container, its three light and effect managers and a class editor to the global
// level editor. Save writes the objects through temporary listing helpers, and the test feeds
// those bytes back through the normal loading path. Since the slot table, the watcher list and the
// views are global, TearDown has to undo each of these links.
class LightsEndToEnd : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        RyMemInit();
        registry = scope.get();
        Placeable_DefineClass(registry);
        RTLLight_DefineClass(registry);
        DeferredDynamicLight_DefineClass(registry);
        PostEffect_DefineClass(registry);
        Fog_DefineClass(registry);
        posts = std::make_unique<PostEffectManager>(&container);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &rtl));
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &lights));
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerPostEffect, posts.get()));
        // SetManager lets a manager be looked up by its kind; being one of the container's things
        // is what brings it the scene removal event. Without this second step, removing a slot
        // would leave its objects behind.
        for (BaseThing* thing : {static_cast<BaseThing*>(&rtl), static_cast<BaseThing*>(&lights),
                                 static_cast<BaseThing*>(posts.get())})
            LevelContainer::AddThing(&container, thing);
        editor.Init();
        gLevelEditor.watchers.Append(&editor);
        savedSelected = rySelectedView;
        rySelectedView = -1;
        // The views are global too, so lights listed by an earlier test are cleared before
        // anything is counted.
        for (RYVIEW& v : ryViewTable) {
            v.lightCount = 0;
            v.updated = 0;
        }
    }
    void TearDown() override
    {
        // The views hold pointers to lights inside the managers' objects, so the lists are emptied
        // before those objects are destroyed.
        for (RYVIEW& v : ryViewTable)
            v.lightCount = 0;
        rySelectedView = savedSelected;
        // The watcher list is global and the editor is a member of the fixture, so it must be off
        // the list before the fixture is gone.
        gLevelEditor.watchers.Unlink(&editor);
        // A test that stops at a failed assertion leaves its slot occupied. The slot is removed
        // while the managers are still linked as things, because they destroy their objects in
        // answer to that event.
        for (int32_t slot = 0; slot < kSceneSlotCount; ++slot)
            if (gLevelEditor.slots[slot].container == &container)
                SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
        for (BaseThing* thing : {static_cast<BaseThing*>(&rtl), static_cast<BaseThing*>(&lights),
                                 static_cast<BaseThing*>(posts.get())})
            container.things.Unlink(thing);
        posts.reset();
        for (const char* name : {"Light", "DeferredLight", "DeferredLightCreateParams", "PostEffect", "Fog", "Placeable"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(registry, name));
        // These helpers are shared and outlive the fixture's registry, so their pointers to its
        // records are dropped.
        RTLHelper_Get()->classRecord = nullptr;
        RyDynamicLightEditor_Get()->classRecord = nullptr;
        PostEffectHelper_Get()->classRecord = nullptr;
        FrameworkTest::TearDown();
    }
    // Uses the name as the path too. The result is the slot's index, and callers treat a negative
    // one as failure.
    int32_t AddSlot(const char* name)
    {
        SceneAddRequest add;
        add.name = name;
        add.path = name;
        add.container = &container;
        return SceneTable_AddScene(&gLevelEditor, &add);
    }
    template <typename T>
    T* Create(EdClassInterface* helper, int32_t slot)
    {
        EdCreationContext context{1, slot, 0};
        // The class system hands objects over as void pointers made from a Placeable pointer.
        // Casting back has to go through Placeable first; a direct cast to T would give a wrong
        // address wherever Placeable is not at the start of T.
        return static_cast<T*>(static_cast<Placeable*>(
            EdClass_CreateObject(registry, helper, nullptr, 0, 0, 0, 0, &context)));
    }
    // The class editor's section of every object, as a level file holds it.
    std::vector<uint8_t> Save()
    {
        struct Listed {
            const char* name;
            EdClassManager* manager;
        } listed[] = {{"Light", &rtl}, {"DeferredLight", &lights}, {"PostEffect", posts.get()}};
        // The records keep plain pointers to these helpers. Holding them by unique_ptr keeps their
        // addresses fixed while the vector grows, and the vector lives until the writing is done.
        std::vector<std::unique_ptr<ListingHelper>> listing;
        std::vector<std::pair<EdClassRecord*, EdClassInterface*>> saved;
        for (const Listed& l : listed) {
            EdClassRecord* record = EdClassRegistry_FindClass(registry, l.name);
            EXPECT_NE(record, nullptr) << l.name;
            if (!record)
                continue;
            listing.push_back(std::make_unique<ListingHelper>(l.manager, record));
            // The original helper is remembered because creating objects, also during the later
            // load, goes through it.
            saved.emplace_back(record, record->helper);
            record->helper = listing.back().get();
        }
        EdClassRecord* fogClass = EdClassRegistry_FindClass(registry, "Fog");
        EXPECT_NE(fogClass, nullptr);
        // The fog gets a listing of its own since no manager holds it; it wraps the fixture's
        // record.
        FogListing fogListing(fogClass, &fog);
        if (fogClass) {
            saved.emplace_back(fogClass, fogClass->helper);
            fogClass->helper = &fogListing;
        }
        const uint32_t handle = RyFileOpen("lit.led", 1);
        EXPECT_NE(handle, 0u);
        {
            // The stream has a scope of its own so that it is destroyed before its file handle is
            // closed.
            EdFileOutputStream out(handle);
            out.BeginChunk("FileInfo");
            uint32_t info = 0x51;
            out.Write(&info, 4, 1);
            out.EndChunk();
            out.BeginChunk("Editors");
            // One editor section follows the count, as a chunk named by the editor and nested
            // inside "Editors". The two EndChunk calls close the inner chunk first.
            int32_t count = 1;
            out.Write(&count, 4, 1);
            out.BeginChunk(editor.GetName());
            EdSerialiseContext context;
            context.stream = &out;
            EXPECT_TRUE(editor.Serialise(&context)) << context.error;
            out.EndChunk();
            out.EndChunk();
        }
        RyFileClose(handle);
        // The helpers are put back before the listings go out of scope; otherwise the records
        // would be left pointing at destroyed objects.
        for (const auto& [record, helper] : saved)
            record->helper = helper;
        const uint32_t in = RyFileOpen("lit.led", 0);
        // A file that cannot be opened gives an empty result, which the caller's size check turns
        // into a failure.
        std::vector<uint8_t> bytes(in ? size_t(RyFileGetSize(in)) : 0);
        if (in && !bytes.empty()) {
            EXPECT_EQ(RyFileRead(in, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
        }
        if (in)
            RyFileClose(in);
        return bytes;
    }
    // Translates a view's light pointers back to the objects that own them by comparing addresses.
    // The result keeps the view's order, and a light that is not one of this manager's adds no
    // entry.
    std::vector<DynamicLightObject*> ViewLights(int view)
    {
        std::vector<DynamicLightObject*> out;
        for (int32_t i = 0; i < ryViewTable[view].lightCount; ++i)
            for (DynamicLightObject* o = lights.objects.First(); o; o = CSListHeader<DynamicLightObject>::Next(o))
                if (&o->light == ryViewTable[view].lights[i])
                    out.push_back(o);
        return out;
    }

    ry::test::FileLayerRoot root;
    ed::test::RegistryScope scope;
    EdClassRegistry* registry = nullptr;
    // Declared ahead of the managers, which take its address, so it is built before them and
    // destroyed after them.
    LevelContainer container{"Level", nullptr};
    RTLManager rtl{&container};
    DynamicLightManager lights{&container};
    std::unique_ptr<PostEffectManager> posts;
    ClassEditor editor;
    FogRecord fog{};
    int32_t savedSelected = 0;
};

TEST_F(LightsEndToEnd, SavedLightsComeBackIntoTheContainerAreGatheredBlendedAndRemoved)
{
    const int32_t first = AddSlot("lit");
    ASSERT_GE(first, 0);
    fog.fogStart = 10.0f;
    fog.fogEnd = 80.0f;
    fog.fogColour = 0x80FF8040u;
    RTL_CONTAINER* placed = Create<RTL_CONTAINER>(RTLHelper_Get(), first);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->record, nullptr);
    placed->record->inner = 2.5f;
    placed->record->outer = 7.0f;
    placed->record->hiCol[1] = 0.75f;
    // Kept only through the keyed "Pos/Rot" and the placeable's matrix.
    const float at[4] = {4.0f, 1.0f, -6.0f, 1.0f};
    placed->SetPosition(at);
    DynamicLightObject* lamp = Create<DynamicLightObject>(RyDynamicLightEditor_Get(), first);
    ASSERT_NE(lamp, nullptr);
    lamp->light.position[0] = 3.0f;
    lamp->light.range = 9.0f;
    PostEffectObject* nearEffect = Create<PostEffectObject>(PostEffectHelper_Get(), first);
    PostEffectObject* farEffect = Create<PostEffectObject>(PostEffectHelper_Get(), first);
    ASSERT_NE(nearEffect, nullptr);
    ASSERT_NE(farEffect, nullptr);
    // The near effect stays at the origin, where PostEffectRecord_Reset puts a pooled record. Only
    // its radii change, from the default 4 and 5 to 1 and 3.
    nearEffect->record->innerRadius = 1.0f;
    nearEffect->record->outerRadius = 3.0f;
    farEffect->record->position[0] = 100.0f;
    farEffect->record->innerRadius = 1.0f;
    farEffect->record->outerRadius = 2.0f;

    // The bytes are taken while the objects still exist, and the vector must stay alive through
    // the load because the data source below only points into it.
    const std::vector<uint8_t> bytes = Save();
    ASSERT_GT(bytes.size(), 100u);
    SceneTable_RemoveScene(&gLevelEditor, first, nullptr);
    // The managers have to be empty here, or the counts after the load could include objects that
    // were never read from the data.
    EXPECT_EQ(rtl.objects.count, 0u);
    EXPECT_EQ(rtl.block, nullptr);
    EXPECT_EQ(lights.objects.count, 0u);
    EXPECT_EQ(posts->GetObjectCount(), 0);

    // Read back into a new slot of the same container.
    LevelEditorDataSource source;
    source.path = "levels\\lit\\lit.led";
    source.layers.push_back(LevelEditorDataBlock{uint32_t(bytes.size()), bytes.data()});
    // Starting at -1 shows whether the load really reported a slot.
    int32_t slot = -1;
    // Cleared so that the later comparison with rtl.block can be met only by what the load does.
    gCurrentRTLBlock = nullptr;
    LevelEditorData_Load(&gLevelEditor, &source, &container, nullptr, 0, 0, &slot);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(rtl.objects.count, 1u);
    ASSERT_EQ(lights.objects.count, 1u);
    ASSERT_EQ(posts->GetObjectCount(), 2);
    // The fog made its scene's light block the current one.
    EXPECT_NE(rtl.block, nullptr);
    EXPECT_EQ(gCurrentRTLBlock, rtl.block);
    RTL_CONTAINER* placedAgain = rtl.objects.First();
    ASSERT_NE(placedAgain->record, nullptr);
    EXPECT_EQ(placedAgain->GetSceneSlot(), slot);
    EXPECT_EQ(placedAgain->record->inner, 2.5f);
    EXPECT_EQ(placedAgain->record->outer, 7.0f);
    EXPECT_EQ(placedAgain->record->hiCol[1], 0.75f);
    float back[4] = {};
    placedAgain->GetPosition(back);
    EXPECT_EQ(back[0], 4.0f);
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_EQ(back[2], -6.0f);
    DynamicLightObject* lampAgain = lights.objects.First();
    EXPECT_EQ(lampAgain->light.position[0], 3.0f);
    EXPECT_EQ(lampAgain->light.range, 9.0f);

    // The manager's update, as the level container runs it at the gathering
    // stage, lists the lamp of the active slot in every view.
    gLevelEditor.slots[slot].flags |= kSceneSlotActive;
    ThingProcessData process;
    const int32_t registration[1] = {kDynamicLightGatherStage};
    static_cast<BaseThing&>(lights).Update(&process, registration, 0);
    for (int v = 0; v < RY_VIEW_COUNT; ++v) {
        EXPECT_EQ(ViewLights(v), (std::vector<DynamicLightObject*>{lampAgain})) << v;
        // The lamp's x position, 3, must also arrive as the focus point of each view.
        EXPECT_EQ(lampAgain->light.focusPoints[v][0], 3.0f);
    }

    // The post effects blend by the viewer: beside the near one it alone
    // counts, far from both nothing does.
    const float beside[3] = {0.5f, 0, 0}, between[3] = {2.0f, 0, 0}, away[3] = {50.0f, 0, 0};
    float weights[2] = {};
    int n = 0;
    // The object count of 2 asserted after the load keeps n within the array.
    for (PostEffectObject* o = posts->objects.First(); o; o = CSListHeader<PostEffectObject>::Next(o))
        weights[n++] = PostEffect_RecordWeight(o->record, beside);
    // Adding the two weights avoids relying on the order in which the effects were loaded: one
    // must give 1 and the other 0.
    EXPECT_EQ(weights[0] + weights[1], 1.0f);
    RyPostEffectSet blended{};
    EXPECT_NE(PostEffectManager_Blend(posts.get(), beside, &blended), 0u);
    EXPECT_NE(PostEffectManager_Blend(posts.get(), between, &blended), 0u);
    EXPECT_EQ(PostEffectManager_Blend(posts.get(), away, &blended), 0u);

    // The scene's removal (event 0x8020 to the container's things) takes them all.
    SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
    EXPECT_EQ(rtl.objects.count, 0u);
    EXPECT_EQ(rtl.block, nullptr);
    EXPECT_EQ(lights.objects.count, 0u);
    EXPECT_EQ(posts->GetObjectCount(), 0);
}

} // namespace
