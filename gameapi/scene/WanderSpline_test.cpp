// Wander splines in a scene slot's AI data: creation through the class
// helpers, their points, and the classes' properties.
#include "gameapi/scene/WanderSpline.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kSlot = 9;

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
        AISplinePoint_SetCreationOwner(nullptr);
        AIManager_Detach(container);
        gLevelEditor.slots[kSlot].container = nullptr;
        delete container;
        for (const char* name : {"AISplinePoint", "Wander"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), name));
        AISplineHelper_Get()->classRecord = nullptr;
        AISplinePointHelper_Get()->classRecord = nullptr;
    }
    AISpline* Create(int32_t slot = kSlot)
    {
        const EdCreationContext context{1, slot, 0};
        return AISpline_FromObject(AISplineHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context));
    }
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

    AISplineHelper_Get()->DestroyObject(static_cast<PlaceableBase*>(first), 0, 0, 0);
    EXPECT_EQ(data->splines.count, 1u);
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
    EXPECT_EQ(spline->points.count, 2u);
    EXPECT_EQ(spline->points.Last(), b);
    EXPECT_EQ(AISplinePointHelper_Get()->GetParentObject(a), static_cast<PlaceableBase*>(spline));
    EXPECT_EQ(AISplinePointHelper_Get()->GetOwnerClass(), EdClassRegistry_FindClass(registry.get(), "Wander"));

    AISplinePointHelper_Get()->DestroyObject(a, 0, 0, 0);
    EXPECT_EQ(spline->points.count, 1u);
    EXPECT_EQ(spline->points.First(), b);
    // Destroying the spline takes its remaining points (the sanitizer sees them freed).
    AISplineHelper_Get()->DestroyObject(static_cast<PlaceableBase*>(spline), 0, 0, 0);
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
