/*
 * Checks the gizmo class helper against a fixture level: a placement record is read from an
 * instance and used to make a second one, and plain placement, deletion, tags and enumeration are
 * compared with the object count. A second test takes the gizmo system away, then offers a
 * container without a manager for the class.
 */
#include "game/gizmos/GizmoClassHelpers.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace gizmo_test;

class TestAHelper : public GizmoBaseHelper {
public:
    TestAHelper() : GizmoBaseHelper(16) {}
    // The type chosen here decides which manager the inherited operations reach, so the gizmos in
    // these tests are placed with the same type.
    int32_t GetGizmoType() override { return kTypeA; }
};

class ClassHelperTest : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        current = this;
    }
    TestAHelper helper;
    static inline ClassHelperTest* current = nullptr;
};

TEST_F(ClassHelperTest, ARecordOfAnInstanceMakesTheSameInstanceAgain)
{
    TestGizmo* templateGizmo = Place(kTypeA, "tmpl");
    templateGizmo->flags |= kGizmoReferenceable; // records name their template among the referenceable gizmos
    const float at[3] = {1.0f, 2.0f, 3.0f};
    TestGizmo* instance = Instance(templateGizmo, at);
    ASSERT_NE(instance, nullptr);
    instance->angleX = 100;
    instance->angleY = 200;
    instance->StoreAngleZ(300);
    GizmoPlacementRecord record;
    // A recognisable fill shows which fields the call leaves alone: two untouched bytes read back
    // as 0x5A5A in groupId.
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(helper.GetPlacementRecord(instance, &record), 72u);
    EXPECT_STREQ(record.templateName, "tmpl");
    EXPECT_EQ(record.groupId, 0x5A5A); // left as it was without a group
    // Replaces the leftover fill, which CreateObject would otherwise pass on as a group id.
    record.groupId = -1;
    EXPECT_EQ(record.runtime, 0u);

    const int32_t before = helper.CountObjects(nullptr);
    auto* copy = static_cast<GizmoBase*>(helper.CreateObject(&record, sizeof record, 0, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(helper.CountObjects(nullptr), before + 1);
    EXPECT_EQ(copy->templateGizmo, templateGizmo);
    // Equal values are not enough; the helper must have made a second object.
    EXPECT_NE(copy, instance);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy->position[i], at[i]);
    EXPECT_EQ(copy->angleX, 100);
    EXPECT_EQ(copy->angleY, 200);
    EXPECT_EQ(copy->flags & 0xFFFF, 300u);

    // A record without a template places a plain gizmo there.
    GizmoPlacementRecord plain{};
    plain.position[0] = 7.0f;
    plain.angleY = 5;
    auto* placed = static_cast<GizmoBase*>(helper.CreateObject(&plain, sizeof plain, 0, 0, nullptr));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->templateGizmo, nullptr);
    EXPECT_EQ(placed->position[0], 7.0f);
    EXPECT_TRUE(placed->flags & kGizmoVisible);

    helper.DestroyObject(placed, 0, 0, nullptr);
    // Deleting the plain gizmo leaves only the copy above the starting count.
    EXPECT_EQ(helper.CountObjects(nullptr), before + 1);
    EXPECT_EQ(helper.CreateTagged(copy, 9), copy);
    EXPECT_EQ(helper.GetTag(copy), 9);
    EXPECT_EQ(helper.GetTag(nullptr), 0);

    // Enumeration walks the type's list.
    int32_t seen = 0;
    for (void* o = helper.NextObject(nullptr, nullptr); o; o = helper.NextObject(o, nullptr))
        ++seen;
    EXPECT_EQ(seen, helper.CountObjects(nullptr));
}

TEST_F(ClassHelperTest, WithoutALevelSystemTheHelperHasNothing)
{
    // The fixture's system is put back before the second half, which places a gizmo again.
    GizmoSys* const kept = sys;
    sys = nullptr;
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
    EXPECT_EQ(helper.NextObject(nullptr, nullptr), nullptr);
    GizmoPlacementRecord plain{};
    EXPECT_EQ(helper.CreateObject(&plain, sizeof plain, 0, 0, nullptr), nullptr);
    sys = kept;
    // A container without a manager for the class: nothing happens.
    LevelContainer bare("bare", nullptr);
    container = &bare;
    TestGizmo* g = Place(kTypeA, "kept");
    // The qualified call runs the general version, which goes through the container, instead of
    // the gizmo override.
    helper.KuboClassHelper::DestroyObject(g, 0, 0, nullptr);
    // The container is a local object, so the pointer to it is cleared before it goes out of
    // scope.
    container = nullptr;
}
} // namespace
