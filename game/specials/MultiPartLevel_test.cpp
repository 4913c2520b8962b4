// A multi-part object on the real physics level objects: a slot's physics
// file with a controller rig of two bodies gives two rigid level objects;
// as specials they are parts of one set, and instancing one copies the whole
// rig through the framework's controller class.
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "game/app/NeighbourSteps.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/PlaceableClass.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Controller.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/KineFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A version-19 physics file of dynamic boxes at the x positions, every one
// owned by one controller named after the first.
std::string RigFile(const std::vector<std::pair<std::string, float>>& bodies)
{
    ry::test::KineFileBytes w;
    const int n = int(bodies.size());
    w.U32(19);
    // Header counts come before any data: four sections hold one entry per body, one holds the
    // single controller, and the others are empty. The blocks written below must match these
    // counts and keep this order, so adding a block means changing its count here as well.
    w.Header(n, 1);
    w.Header(n, 1);
    w.Header(n, 19);
    w.Header(0, 15);
    w.Header(0, 15);
    w.Header(n, 19);
    w.Header(0, 2);
    w.Header(1, 3);
    w.Header(0, 2);
    w.Header(0, 14);
    w.Header(0, 14);
    w.Header(0, 15);
    w.Align();
    for (int i = 0; i < n; ++i)
        w.U32(0);
    // Names stand back to back, each ended by a zero byte, and are padded only after the last one.
    for (const auto& b : bodies) {
        w.bytes += b.first;
        w.U8(0);
    }
    w.Align();
    // One 4x4 matrix per body: k % 5 == 0 picks elements 0, 5, 10 and 15, the identity diagonal,
    // and element 12 is the x translation. For Wheel at 2.0 that gives an identity matrix with
    // element 12 set to 2.0.
    for (const auto& b : bodies)
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : k == 12 ? b.second : 0.0f);
    w.Align();
    // Body records are written in the order of the names and matrices, with the body's own
    // position as index, so entry 1 stays Wheel throughout. The same order later makes Wheel part
    // 1 of the controller.
    for (int i = 0; i < n; ++i) {
        w.F32(2.0f);
        w.F32(0.0f);
        w.F32(0.0f);
        w.U16(uint16_t(i));
        w.U16(uint16_t(i));
        w.U8(1);
        w.U8(1);
        w.U8(0);
        w.U8(0);
        w.U8(1); // owned by the controller
        w.U8(1);
        w.U8(2);
        w.U8(1);
        for (int k = 0; k < 3; ++k)
            w.F32(0.5f);
        w.U32(0);
        for (int k = 0; k < 4; ++k)
            w.U8(0);
    }
    w.Align();
    w.Align();
    w.Align();
    // One box record per body, again carrying the index i, so a rig of n bodies has exactly n
    // boxes and the n given in the header holds.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            w.F32(0.5f);
        w.F32(-1.0f);
        w.U16(uint16_t(i));
        w.U16(0xFFFF);
        w.U16(0xFFFF);
        w.U16(0x400);
        w.U8(0);
        w.U8(0);
        w.U8(0);
        w.U8(3); // box
        for (int k = 0; k < 4; ++k)
            w.U8(0);
    }
    w.Align();
    w.Align();
    // The single controller record. Its second byte is the number of bodies, which is why that
    // number has to fit in eight bits; the two-body rig is later seen as a controller of two
    // parts.
    w.U8(3);
    w.U8(uint8_t(n));
    w.U8(0);
    w.U8(0);
    w.U16(0);
    w.U16(0);
    w.U8(1);
    w.U8(0);
    for (int i = 0; i < 5; ++i)
        w.Align();
    return w.bytes;
}

// A scene whose specials carry the names, at the x positions.
struct NamedScene {
    // The scene record points at the display member, the display at the specials' storage, and
    // each special at a string in names. The object must therefore stay where it was built, and
    // neither vector may change afterwards.
    NamedScene(std::vector<std::string> specialNames, std::vector<float> xs)
        : names(std::move(specialNames)), specials(names.size())
    {
        for (size_t i = 0; i < names.size(); ++i) {
            RySpecial& s = specials[i];
            s.namePtr = names[i].c_str();
            s.instance = -1;
            s.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            for (int r = 0; r < 4; ++r)
                s.matrix.m[r][r] = 1.0f;
            // Missing positions fall back to x = 0, so xs may be shorter than the names.
            s.matrix.m[3][0] = i < xs.size() ? xs[i] : 0.0f;
        }
        display.specialCount = uint32_t(specials.size());
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    // Declared before specials because members are initialised in declaration order and the size
    // of specials is read from names.
    std::vector<std::string> names;
    std::vector<RySpecial> specials;
    RyGScene scene;
    RySceneDisplay display{};
};

// The scene events, the editor slot and the plain scene object must agree on this slot, since it
// is what links an object to the fixture's container.
constexpr int kSlot = 1;

// Fixture with a real class registry, physics manager and level container, but no rig until a test
// calls AddRig. It changes global state (the registry, the hooks, the special class numbers and
// the editor slot), so what a test overrides has to be put back in TearDown.
class MultiPartLevel : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        savedHooks_ = gSpecialHooks;
        Kine_StartUp();
        // The registry is a global, so whatever it holds is freed before it is set up anew. The
        // classes are then defined before the manager is created and before Specials_BindClasses,
        // which needs them to exist.
        EdClassRegistry_Free(&registry);
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 48, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        RigidObject_DefineClass(&registry);
        Controller_DefineClass(&registry);
        manager.reset(static_cast<KineManager*>(KineManager_Create(&container, 0)));
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, manager.get()));
        Specials_BindClasses();
        SpecialSystem_Init(&specials);
        // Any non-zero id lets the part-set calls through; the sharing test expects exactly this 3
        // to reach the hook.
        specials.partSetId = 3;
    }
    void TearDown() override
    {
        // Specials go first, while the level objects they point to still exist; removing the scene
        // and then the manager takes those objects away.
        SpecialSystem_DeleteAll(&specials);
        EdCreationContext context{1, kSlot, 0};
        FrameworkEventRemoveSceneData removed;
        removed.context = &context;
        // gtest runs TearDown even when an ASSERT in SetUp has failed, so the manager may never
        // have been created.
        if (manager)
            manager->HandleThingEvent(kEventSceneRemoving, &removed);
        manager.reset();
        LevelContainer_SetManager(&container, kManagerKine, nullptr);
        // Properties are found through their class by name, so they have to be deleted while the
        // registry still holds the classes.
        for (const char* name : {"Placeable", "RigidParams", "Rigid", "ControllerParams", "Controller"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        // The helpers outlive the registry, so their class records are cleared before the records
        // they point to are freed.
        RigidObjectHelper_Get()->classRecord = nullptr;
        ControllerObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        gSpecialHooks = savedHooks_;
        // Tests write their own number into gSpecialSceneClass, so all three are reset to keep one
        // test's class numbers out of the next.
        gSpecialRigidClass = gSpecialWaterClass = gSpecialSceneClass = -1;
        FrameworkTest::TearDown();
    }
    // Loads the two-body rig as a level would: write the file, fill the slot, then send the
    // scene-added event, whose context names that slot. A failing ASSERT here leaves just this
    // helper and not the test, so callers still check the objects they look up.
    void AddRig()
    {
        files.Write("levels\\rig.kne", RigFile({{"Cart", 0.0f}, {"Wheel", 2.0f}}));
        gLevelEditor.slots[kSlot].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        gLevelEditor.slots[kSlot].container = &container;
        gLevelEditor.slots[kSlot].flags = kSceneSlotActive | kSceneSlotVisible;
        EdCreationContext context{1, kSlot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        // The path has no extension, while the file written above ends in .kne.
        added.path = "levels\\rig";
        ASSERT_EQ(manager->HandleThingEvent(kEventSceneAdded, &added), 1);
    }
    // Returns the first owning object whose body has exactly this name, or null. Objects without a
    // body or a body name are skipped before the comparison.
    RigidObject* RigidNamed(const char* name)
    {
        for (EntityObject* o = manager->rigids.first; o; o = o->nextEntity)
            if (o->body && o->body->name && std::strcmp(o->body->name, name) == 0 && o->IsOwner())
                return static_cast<RigidObject*>(o);
        return nullptr;
    }

    ry::test::FileLayerRoot files;
    EdClassRegistry& registry = gEdClassRegistry;
    // Declared before the manager, which is created with its address, so that it is destroyed
    // after it.
    LevelContainer container{"Level", nullptr};
    std::unique_ptr<KineManager> manager;
    // Names and x positions repeat those AddRig writes to the physics file; change both together.
    NamedScene scene{{"Cart", "Wheel"}, {0.0f, 2.0f}};
    SpecialSystem specials;

private:
    SpecialHooks savedHooks_;
};

TEST_F(MultiPartLevel, APartOfARigIsInstancedWithTheWholeRig)
{
    AddRig();
    ASSERT_EQ(manager->controllers.count, 1);
    ControllerObject* rig = manager->controllers.first;
    RigidObject* cart = RigidNamed("Cart");
    RigidObject* wheel = RigidNamed("Wheel");
    ASSERT_TRUE(cart && wheel);
    // Each part needs its own special before instancing, because the copied parts take these as
    // their templates.
    KuboSpecial* cartSpecial = SpecialSystem_CreateSpecial(&specials, cart, gSpecialRigidClass);
    KuboSpecial* wheelSpecial = SpecialSystem_CreateSpecial(&specials, wheel, gSpecialRigidClass);
    ASSERT_TRUE(cartSpecial && wheelSpecial);
    EXPECT_EQ(wheelSpecial->PartController(), rig);
    EXPECT_EQ(Specials_PartCount(rig), 2);
    EXPECT_EQ(Specials_PartObject(rig, 1), wheel);

    // The translation is in elements 12 to 14, so this asks for x = 10. It places the rig's
    // controller, not the wheel: the controller's matrix is checked for 10 below, and the parts
    // keep their distance of 2 - 0 = 2.
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // The wheel's template is asked for, yet the whole rig is copied; what comes back is the new
    // wheel, the part matching the template.
    KuboSpecial* copy = SpecialSystem_GetInstance(&specials, wheelSpecial, at, 42);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(manager->controllers.count, 2) << "a second rig of the same controller";
    ControllerObject* made = copy->PartController();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, rig);
    EXPECT_EQ(copy->templateSpecial, wheelSpecial);
    EXPECT_EQ(copy->ownerId, 42u);
    KuboSpecial* copiedCart = KuboSpecial_OfObject(Specials_PartObject(made, 0));
    ASSERT_NE(copiedCart, nullptr);
    EXPECT_EQ(copiedCart->templateSpecial, cartSpecial);
    EXPECT_NE(copiedCart->useNumber, copy->useNumber);
    // The new rig stands where it was asked to, its own bodies in the scene.
    auto* copiedWheel = static_cast<RigidObject*>(copy->object);
    ASSERT_NE(copiedWheel->body, nullptr);
    EXPECT_NE(copiedWheel->body, wheel->body);
    EXPECT_EQ(copiedWheel->body->scene, manager->scene);
    float placed[16], kept[16];
    made->GetMatrix(placed);
    rig->GetMatrix(kept);
    EXPECT_NEAR(placed[12], 10.0f, 1e-4f);
    EXPECT_NEAR(kept[12], 0.0f, 1e-4f) << "the template's rig stays";
    auto* copiedCartObject = static_cast<RigidObject*>(copiedCart->object);
    EXPECT_NEAR(copiedWheel->body->matrix.row[3].x - copiedCartObject->body->matrix.row[3].x, 2.0f, 1e-4f)
        << "the copied rig keeps its shape: its parts stand where their bodies do";

    // The owner going takes the copied rig and its part specials away.
    const int32_t before = specials.specials.count;
    // This was the owner's one use, so the count drops to zero and both part specials leave the
    // list, from four to the two templates. Nothing below may touch copy or copiedCart.
    copy->ReleaseInstance();
    EXPECT_EQ(manager->controllers.count, 1);
    EXPECT_EQ(manager->controllers.first, rig);
    EXPECT_EQ(specials.specials.count, before - 2);
    EXPECT_EQ(wheelSpecial->PartController(), rig);
}

// Each part of an instanced rig is numbered, renamed apart and owned; the
// owner shares the one copy, shown as a whole through the system's part set.
TEST_F(MultiPartLevel, AnInstancedRigIsNumberedRenamedSharedByItsOwnerAndShownAsOnePartSet)
{
    AddRig();
    RigidObject* cart = RigidNamed("Cart");
    RigidObject* wheel = RigidNamed("Wheel");
    ASSERT_TRUE(cart && wheel);
    KuboSpecial* cartSpecial = SpecialSystem_CreateSpecial(&specials, cart, gSpecialRigidClass);
    KuboSpecial* wheelSpecial = SpecialSystem_CreateSpecial(&specials, wheel, gSpecialRigidClass);
    ASSERT_TRUE(cartSpecial && wheelSpecial);
    // Static because the hook is a plain function pointer and its lambda can't capture locals. It
    // is cleared since a static keeps its content if the test is repeated in one process.
    static std::vector<std::pair<ControllerObject*, uint32_t>> shown;
    shown.clear();
    gSpecialHooks.showPartSet = [](ControllerObject* c, uint32_t id, int32_t on) {
        if (on)
            shown.push_back({c, id});
    };

    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    KuboSpecial* b = SpecialSystem_GetInstance(&specials, wheelSpecial, at, 77);
    ASSERT_NE(b, nullptr);
    ControllerObject* made = b->PartController();
    ASSERT_NE(made, nullptr);
    KuboSpecial* a = KuboSpecial_OfObject(Specials_PartObject(made, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->templateSpecial, cartSpecial);
    EXPECT_EQ(b->templateSpecial, wheelSpecial);
    for (KuboSpecial* part : {a, b}) {
        EXPECT_EQ(part->ownerId, 77u);
        EXPECT_EQ(part->system, &specials);
        EXPECT_EQ(part->useCount, 1);
        EXPECT_TRUE(part->IsRigid());
        EXPECT_NE(part->useNumber, 0);
    }
    EXPECT_NE(a->useNumber, b->useNumber) << "no two specials share a number";
    ASSERT_NE(b->Name(), nullptr);
    EXPECT_STRNE(b->Name(), "Wheel") << "renamed uniquely";
    // rfind from position 0 is a prefix test: the unique name keeps the stem Wheel and differs
    // only in what follows it.
    EXPECT_EQ(std::string(b->Name()).rfind("Wheel", 0), 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), (std::pair<ControllerObject*, uint32_t>{made, 3u}));

    // The same owner shares it; the last release takes the rig away.
    EXPECT_EQ(SpecialSystem_GetInstance(&specials, wheelSpecial, at, 77), b);
    EXPECT_EQ(b->useCount, 2);
    b->ReleaseInstance();
    EXPECT_EQ(manager->controllers.count, 2);
    b->ReleaseInstance();
    EXPECT_EQ(manager->controllers.count, 1);
    EXPECT_EQ(specials.specials.count, 2);
    // A special that is no part of a rig has none to instance.
    KuboSpecial loose(nullptr);
    // With a null object there is no controller to copy, so the call gives null before the null
    // matrix could matter.
    EXPECT_EQ(SpecialSystem_InstanceParts(&specials, &loose, nullptr, 5), nullptr);
}

// A part's show and hide act on its rig's part set, and only with a part-set id.
TEST_F(MultiPartLevel, APartsVisibilityActsOnItsPartSetOnlyWithAPartSetId)
{
    AddRig();
    RigidObject* cart = RigidNamed("Cart");
    RigidObject* wheel = RigidNamed("Wheel");
    ASSERT_TRUE(cart && wheel);
    SpecialSystem_CreateSpecial(&specials, cart, gSpecialRigidClass);
    KuboSpecial* part = SpecialSystem_CreateSpecial(&specials, wheel, gSpecialRigidClass);
    ASSERT_NE(part, nullptr);
    static std::vector<std::pair<ControllerObject*, int32_t>> shown;
    shown.clear();
    gSpecialHooks.showPartSet = [](ControllerObject* c, uint32_t, int32_t on) { shown.push_back({c, on}); };
    // Both parts start visible so that a later hidden state can come only from the calls below.
    cart->SetVisible(1);
    wheel->SetVisible(1);
    // With id 0 the call does nothing at all for a rig part: the hook isn't called and the wheel
    // itself stays visible.
    specials.partSetId = 0;
    part->SetVisible(0);
    EXPECT_TRUE(wheel->IsVisible());
    EXPECT_TRUE(shown.empty());
    specials.partSetId = 5;
    part->SetVisible(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::pair<ControllerObject*, int32_t>{manager->controllers.first, 0}));
    // The installed hook merely records, so the parts were hidden by the special's own code in
    // addition to the hook call, and the cart went along although the call was made on the wheel.
    EXPECT_FALSE(cart->IsVisible()) << "every part of the rig is hidden";
    EXPECT_FALSE(wheel->IsVisible());
}

TEST_F(MultiPartLevel, APartDestroyedFromOutsideLeavesItsSpecialWithoutIt)
{
    AddRig();
    RigidObject* cart = RigidNamed("Cart");
    ASSERT_NE(cart, nullptr);
    KuboSpecial* special = SpecialSystem_CreateSpecial(&specials, cart, gSpecialRigidClass);
    ASSERT_NE(special, nullptr);
    ASSERT_NE(special->PartController(), nullptr);
    // Only the notice is sent; the cart itself lives on, which is why cart->special can still be
    // read afterwards. Both directions of the link must be cleared, and the special stays listed
    // with a null object until TearDown deletes it.
    FrameworkEventDestroyData destroyed;
    destroyed.classNumber = gSpecialRigidClass;
    destroyed.object = static_cast<Placeable*>(cart);
    Specials_OnObjectDestroyed(&destroyed);
    EXPECT_EQ(special->object, nullptr) << "no pointer to the object is kept";
    EXPECT_EQ(cart->special, nullptr);
}

// Game animation sets over a rig's parts: removing one part removes the rest
// of its rig from the set, and the set's group switch shows the rig's part set.
TEST_F(MultiPartLevel, AnAnimationSetTreatsARigsPartsAsOneGroup)
{
    AddRig();
    RigidObject* cart = RigidNamed("Cart");
    RigidObject* wheel = RigidNamed("Wheel");
    ASSERT_TRUE(cart && wheel);
    const auto animate = [](SceneObject* o, int32_t frames) {
        o->anim = new SceneObjectAnim;
        o->anim->owner = o;
        o->anim->frameCount = frames;
    };
    animate(cart, 10);
    animate(wheel, 20);
    KuboSpecial* a1 = SpecialSystem_CreateSpecial(&specials, cart, gSpecialRigidClass);
    KuboSpecial* a2 = SpecialSystem_CreateSpecial(&specials, wheel, gSpecialRigidClass);
    ASSERT_TRUE(a1 && a2);
    // Plain scene objects beside the rig, of a scene class number no class of this registry has.
    gSpecialSceneClass = 47;
    // Checks the precondition of this test: the number must belong to no registered class, or the
    // plain objects would be treated as that class's.
    ASSERT_EQ(EdClassRegistry_GetClass(&registry, gSpecialSceneClass), nullptr);
    const auto plain = [&](const char* name, int32_t frames) {
        auto* o = new SceneObject(nullptr, RyHSpecial{}, 3);
        o->SetName(name);
        // Zero frames means no animation is attached, so loose joins the set as an object without
        // one.
        if (frames > 0)
            animate(o, frames);
        return SpecialSystem_CreateSpecial(&specials, o, gSpecialSceneClass);
    };
    KuboSpecial* b1 = plain("b1", 10);
    KuboSpecial* loose = plain("loose", 0);
    ASSERT_TRUE(b1 && loose);
    b1->flags |= kSpecialRigid; // rigid, but of no rig: no group

    GameAnimSys sys(&specials);
    WorldInfo level;
    level.specialSystem = &specials;
    level.animSys = &sys;
    GameAnimSet* set = GameAnimSet_Create(&level, 0);
    // The rig's parts are added first and third with b1 between them, so removing the group has to
    // pick a2 out of the middle of the list instead of dropping neighbours.
    GameAnimObj* first = GameAnimObj_Create(set, a1, 1, 10, 1, 1);
    GameAnimObj_Create(set, b1, 1, 10, 1, 1);
    GameAnimObj_Create(set, a2, 1, 20, 1, 1);
    GameAnimObj_Create(set, loose, 1, 1, 1, 1);

    static std::vector<int32_t> shown;
    shown.clear();
    static ControllerObject* rig;
    rig = manager->controllers.first;
    gSpecialHooks.showPartSet = [](ControllerObject* c, uint32_t id, int32_t on) {
        EXPECT_EQ(c, rig);
        // Packs id and switch into one number: id 7 gives 70 for off and 71 for on. b1 and loose
        // add no entries because neither has a controller.
        shown.push_back(int32_t(id) * 10 + on);
    };
    specials.partSetId = 7;
    GameAnimSet_SetGroupSwitch(set, 0);
    GameAnimSet_SetGroupSwitch(set, 1);
    EXPECT_EQ(shown, (std::vector<int32_t>{70, 70, 71, 71})) << "each of the rig's two parts switches its set";

    // Removing a1 also removes a2, leaving b1 and loose in their old order. The longest animation
    // falls from a2's 20 frames to b1's 10, which shows that maxFrames is worked out again.
    GameAnimSet_RemoveObject(set, first);
    EXPECT_EQ(set->objectCount, 2);
    ASSERT_NE(set->objects, nullptr);
    EXPECT_EQ(set->objects->special, b1);
    EXPECT_EQ(set->objects->next->special, loose);
    EXPECT_EQ(set->maxFrames, 10.0f);
    // b1 is a plain scene object, so the borrowed rigid flag comes off before the set and the
    // fixture take it down.
    b1->flags &= ~kSpecialRigid;
    GameAnimSet_Destroy(set);
}

} // namespace

// A plain scene object's instance is made in its level's scene objects, which
// draw it as they draw their own, and leaves them with its owner.
TEST_F(MultiPartLevel, APlainSceneObjectsInstanceJoinsItsLevelsSceneObjects)
{
    // The test owns this manager and the container just points to it, so the container's entry is
    // cleared at the end, before the manager is destroyed.
    std::unique_ptr<EdClassManager> made(SceneObjectManager_Create(&container));
    auto* objects = static_cast<SceneObjectManager*>(made.get());
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerSceneObject, objects));
    gLevelEditor.slots[kSlot].container = &container;
    gLevelEditor.slots[kSlot].flags = kSceneSlotActive | kSceneSlotVisible;
    SceneObject source(nullptr, RyHSpecial{}, 3);
    source.SetName("Dish");
    // The instance is made in the level of its source's slot, so the source needs a slot whose
    // container holds the scene-object manager.
    source.SetSceneSlot(kSlot);
    gSpecialSceneClass = 3; // the fixture's registry has no scene-object class
    KuboSpecial* dish = SpecialSystem_CreateSpecial(&specials, &source, gSpecialSceneClass);
    ASSERT_NE(dish, nullptr);

    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 2, 1};
    KuboSpecial* copy = SpecialSystem_GetInstance(&specials, dish, at, 9);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->object, &source);
    // The source was never added to the manager, so the count of 1 is the copy alone.
    EXPECT_EQ(objects->count, 1);
    EXPECT_EQ(objects->first, copy->object) << "the level's scene objects hold the copy";
    EXPECT_TRUE(copy->object->IsVisible());
    EXPECT_EQ(copy->object->GetSceneSlot(), kSlot);

    copy->ReleaseInstance();
    EXPECT_EQ(objects->count, 0) << "the copy leaves them with its owner";
    // The source is a local and is gone before TearDown deletes the special, so the link is cut on
    // both sides here.
    dish->object = nullptr; // the fixture deletes the special, the test its object
    source.special = nullptr;
    LevelContainer_SetManager(&container, kManagerSceneObject, nullptr);
}
