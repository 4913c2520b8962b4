// Wander splines in a scene slot's AI data: creation through the class
// helpers, their points, and the classes' properties.
#include "gameapi/scene/WanderSpline.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The round trip test also puts the container into slot kSlot + 1, so both numbers have to be
// valid slots.
constexpr int32_t kSlot = 9;

// Each test starts with its own class registry and a container in one scene slot, but without AI
// data. The tests attach that themselves, because one of them first checks what creation does
// without it.
class WanderSplines : public ::testing::Test {
protected:
    void SetUp() override
    {
        AISplinePoint_DefineClass(registry.get());
        Wander_DefineClass(registry.get());
        container = LevelContainer_Create("Level", nullptr);
        gLevelEditor.slots[kSlot].container = container;
    }
    void TearDown() override
    {
        // The creation owner is a global that outlives the test, so it is cleared before the
        // splines go.
        AISplinePoint_SetCreationOwner(nullptr);
        // Detached while the container still exists, and before the slot forgets it, because the
        // AI data is reached through the container.
        AIManager_Detach(container);
        gLevelEditor.slots[kSlot].container = nullptr;
        delete container;
        // The property lists are released by hand while the registry can still find the two
        // records. The registry member is destroyed only after TearDown has returned.
        for (const char* name : {"AISplinePoint", "Wander"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), name));
        // The helpers are shared between tests. A record pointer left here would refer to the
        // registry of a test that is over.
        AISplineHelper_Get()->classRecord = nullptr;
        AISplinePointHelper_Get()->classRecord = nullptr;
    }
    // Creates a wander path as the editor would, with the scene slot travelling in the creation
    // context. The result is null when the helper creates nothing, as with a slot that has no AI
    // data.
    AISpline* Create(int32_t slot = kSlot)
    {
        const EdCreationContext context{1, slot, 0};
        return AISpline_FromObject(AISplineHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context));
    }
    // Creates a point without a context. Its spline comes from AISplinePoint_SetCreationOwner,
    // which has to be called first, otherwise the result is null.
    AISplinePoint* Point()
    {
        return static_cast<AISplinePoint*>(AISplinePointHelper_Get()->CreateObject(nullptr, 0, 0, 0, nullptr));
    }

    ed::test::RegistryScope registry;
    LevelContainer* container = nullptr;
};

TEST_F(WanderSplines, ASlotsAIDataListsItsWanderPaths)
{
    EXPECT_EQ(Create(), nullptr) << "no AI data in the slot yet";
    // kSceneSlotCount is the first number past the last slot, so this checks the upper bound.
    EXPECT_EQ(Create(kSceneSlotCount), nullptr);
    AIManager* data = AIManager_Attach(container);
    AISpline* first = Create();
    AISpline* second = Create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "wander");
    EXPECT_EQ(first->GetSceneIndex(), kSlot);
    EXPECT_EQ(first->data, data);
    EXPECT_EQ(first->word, -1);
    EXPECT_EQ(first->word3, 1u);
    EXPECT_EQ(data->splines.count, 2u);
    EXPECT_EQ(data->splines.First(), first);

    // The path is handed over as its PlaceableBase, the same base that the parent lookup and the
    // property calls use for it. Points are passed as they are.
    AISplineHelper_Get()->DestroyObject(static_cast<PlaceableBase*>(first), 0, 0, 0);
    EXPECT_EQ(data->splines.count, 1u);
    // The second path moves up to the front, which shows that destroying the first one also
    // unlinked it.
    EXPECT_EQ(data->splines.First(), second);
    // The rest goes with the AI data.
}

TEST_F(WanderSplines, PointsNeedTheirSplineAndLeaveItWhenDestroyed)
{
    AIManager_Attach(container);
    AISpline* spline = Create();
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(Point(), nullptr) << "no owner";
    AISplinePoint_SetCreationOwner(spline);
    AISplinePoint* a = Point();
    AISplinePoint* b = Point();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->owner, spline);
    EXPECT_EQ(a->radius, 0.4f);
    EXPECT_EQ(a->flags, 1u);
    EXPECT_EQ(a->position[0], 0.0f);
    // Both points joined the list on creation, the later one at the end. The test makes no
    // separate call to add them.
    EXPECT_EQ(spline->points.count, 2u);
    EXPECT_EQ(spline->points.Last(), b);
    EXPECT_EQ(AISplinePointHelper_Get()->GetParentObject(a), static_cast<PlaceableBase*>(spline));
    EXPECT_EQ(AISplinePointHelper_Get()->GetOwnerClass(), EdClassRegistry_FindClass(registry.get(), "Wander"));

    // Removing the first of two points must leave the other linked, so b becomes both first and
    // last.
    AISplinePointHelper_Get()->DestroyObject(a, 0, 0, 0);
    EXPECT_EQ(spline->points.count, 1u);
    EXPECT_EQ(spline->points.First(), b);
    // Destroying the spline takes its remaining points (the sanitizer sees them freed).
    AISplineHelper_Get()->DestroyObject(static_cast<PlaceableBase*>(spline), 0, 0, 0);
    // The creation owner was not reset by the test, so a null result shows that destroying the
    // spline cleared the global. A pointer left there would make the next point join a freed list.
    EXPECT_EQ(Point(), nullptr) << "the destroyed spline is no owner any more";
}

TEST_F(WanderSplines, TheClassesCarryTheirPropertiesAndThePointsAsChildren)
{
    const EdClassRecord* wander = EdClassRegistry_FindClass(registry.get(), "Wander");
    const EdClassRecord* point = EdClassRegistry_FindClass(registry.get(), "AISplinePoint");
    ASSERT_NE(wander, nullptr);
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(wander->menuPath, "Level Editor.AI");
    EXPECT_EQ(ed::test::PropertyNames(wander), (std::vector<std::string>{"Name", "LEDFile"}));
    EXPECT_EQ(ed::test::PropertyNames(point), (std::vector<std::string>{"Pos", "Radius"}));
    ASSERT_NE(wander->firstChild, nullptr);
    EXPECT_EQ(wander->childCount, 1);

    AIManager_Attach(container);
    AISpline* spline = Create();
    ASSERT_NE(spline, nullptr);
    // A property belongs to the class record and is applied to an object passed in. The value
    // pointer must fit the type given: characters for a string, three floats for a vector, one
    // float for a number.
    EdRef* name = ed::test::FindProperty(wander, "Name");
    name->SetValue(static_cast<PlaceableBase*>(spline), ED_TYPE_STRING, "Patrol", 0);
    EXPECT_STREQ(spline->GetName(), "Patrol");
    AISplinePoint_SetCreationOwner(spline);
    AISplinePoint* p = Point();
    const float at[3] = {1, 2, 3};
    ed::test::FindProperty(point, "Pos")->SetValue(p, ED_TYPE_VEC3, at, 0);
    const float radius = 2.5f;
    ed::test::FindProperty(point, "Radius")->SetValue(p, ED_TYPE_FLOAT, &radius, 0);
    EXPECT_EQ(p->position[2], 3.0f);
    EXPECT_EQ(p->radius, 2.5f);
}

} // namespace

namespace {

// A wander path written through the edit stream into a file and read back:
// the stream finds the path's points through the point helper, so the path
// comes back with its points in order. Two slots of one container share its
// AI data, which the walk visits once.
TEST_F(WanderSplines, APathRoundTripsThroughAnEditStreamFileWithItsPoints)
{
    AIManager* data = AIManager_Attach(container);
    // With the same container in two slots, a walk over the slots meets the same AI data twice.
    // The counts below would double if it were not recognised.
    gLevelEditor.slots[kSlot + 1].container = container;
    AISpline* spline = Create();
    ASSERT_NE(spline, nullptr);
    EdRef* name = EdClass_FindPropertyByName(EdClassRegistry_FindClass(registry.get(), "Wander"), "Name", 0);
    ASSERT_NE(name, nullptr);
    name->SetValue(static_cast<PlaceableBase*>(spline), ED_TYPE_STRING, "patrol", 16);
    AISplinePoint_SetCreationOwner(spline);
    // These values have exact float representations and differ from point to point, so a lost,
    // swapped or rounded point shows up in the comparison.
    const float points[3][3] = {{1, 0, 2}, {3, 0, 4}, {5, 0.5f, 6}};
    for (const auto& p : points) {
        AISplinePoint* made = Point();
        ASSERT_NE(made, nullptr);
        std::copy(p, p + 3, made->position);
    }
    // Without a creation owner left over, the points read back later cannot be attached through
    // this earlier setting.
    AISplinePoint_SetCreationOwner(nullptr);
    AISpline* other = Create(); // a path without points owns none of them
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(AISplinePointHelper_Get()->CountObjects(static_cast<PlaceableBase*>(spline)), 3);
    EXPECT_EQ(AISplinePointHelper_Get()->CountObjects(static_cast<PlaceableBase*>(other)), 0);
    // A null parent walks the points of all paths, a null object starts the walk, and a null
    // result ends it. Three points are expected; visiting the shared AI data once per slot would
    // give six.
    int walked = 0;
    for (void* p = AISplinePointHelper_Get()->NextObject(nullptr, nullptr); p;
         p = AISplinePointHelper_Get()->NextObject(p, nullptr))
        ++walked;
    EXPECT_EQ(walked, 3);

    ed::test::DataRoot root;
    {
        // The second argument is 1 for writing and 0 for reading; handle 0 means that the file
        // could not be opened.
        const uint32_t handle = RyFileOpen("wander.led", 1);
        ASSERT_NE(handle, 0u);
        EdFileOutputStream out(handle);
        EdSerialiseContext context;
        context.stream = &out;
        ASSERT_TRUE(ClassEditor_SerialiseAll(registry.get(), &context)) << context.error;
        EXPECT_FALSE(out.Failed());
        // The stream is given an open handle and the test closes it, so that the file is complete
        // before it is opened again for reading.
        RyFileClose(handle);
    }
    // First() is asked again on each turn because the destroyed path has left the list and its
    // link can no longer be followed. With the list empty, whatever is found later came from the
    // file.
    while (AISpline* s = data->splines.First())
        AISplineHelper_Get()->DestroyObject(static_cast<PlaceableBase*>(s), 0, 0, 0);
    {
        const uint32_t handle = RyFileOpen("wander.led", 0);
        ASSERT_NE(handle, 0u);
        EdFileInputStream in(handle);
        // The slot in this context decides which AI data receives the loaded paths.
        const EdCreationContext creation{1, kSlot, 0};
        EdSerialiseContext context;
        context.stream = &in;
        context.creation = &creation;
        ClassObjectList list;
        EdStreamOwner owner{};
        ASSERT_TRUE(list.LoadFromStream(registry.get(), &owner, &context)) << context.error;
        RyFileClose(handle);
    }
    // TearDown clears only kSlot, so the second slot has to let go of the container before it is
    // deleted.
    gLevelEditor.slots[kSlot + 1].container = nullptr;
    // Two paths, not four: the shared AI data was written once although two slots lead to it.
    ASSERT_EQ(data->splines.count, 2u);
    AISpline* back = data->splines.First();
    EXPECT_STREQ(back->GetName(), "patrol");
    ASSERT_EQ(back->points.count, 3u);
    int i = 0;
    // The count checked above keeps i within the three expected points.
    for (AISplinePoint* p = back->points.First(); p; p = CSListHeader<AISplinePoint>::Next(p), ++i)
        EXPECT_EQ(std::vector<float>(p->position, p->position + 3), std::vector<float>(points[i], points[i] + 3)) << i;
    // The empty path comes back second and still empty, so no point of the first path was attached
    // to it.
    EXPECT_EQ(CSListHeader<AISpline>::Next(back)->points.count, 0u);
}

} // namespace
