// Scene objects made for the specials of scenes in scene slots, their copies,
// their matrix, name, visibility and layer rules, the "SceneObject" class and
// which objects the render pass draws.
#include "gameapi/scene/SceneObject.h"

#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/scene/PlaceableClass.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A scene of n specials named S0, S1, ..., visible, placed at x = 10 i.
struct SpecialScene {
    // Both vectors get their full size here and are not resized later, because the specials point
    // into the strings and the display record points at the specials. Growing either vector, or
    // copying the whole struct, would leave those pointers aimed at old storage.
    explicit SpecialScene(int n) : specials(size_t(n)), names(size_t(n))
    {
        for (int i = 0; i < n; ++i) {
            names[size_t(i)] = "S" + std::to_string(i);
            RySpecial& s = specials[size_t(i)];
            s.namePtr = names[size_t(i)].c_str();
            s.instance = -1;
            s.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            s.sphereRadius = 2.5f;
            // Only the diagonal and the x translation are filled in; for S2 that gives an unturned
            // matrix at x = 20.
            for (int r = 0; r < 4; ++r)
                s.matrix.m[r][r] = 1.0f;
            s.matrix.m[3][0] = 10.0f * float(i);
        }
        display.specialCount = uint32_t(n);
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    RyHSpecial Handle(int i) { return {&scene, &specials[size_t(i)]}; }

    RyGScene scene;
    RySceneDisplay display{};
    std::vector<RySpecial> specials;
    std::vector<std::string> names;
};

// Keeps the object pointers of creation and destruction events in the order they arrive, so a test
// can compare both identity and sequence. The pointers are Placeable addresses, which is why the
// tests cast to Placeable before comparing.
class Notices : public IFrameworkEventListener {
public:
    Notices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectCreated)
            created.push_back(static_cast<FrameworkEventCreateData*>(event)->object);
        if (type == kEventObjectDestroying)
            destroyed.push_back(static_cast<FrameworkEventDestroyData*>(event)->object);
        return 1;
    }
    std::vector<void*> created, destroyed;
};

// Managers and events hand out Placeable addresses as void pointers, so the way back to
// SceneObject has to go through Placeable.
SceneObject* AsObject(void* object) { return static_cast<SceneObject*>(static_cast<Placeable*>(object)); }

// Gives each test a registry with the Placeable and SceneObject classes, a manager bound to a
// container, and a listener on the framework. Tests add scenes through the helpers, and TearDown
// destroys whatever objects are left before the manager, the properties and the registry go.
class SceneObjects : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 4, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        // Placeable comes first because the SceneObject definition looks it up by name and drops
        // its base reference when it is not found.
        Placeable_DefineClass(&registry);
        SceneObject_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "SceneObject");
        ASSERT_NE(record, nullptr);
        CMListBase::PushBack(&framework->listeners, &notices);
        manager = std::make_unique<SceneObjectManager>(&container);
        // The draw test refuses objects on a disabled layer, so every layer is switched on and a
        // test turns off just the one it is about.
        for (EditorLayer& layer : gLevelEditor.layers)
            layer.enabled = 1;
    }
    void TearDown() override
    {
        // Takes the first object again each time instead of stepping through the list, since the
        // object just destroyed can no longer supply a next pointer. The specials still exist at
        // this point, so owners can release them.
        while (manager->first)
            manager->DestroyObject(static_cast<Placeable*>(manager->first), 0, 0, 0);
        manager.reset();
        for (EditorLayer& layer : gLevelEditor.layers)
            layer.enabled = 0;
        gSceneObjectsShowHidden = 0;
        // The class definitions allocate their property references with new, so these are dealt
        // with while the class records that list them still exist.
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        // The helper is shared and outlives this fixture's registry; its record pointer is cleared
        // so that it does not keep pointing into freed records.
        SceneObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        FrameworkTest::TearDown();
    }
    // Puts the scene into the slot and sends the scene-added event.
    void AddScene(int slot, SpecialScene& scene)
    {
        // The slot entry has to be filled before the event is sent, because the event carries just
        // the slot number in its context and the manager finds the scene through the table.
        gLevelEditor.slots[slot].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        gLevelEditor.slots[slot].flags = kSceneSlotVisible;
        EdCreationContext context{1, slot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        EXPECT_EQ(manager->HandleThingEvent(kEventSceneAdded, &added), 1);
    }
    void RemoveScene(int slot)
    {
        // Only the event is sent. The slot's entry in the editor table stays as AddScene left it.
        EdCreationContext context{1, slot, 0};
        FrameworkEventRemoveSceneData removed;
        removed.context = &context;
        EXPECT_EQ(manager->HandleThingEvent(kEventSceneRemoving, &removed), 1);
    }
    // Collects the objects in the manager's own order. Passing null starts the walk, and each
    // returned pointer is handed back unchanged to get the next.
    std::vector<SceneObject*> Objects()
    {
        std::vector<SceneObject*> list;
        for (void* o = manager->NextObject(record, nullptr); o; o = manager->NextObject(record, o))
            list.push_back(AsObject(o));
        return list;
    }

    // Scenes outlive the objects made for them.
    SpecialScene& NewScene(int n)
    {
        // Each scene is held by pointer, so a reference returned earlier stays valid when the
        // vector grows for a second scene.
        scenes.push_back(std::make_unique<SpecialScene>(n));
        return *scenes.back();
    }

    // Members are destroyed in reverse order of declaration. With the scenes first and the manager
    // last, the manager goes before the container it was built on, and the specials outlast both.
    std::vector<std::unique_ptr<SpecialScene>> scenes;
    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    LevelContainer container{"Level", nullptr};
    Notices notices;
    std::unique_ptr<SceneObjectManager> manager;
};

TEST_F(SceneObjects, AnAddedSceneGetsOneObjectPerUnownedSpecial)
{
    SpecialScene& scene = NewScene(3);
    PlaceableStub other;
    // Special 1 is claimed by a stub before the scene is added, so of the three specials only 0
    // and 2 are free to get objects.
    RyHSpecial taken = scene.Handle(1);
    SceneObject_SetSpecialOwner(&taken, &other);
    scene.specials[2].flags = 0; // hidden

    AddScene(4, scene);
    const std::vector<SceneObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(manager->CountObjects(record), 2);
    for (SceneObject* o : objects) {
        // The word is bit 28 plus bit 25. Bit 28 alone is enough to keep an object out of queries
        // and saves, as the last assertions of the query and writer tests show.
        EXPECT_EQ(o->spareWord, 0x12000000u);
        EXPECT_EQ(o->GetSceneSlot(), 4);
        EXPECT_TRUE(o->IsOwner());
        EXPECT_EQ(SceneObject_GetSpecialOwner(&o->drawn.special), static_cast<Placeable*>(o));
    }
    EXPECT_EQ(objects[0]->drawn.special.special, &scene.specials[0]);
    EXPECT_EQ(objects[1]->drawn.special.special, &scene.specials[2]);
    EXPECT_STREQ(objects[1]->GetName(), "S2");
    EXPECT_EQ(objects[0]->IsVisible(), 1);
    // Being hidden does not stop a special from getting an object; the object simply reports
    // itself hidden.
    EXPECT_EQ(objects[1]->IsVisible(), 0);
    float m[16];
    objects[1]->GetMatrix(m);
    EXPECT_EQ(m[12], 20.0f);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&taken), &other);
    // One notice per object, in the order of the specials in the scene.
    EXPECT_EQ(notices.created, (std::vector<void*>{static_cast<Placeable*>(objects[0]),
                                                  static_cast<Placeable*>(objects[1])}));

    // Every special now has an owner: a second add makes nothing.
    notices.created.clear();
    AddScene(4, scene);
    EXPECT_EQ(manager->count, 2);
    EXPECT_TRUE(notices.created.empty());
    // The stub is a local variable, so its claim is withdrawn before it goes out of scope and the
    // owner lookup could lead to a dead object.
    SceneObject_SetSpecialOwner(&taken, nullptr);
}

TEST_F(SceneObjects, SlotsWithoutAScenePastTheTableOrEmptyMakeNothing)
{
    // A scene without specials is still a valid scene: the event answers 1 and no object is made.
    SpecialScene& empty = NewScene(0);
    AddScene(3, empty);
    // Slot 120 lies past the end of the table and slot 7 was given no scene in this test. Both
    // answer 0, as does a missing context, so AddScene has to check the index before it reads the
    // table.
    EdCreationContext beyond{1, 120, 0}, none{1, 7, 0};
    EXPECT_EQ(manager->AddScene(&beyond), 0);
    EXPECT_EQ(manager->AddScene(&none), 0);
    EXPECT_EQ(manager->AddScene(nullptr), 0);
    EXPECT_EQ(manager->count, 0);
    // Other events answer 1 and change nothing.
    EXPECT_EQ(manager->HandleThingEvent(kEventLevelStarted, nullptr), 1);
}

TEST_F(SceneObjects, RemovingASlotDestroysExactlyItsObjects)
{
    SpecialScene& five = NewScene(2);
    SpecialScene& six = NewScene(3);
    AddScene(5, five);
    AddScene(6, six);
    ASSERT_EQ(manager->count, 5);
    // Taken before the removal because the destroyed objects can afterwards be recognised only by
    // their old addresses.
    const std::vector<SceneObject*> before = Objects();

    RemoveScene(5);
    const std::vector<SceneObject*> after = Objects();
    ASSERT_EQ(after.size(), 3u);
    for (SceneObject* o : after)
        EXPECT_EQ(o->GetSceneSlot(), 6);
    // The notices name the two objects of slot 5 in list order and none of slot 6.
    EXPECT_EQ(notices.destroyed, (std::vector<void*>{static_cast<Placeable*>(before[0]),
                                                    static_cast<Placeable*>(before[1])}));
    // The destroyed owners gave their specials back; the others keep theirs.
    RyHSpecial freed = five.Handle(0), kept = six.Handle(0);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&freed), nullptr);
    // The owner is recorded in the special's attribute word, so giving the special back also sets
    // that word to 0.
    EXPECT_EQ(RySpecialGetAttrib(&freed), 0u);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&kept), static_cast<Placeable*>(after[0]));
    // The destroying mark in the editor state must be back at 0 once the removal has finished.
    EXPECT_EQ(gLevelEditor.destroying, 0);
}

TEST_F(SceneObjects, ACopyNeverTouchesTheSpecial)
{
    SpecialScene& scene = NewScene(1);
    AddScene(2, scene);
    SceneObject* owner = manager->first;
    owner->SetDisplayFlags(0);
    owner->drawn.opacity = 128;

    EdCreationContext context{1, 9, 0};
    // With 0 as the third argument nothing is made even though a source is given, and with 4 a
    // missing source also gives null. A copy needs both the 4 and a source.
    EXPECT_EQ(manager->CreateObject(static_cast<Placeable*>(owner), 0, 0, 0, &context), nullptr);
    EXPECT_EQ(manager->CreateObject(nullptr, 0, 4, 0, &context), nullptr);
    SceneObject* copy = AsObject(manager->CreateObject(static_cast<Placeable*>(owner), 0, 4, 0, &context));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsOwner());
    // The slot comes from the creation context (9), not from the source object, which sits in slot
    // 2.
    EXPECT_EQ(copy->GetSceneSlot(), 9);
    EXPECT_EQ(copy->drawn.opacity, 128);
    EXPECT_EQ(copy->spareWord, 0x12000000u);
    EXPECT_EQ(copy->IsVisible(), 1);
    EXPECT_EQ(copy->drawn.zoneWord & 0xFFFF, 0xFFFFu);
    float m[16];
    copy->GetMatrix(m);
    EXPECT_EQ(m[12], 0.0f);

    // This snapshot shows that hiding the copy and moving it to layer 5 stay inside the copy. The
    // same changes on an owner would reach the special: hiding clears its visible flag and layer 5
    // sets two more.
    const uint32_t flags = scene.specials[0].flags;
    copy->SetVisible(0);
    copy->SetDisplayFlags(5);
    EXPECT_EQ(copy->IsVisible(), 0);
    EXPECT_EQ(copy->GetLayer(), 5);
    EXPECT_EQ(scene.specials[0].flags, flags);
    // Its own name, not the special's.
    EXPECT_STREQ(copy->GetName(), "No_Name");
    copy->SetName("Copy");
    EXPECT_STREQ(copy->GetName(), "Copy");
    EXPECT_STREQ(owner->GetName(), "S0");

    // Each object keeps its own instance byte.
    ClassObject_SetUserByte(owner, 7);
    EXPECT_EQ(ClassObject_GetUserByte(owner), 7);
    EXPECT_EQ(ClassObject_GetUserByte(copy), 0);
    // A null object is accepted by both functions: the setter does nothing and the getter answers
    // 0.
    ClassObject_SetUserByte(nullptr, 3);
    EXPECT_EQ(ClassObject_GetUserByte(nullptr), 0);

    RyHSpecial special = scene.Handle(0);
    // Destroying the copy must not release the special, which still belongs to the first object.
    // Only an owner gives its special back.
    manager->DestroyObject(static_cast<Placeable*>(copy), 0, 0, 0);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&special), static_cast<Placeable*>(owner));
    EXPECT_EQ(manager->count, 1);
}

TEST_F(SceneObjects, AnObjectBoundToAnOwnedSpecialSharesIt)
{
    // The scene is declared before the objects so that it is destroyed after them, while they can
    // still release their special. These objects are built directly and never enter the manager's
    // list.
    SpecialScene scene(1);
    EdCreationContext context{1, 0, 0};
    SceneObject owner(&context, scene.Handle(0), 0);
    SceneObject second(&context, scene.Handle(0), 0);
    EXPECT_TRUE(owner.IsOwner());
    // The first object to bind takes ownership. A later one uses the same special but leaves the
    // recorded owner alone.
    EXPECT_FALSE(second.IsOwner());
    RyHSpecial special = scene.Handle(0);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&special), static_cast<Placeable*>(&owner));
    // An unbound object: no special, radius 1.0, no collision.
    SceneObject unbound(&context, RyHSpecial{}, 0);
    EXPECT_EQ(unbound.GetRadius(), 1.0f);
    EXPECT_EQ(owner.GetRadius(), 2.5f);
    EXPECT_EQ(unbound.GetCollision(), 0);
    // Without a special there is nothing to switch, so the call has no effect and must not follow
    // the empty handle.
    unbound.SetCollision(1);
    EXPECT_EQ(owner.GetCollision(), 1);
    // Collision reads 1 at first because the scene helper sets RY_SPECIAL_SHOWN. Turning collision
    // off on the owner clears that flag in the special itself.
    owner.SetCollision(0);
    EXPECT_EQ(scene.specials[0].flags & RY_SPECIAL_SHOWN, 0u);
}

TEST_F(SceneObjects, AnOwnerWordTheTableDidNotHandOutNamesNoOwner)
{
    SpecialScene& scene = NewScene(2);
    // The owner word is looked up in a table rather than trusted as a pointer or index. A value
    // the table did not hand out reads as no owner, so the special counts as free and still gets
    // its object when the scene is added.
    scene.specials[0].attrib = 0x7777; // as a file may leave it
    RyHSpecial special = scene.Handle(0);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&special), nullptr);
    AddScene(1, scene);
    EXPECT_EQ(manager->count, 2);
    EXPECT_EQ(SceneObject_GetSpecialOwner(&special), static_cast<Placeable*>(manager->first));
}

// Bit 0 of the layer number goes to flag bit 26 and bit 2 to flag bit 28. Layer 5 is binary 101
// and sets both; layer 2 is binary 010 and sets neither. Going from 5 to 0 clears nothing in the
// special, although the object itself reports layer 0.
TEST_F(SceneObjects, LayersForwardOnlyBitsZeroAndTwoAndOnlyAdd)
{
    struct Case {
        std::vector<uint8_t> layers;
        uint32_t bits;
    };
    const Case cases[] = {
        {{2}, 0},
        {{1}, 1u << 26},
        {{4}, 1u << 28},
        {{5, 0}, (1u << 26) | (1u << 28)},
        {{7, 2}, (1u << 26) | (1u << 28)},
    };
    for (const Case& c : cases) {
        SpecialScene scene(1);
        EdCreationContext context{1, 0, 0};
        SceneObject object(&context, scene.Handle(0), 0);
        // Read after construction, so the exclusive or below shows what SetLayer changed and not
        // what binding the object may have done.
        const uint32_t before = scene.specials[0].flags;
        for (uint8_t layer : c.layers)
            object.SetLayer(layer);
        EXPECT_EQ(scene.specials[0].flags ^ before, c.bits) << int(c.layers.front());
        EXPECT_EQ(object.GetLayer(), c.layers.back());
    }
}

// The fourth column is elements 3, 7, 11 and 15. Whatever the caller passes there is replaced, so
// the 4, 8, 12 and 16 of the input come back as 0, 0, 0 and 1.
TEST_F(SceneObjects, TheFourthColumnIsAlwaysZeroZeroZeroOne)
{
    SpecialScene scene(1);
    EdCreationContext context{1, 0, 0};
    SceneObject object(&context, scene.Handle(0), 0);
    const float in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float out[16];
    object.SetMatrix(in);
    object.GetMatrix(out);
    EXPECT_EQ(std::vector<float>(out, out + 16),
              (std::vector<float>{1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15, 1}));
    // Writing the member directly bypasses SetMatrix. The 0 read back shows that GetMatrix also
    // enforces the column and does not rely on the setter alone.
    object.matrix[7] = 3.0f; // disturbed behind the object's back
    object.GetMatrix(out);
    EXPECT_EQ(out[7], 0.0f);
    // The fourth component follows the same rule: 0 goes in and 1 comes out.
    const float position[4] = {-1, -2, -3, 0};
    object.SetPosition(position);
    object.GetPosition(out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-1, -2, -3, 1}));
}

TEST_F(SceneObjects, TheClassReadsAndWritesThroughTheObject)
{
    // Properties appear in the order the class definition adds them, with the Placeable reference
    // first.
    EXPECT_EQ(ed::test::PropertyNames(record),
              (std::vector<std::string>{"Placeable", "Mesh", "Object", "Visible", "Collision", "Radius", "Attributes",
                                        "LEDFile", "Name", "Pos", "Has Animation"}));
    EXPECT_EQ(record->classFlags & ED_CLASS_MANAGED, ED_CLASS_MANAGED);
    EXPECT_EQ(SceneObjectHelper_Get()->classRecord, record);

    SpecialScene& scene = NewScene(1);
    AddScene(3, scene);
    void* object = static_cast<Placeable*>(manager->first);

    // A matrix with a rotation row of no length becomes the identity.
    float bad[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // The second row is all zeros. The whole matrix is replaced, so the translation (5, 6, 7) is
    // lost as well, and the write still answers 1.
    ASSERT_EQ(ed::test::FindProperty(record, "Pos")->SetValue(object, ED_TYPE_MTX, bad, 64), 1);
    float m[16];
    ed::test::FindProperty(record, "Pos")->GetValue(object, ED_TYPE_MTX, m, 64);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(m, identity, sizeof m), 0);

    RyHSpecial handle{};
    // A limit of 0 means no limit here, and the answer is the full size of the handle.
    EXPECT_EQ(ed::test::FindProperty(record, "Object")->GetValue(object, ED_TYPE_RYHSPECIAL, &handle, 0),
              int32_t(sizeof handle));
    EXPECT_EQ(handle.special, &scene.specials[0]);
    const int32_t off = 0;
    ed::test::FindProperty(record, "Visible")->SetValue(object, ED_TYPE_INT, &off, 4);
    EXPECT_EQ(scene.specials[0].flags & RY_SPECIAL_VISIBLE, 0u);
    // Starts at -1 so that the 0 below can only come from the read.
    int32_t value = -1;
    ed::test::FindProperty(record, "Visible")->GetValue(object, ED_TYPE_INT, &value, 4);
    EXPECT_EQ(value, 0);
    float radius = 0.0f;
    ed::test::FindProperty(record, "Radius")->GetValue(object, ED_TYPE_FLOAT, &radius, 4);
    EXPECT_EQ(radius, 2.5f);
    ed::test::FindProperty(record, "Attributes")->GetValue(object, ED_TYPE_INT, &value, 4);
    EXPECT_EQ(uint32_t(value), 0x12000000u);
    int16_t slot = 0;
    ed::test::FindProperty(record, "LEDFile")->GetValue(object, ED_TYPE_SHORT, &slot, 2);
    EXPECT_EQ(slot, 3);
    // Starts at 9 for the same reason. The special has no locator, so the object has no instance
    // record and the flag is 0.
    uint8_t animated = 9;
    ed::test::FindProperty(record, "Has Animation")->GetValue(object, ED_TYPE_CHAR, &animated, 1);
    EXPECT_EQ(animated, 0);
    // The owner's name stays the special's.
    ed::test::FindProperty(record, "Name")->SetValue(object, ED_TYPE_STRING, "Other", 253);
    // An owner takes its name from the special, so the value written through the property does not
    // show. A copy would have returned the new name.
    EXPECT_STREQ(AsObject(object)->GetName(), "S0");
}

TEST_F(SceneObjects, TheRenderPassSkipsDisabledLayersHiddenObjectsAndHiddenSlots)
{
    SpecialScene& scene = NewScene(4);
    AddScene(0, scene);
    // Each object tests one condition: the first is plain, the second sits on a disabled layer,
    // the third is hidden and the fourth has slot -1, which skips the slot check.
    std::vector<SceneObject*> o = Objects();
    ASSERT_EQ(o.size(), 4u);
    o[1]->SetLayer(3);
    gLevelEditor.layers[3].enabled = 0;
    o[2]->SetVisible(0);
    o[3]->SetSceneSlot(-1); // the current container: no slot test
    EXPECT_EQ((std::vector<bool>{SceneObjectManager::IsDrawn(o[0]), SceneObjectManager::IsDrawn(o[1]),
                                 SceneObjectManager::IsDrawn(o[2]), SceneObjectManager::IsDrawn(o[3])}),
              (std::vector<bool>{true, false, false, true}));
    // The override lifts the hidden state of an object but not that of its slot: with it still on,
    // the first object stops being drawn once the slot's flags are 0.
    gSceneObjectsShowHidden = 1;
    EXPECT_TRUE(SceneObjectManager::IsDrawn(o[2]));
    gLevelEditor.slots[0].flags = 0;
    EXPECT_FALSE(SceneObjectManager::IsDrawn(o[0]));
    EXPECT_TRUE(SceneObjectManager::IsDrawn(o[3]));
    // A slot number past the table makes the object undrawn, unlike -1, which means there is no
    // slot to check.
    o[0]->SetSceneSlot(120);
    EXPECT_FALSE(SceneObjectManager::IsDrawn(o[0]));
}

// Two worlds holding one level (the level loaded again while the last
// visit's world stays) each add the level's scene under the level's slot
// name, each with its own container. Each world's scene keeps a slot of its
// own: the first world going removes only its objects, the second's stay
// and are drawn until it goes in turn.
TEST_F(SceneObjects, TwoWorldsHoldingOneLevelEachRemoveOnlyTheirOwnScene)
{
    LevelContainer secondContainer{"Level again", nullptr};
    SceneObjectManager second(&secondContainer);
    // The scene table reaches each manager through its container, so both have to be added as
    // things before a scene is registered.
    LevelContainer::AddThing(&container, manager.get());
    LevelContainer::AddThing(&secondContainer, &second);
    SpecialScene& firstScene = NewScene(2);
    SpecialScene& secondScene = NewScene(2);
    // Name and path are the same for both calls; the container is the one part of the request that
    // tells the two worlds apart, besides the scene itself.
    const auto add = [](SpecialScene& scene, LevelContainer* owner) {
        SceneAddRequest request;
        request.name = "courtyard_scene";
        request.path = "levels\\courtyard\\courtyard.gsc";
        request.scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        request.flags = kSceneSlotActive | kSceneSlotVisible;
        request.container = owner;
        return SceneTable_AddScene(&gLevelEditor, &request);
    };
    const int32_t firstSlot = add(firstScene, &container);
    const int32_t secondSlot = add(secondScene, &secondContainer);
    ASSERT_GE(firstSlot, 0);
    ASSERT_GE(secondSlot, 0);
    // Matching by name alone would give both worlds one slot, and removing the first scene would
    // then take the second world's objects with it.
    EXPECT_NE(firstSlot, secondSlot);
    EXPECT_EQ(manager->count, 2);
    EXPECT_EQ(second.count, 2);
    // The same container adding its scene again under the name keeps its slot.
    EXPECT_EQ(add(secondScene, &secondContainer), secondSlot);
    EXPECT_EQ(second.count, 2);

    SceneTable_RemoveScene(&gLevelEditor, firstSlot, nullptr);
    EXPECT_EQ(manager->count, 0);
    ASSERT_EQ(second.count, 2);
    for (SceneObject* o = second.first; o; o = o->next) {
        EXPECT_EQ(o->GetSceneSlot(), secondSlot);
        EXPECT_TRUE(SceneObjectManager::IsDrawn(o));
    }
    EXPECT_EQ(gLevelEditor.slots[secondSlot].scene, reinterpret_cast<RYSCENE*>(&secondScene.scene));

    SceneTable_RemoveScene(&gLevelEditor, secondSlot, nullptr);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(gLevelEditor.slotsInUse, 0);
    // The containers list the managers by address, so both are unlinked before the local manager
    // is destroyed and the fixture frees its own.
    container.things.Unlink(manager.get());
    secondContainer.things.Unlink(&second);
}

// An object that counts its draws.
class CountedObject : public SceneObject {
public:
    using SceneObject::SceneObject;
    void Draw(const float*, uint32_t) override { ++draws; }
    int draws = 0;
};

// Scheduled by the level container manager under its draw priority, the
// manager draws its objects in that pass, and in no other nor while paused.
TEST_F(SceneObjects, TheManagerDrawsItsObjectsInThePassItWasScheduledUnder)
{
    SpecialScene& scene = NewScene(1);
    // The current container's object: no scene slot to test.
    EdCreationContext context{1, -1, 0};
    CountedObject object(&context, scene.Handle(0), 0);
    object.SetVisible(1);
    // The object lives on the stack and is only lent to the manager, which is why it is unlinked
    // by hand below.
    manager->Append(&object);
    // A thing carrying the no-render flag would not be drawn, so the flag is cleared before
    // scheduling.
    manager->thingFlags &= ~kThingNoRender;
    LevelContainerManager scheduler;
    const int32_t stage = 0, pass = 1500, other = 1400;
    ASSERT_TRUE(scheduler.AddRenderThing(manager.get(), &stage, &pass, 0));
    // Its layer on, whatever earlier tests left.
    const auto layer = gLevelEditor.layers[object.GetLayer()];
    gLevelEditor.layers[object.GetLayer()].enabled = 1;
    EXPECT_TRUE(SceneObjectManager::IsDrawn(&object));
    // No framework: the stage takes the pause from the record alone.
    GameFramework* const framework = gGameFramework;
    gGameFramework = nullptr;
    ThingRenderData data;
    LevelContainerManager_RenderStage(&scheduler, stage, &data);
    gGameFramework = framework;
    EXPECT_EQ(object.draws, 1);
    // Paused, nothing is drawn.
    data.paused = 1;
    // The priority matches this time, so the pause is the only thing that stops the draw.
    manager->Render(&data, &pass, 0);
    EXPECT_EQ(object.draws, 1);
    // Under another priority nothing is drawn.
    data.paused = 0;
    // The priority pointed to is 1400. Nothing is drawn even though the last argument is 1500, so
    // that argument is not what the manager compares.
    manager->Render(&data, &other, 1500);
    EXPECT_EQ(object.draws, 1);
    // Left in the list, the stack object would be passed to DestroyObject by the loop in TearDown.
    manager->Unlink(&object);
    gLevelEditor.layers[object.GetLayer()] = layer;
}

TEST_F(SceneObjects, TheQueryTestTakesLevelFileClassAndObjectAndSkipsHiddenOnes)
{
    SpecialScene& scene = NewScene(2);
    AddScene(5, scene);
    void* first = static_cast<Placeable*>(manager->first);
    void* second = static_cast<Placeable*>(manager->first->next);
    SceneObjectHelper* helper = SceneObjectHelper_Get();
    // Objects made from scene data (attribute bit 28) are never listed.
    const EdObjectQuery any{};
    EXPECT_EQ(helper->MatchesQuery(first, &any), 0);
    // Clearing the whole word removes bit 28, so the cases below are decided by the query's fields
    // alone.
    AsObject(first)->spareWord = AsObject(second)->spareWord = 0;
    struct Case {
        EdObjectQuery query;
        void* object;
        int answer;
    };
    // A level file of -1 and null pointers match anything, and every field that is set has to
    // match. The class comparison is exact: asking for Placeable does not find a SceneObject,
    // although it derives from Placeable.
    const Case cases[] = {
        {{-1, nullptr, nullptr}, first, 1},
        {{5, nullptr, nullptr}, first, 1},
        {{4, nullptr, nullptr}, first, 0},
        {{5, record, nullptr}, first, 1},
        {{5, EdClassRegistry_FindClass(&registry, "Placeable"), nullptr}, first, 0},
        {{-1, nullptr, second}, first, 0},
        {{-1, nullptr, second}, second, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helper->MatchesQuery(c.object, &c.query), c.answer) << c.query.levelFile;
    AsObject(first)->spareWord |= 0x10000000u;
    EXPECT_EQ(helper->MatchesQuery(first, &any), 0);
    EXPECT_EQ(helper->MatchesQuery(second, &any), 1);
}

TEST_F(SceneObjects, TheWriterSavesWhatTheQueryTestAcceptsForTheStreamsFilters)
{
    SpecialScene& scene = NewScene(2);
    AddScene(5, scene);
    void* first = static_cast<Placeable*>(manager->first);
    void* second = static_cast<Placeable*>(manager->first->next);
    // Made from scene data: never written.
    EdSerialiseContext context;
    EXPECT_FALSE(ShouldSaveObject(record, first, &context));
    // As in the query test, the scene-data mark is taken off so that only the filters decide.
    AsObject(first)->spareWord = AsObject(second)->spareWord = 0;
    struct Case {
        int32_t slot;
        const EdClassRecord* classFilter;
        const void* objectFilter;
        bool saved;
    };
    const Case cases[] = {
        {-1, nullptr, nullptr, true},
        {5, nullptr, nullptr, true},
        {4, nullptr, nullptr, false},
        {5, EdClassRegistry_FindClass(&registry, "Placeable"), nullptr, false},
        {5, nullptr, second, false},
    };
    // One context serves all the cases, so each round overwrites all three filters and none
    // carries over.
    for (const Case& c : cases) {
        context.sceneSlotFilter = c.slot;
        context.classFilter = c.classFilter;
        context.objectFilter = c.objectFilter;
        EXPECT_EQ(ShouldSaveObject(record, first, &context), c.saved) << c.slot;
    }
    // A fresh context has no filters set, so the different answers below come from bit 28 alone.
    context = EdSerialiseContext{};
    AsObject(second)->spareWord |= 0x10000000u;
    EXPECT_TRUE(ShouldSaveObject(record, first, &context));
    EXPECT_FALSE(ShouldSaveObject(record, second, &context));
}

} // namespace

namespace {

// Follows the forward links only; the ordering test walks the backward links separately to check
// that both directions agree.
std::vector<SceneObjectInstance*> Listed(const SceneObjectInstanceList& list)
{
    std::vector<SceneObjectInstance*> records;
    for (SceneObjectInstance* r = list.first; r; r = r->next)
        records.push_back(r);
    return records;
}

TEST_F(SceneObjects, AnimatedSpecialsAreListedWithTheAnimationManagerWhileTheirObjectsLive)
{
    auto animations = std::make_unique<AnimationManager>(&container);
    // The animation manager has to be registered with the container before the scene is added, so
    // that new instance records have a list to join.
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerAnimation, animations.get()));
    SpecialScene& scene = NewScene(3);
    RyAnimLocator locators[2]{};
    // A special gets an instance record only when it has a locator. Specials 0 and 2 have one and
    // special 1 does not, so two of the three objects are listed.
    scene.specials[0].linkPtr = &locators[0];
    scene.specials[2].linkPtr = &locators[1];

    AddScene(4, scene);
    const std::vector<SceneObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    ASSERT_NE(objects[0]->instance, nullptr);
    EXPECT_EQ(objects[1]->instance, nullptr);
    ASSERT_NE(objects[2]->instance, nullptr);
    EXPECT_EQ(Listed(animations->sceneInstances),
              (std::vector<SceneObjectInstance*>{objects[0]->instance, objects[2]->instance}));
    EXPECT_EQ(animations->sceneInstances.count, 2u);
    EXPECT_EQ(objects[2]->instance->owner, objects[2]);
    EXPECT_EQ(objects[2]->instance->list, &animations->sceneInstances);

    // A copy's record is its own and is listed as well.
    void* copy = manager->CreateObject(static_cast<Placeable*>(objects[2]), 0, 4, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    SceneObjectInstance* copied = AsObject(copy)->instance;
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, objects[2]->instance);
    EXPECT_EQ(copied->owner, AsObject(copy));
    EXPECT_EQ(animations->sceneInstances.count, 3u);

    // Destroying an object takes its record out first.
    manager->DestroyObject(copy, 0, 0, 0);
    EXPECT_EQ(Listed(animations->sceneInstances),
              (std::vector<SceneObjectInstance*>{objects[0]->instance, objects[2]->instance}));
    RemoveScene(4);
    EXPECT_EQ(animations->sceneInstances.first, nullptr);
    EXPECT_EQ(animations->sceneInstances.last, nullptr);
    EXPECT_EQ(animations->sceneInstances.count, 0u);

    // A manager that goes first lets go of the records still listed.
    AddScene(5, NewScene(1));
    SpecialScene& more = NewScene(1);
    RyAnimLocator locator{};
    more.specials[0].linkPtr = &locator;
    AddScene(6, more);
    // Scene 6 was added last and new objects go to the end, so the last object is the one with the
    // locator.
    SceneObject* last = Objects().back();
    ASSERT_NE(last->instance, nullptr);
    EXPECT_EQ(last->instance->list, &animations->sceneInstances);
    // The container's pointer is cleared before the manager is deleted, so nothing reaches it
    // through the container afterwards.
    LevelContainer_SetManager(&container, kManagerAnimation, nullptr);
    animations.reset();
    // The record must forget its list along with its neighbours. The object is destroyed later in
    // TearDown, and unlinking its record then would otherwise write into a list that no longer
    // exists.
    EXPECT_EQ(last->instance->list, nullptr);
    EXPECT_EQ(last->instance->next, nullptr);
}

// Ordered records stand before all unordered ones and are sorted by rising index, with equal
// indices in the order they were linked. Unordered records go to the end and their index is
// ignored. Indices 5, 2, 5 and 9 followed by an unordered 0 give positions 1, 0, 2, 3, 4.
TEST(SceneObjectInstanceLists, OrderedRecordsGoFirstByIndexAndTheRestAreAppended)
{
    struct Entry {
        uint8_t ordered;
        int32_t index;
    };
    struct Case {
        std::vector<Entry> linked; // in this order
        std::vector<int> expected; // positions in `linked`
    } cases[] = {
        {{{0, -1}, {0, -1}, {0, -1}}, {0, 1, 2}},
        {{{0, -1}, {1, -1}, {0, -1}, {1, -1}}, {1, 3, 0, 2}},
        {{{1, 5}, {1, 2}, {1, 5}, {1, 9}, {0, 0}}, {1, 0, 2, 3, 4}},
        {{{0, 3}, {1, 7}}, {1, 0}},
    };
    for (const Case& c : cases) {
        // Sized once before linking, because the list holds the addresses of these elements.
        std::vector<SceneObjectInstance> records(c.linked.size());
        SceneObjectInstanceList list;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].ordered = c.linked[i].ordered;
            records[i].index = c.linked[i].index;
            SceneObjectInstance_Link(&list, &records[i]);
        }
        std::vector<SceneObjectInstance*> expected;
        for (int i : c.expected)
            expected.push_back(&records[size_t(i)]);
        EXPECT_EQ(Listed(list), expected);
        EXPECT_EQ(list.count, records.size());
        // Backward links agree.
        std::vector<SceneObjectInstance*> backward;
        // Walking from the last record and inserting at the front yields forward order, so the
        // result can be compared with the same expected list.
        for (SceneObjectInstance* r = list.last; r; r = r->prev)
            backward.insert(backward.begin(), r);
        EXPECT_EQ(backward, expected);

        // Linking a listed record again moves it rather than listing it twice.
        SceneObjectInstance_Link(&list, &records[0]);
        EXPECT_EQ(list.count, records.size());
        // Records are removed in the order of the array, not of the list, so in some cases the
        // first one removed sits in the middle and its neighbours have to be joined.
        for (SceneObjectInstance& r : records)
            SceneObjectInstance_Unlink(&r);
        EXPECT_EQ(list.first, nullptr);
        EXPECT_EQ(list.last, nullptr);
        EXPECT_EQ(list.count, 0u);
        SceneObjectInstance_Unlink(&records[0]); // not listed: nothing
    }
}

} // namespace
