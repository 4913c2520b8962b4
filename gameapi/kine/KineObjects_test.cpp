// Physics level objects on the real physics library: the manager loading a
// slot's physics file, stepping, pausing and removing a slot; rigid objects
// driving and following their bodies; the helpers creating objects by name;
// controllers moving their rigs.
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/LevelKindObjects.h"

#include "gameapi/charsys/Animation.h"
#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/scene/PlaceableClass.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/KineAlloc.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSceneFile.h"
#include "physics/testing/CubeHull.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "sample/writers/KineFileWriter.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One body of a physics file: name, x position, motion (0 fixed, 1
// dynamic, 2 keyframed), kind (1 body, 4 water), owned by the controller.
struct KneBody {
    // A body gets its level object through a special of the same name in the scene, so tests pass
    // these names to NamedScene too.
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t motion = 1;
    uint8_t kind = 1;
    // Goes into the body record as a byte. The count passed to KneFile must equal the number of
    // bodies with this set, since the controller record holds just a count and no list of bodies.
    bool controllerOwned = false;
};

using KneWriter = ry::test::KineFileBytes;

// Writes a version-19 physics file: one matrix and one box per body and,
// when asked, one controller over every controller-owned body (they come first).
std::string KneFile(const std::vector<KneBody>& bodies, int controllerBodies = 0)
{
    KneWriter w;
    // Four headers carry n, and the data below supplies n of each: a zero word, a matrix, a body
    // record and a box. A header count that differs from what is written would shift everything
    // read after it.
    const int n = int(bodies.size());
    w.U32(19);
    w.Header(n, 1);
    w.Header(n, 1);
    w.Header(n, 19);
    w.Header(0, 15);
    w.Header(0, 15);
    w.Header(n, 19);
    w.Header(0, 2);
    w.Header(controllerBodies ? 1 : 0, 3);
    w.Header(0, 2);
    w.Header(0, 14);
    w.Header(0, 14);
    w.Header(0, 15);
    w.Align();
    for (int i = 0; i < n; ++i)
        w.U32(0);
    // Names go back to back, each closed by a zero byte. They vary in length ("NavMesh" and
    // "Crate" take 8 + 6 = 14 bytes), so the Align after them is needed before the matrices start.
    for (const KneBody& b : bodies) {
        w.bytes += b.name;
        w.U8(0);
    }
    w.Align();
    // Elements 0, 5, 10 and 15 are the diagonal, so this is an identity with x in element 12 and y
    // in element 13. A body given as {"Wheel", 2, 0} gets 2 in element 12, and z stays 0.
    for (const KneBody& b : bodies)
        for (int k = 0; k < 16; ++k)
            w.F32(k % 5 == 0 ? 1.0f : k == 12 ? b.x : k == 13 ? b.y : 0.0f);
    w.Align();
    for (int i = 0; i < n; ++i) {
        const KneBody& b = bodies[size_t(i)];
        w.F32(2.0f);
        w.F32(0.0f);
        w.F32(0.0f);
        // Both index words hold i. Every per-body table has n entries, so the index is in range
        // and no two bodies share an entry.
        w.U16(uint16_t(i));
        w.U16(uint16_t(i));
        w.U8(b.motion);
        w.U8(1);
        w.U8(0);
        w.U8(0);
        w.U8(b.controllerOwned ? 1 : 0);
        w.U8(b.kind);
        w.U8(2);
        w.U8(1);
        for (int k = 0; k < 3; ++k)
            w.F32(0.5f);
        w.U32(0);
        for (int k = 0; k < 4; ++k)
            w.U8(0);
    }
    // Each table is closed by its own Align, empty ones included. These three close the body
    // records and the two tables whose headers above say 0, and must stay in step with the header
    // order.
    w.Align();
    w.Align();
    w.Align();
    // The box has the same size along x, y and z for every body, so tests control overlap by
    // position alone: bodies half a unit apart overlap, bodies forty units apart do not.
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
    // One Align closes the boxes, the second the empty table whose header stands between theirs
    // and the controller's.
    w.Align();
    w.Align();
    // Must agree with the controller header, which says 1 under the same condition. With
    // controllerBodies at 0 neither the header count nor the record is there.
    if (controllerBodies) {
        w.U8(3);
        w.U8(uint8_t(controllerBodies));
        w.U8(0);
        w.U8(0);
        w.U16(0);
        w.U16(0);
        w.U8(1);
        w.U8(0);
    }
    // Five closing Aligns: one for the controller table and one for each of the four empty tables
    // declared after it.
    w.Align();
    w.Align();
    w.Align();
    w.Align();
    w.Align();
    return w.bytes;
}

// A scene whose specials carry the given names, at the given x positions.
struct NamedScene {
    // Builds a scene record by hand, without a scene file. The specials point into the name
    // strings and the scene points at the display member, so an object of this type must stay
    // where it was made and its vectors must not be resized afterwards.
    explicit NamedScene(std::vector<std::string> specialNames, std::vector<float> xs = {})
        : names(std::move(specialNames)), specials(names.size())
    {
        for (size_t i = 0; i < names.size(); ++i) {
            RySpecial& s = specials[i];
            s.namePtr = names[i].c_str();
            s.instance = -1;
            s.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            // Setting just the diagonal gives an identity because the vector value-initialises its
            // elements; the translation is then the one part left to fill in.
            for (int r = 0; r < 4; ++r)
                s.matrix.m[r][r] = 1.0f;
            // The position list may be shorter than the name list, or empty; the remaining
            // specials stay at x 0.
            if (i < xs.size())
                s.matrix.m[3][0] = xs[i];
        }
        display.specialCount = uint32_t(specials.size());
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    // Has to be declared before the specials: members are initialised in declaration order, and
    // the specials vector takes its size from this one.
    std::vector<std::string> names;
    std::vector<RySpecial> specials;
    RyGScene scene;
    RySceneDisplay display{};
};

// Records what the managers announce while a test runs. The class numbers of created objects are
// kept in order, destruction is just counted, and a test may reset the counter to look at one
// operation alone.
class Notices : public IFrameworkEventListener {
public:
    Notices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        // The event type decides what the data pointer really is, so the cast is valid only inside
        // this branch.
        if (type == kEventObjectCreated)
            created.push_back(static_cast<FrameworkEventCreateData*>(event)->classNumber);
        if (type == kEventObjectDestroying)
            ++destroyed;
        return 1;
    }
    std::vector<int32_t> created;
    int destroyed = 0;
};

// Contact pairs hang from the islands of the scene, so the count walks both levels of lists. The
// scene must not be null; a scene without islands gives 0.
int PairCount(KineScene* scene)
{
    int n = 0;
    for (KineIsland* island = scene->islands; island; island = island->next)
        for (EntityPair* p = island->pairs; p; p = p->next)
            ++n;
    return n;
}

// Which body ends up as entityA is up to the physics, so a match in either order counts.
bool HasPair(KineScene* scene, Entity* a, Entity* b)
{
    for (KineIsland* island = scene->islands; island; island = island->next)
        for (EntityPair* p = island->pairs; p; p = p->next)
            if ((p->entityA == a && p->entityB == b) || (p->entityA == b && p->entityB == a))
                return true;
    return false;
}

// Sets up a level container with a real physics manager on a freshly filled class registry. Tests
// put scenes into global editor slots with AddScene, drive frames with Update and take slots out
// with RemoveScene, all through the manager's own event and update entry points.
class KineObjects : public FrameworkTest {
protected:
    void SetUp() override
    {
        // The base comes first because the framework it creates is used below to register the
        // listener.
        FrameworkTest::SetUp();
        // Runs before the manager is created, since the manager's physics scene allocates from the
        // physics library.
        Kine_StartUp();
        // The registry is the process-wide one, so whatever an earlier user left in it is dropped
        // before it is initialised again.
        EdClassRegistry_Free(&registry);
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 48, 32, 5, 16, 2));
        // Built-in types go in first because the properties of the classes refer to them, and
        // Placeable precedes the classes that build on it.
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        RigidObject_DefineClass(&registry);
        // Water has no define call here, so its record is made by hand in three steps: add the
        // class, point the helper at its record and list the helper with the placeable ones.
        EdClassRecord* water = EdClassRegistry_AddClass(&registry, "Water", Water_GetHelper(), 0x4000000, nullptr,
                                                        "Level Editor.Kine", 1.0f);
        ASSERT_NE(water, nullptr);
        Water_GetHelper()->classRecord = water;
        EdClassRegistry_AddPlaceableHelper(&registry, Water_GetHelper());
        Controller_DefineClass(&registry);
        rigidRecord = EdClassRegistry_FindClass(&registry, "Rigid");
        ASSERT_NE(rigidRecord, nullptr);
        CMListBase::PushBack(&framework->listeners, &notices);
        // The second argument is the no-physics switch; 0 gives the manager a physics scene.
        manager.reset(static_cast<KineManager*>(KineManager_Create(&container, 0)));
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, manager.get()));
    }
    void TearDown() override
    {
        // The manager goes first, while the container and the class registry still stand. The
        // container's entry is cleared right after, so it does not keep a pointer to a deleted
        // manager.
        manager.reset();
        LevelContainer_SetManager(&container, kManagerKine, nullptr);
        // Properties are deleted while the classes can still be looked up by name, which stops
        // working once the registry is freed.
        for (const char* name : {"Placeable", "RigidParams", "Rigid", "ControllerParams", "Controller"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        // The helpers are shared instances that outlive the fixture, so their record pointers are
        // reset before the registry that holds the records is freed.
        RigidObjectHelper_Get()->classRecord = nullptr;
        WaterObjectHelper_Get()->classRecord = nullptr;
        ControllerObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        FrameworkTest::TearDown();
    }
    // Puts the scene into the slot, writes its physics file and sends the scene-added event.
    void AddScene(int slot, NamedScene& scene, const std::string& file, const std::string& bytes,
                  uint32_t flags = kSceneSlotActive | kSceneSlotVisible)
    {
        // The file is written with its extension, while the event carries the path without it, so
        // the manager has to add ".kne" itself when it loads.
        files.Write(file + ".kne", bytes);
        // The slot is filled before the event goes out: the handler finds the scene, its container
        // and its flags through the slot number in the context.
        gLevelEditor.slots[slot].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        gLevelEditor.slots[slot].container = &container;
        gLevelEditor.slots[slot].flags = flags;
        EdCreationContext context{1, slot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        added.path = file.c_str();
        EXPECT_EQ(manager->HandleThingEvent(kEventSceneAdded, &added), 1);
    }
    void RemoveScene(int slot)
    {
        // Sends the notice and nothing more. The slot keeps its scene, container and flags in
        // gLevelEditor, so a later check can still look at the slot.
        EdCreationContext context{1, slot, 0};
        FrameworkEventRemoveSceneData removed;
        removed.context = &context;
        EXPECT_EQ(manager->HandleThingEvent(kEventSceneRemoving, &removed), 1);
    }
    std::vector<EntityObject*> Rigids()
    {
        // A snapshot in list order, so that a test can compare the whole list at once.
        std::vector<EntityObject*> list;
        for (EntityObject* o = manager->rigids.first; o; o = o->nextEntity)
            list.push_back(o);
        return list;
    }
    // Compares with case and returns the first match in list order, or null. Where two slots both
    // loaded a "Crate", the one listed earlier is found. The downcast holds for objects the
    // manager listed as rigids.
    RigidObject* RigidNamed(const char* name)
    {
        for (EntityObject* o = manager->rigids.first; o; o = o->nextEntity)
            if (o->body && o->body->name && std::strcmp(o->body->name, name) == 0)
                return static_cast<RigidObject*>(o);
        return nullptr;
    }
    void Update(float frameTime, int32_t paused = 0)
    {
        // The paused value is the game's own pause, carried in the frame record; it is separate
        // from the pause set by the physics events.
        ThingProcessData data;
        data.frameTime = frameTime;
        data.paused = paused;
        manager->Update(&data, nullptr, 0);
    }

    // Scenes outlive the objects made for them.
    NamedScene& Scene(std::vector<std::string> names, std::vector<float> xs = {})
    {
        // Stored through a pointer so that the scene keeps its address when the vector grows;
        // slots and specials point into it.
        scenes.push_back(std::make_unique<NamedScene>(std::move(names), std::move(xs)));
        return *scenes.back();
    }

    ry::test::FileLayerRoot files;
    std::vector<std::unique_ptr<NamedScene>> scenes;
    // The running registry: animation classes resolve their target classes there.
    EdClassRegistry& registry = gEdClassRegistry;
    EdClassRecord* rigidRecord = nullptr;
    // Declared before the manager, which holds a pointer to it: members are destroyed in reverse
    // order, so the container outlasts the manager even without TearDown.
    LevelContainer container{"Level", nullptr};
    std::unique_ptr<KineManager> manager;
    Notices notices;
};

// The heap may consist of several regions. Each is a half-open range, so a block at a region's end
// does not belong to it, and regions without a start are skipped.
bool InGlobalHeap(const void* block)
{
    const RyMemHeap* heap = RyMemGlobalHeap();
    for (const RyMemRegion& region : heap->regions)
        if (region.start && block >= region.start && block < region.end)
            return true;
    return false;
}

// The physics start-up hands the engine's global heap to the physics pool: a
// block too large for the pool's classes comes from it, cleared, and goes back
// to it.
TEST_F(KineObjects, ThePhysicsPoolTakesItsLargeBlocksFromTheEngineGlobalHeap)
{
    auto* big = static_cast<uint8_t*>(KineAlloc(8192));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(InGlobalHeap(big));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
    EXPECT_TRUE(std::all_of(big, big + 8192, [](uint8_t b) { return b == 0; }));
    // Filling the whole block checks that all 8192 bytes belong to it: a block shorter than asked
    // would let this run over neighbouring heap data, which the validation after the free could
    // then report.
    std::memset(big, 0xab, 8192);
    KineFree(big, 8192);
    RyMemHeapCheck check = {};
    EXPECT_TRUE(RyMemHeapValidate(RyMemGlobalHeap(), &check)) << (check.failure ? check.failure : "");
}

// Walks the loading rules in one manager: which bodies become objects, what visibility does to a
// body's place in the scene, and how a second, an inactive and a missing file are treated. The
// rigid counts build up from 1 to 3 across the slots.
TEST_F(KineObjects, ASlotsBodiesBecomeBoundLevelObjectsAndTheFirstNavMeshIsKeptOut)
{
    NamedScene& first = Scene({"Crate", "Pool"});
    // NavMesh has no special in the scene and still ends up as the navigation body. Crate is
    // dynamic; Pool is fixed and of kind 4, which makes it a water object.
    AddScene(2, first, "levels\\one",
             KneFile({{"NavMesh", 0, 0, 0}, {"Crate", 5, 0, 1}, {"Pool", -5, 0, 0, 4}}));
    ASSERT_NE(manager->navigationBody, nullptr);
    EXPECT_STREQ(manager->navigationBody->name, "NavMesh");
    ASSERT_EQ(manager->rigids.count, 1);
    ASSERT_EQ(manager->waters.count, 1);
    RigidObject* crate = RigidNamed("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->spareWord, 0x12000000u);
    EXPECT_EQ(crate->GetSceneSlot(), 2);
    EXPECT_TRUE(crate->HasValidSpecial());
    // Owners are compared as Placeable pointers because that is the form in which specials and
    // bodies store their object.
    EXPECT_EQ(SceneObject_GetSpecialOwner(&crate->drawn.special), static_cast<Placeable*>(crate));
    EXPECT_EQ(crate->body->user, static_cast<Placeable*>(crate));
    EXPECT_EQ(crate->GetCollision(), 1);
    EXPECT_EQ(crate->body->scene, manager->scene);
    // Hidden, the body leaves the physics scene (a broken crate is no
    // obstacle) unless the object keeps it; shown, it comes back.
    crate->SetVisible(0);
    EXPECT_EQ(crate->body->scene, nullptr);
    crate->SetVisible(1);
    EXPECT_EQ(crate->body->scene, manager->scene);
    crate->keepInScene = 1;
    crate->SetVisible(0);
    EXPECT_EQ(crate->body->scene, manager->scene);
    crate->SetVisible(1);
    crate->keepInScene = 0;
    EXPECT_STREQ(crate->GetName(), "Crate");
    EXPECT_EQ(manager->waters.first->body->type, ENTITY_WATER);
    // One notice for Crate and one for Pool. The navigation body gets no level object and so no
    // notice.
    EXPECT_EQ(notices.created.size(), 2u);

    // A second file's NavMesh is an ordinary rigid object.
    NamedScene& second = Scene({"NavMesh"});
    AddScene(3, second, "levels\\two", KneFile({{"NavMesh", 0, 0, 0}}));
    // The navigation body is already taken by the first file, so this one joins Crate in the list.
    ASSERT_EQ(manager->rigids.count, 2);
    EXPECT_NE(RigidNamed("NavMesh"), nullptr);
    EXPECT_NE(RigidNamed("NavMesh")->body, manager->navigationBody);

    // A slot that is not active keeps its bodies out of the physics scene.
    NamedScene& third = Scene({"Idle"});
    // The flags passed here lack the active bit. The object is still made and listed; only its
    // body stays outside.
    AddScene(4, third, "levels\\three", KneFile({{"Idle", 0, 0, 1}}), kSceneSlotVisible);
    ASSERT_NE(RigidNamed("Idle"), nullptr);
    EXPECT_EQ(RigidNamed("Idle")->body->scene, nullptr);

    // A missing file makes nothing.
    NamedScene& empty = Scene({"Crate"});
    // The slot is filled by hand and the loader called directly, because AddScene would write the
    // file that has to be absent here.
    gLevelEditor.slots[5].scene = reinterpret_cast<RYSCENE*>(&empty.scene);
    EdCreationContext context{1, 5, 0};
    manager->LoadScenePhysics(&context, "levels\\missing");
    // Still Crate, the second NavMesh and Idle: the failed load adds no object and leaves the slot
    // without a physics file.
    EXPECT_EQ(manager->rigids.count, 3);
    EXPECT_EQ(KineSlot_GetPhysicsFile(5), nullptr);
}

// The scene-added notice reaches the scene-object manager and the physics
// manager in the order of the container's things: either way the body's
// object owns its special and the scene-object manager keeps the rest.
TEST_F(KineObjects, ABodysSpecialIsOwnedByItsObjectWhicheverManagerSeesTheSceneFirst)
{
    for (const bool sceneObjectsFirst : {false, true}) {
        SCOPED_TRACE(sceneObjectsFirst);
        // Each pass uses its own slot, so nothing the first pass left in its slot can influence
        // the second.
        const int slot = sceneObjectsFirst ? 7 : 6;
        SceneObjectManager objects(&container);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerSceneObject, &objects));
        NamedScene& scene = Scene({"Crate", "Rock"});
        files.Write("levels\\owners.kne", KneFile({{"Crate", 5, 0, 1}}));
        gLevelEditor.slots[slot].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        gLevelEditor.slots[slot].container = &container;
        gLevelEditor.slots[slot].flags = kSceneSlotActive | kSceneSlotVisible;
        EdCreationContext context{1, slot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        added.path = "levels\\owners";
        // The same notice goes to both managers in either order. If the scene-object manager is
        // first it may take Crate's special before the body's object exists, and the physics
        // manager must then end up with it all the same.
        if (sceneObjectsFirst)
            objects.HandleThingEvent(kEventSceneAdded, &added);
        manager->HandleThingEvent(kEventSceneAdded, &added);
        if (!sceneObjectsFirst)
            objects.HandleThingEvent(kEventSceneAdded, &added);

        RigidObject* crate = RigidNamed("Crate");
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(SceneObject_GetSpecialOwner(&crate->drawn.special), static_cast<Placeable*>(crate));
        // Of the two specials Crate belongs to the rigid object, so Rock is the one scene object
        // left.
        ASSERT_EQ(objects.count, 1);
        EXPECT_EQ(SceneObject_GetSpecialOwner(&objects.first->drawn.special), static_cast<Placeable*>(objects.first));
        EXPECT_STREQ(objects.first->GetName(), "Rock");

        // Both managers give up the slot before the local manager goes out of scope, and its
        // container entry is cleared so that no pointer to it remains.
        objects.RemoveScene(slot, &context);
        RemoveScene(slot);
        LevelContainer_SetManager(&container, kManagerSceneObject, nullptr);
    }
}

TEST_F(KineObjects, AnimatedBodiesAreListedWithTheAnimationManagerUntilTheirSlotGoes)
{
    AnimationManager animations(&container);
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerAnimation, &animations));
    NamedScene& scene = Scene({"Crate", "Lift"});
    RyAnimLocator locator{};
    // The locator marks the second special, Lift, as animated. Crate has none, which is why it
    // gets no animation instance below.
    scene.specials[1].linkPtr = &locator;
    AddScene(2, scene, "levels\\lift", KneFile({{"Crate", 5, 0, 1}, {"Lift", 0, 0, 1}}));
    RigidObject* lift = RigidNamed("Lift");
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(lift->instance, nullptr);
    EXPECT_EQ(RigidNamed("Crate")->instance, nullptr);
    EXPECT_EQ(animations.sceneInstances.first, lift->instance);
    EXPECT_EQ(animations.sceneInstances.count, 1u);
    // Removing the slot through the physics manager alone must also empty the animation manager's
    // list, or that list would keep an instance of a destroyed object.
    RemoveScene(2);
    EXPECT_EQ(animations.sceneInstances.first, nullptr);
    EXPECT_EQ(animations.sceneInstances.count, 0u);
    LevelContainer_SetManager(&container, kManagerAnimation, nullptr);
}

// Compares the manager with a bare physics scene that is stepped by exactly the limit. Equal
// heights after each frame show that the manager took the same step, without working out the fall
// by hand.
TEST_F(KineObjects, UpdateStepsByAtMostAFifteenthAndStopsWhilePaused)
{
    NamedScene& scene = Scene({"Crate"});
    const std::string bytes = KneFile({{"Crate", 0, 10, 1}});
    AddScene(1, scene, "levels\\fall", bytes);
    RigidObject* crate = RigidNamed("Crate");
    ASSERT_NE(crate, nullptr);

    // The same body alone in a bare scene, stepped by a fifteenth.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    KineSceneFile* file = KineSceneFileParse(copy.data(), copy.size(), nullptr);
    ASSERT_NE(file, nullptr);
    auto build = std::make_unique<KineSceneBuild>(file);
    build->BuildEntitiesAndJoints();
    KineScene bare(1280);
    bare.AddBuild(build.get());
    KineLocalList<Entity, 2048> moved;

    // Half a second is far above the limit and is cut to 0.0666667. NAN compares false with
    // everything, so a careless upper bound would let it through; it too must end as one full
    // step.
    for (float frame : {0.5f, NAN}) {
        Update(frame);
        bare.Step(0.0666667f, moved);
        float m[16];
        crate->GetMatrix(m);
        EXPECT_FLOAT_EQ(m[13], build->entities[0]->matrix.row[3].y);
        EXPECT_LT(m[13], 10.0f);
    }

    float before[16], after[16];
    crate->GetMatrix(before);
    // Two independent pauses are tried in turn: the event alone, both together, then the game's
    // pause alone after the resume event. The body falls again only in the last update, when
    // neither holds.
    manager->HandleThingEvent(kEventPhysicsPause, nullptr);
    Update(1.0f / 30.0f);
    crate->GetMatrix(after);
    EXPECT_EQ(after[13], before[13]);
    Update(1.0f / 30.0f, 1); // the game's own pause
    manager->HandleThingEvent(kEventPhysicsResume, nullptr);
    Update(1.0f / 30.0f, 1);
    crate->GetMatrix(after);
    EXPECT_EQ(after[13], before[13]);
    Update(1.0f / 30.0f);
    crate->GetMatrix(after);
    EXPECT_LT(after[13], before[13]);

    // The entity leaves the scene before it is deleted, so the scene never holds a freed body, and
    // the file it was built from is destroyed after it.
    bare.RemoveEntity(build->entities[0]);
    delete build->entities[0];
    KineSceneFileDestroy(file);
}

TEST_F(KineObjects, RemovingASlotTakesItsObjectsAndPairsAndLeavesTheOthers)
{
    NamedScene& three = Scene({"A3", "B3"});
    NamedScene& four = Scene({"A4", "B4"});
    // A3 overlaps A4; A4 overlaps B4; B3 stands alone.
    AddScene(3, three, "levels\\three", KneFile({{"A3", 0, 0, 1}, {"B3", 40, 0, 1}}));
    AddScene(4, four, "levels\\four", KneFile({{"A4", 0.5f, 0, 1}, {"B4", 1.0f, 0, 1}}));
    RigidObject* a3 = RigidNamed("A3");
    RigidObject* a4 = RigidNamed("A4");
    RigidObject* b4 = RigidNamed("B4");
    ASSERT_TRUE(a3 && a4 && b4);
    // Pairs come from stepping the physics, not from adding bodies, so one frame has to run before
    // they can be checked.
    Update(1.0f / 60.0f);
    ASSERT_TRUE(HasPair(manager->scene, a3->body, a4->body));
    ASSERT_TRUE(HasPair(manager->scene, a4->body, b4->body));
    ASSERT_NE(KineSlot_GetPhysicsFile(3), nullptr);
    // Reset here so that the count below covers this removal alone: A3 and B3 make 2.
    notices.destroyed = 0;

    RemoveScene(3);
    EXPECT_EQ(notices.destroyed, 2);
    EXPECT_EQ(manager->rigids.count, 2);
    EXPECT_EQ(RigidNamed("A3"), nullptr);
    EXPECT_EQ(RigidNamed("A4"), a4);
    EXPECT_TRUE(HasPair(manager->scene, a4->body, b4->body));
    // The pair between A3 and A4 crossed the two slots and has to go with A3. What stays is the
    // pair of A4 and B4, both in slot 4.
    EXPECT_EQ(PairCount(manager->scene), 1);
    EXPECT_EQ(KineSlot_GetPhysicsFile(3), nullptr);
    EXPECT_NE(KineSlot_GetPhysicsFile(4), nullptr);

    // A manager without physics still destroys its objects.
    LevelContainer other{"Other", nullptr};
    // With the no-physics switch set there is no physics scene, so Update has to cope with a null
    // scene.
    KineManager bare(&other, 1);
    EXPECT_EQ(bare.scene, nullptr);
    ThingProcessData data;
    data.frameTime = 0.1f;
    bare.Update(&data, nullptr, 0);
}

// A rigid object that counts its draws.
class CountedRigid : public RigidObject {
public:
    using RigidObject::RigidObject;
    void Draw(const float*, uint32_t) override { ++draws; }
    int draws = 0;
};

// Scheduled by the level container manager under its draw priority, the
// manager draws its rigid objects in that pass only; a copy the rigid helper
// makes of one of them joins the manager's list beside its source.
TEST_F(KineObjects, TheManagerDrawsItsRigidsInItsScheduledPassAndTheHelpersCopiesJoinThem)
{
    NamedScene& scene = Scene({"Crate"});
    AddScene(2, scene, "levels\\one", KneFile({{"Crate", 5, 0, 1}}));
    RigidObject* crate = RigidNamed("Crate");
    ASSERT_NE(crate, nullptr);
    const EdCreationContext context{1, 2, 0};
    // Built on the crate's special and given no body, so it stands in the list purely to count
    // draw calls.
    CountedRigid counted(&context, crate->drawn.special, crate->classId);
    counted.SetVisible(1);
    // Append links the object and does nothing else. The object lives on the stack, so the test
    // must unlink it by hand before it goes out of scope.
    manager->rigids.Append(&counted);
    // With this flag set the scheduler would pass the manager over when it renders.
    manager->thingFlags &= ~kThingNoRender;
    LevelContainerManager scheduler;
    const int32_t stage = 0, pass = 1200, other = 1300;
    ASSERT_TRUE(scheduler.AddRenderThing(manager.get(), &stage, &pass, 0));
    // Its layer on and its slot shown, whatever earlier tests left.
    const auto layer = gLevelEditor.layers[counted.GetLayer()];
    // Layers and slots are global state, so their old values are saved here and put back after the
    // drawing checks.
    const auto slotFlags = gLevelEditor.slots[2].flags;
    gLevelEditor.layers[counted.GetLayer()].enabled = 1;
    gLevelEditor.slots[2].flags |= kSceneSlotVisible;
    EXPECT_TRUE(SceneObjectManager::IsDrawn(&counted));
    // No framework: the stage takes the pause from the record alone.
    GameFramework* const framework = gGameFramework;
    gGameFramework = nullptr;
    ThingRenderData data;
    LevelContainerManager_RenderStage(&scheduler, stage, &data);
    gGameFramework = framework;
    EXPECT_EQ(counted.draws, 1);
    // Called directly with a priority of 1300 instead of the scheduled 1200: the manager must
    // compare the two and draw nothing, so the counter stays at 1.
    manager->Render(&data, &other, 1200);
    EXPECT_EQ(counted.draws, 1) << "not under another priority";
    manager->rigids.Unlink(&counted);
    gLevelEditor.layers[counted.GetLayer()] = layer;
    gLevelEditor.slots[2].flags = slotFlags;

    // Helpers exchange objects as void pointers that stand for a Placeable. The cast therefore
    // goes through Placeable in both directions; going straight between void and RigidObject would
    // give a wrong address wherever that base does not lie at the start of the object.
    auto* copy = static_cast<RigidObject*>(static_cast<Placeable*>(
        RigidObjectHelper_Get()->CreateObject(static_cast<Placeable*>(crate), 0, kKineCopyMode, 0, &context)));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(manager->rigids.Holds(copy));
    EXPECT_TRUE(copy->HasValidSpecial());
    EXPECT_NE(copy->body, crate->body);
    copy->DestroySelf();
    EXPECT_TRUE(manager->rigids.Holds(crate)) << "its source stays";
}

// A copy leaves the list of the manager that took it in, also once its slot
// no longer names that manager's level (a level being unloaded): the manager
// must not keep a freed object.
TEST_F(KineObjects, ACopyLeavesItsManagersListWhenItsSlotNoLongerNamesTheLevel)
{
    NamedScene& scene = Scene({"Crate"});
    AddScene(2, scene, "levels\\one", KneFile({{"Crate", 5, 0, 1}}));
    RigidObject* crate = RigidNamed("Crate");
    ASSERT_NE(crate, nullptr);
    const EdCreationContext context{1, 2, 0};
    auto* copy = static_cast<RigidObject*>(static_cast<Placeable*>(
        RigidObjectHelper_Get()->CreateObject(static_cast<Placeable*>(crate), 0, kKineCopyMode, 0, &context)));
    ASSERT_NE(copy, nullptr);
    const int32_t listed = manager->rigids.count;
    LevelContainer* const slotContainer = gLevelEditor.slots[2].container;
    // With the container gone from the slot, the manager can no longer be found through the slot
    // number. The copy has to leave through the manager it recorded when it was listed.
    gLevelEditor.slots[2].container = nullptr;
    copy->DestroySelf();
    // Put back at once, so that the remaining checks and the teardown see the slot as it was.
    gLevelEditor.slots[2].container = slotContainer;
    EXPECT_EQ(manager->rigids.count, listed - 1);
    EXPECT_EQ(Rigids(), std::vector<EntityObject*>{crate});
}

TEST_F(KineObjects, TheRigidHelperFindsBodiesByNameInSlotOrder)
{
    NamedScene& two = Scene({"Crate"});
    NamedScene& seven = Scene({"Crate"});
    // Crate is the second body of its file, so the search has to go past a body that does not
    // match before it succeeds.
    AddScene(2, two, "levels\\two", KneFile({{"Other", 0, 0, 1}, {"Crate", 0, 0, 1}}));
    AddScene(7, seven, "levels\\seven", KneFile({{"Crate", 0, 0, 1}}));
    RigidObjectHelper* helper = RigidObjectHelper_Get();
    // The context names slot 7, which has a Crate of its own. The search still starts from the
    // lowest slot, so the object made below is built on the special of slot 2.
    EdCreationContext context{1, 7, 0};

    RigidCreateParams params;
    // Lower case on purpose: the name in the file is "Crate", and the helper's lookup ignores
    // case.
    std::strcpy(params.name, "crate");
    RigidObject* loaded = RigidNamed("Crate");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsOwner());
    auto* made = static_cast<RigidObject*>(static_cast<Placeable*>(helper->CreateObject(&params, sizeof params, 0, 0, &context)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->drawn.special.scene, &two.scene);
    EXPECT_FALSE(made->IsOwner()); // the loaded object keeps the special
    EXPECT_EQ(made->IsVisible(), 1);
    EXPECT_EQ(made->body->user, static_cast<Placeable*>(made));
    EXPECT_TRUE(manager->rigids.Holds(made));

    // A level stream's creation (flags 6) reads the template block as well.
    EXPECT_EQ(rigidRecord->parameterClass, EdClassRegistry_FindClass(&registry, "RigidParams"));
    auto* streamed = static_cast<RigidObject*>(static_cast<Placeable*>(helper->CreateObject(&params, sizeof params, 6, 0, &context)));
    ASSERT_NE(streamed, nullptr);
    EXPECT_STREQ(streamed->templateName, "Crate");
    streamed->Delete();

    std::strcpy(params.name, "Nowhere");
    EXPECT_EQ(helper->CreateObject(&params, sizeof params, 0, 0, &context), nullptr);

    // A body in hand with neither scene nor special needs a special of its name somewhere.
    RigidCreateParams inHand;
    // The type is checked before the downcast because Clone is called on the rigid body class; a
    // body of another type gives null and fails the assertion.
    inHand.body = made->body->type == ENTITY_BODY ? static_cast<RigidBody*>(made->body)->Clone() : nullptr;
    ASSERT_NE(inHand.body, nullptr);
    inHand.body->name = "Unplaced";
    EXPECT_EQ(helper->CreateObject(&inHand, sizeof inHand, 0, 0, &context), nullptr);
    // A failed creation does not take over the body handed in, so it is still the caller's to
    // delete.
    delete inHand.body;

    // A free copy clones the body and destroys itself through the helper.
    auto* copy = static_cast<RigidObject*>(static_cast<Placeable*>(helper->CreateObject(static_cast<Placeable*>(made), 0, 4, 0, &context)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->body, made->body);
    EXPECT_FALSE(copy->IsOwner());
    // Counted while loaded, made and copy are all listed. Deleting copy gives count - 1, deleting
    // loaded changes nothing because it owns its special, and deleting made gives count - 2.
    const int32_t count = manager->rigids.count;
    copy->Delete();
    EXPECT_EQ(manager->rigids.count, count - 1);
    loaded->Delete(); // an owner is not destroyed this way
    EXPECT_EQ(manager->rigids.count, count - 1);
    made->Delete();
    EXPECT_EQ(manager->rigids.count, count - 2);

    // The file of slot 2 goes; the object of slot 7 made from it keeps its names.
    std::strcpy(params.name, "Crate");
    auto* late = static_cast<RigidObject*>(static_cast<Placeable*>(helper->CreateObject(&params, sizeof params, 0, 0, &context)));
    ASSERT_NE(late, nullptr);
    RemoveScene(2);
    EXPECT_TRUE(manager->rigids.Holds(late));
    // Body names normally point into the physics file. That file has been freed with slot 2, so
    // this reads correctly only because the object keeps its own text and the body uses it.
    EXPECT_STREQ(late->body->name, "Crate");
    uint8_t block[48];
    EXPECT_EQ(helper->WriteAppData(static_cast<Placeable*>(late), block, sizeof block), 48);
    // The name starts after three zero words of 4 bytes, which is offset 12.
    EXPECT_STREQ(reinterpret_cast<char*>(block + 12), "Crate");

    // Kind 5 has no body name, so the call must return before it needs the matrix; the null
    // pointer checks that.
    EXPECT_EQ(RigidObject_CreateNamedBody(nullptr, 5), kNoNamedBody);
}

TEST_F(KineObjects, NamedMechanismBodiesAreKinematicAtTheIdentity)
{
    NamedScene& scene = Scene({"lever_base"});
    AddScene(6, scene, "levels\\lever", KneFile({{"lever_base", 3, 0, 1}}));
    LevelContainer* previous = gCurrentLevelContainer;
    // Mechanism bodies are made in the current level, which is a global. It is switched for the
    // calls and restored before the assertions, so a failed one cannot leave it pointing at this
    // fixture's container.
    gCurrentLevelContainer = &container;
    float m[16] = {};
    // A translation that must disappear. The body also lies at x 3 in the file, so a 0 in both
    // places shows that neither position was kept.
    m[12] = 9.0f;
    Entity* body = RigidObject_CreateNamedBody(m, 9);
    gCurrentLevelContainer = previous;
    ASSERT_NE(body, kNoNamedBody);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(body->matrix.row[3].x, 0.0f);
    EXPECT_NE(static_cast<RigidBody*>(body)->flags & kBodyKinematic, 0);
    // The object loaded with the slot and the one just made for the mechanism.
    EXPECT_EQ(manager->rigids.count, 2);
    EXPECT_EQ(RigidObject_CreateNamedBody(m, 1), kNoNamedBody); // no spinner arm in any file
}

TEST_F(KineObjects, KindObjectsAreKnownByIdsThatOutliveTheirObjects)
{
    NamedScene& scene = Scene({"lever_base"});
    AddScene(6, scene, "levels\\lever", KneFile({{"lever_base", 3, 0, 1}}));
    LevelContainer* previous = gCurrentLevelContainer;
    gCurrentLevelContainer = &container;
    float m[16] = {};
    m[13] = 4.0f;
    // The matrix is reset even though nothing is created: the 4 in element 13 becomes 0 and the
    // diagonal becomes 1.
    EXPECT_EQ(LevelObjects_CreateKindObject(m, 4), -1); // no body of that kind
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    const int32_t first = LevelObjects_CreateKindObject(m, 9);
    // The same kind again gives a new object with an id of its own, not the first one.
    const int32_t second = LevelObjects_CreateKindObject(m, 9);
    EXPECT_EQ(LevelObjects_CreateKindObject(m, 1), -1);
    gCurrentLevelContainer = previous;
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    RigidObject* a = LevelObject_Find(first);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, LevelObject_Find(second));
    EXPECT_TRUE(manager->rigids.Holds(a));
    const int32_t count = manager->rigids.count;

    LevelObject_Release(first);
    EXPECT_EQ(manager->rigids.count, count - 1);
    EXPECT_EQ(LevelObject_Find(first), nullptr);
    // Releasing an id twice, a negative id or one that was never given out must do nothing, which
    // the unchanged count below confirms.
    LevelObject_Release(first); // already released
    LevelObject_Release(-1);
    LevelObject_Release(12345);
    EXPECT_EQ(manager->rigids.count, count - 1);

    // The level destroys the other object itself: its id then names nothing.
    RigidObject* b = LevelObject_Find(second);
    ASSERT_NE(b, nullptr);
    // This bypasses the ids and destroys the object directly. The lookup must notice, or it would
    // return a freed object, and the release that follows must not destroy it again.
    RigidObjectHelper_Get()->DestroyObject(static_cast<Placeable*>(b), 0, 0, nullptr);
    EXPECT_EQ(LevelObject_Find(second), nullptr);
    LevelObject_Release(second);
    // One object went by its release and one by the helper, two in all.
    EXPECT_EQ(manager->rigids.count, count - 2);
}

// Adds one body named Arm to the base fixture and makes it kinematic. In that mode the object
// leads: setting its matrix gives the body velocities, and the body gets there when the physics
// steps.
class KinematicObjects : public KineObjects {
protected:
    void SetUp() override
    {
        KineObjects::SetUp();
        AddScene(1, scene, "levels\\drive", KneFile({{"Arm", 0, 0, 1}}));
        arm = RigidNamed("Arm");
        ASSERT_NE(arm, nullptr);
        body = arm->Body();
        ASSERT_NE(body, nullptr);
        // The file declares the body dynamic, so the switch to kinematic happens at run time
        // through the object.
        arm->SetMotionType(2);
    }
    // A member of the derived fixture is destroyed before the base's members. That is fine here
    // because TearDown has already deleted the manager and the objects that use the scene.
    NamedScene scene{{"Arm"}};
    RigidObject* arm = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(KinematicObjects, DrivingWorksOutVelocitiesOverAClampedStep)
{
    EXPECT_NE(body->flags & kBodyKinematic, 0);
    // A value that is no motion type, so the check below can pass only if the property really
    // wrote the byte.
    uint8_t type = 9;
    EdRef* motion = ed::test::FindProperty(rigidRecord, "MotionType");
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetValue(static_cast<Placeable*>(arm), ED_TYPE_CHAR, &type, 1), 1);
    EXPECT_EQ(type, 2);

    // The same matrix twice: no motion.
    float m[16];
    arm->GetMatrix(m);
    for (int i = 0; i < 2; ++i)
        arm->SetMatrixTimed(m, 1.0f / 30.0f, 0.0f);
    EXPECT_EQ(body->state->velocity.x, 0.0f);
    EXPECT_EQ(body->state->velocity.w, 1.0f);
    EXPECT_EQ(body->state->angularVelocity.w, 1.0f);
    EXPECT_EQ(body->matrix.row[3].x, 0.0f);

    // A step of 0.1 s drives over a fifteenth.
    m[12] = 1.0f;
    // The distance is 1 and the step is cut from 0.1 to 0.06666667, so the velocity is 15 and not
    // 10. The body's own matrix stays at 0 because driving sets velocities alone.
    arm->SetMatrixTimed(m, 0.1f, 0.0f);
    EXPECT_NEAR(body->state->velocity.x, 1.0f / 0.06666667f, 1e-3f);
    EXPECT_EQ(body->matrix.row[3].x, 0.0f);

    // With 0x40 a rotation leaves the body's own; the translation still drives it.
    body->flags |= kBodyKeepRotation;
    // A quarter turn about z with x at 2. The body is still at 0, so over 1/30 s the velocity is 2
    // x 30 = 60, while the turn must leave both the body's axes and its angular velocity alone.
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    arm->SetMatrixTimed(turned, 1.0f / 30.0f, 0.0f);
    EXPECT_EQ(body->matrix.row[0].x, 1.0f);
    EXPECT_NEAR(body->state->velocity.x, 60.0f, 1e-2f);
    EXPECT_NEAR(body->state->angularVelocity.z, 0.0f, 1e-4f);
}

TEST_F(KinematicObjects, ScalingRescalesTheGeometryOnce)
{
    // Static because the mesh refers to the hull without copying it here, and the body keeps the
    // mesh until the fixture is torn down.
    static kinetest::CubeHull cube;
    Geom* box = body->geom;
    // The box from the file is replaced by a convex mesh, whose scale can be read back below. The
    // old geometry is remembered first because the test deletes it itself after the swap.
    body->SetGeom(new ConvexMesh(&cube.hull));
    delete box;
    float m[16];
    arm->GetMatrix(m);
    m[0] = 2.0f;
    arm->SetMatrixTimed(m, 1.0f / 30.0f, 0.0f);
    KineVec4 scale;
    ASSERT_TRUE(body->geom->GetScale(scale));
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    EXPECT_NE(body->geom->flags & 0x40, 0);
    // Differs from the current scale by 0.00005, which has to count as unchanged: the scale stays
    // exactly 2 and the flag set by the previous rescale is cleared. Without a tolerance, rounding
    // in a matrix would rescale the geometry on frame after frame.
    m[0] = 2.00005f;
    arm->SetMatrixTimed(m, 1.0f / 30.0f, 0.0f);
    ASSERT_TRUE(body->geom->GetScale(scale));
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_EQ(body->geom->flags & 0x40, 0);
}

TEST_F(KinematicObjects, PullingFollowsAwakeBodiesAndKeepsTheScale)
{
    arm->SetMotionType(1);
    EXPECT_EQ(body->flags & kBodyKinematic, 0);
    float m[16];
    arm->GetMatrix(m);
    // The scale lives in the object's matrix and not in the body's, so pulling must put the length
    // of 3 back onto the y axis it takes from the body.
    m[5] = 3.0f;
    SceneObject* asScene = arm;
    // The qualified name skips the override chain, so the call runs the SceneObject version alone.
    asScene->SceneObject::SetMatrix(m);
    KineMatrix moved = body->matrix;
    moved.row[3].x = 4.0f;
    body->SetMatrix(moved);
    // A sleeping body is not followed by an ordinary pull, so x stays 0 even though the body lies
    // at 4. The forced pull afterwards takes it regardless.
    body->Sleep();
    arm->PullFromBody(0);
    arm->GetMatrix(m);
    EXPECT_EQ(m[12], 0.0f);
    arm->PullFromBody(1);
    arm->GetMatrix(m);
    EXPECT_EQ(m[12], 4.0f);
    EXPECT_FLOAT_EQ(m[5], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(KinematicObjects, MotionTypesAndTheDynamicStateBlock)
{
    EdRef* motion = ed::test::FindProperty(rigidRecord, "MotionType");
    EdRef* layer = ed::test::FindProperty(rigidRecord, "Layer");
    ASSERT_TRUE(motion && layer);
    struct Case {
        int32_t set;
        uint8_t bits;
        bool kinematic;
    };
    // Types 1 and 2 both give a dynamic body in the library's terms; the kinematic flag tells them
    // apart. Going from 1 to 2 therefore changes the flag, and it must have been clear after 0 and
    // 1.
    for (const Case& c : {Case{0, MOTION_FIXED, false}, Case{1, MOTION_DYNAMIC, false}, Case{2, MOTION_DYNAMIC, true}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(motion->SetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &c.set, 4), 1);
        EXPECT_EQ(body->motion, c.bits);
        EXPECT_EQ((body->flags & kBodyKinematic) != 0, c.kinematic);
    }
    // Motion bits outside 1 and 2 leave the caller's byte.
    for (uint8_t bits : {0, 3}) {
        body->motion = bits;
        // A marker value. The property must leave it untouched when the motion bits fit none of
        // the known types.
        uint8_t value = 77;
        motion->GetValue(static_cast<Placeable*>(arm), ED_TYPE_CHAR, &value, 1);
        EXPECT_EQ(value, 77);
    }
    // The loop wrote raw motion bits, so the body is put back into a regular dynamic state before
    // the state block is applied.
    body->motion = MOTION_DYNAMIC;
    arm->SetMotionType(1);
    int32_t bodyLayer = 0;
    layer->GetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &bodyLayer, 4);
    EXPECT_EQ(bodyLayer, int32_t(body->layer));

    // x, y, z longer than 1: w is 0, never a NaN.
    EdRefRigidObject state(&registry, "Int", "State", kRigidDynamicState, 0, 0);
    // The orientation has x and y at 1, so 1 - (1 + 1) = -1 would go under the square root for w.
    // Without a lower limit of 0 that gives a NaN, which would spread through the body's matrix.
    KineDynamicState block{{5, 0, 0}, {1, 1, 0}, {1, 2, 3}, {0, 0, 0}};
    EXPECT_EQ(state.SetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &block, sizeof block), 1);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(body->matrix.row[r][k]));
    EXPECT_EQ(body->matrix.row[3].x, 5.0f); // far away: taken at once
    EXPECT_EQ(body->state->velocity.y, 2.0f);
    KineDynamicState read{};
    EXPECT_EQ(state.GetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &read, sizeof read), int32_t(sizeof read));
    EXPECT_EQ(read.position[0], 5.0f);
    // A non-finite word refuses the whole block.
    KineDynamicState broken = block;
    // The bad value sits in the last word of the block, so the check has to cover the whole of it
    // before anything is applied.
    broken.angularVelocity[2] = NAN;
    EXPECT_EQ(state.SetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &broken, sizeof broken), 0);
    EXPECT_EQ(body->matrix.row[3].x, 5.0f);
    // Close by: followed by 0.4 of the way.
    block.position[0] = 5.1f;
    state.SetValue(static_cast<Placeable*>(arm), ED_TYPE_INT, &block, sizeof block);
    EXPECT_NEAR(body->matrix.row[3].x, 5.04f, 1e-5f);
}

TEST_F(KineObjects, AControllerMovesItsWholeRigByATranslation)
{
    NamedScene& scene = Scene({"Cart", "Wheel"}, {0.0f, 2.0f});
    AddScene(1, scene, "levels\\rig", KneFile({{"Cart", 0, 0, 1, 1, true}, {"Wheel", 2, 0, 1, 1, true}}, 2));
    ASSERT_EQ(manager->controllers.count, 1);
    ControllerObject* rig = manager->controllers.first;
    // The controller record carries no name of its own; the rig goes by the name of its first
    // body.
    EXPECT_STREQ(rig->controllerName, "Cart");
    EXPECT_EQ(rig->spareWord, 0x12000000u);
    ASSERT_EQ(manager->rigids.count, 2);
    RigidObject* cart = RigidNamed("Cart");
    RigidObject* wheel = RigidNamed("Wheel");
    ASSERT_TRUE(cart && wheel);

    float before[16];
    rig->GetMatrix(before);
    float m[16];
    // Starts from the rig's own matrix so that the change is a pure translation, wherever the
    // rig's origin lies. Wheel goes from x 2 to 5 and z from 0 to -1, and its axes must stay as
    // they were.
    std::memcpy(m, before, sizeof m);
    m[12] += 3.0f;
    m[14] -= 1.0f;
    rig->SetMatrix(m);
    float c[16], w[16];
    cart->GetMatrix(c);
    wheel->GetMatrix(w);
    EXPECT_NEAR(c[12], 3.0f, 1e-5f);
    EXPECT_NEAR(w[12], 5.0f, 1e-5f);
    EXPECT_NEAR(w[14], -1.0f, 1e-5f);
    EXPECT_NEAR(w[0], 1.0f, 1e-5f);

    // The helpers' template blocks, and the controller list walk.
    uint8_t block[64];
    // The fill makes untouched bytes visible: the zero words must have been written, and the byte
    // after the block must still read 0xAB.
    std::memset(block, 0xAB, sizeof block);
    EXPECT_EQ(RigidObjectHelper_Get()->WriteAppData(static_cast<Placeable*>(wheel), block, sizeof block), 48);
    EXPECT_STREQ(reinterpret_cast<char*>(block + 12), "Wheel");
    // The or of the four bytes is 0 just when each of them is. They are the ends of the leading
    // words (0 to 11) and of the trailing one (44 to 47, after 12 + 32).
    EXPECT_EQ(block[0] | block[11] | block[44] | block[47], 0);
    EXPECT_EQ(block[48], 0xAB);
    // One byte too few must be refused with 0; a partial block would be useless to a reader that
    // expects 48.
    EXPECT_EQ(RigidObjectHelper_Get()->WriteAppData(static_cast<Placeable*>(wheel), block, 47), 0);
    // The water helper accepts the rigid object here because the template name belongs to their
    // common base. Its block has two leading words, so the name starts at offset 8.
    EXPECT_EQ(WaterObjectHelper_Get()->WriteAppData(static_cast<Placeable*>(wheel), block, sizeof block), 40);
    EXPECT_STREQ(reinterpret_cast<char*>(block + 8), "Wheel");
    EXPECT_EQ(ControllerObjectHelper_Get()->WriteAppData(static_cast<Placeable*>(rig), block, sizeof block), 32);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "Cart");
    ControllerObjectHelper* controllers = ControllerObjectHelper_Get();
    EXPECT_EQ(controllers->NextManagedObject(manager.get(), nullptr), static_cast<Placeable*>(rig));
    EXPECT_EQ(controllers->NextManagedObject(manager.get(), static_cast<Placeable*>(rig)), nullptr);

    EdRef* name = ed::test::FindProperty(EdClassRegistry_FindClass(&registry, "Controller"), "BaseName");
    ASSERT_NE(name, nullptr);
    char text[32] = {};
    name->GetValue(static_cast<Placeable*>(rig), ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "Cart");

    // Both bodies belong to the controller, so they must go once with it and not a second time
    // with their rigid objects.
    RemoveScene(1);
    EXPECT_EQ(manager->controllers.count, 0);
    EXPECT_EQ(manager->rigids.count, 0);
}

// An animation of the rigid class plays each frame onto the level's rigid
// object: the object takes the animated matrix and drives its kinematic body.
TEST_F(KinematicObjects, AnAnimationDrivesTheRigidObjectAndItsKinematicBody)
{
// The fixture defines the placeable and physics classes alone. The animation classes are added
// here, since the helpers used below are looked up by class name in the same registry.
#define DEFINE_ANIMATION_CLASS(Name) Name##_DefineClass(&registry);
    DEFINE_ANIMATION_CLASS(Keyframe) DEFINE_ANIMATION_CLASS(KeyframeSub) DEFINE_ANIMATION_CLASS(KeyframeSubList)
    DEFINE_ANIMATION_CLASS(KeyframeList) DEFINE_ANIMATION_CLASS(KeyframeEvent) DEFINE_ANIMATION_CLASS(Animation)
    DEFINE_ANIMATION_CLASS(KeyframeSub2) DEFINE_ANIMATION_CLASS(Keyframe2) DEFINE_ANIMATION_CLASS(KeyframeVector2)
    DEFINE_ANIMATION_CLASS(KeyframeTrack2) DEFINE_ANIMATION_CLASS(KeyframeEvent2)
    DEFINE_ANIMATION_CLASS(KeyframeTrackRotation2) DEFINE_ANIMATION_CLASS(KeyframeMatrixTrack2)
    DEFINE_ANIMATION_CLASS(KeyframeColourTrack2) DEFINE_ANIMATION_CLASS(Animation2)
    DEFINE_ANIMATION_CLASS(AnimationInstance2)
#undef DEFINE_ANIMATION_CLASS
    auto helper = [&](const char* name) { return EdClassRegistry_FindClass(&registry, name)->helper; };
    std::unique_ptr<AnimationManager> animations(static_cast<AnimationManager*>(AnimationManager_Create(&container)));
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerAnimation, animations.get()));
    EdCreationContext context{1, 1, 0};

    AnimationParams animationParams{};
    std::strcpy(animationParams.className, "Rigid");
    auto* swing =
        static_cast<Animation*>(helper("Animation 2.0")->CreateObject(&animationParams, 0, 0, 0, &context));
    ASSERT_NE(swing, nullptr);
    swing->EndFrame = 30.0f;
    KeyframeTrackParams trackParams{kTrackMatrix, "Mtx"};
    KeyframeTrackMatrix* matrix = nullptr;
    {
        // Objects created while this guard lives become children of the animation. The braces end
        // that before the keys are made, which need their tracks as parents.
        AnimationCreationParent parent(swing);
        matrix = static_cast<KeyframeTrackMatrix*>(
            helper("KeyframeMatrixTrack 2.0")->CreateObject(&trackParams, 0, 0, 0, &context));
    }
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(matrix->property, nullptr) << "the placeable's matrix inside the rigid class";
    // Gives the track the arm's present matrix as its starting point, so the components without
    // keys have sensible values.
    matrix->CaptureValue(static_cast<Placeable*>(arm));
    // Adds one key to a track, which is made the creation parent for just this call. A failed
    // assertion inside leaves the lambda and not the test.
    auto key = [&](KeyframeTrack* track, float frame, float value) {
        AnimationCreationParent parent(track);
        auto* k = static_cast<Keyframe*>(helper("Keyframe 2.0")->CreateObject(nullptr, 0, 0, 0, &context));
        ASSERT_NE(k, nullptr);
        k->Frame = frame;
        k->FrameValue = value;
    };
    // Two keys move x from 0 to 3 over 30 frames, or 0.1 per frame: frame 15 gives 1.5 and frame
    // 22.5 gives 2.25.
    key(&matrix->PositionX, 0.0f, 0.0f);
    key(&matrix->PositionX, 30.0f, 3.0f);
    // One key per scale track holds the scale at 1, so the drive does not rescale the geometry.
    for (KeyframeTrack* t : {static_cast<KeyframeTrack*>(&matrix->ScaleX), static_cast<KeyframeTrack*>(&matrix->ScaleY),
                             static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
        key(t, 0.0f, 1.0f);

    AnimationInstance* instance = AnimationInstance_New();
    ASSERT_NE(instance, nullptr);
    AnimationInstance_Init(instance, AnimationBinding{rigidRecord, static_cast<Placeable*>(arm), nullptr}, swing);
    AnimationInstance_SetPlaying(instance, 1);
    // The list is what the manager's update walks; an instance that is playing but not listed
    // would not advance.
    animations->instances.Append(instance);

    ThingProcessData frame;
    frame.frameTime = 0.5f; // 15 frames: half way
    animations->Update(&frame, nullptr, 0);
    float m[16];
    arm->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 1.5f);
    // The kinematic body is driven towards the animated place over the
    // matrix track's step of 1/30 s; the physics step moves it.
    EXPECT_NEAR(body->state->velocity.x, 1.5f * 30.0f, 1e-2f);
    EXPECT_EQ(body->matrix.row[3].x, 0.0f);
    Update(1.0f / 30.0f);
    EXPECT_NEAR(body->matrix.row[3].x, 1.5f, 1e-4f) << "the physics step moves it there";
    frame.frameTime = 0.25f; // frame 22.5
    animations->Update(&frame, nullptr, 0);
    arm->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 2.25f);

    // The entry is cleared and the manager deleted inside the test, while the arm its instance is
    // bound to still exists.
    LevelContainer_SetManager(&container, kManagerAnimation, nullptr);
    animations.reset();
    // The animation classes and their parameter classes give their properties
    // back here; the fixture gives back its own classes'.
    const std::vector<std::string> own = {"Placeable", "RigidParams", "Rigid", "ControllerParams", "Controller"};
    // Deletes the properties of every class the fixture does not handle itself. Skipping the
    // fixture's own names matters, because TearDown deletes theirs and a second deletion would
    // free them twice.
    for (int32_t i = 0; i < registry.classCount; ++i)
        if (EdClassRecord* r = EdClassRegistry_GetClass(&registry, i))
            if (r->name && std::find(own.begin(), own.end(), r->name) == own.end())
                ed::test::DeleteProperties(r);
}

} // namespace
