// A signal's level object on the real physics level: the current level's
// scene holds a physics file with the kind's named body, so the mechanism
// object is made and destroyed by the kine manager as the signal shows and
// hides.
#include "game/gizmos/GizmoSignal.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/LevelKindObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/PlaceableClass.h"
#include "physics/Controller.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/KineFileWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kSlot = 1;
constexpr int32_t kLeverKind = 9; // the "lever_base" body

// Builds a level small enough for one test: a scene with one special, a physics file with one
// body, and a kine manager in the level's container. The signal code reaches all this through
// globals, so set-up points them at the fixture's members and tear-down puts the signal settings
// and the current container back.
class SignalLevelObjects : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        savedSettings_ = gSignalSettings;
        savedContainer_ = gCurrentLevelContainer;
        Kine_StartUp();
        // The registry is global, so whatever it holds is dropped before it is filled with the
        // classes this test defines.
        EdClassRegistry_Free(&registry);
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 48, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        RigidObject_DefineClass(&registry);
        Controller_DefineClass(&registry);
        manager.reset(static_cast<KineManager*>(KineManager_Create(&container, 0)));
        ASSERT_NE(manager, nullptr);
        // The container holds a plain pointer; the fixture's unique_ptr stays the owner.
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, manager.get()));

        // The special bears the same name as the physics body written below.
        special.namePtr = "lever_base";
        special.instance = -1;
        special.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        // The special starts zeroed, so setting the diagonal is enough to make its matrix the
        // identity.
        for (int r = 0; r < 4; ++r)
            special.matrix.m[r][r] = 1.0f;
        display.specialCount = 1;
        display.specials = &special;
        scene.displayRecord = &display;
        ry::test::KineBox lever;
        lever.name = "lever_base";
        lever.motion = 1;
        files.Write("levels\\lever.kne", ry::test::KineBoxFile({lever}));
        // The slot has to be filled before the event is sent, because the event's context refers
        // to the scene and container by slot number.
        gLevelEditor.slots[kSlot].scene = reinterpret_cast<RYSCENE*>(&scene);
        gLevelEditor.slots[kSlot].container = &container;
        gLevelEditor.slots[kSlot].flags = kSceneSlotActive | kSceneSlotVisible;
        EdCreationContext context{1, kSlot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        // The path has no extension, while the file written above is lever.kne.
        added.path = "levels\\lever";
        ASSERT_EQ(manager->HandleThingEvent(kEventSceneAdded, &added), 1);
        gCurrentLevelContainer = &container;
        // Set last, once the scene is in place; the second test replaces it with a kind that has
        // no body here.
        gSignalSettings.levelObjectKind = kLeverKind;
    }
    void TearDown() override
    {
        gCurrentLevelContainer = savedContainer_;
        gSignalSettings = savedSettings_;
        // The scene is removed while the manager still exists, and the manager is destroyed before
        // the class definitions go.
        EdCreationContext context{1, kSlot, 0};
        FrameworkEventRemoveSceneData removed;
        removed.context = &context;
        // If set-up stopped early there may be no manager, and tear-down still runs.
        if (manager)
            manager->HandleThingEvent(kEventSceneRemoving, &removed);
        manager.reset();
        LevelContainer_SetManager(&container, kManagerKine, nullptr);
        // The properties are found through their class names, so they must be deleted while the
        // registry can still look those up.
        for (const char* name : {"Placeable", "RigidParams", "Rigid", "ControllerParams", "Controller"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        // The helpers outlive the fixture; left alone, they would point at class records of a
        // freed registry.
        RigidObjectHelper_Get()->classRecord = nullptr;
        ControllerObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        FrameworkTest::TearDown();
    }

    ry::test::FileLayerRoot files;
    // A reference to the global registry and not a registry of the fixture's own, which is why
    // tear-down frees it.
    EdClassRegistry& registry = gEdClassRegistry;
    LevelContainer container{"Level", nullptr};
    std::unique_ptr<KineManager> manager;
    RySpecial special{};
    RyGScene scene;
    RySceneDisplay display{};

private:
    GizmoSignalSettings savedSettings_;
    LevelContainer* savedContainer_ = nullptr;
};

TEST_F(SignalLevelObjects, EachShownSignalHoldsOneObjectThatHidingDestroys)
{
    // Counts are compared with this starting number, so objects that the scene itself brought in
    // do not matter.
    const int32_t before = manager->rigids.count;
    GizmoSignal a, b;
    // A translation other than 0 lets the check below show that making the object rewrites the
    // matrix.
    a.matrix[12] = 1.0f;
    // The level's set-up makes each signal's object.
    a.CreateLevelObject();
    b.CreateLevelObject();
    ASSERT_NE(a.levelObject, -1);
    ASSERT_NE(b.levelObject, -1);
    EXPECT_NE(a.levelObject, b.levelObject);
    RigidObject* first = LevelObject_Find(a.levelObject);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(LevelObject_Find(b.levelObject), first);
    EXPECT_EQ(manager->rigids.count, before + 2);
    EXPECT_EQ(a.matrix[12], 0.0f); // made at the identity, until the reset places the signal
    EXPECT_EQ(a.matrix[0], 1.0f);

    // A signal that already holds one makes no second; showing a shown one changes nothing.
    const int32_t held = a.levelObject;
    // Neither call may replace the object: the same id and an unchanged count rule out both a
    // second object and a swap.
    a.CreateLevelObject();
    a.SetVisible(1);
    EXPECT_EQ(a.levelObject, held);
    EXPECT_EQ(manager->rigids.count, before + 2);

    a.SetVisible(0);
    EXPECT_EQ(a.levelObject, -1);
    // The old id must find nothing once the object is destroyed, beyond the signal having
    // forgotten it.
    EXPECT_EQ(LevelObject_Find(held), nullptr);
    EXPECT_EQ(manager->rigids.count, before + 1);
    // Hiding a hidden signal must not destroy anything more; the one object left is that of b.
    a.SetVisible(0);
    EXPECT_EQ(manager->rigids.count, before + 1);
    a.SetVisible(1);
    ASSERT_NE(a.levelObject, -1);
    // The new object gets a new id, so an id kept from before the hiding cannot lead to it.
    EXPECT_NE(a.levelObject, held);
    EXPECT_NE(LevelObject_Find(a.levelObject), nullptr);

    // No kind: shown again, the signal keeps none.
    gSignalSettings.levelObjectKind = -1;
    // Hiding destroys the object b held under the old kind, and showing finds no kind to make
    // another from. The count falls from two to one, the object of a.
    b.SetVisible(0);
    b.SetVisible(1);
    EXPECT_EQ(b.levelObject, -1);
    EXPECT_EQ(manager->rigids.count, before + 1);
}

// A kind with no named body in any level file gives the signal no object.
TEST_F(SignalLevelObjects, AKindWithoutABodyLeavesTheSignalWithout)
{
    const int32_t before = manager->rigids.count;
    // The level's one physics file holds just lever_base, so this kind finds no body.
    gSignalSettings.levelObjectKind = 4;
    GizmoSignal s;
    s.CreateLevelObject();
    // -1 is how a signal says it holds no object.
    EXPECT_EQ(s.levelObject, -1);
    EXPECT_EQ(manager->rigids.count, before);
}

} // namespace
