// Dynamic light objects: creation and copies, the type and legacy
// properties, the light frame, spot textures and scene removal.
#include "gameapi/lights/DeferredLights.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives one light manager against a real class registry, with the fixture's container installed
// in slot 7 of the global level editor. Tests create lights through the manager, change them
// through registered properties or directly in the embedded engine light, and read the result back
// from the object, the view table or the texture lookup. The level editor, views, textures and
// editor helper are shared by the whole process, so what a test plants there has to be taken out
// again before its lights or registry go.
class DeferredLights : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        DeferredDynamicLight_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "DeferredLight");
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
        // Slot 7 is also the default scene slot of Make, so lights made without an argument belong
        // to a slot that has this container.
        gLevelEditor.slots[7].container = &container;
    }
    void TearDown() override
    {
        // The list head is fetched afresh on each pass because destroying a light unlinks it. This
        // runs while the slot, the class records and the registry are still in place.
        while (manager.objects.First())
            manager.DestroyObject(static_cast<Placeable*>(manager.objects.First()), 0, 0, 0);
        gLevelEditor.slots[7].container = nullptr;
        // Properties are deleted before the registry is freed, since the records that lead to them
        // are looked up in it.
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "DeferredLightCreateParams"));
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        // The helper comes from a global getter and outlives this fixture, so it must not keep a
        // record of a registry about to be freed.
        RyDynamicLightEditor_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    DynamicLightObject* Make(int32_t slot = 7, const void* source = nullptr, int32_t kind = 0)
    {
        // The kind argument becomes the parameterSize of CreateObject: 0 with no source, 4 with an
        // existing light to copy. The void pointer is cast to Placeable first because
        // DynamicLightObject has two bases, and the cast down from Placeable then gives the right
        // object address.
        EdCreationContext context{1, slot, 0};
        return static_cast<DynamicLightObject*>(
            static_cast<Placeable*>(manager.CreateObject(source, kind, 0, 0, &context)));
    }
    void SetInt(DynamicLightObject* o, const char* name, int32_t v)
    {
        // Going through the property runs the side effects of a change, which a direct write to
        // the light field would skip. The name must be one the class defines.
        ed::test::FindProperty(record, name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_INT, &v, 4);
    }
    void SetChar(DynamicLightObject* o, const char* name, int8_t v)
    {
        ed::test::FindProperty(record, name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_CHAR, &v, 1);
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    // The container is declared before the manager, which takes its address; members are destroyed
    // in reverse order, so the manager goes first.
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
};

TEST_F(DeferredLights, ManagerLightsArePointLightsAndCopiesKeepTheirSource)
{
    // Adding or removing a property in the class definition changes this count, so the number has
    // to be updated with it.
    EXPECT_EQ(ed::test::PropertyNames(record).size(), 49u);
    DynamicLightObject* o = Make();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->light.type, 1);
    EXPECT_EQ(o->light.shadowKind, 2);
    EXPECT_EQ(o->light.enabled, 1);
    EXPECT_EQ(o->version, 0);
    EXPECT_EQ(o->manager, &manager);
    EXPECT_STREQ(o->GetName(), "DeferredLight");

    SetInt(o, "Type", 0);
    EXPECT_EQ(o->light.shadowKind, 1);
    // Version 1, type 0 and shadow kind 1 all differ from what a fresh light gets (0, 1 and 2), so
    // finding them in the copy proves they came from the source.
    o->version = 1;
    DynamicLightObject* copy = Make(7, static_cast<Placeable*>(o), 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->light.type, 0);
    EXPECT_EQ(copy->light.shadowKind, 1);
    EXPECT_EQ(copy->version, 1);
}

TEST_F(DeferredLights, TheHelperNamesALightAsItsNamePropertyDoesInThirtyTwoBytes)
{
    DynamicLightObject* o = Make();
    void* object = static_cast<Placeable*>(o);
    static_cast<Placeable*>(o)->SetName("Porch Lamp");
    char byClass[64];
    ASSERT_TRUE(EdClass_GetObjectName(record, object, byClass, sizeof byClass));
    EXPECT_STREQ(byClass, "Porch Lamp");
    char byHelper[64];
    // GetObjectName takes no buffer size, so the filler shows how far it writes: byte 31 must be
    // the terminator and byte 32 must still be x.
    std::memset(byHelper, 'x', sizeof byHelper);
    EXPECT_EQ(RyDynamicLightEditor_Get()->GetObjectName(object, byHelper), 32);
    EXPECT_STREQ(byHelper, "Porch Lamp");
    EXPECT_EQ(byHelper[31], '\0');
    EXPECT_EQ(byHelper[32], 'x');
    // A longer name is cut to the 32 bytes.
    static_cast<Placeable*>(o)->SetName("A lamp whose name runs past thirty-two characters");
    // The result is the fixed field width and not the name's length: the 10 characters of "Porch
    // Lamp" and this longer name both return 32, the latter keeping 31 characters and a
    // terminator.
    EXPECT_EQ(RyDynamicLightEditor_Get()->GetObjectName(object, byHelper), 32);
    EXPECT_EQ(std::strlen(byHelper), 31u);
    EXPECT_EQ(byHelper[32], 'x');
}

TEST_F(DeferredLights, TypeChangesAndLegacyProperties)
{
    DynamicLightObject* o = Make();
    // Neither type change below yields 4, so its survival shows that writing the current type
    // again leaves the shadow kind alone.
    o->light.shadowKind = 4;
    SetInt(o, "Type", 1); // unchanged
    EXPECT_EQ(o->light.shadowKind, 4);
    SetInt(o, "Type", 0);
    EXPECT_EQ(o->light.shadowKind, 1);
    SetInt(o, "Type", 2);
    EXPECT_EQ(o->light.shadowKind, 2);

    // Both legacy switches write the same shadowMode, so the order of writes matters. Cast Light
    // gives 0 when on and 2 when off; Cast Shadows gives 1 when on, and turning it off leaves that
    // 1 as it is.
    SetChar(o, "Cast Light", 1);
    EXPECT_EQ(o->light.shadowMode, 0);
    SetChar(o, "Cast Light", 0);
    EXPECT_EQ(o->light.shadowMode, 2);
    SetChar(o, "Cast Shadows", 1);
    EXPECT_EQ(o->light.shadowMode, 1);
    SetChar(o, "Cast Shadows", 0);
    EXPECT_EQ(o->light.shadowMode, 1);
    // These two properties also share one field: Forward Pass 0 sets viewClass to 1, and Render
    // Stage 3 then brings it back to 0.
    SetChar(o, "Forward Pass", 0);
    EXPECT_EQ(o->light.viewClass, 1);
    SetChar(o, "Render Stage", 3);
    EXPECT_EQ(o->light.viewClass, 0);
    // The legacy property still accepts writes but is not saved.
    EXPECT_FALSE(ed::test::FindProperty(record, "Cast Light")->IsSaved());

    const float level = 0.25f;
    // This property is set through a light yet stored in its manager, so one write holds for all
    // lights of that manager.
    ed::test::FindProperty(record, "Wii Dark level")->SetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, &level, 4);
    EXPECT_EQ(manager.wiiDarkLevel, 0.25f);
}

TEST_F(DeferredLights, FrameTakesTheXAxisOnlyAboveTheLimit)
{
    DynamicLightObject* o = Make();
    struct Case {
        float y;
        bool fromXAxis;
    };
    for (const Case c : {Case{0.708f, true}, Case{0.707f, false}}) {
        SCOPED_TRACE(c.y);
        // Completes a unit vector. At 0.707 z is about 0.7072 and at 0.708 about 0.7062, so both
        // directions nearly agree and a large change in the matrix can only come from the choice
        // of reference axis.
        const float z = std::sqrt(1.0f - c.y * c.y);
        o->light.direction[0] = 0.0f;
        o->light.direction[1] = c.y;
        o->light.direction[2] = z;
        o->light.up[0] = 0.0f;
        o->light.up[1] = 1.0f;
        o->light.up[2] = 0.0f;
        float m[16];
        // Crossing up (0, 1, 0) with the direction (0, y, z) gives (z, 0, 0), which normalises to
        // an m[0] of 1. Crossing (1, 0, 0) with it gives (0, -z, y), whose first component is 0.
        o->GetMatrix(m);
        // With the up vector (0, 1, 0) the X row is along +x; with (1, 0, 0) it leans into -y or z.
        if (c.fromXAxis)
            EXPECT_NEAR(m[0], 0.0f, 1e-5f);
        else
            EXPECT_NEAR(m[0], 1.0f, 1e-5f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST_F(DeferredLights, ShortSpotTextureNamesLeaveNoTexture)
{
    DynamicLightObject* o = Make();
    // A nonzero handle is planted so that the 0 afterwards shows the property write cleared it.
    o->spotTextureHandle = 5;
    ed::test::FindProperty(record, "Spot Texture")->SetValue(static_cast<Placeable*>(o), ED_TYPE_STRING, "ab", 256);
    EXPECT_EQ(o->spotTextureHandle, 0);
    EXPECT_STREQ(o->spotTexture, "ab");
    // The name is longer than the 256-byte field, so 255 characters and the terminator remain.
    const std::string longName(400, 'x');
    ed::test::FindProperty(record, "Spot Texture")
        ->SetValue(static_cast<Placeable*>(o), ED_TYPE_STRING, longName.c_str(), 256);
    EXPECT_EQ(std::strlen(o->spotTexture), 255u);
    EXPECT_EQ(o->spotTextureHandle, 0);
}

TEST_F(DeferredLights, AReplacedSpotTextureIsDestroyed)
{
    RyTexInit(8);
    DynamicLightObject* o = Make();
    struct Case {
        const char* name;
    } cases[] = {{"ab"}, {""}};
    for (const Case& c : cases) {
        RyTexture* t = RyTexCreate(21, 4, 4, 0, 1, false, false, 0, nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        const int32_t handle = t->id;
        // The handle must resolve before the write; otherwise the null lookup afterwards would
        // prove nothing.
        ASSERT_EQ(RyTexFromHandle(handle), t);
        o->spotTextureHandle = handle;
        ed::test::FindProperty(record, "Spot Texture")
            ->SetValue(static_cast<Placeable*>(o), ED_TYPE_STRING, c.name, 256);
        // Looking the handle up tells a destroyed texture from one that merely lost its reference
        // when the field was zeroed.
        EXPECT_EQ(RyTexFromHandle(handle), nullptr) << c.name;
        EXPECT_EQ(o->spotTextureHandle, 0);
    }
    // The light's own texture goes with it.
    RyTexture* t = RyTexCreate(21, 4, 4, 0, 1, false, false, 0, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    const int32_t handle = t->id;
    o->spotTextureHandle = handle;
    // The light is gone after this call, so the check below uses the local copy of the handle.
    manager.DestroyObject(static_cast<Placeable*>(o), 0, 0, 0);
    EXPECT_EQ(RyTexFromHandle(handle), nullptr);
    RyTexInit(0);
}

// The manager owns its lights: one still listed when the manager goes (a
// level's container destroyed before its scenes were removed) is destroyed
// with it, its spot texture too.
TEST_F(DeferredLights, ALightStillListedGoesWithItsManager)
{
    RyTexInit(8);
    // A second manager on the heap lets reset() end its life in the middle of the test, apart from
    // the fixture's own.
    auto owner = std::make_unique<DynamicLightManager>(&container);
    EdCreationContext context{1, 7, 0};
    auto* o = static_cast<DynamicLightObject*>(
        static_cast<Placeable*>(owner->CreateObject(nullptr, 0, 0, 0, &context)));
    ASSERT_NE(o, nullptr);
    // With two lights listed, the manager's destructor has to keep walking the list while it
    // removes entries.
    ASSERT_NE(owner->CreateObject(nullptr, 0, 0, 0, &context), nullptr);
    RyTexture* t = RyTexCreate(21, 4, 4, 0, 1, false, false, 0, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    const int32_t handle = t->id;
    o->spotTextureHandle = handle;
    owner.reset();
    EXPECT_EQ(RyTexFromHandle(handle), nullptr);
    RyTexInit(0);
}

TEST_F(DeferredLights, GatheringListsTheActiveSlotsLightsInEveryViewWithTheirViewPositions)
{
    // Slot 8 gets the same container but stays inactive, so its light is left out because of the
    // flag and not for want of a container.
    gLevelEditor.slots[8].container = &container;
    gLevelEditor.slots[7].flags |= kSceneSlotActive;
    gLevelEditor.slots[8].flags &= ~kSceneSlotActive;
    DynamicLightObject* on = Make(7);
    DynamicLightObject* off = Make(8);
    on->light.position[0] = 4.0f;
    on->light.position[2] = -2.0f;
    const int32_t saved[3] = {ryViewTable[0].lightCount, ryViewTable[1].lightCount, ryViewTable[2].lightCount};
    const int32_t savedSelected = rySelectedView;
    rySelectedView = -1;
    // Emptying the lists makes the expected count exactly 1 and puts the gathered light at index
    // 0.
    for (RYVIEW& v : ryViewTable) {
        v.lightCount = 0;
        v.updated = 0;
    }
    manager.wiiDarkLevel = 0.25f;
    // One stage before the gather stage, the call must add nothing.
    manager.GatherLights(24);
    EXPECT_EQ(ryViewTable[0].lightCount, 0);
    manager.GatherLights(kDynamicLightGatherStage);
    for (int v = 0; v < RY_VIEW_COUNT; ++v) {
        // A fatal check, because the next line reads entry 0. The views store the address of the
        // light inside the object and not a copy.
        ASSERT_EQ(ryViewTable[v].lightCount, 1) << v;
        EXPECT_EQ(ryViewTable[v].lights[0], &on->light);
        EXPECT_EQ(on->light.focusPoints[v][0], 4.0f);
        EXPECT_EQ(on->light.focusPoints[v][2], -2.0f);
        EXPECT_EQ(on->light.focusPoints[v][3], 1.0f);
        EXPECT_EQ(off->light.listed[v], 0u);
    }
    EXPECT_EQ(gDynamicLightDarkLevel, 0.25f);
    // The counts go back before any light is destroyed, since the view lists still hold pointers
    // into these objects.
    for (int v = 0; v < RY_VIEW_COUNT; ++v)
        ryViewTable[v].lightCount = saved[v];
    rySelectedView = savedSelected;
    gLevelEditor.slots[7].flags &= ~kSceneSlotActive;
    manager.DestroyObject(static_cast<Placeable*>(off), 0, 0, 0);
    gLevelEditor.slots[8].container = nullptr;
}

TEST_F(DeferredLights, SceneRemovalTakesOnlyThatSlotKeepingTheOrder)
{
    DynamicLightObject* a = Make(7);
    Make(8);
    DynamicLightObject* c = Make(7);
    // New lights join at the tail, so the one after a is the slot 8 light. Once the scene is
    // removed, b is only compared as an address and not dereferenced.
    DynamicLightObject* b = static_cast<DynamicLightObject*>(manager.NextObject(nullptr, static_cast<Placeable*>(a)));
    (void)c;
    // The second field names the scene slot, which limits the removal event to slot 8.
    EdCreationContext context{1, 8, 0};
    FrameworkEventRemoveSceneData event;
    event.context = &context;
    EXPECT_EQ(manager.HandleThingEvent(kEventSceneRemoving, &event), 1);
    ASSERT_EQ(manager.CountObjects(nullptr), 2);
    EXPECT_EQ(manager.objects.First(), a);
    EXPECT_NE(manager.objects.First(), b);
    // The helper is given just a slot number; the drop from two lights to none shows that it
    // reaches this manager.
    RyDynamicLightEditor_Get()->UnloadScene(7);
    EXPECT_EQ(manager.CountObjects(nullptr), 0);
    EXPECT_EQ(gLevelEditor.destroying, 0);
}

} // namespace
