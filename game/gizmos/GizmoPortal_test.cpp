/*
 * Checks portal gizmos against a scene of three hand-made portal records, two of which have ids.
 * SetUp fills the records, but each test calls EndLoad itself to make the gizmos. The tests then
 * read and write the records' flags directly to show that gizmo, record and saved progress agree,
 * and that a load resets the level's portal doors.
 */
#include "game/gizmos/GizmoPortal.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/PortalDoors.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPortalTypes[] = {{RegisterTestA, nullptr}, {Portal_Register, nullptr}, {nullptr, nullptr}};

class PortalTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kPortalTypes; }
    void SetUp() override
    {
        // Registering the portal type overwrites this global, so TearDown puts the old value back.
        savedId_ = GizmoPortal_TypeId;
        current = this;
        records.assign(3, RyPortal{});
        records[0].b0 = 3;
        records[1].b0 = 0; // no id: no gizmo
        records[2].b0 = 7;
        records[2].w4 = 0x5; // open, and another flag
        // The scene points into the vector's storage, so records must not grow or shrink while the
        // scene uses it.
        scene.portals.portals.data = records.data();
        scene.portals.portals.count = uint32_t(records.size());
        GizmoFixture::SetUp();
        world.levelScene = &scene;
    }
    void TearDown() override
    {
        world.levelScene = nullptr;
        GizmoFixture::TearDown();
        scene.portals.portals.data = nullptr;
        scene.portals.portals.count = 0;
        GizmoPortal_TypeId = savedId_;
        current = nullptr;
    }
    GizmoManager* Portals() { return GizmoSys_GetManager(sys, GizmoPortal_TypeId); }
    // Counts by list position, not by id: At(1) is the gizmo of records[2], because records[1]
    // gets none. Past the end it returns null.
    GizmoPortal* At(int i)
    {
        int n = 0;
        for (GizmoBase* g = Portals()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (n++ == i)
                return dynamic_cast<GizmoPortal*>(g);
        return nullptr;
    }

    std::vector<RyPortal> records;
    RyGScene scene;
    static inline PortalTest* current = nullptr;

private:
    int32_t savedId_ = -1;
};

TEST_F(PortalTest, EveryPortalWithAnIdGetsANamedGizmoThatFollowsIt)
{
    Portals()->EndLoad(&world);
    ASSERT_EQ(Portals()->gizmos.count, 2u);
    GizmoPortal* three = At(0);
    GizmoPortal* seven = At(1);
    EXPECT_STREQ(three->name, "portal_3");
    EXPECT_STREQ(seven->name, "portal_7");
    EXPECT_NE(three->flags & kGizmoRuntime, 0u);
    EXPECT_STREQ(three->GetOutputName(0), "Active");
    EXPECT_EQ(three->GetOutput(0, 0), 0u);
    EXPECT_EQ(seven->GetOutput(0, 0), 1u);
    // Only the record changes here; the output follows because GetOutput reads the record each
    // time.
    records[0].w4 |= 1; // opened by other code
    EXPECT_EQ(three->GetOutput(0, 0), 1u);

    // Closing through the disable switch clears the whole flags word.
    EXPECT_EQ(seven->Switch(1, 1), 1u);
    EXPECT_EQ(seven->Switch(1, 0), 1u);
    EXPECT_EQ(records[2].w4, 0u);
    // On the closed portal, asking for 1 now gives 0, while asking for 0 gives 1 whatever the
    // state.
    EXPECT_EQ(seven->Switch(1, 1), 0u);
    EXPECT_EQ(seven->Switch(0, 1), 1u);
    seven->Switch(0, 0);
    EXPECT_EQ(records[2].w4, 1u);
    // Starts open with a second flag set: SetActive(0) clears both, and SetActive(1) brings back
    // bit 0 alone.
    records[2].w4 = 0x9;
    seven->SetActive(0);
    EXPECT_EQ(records[2].w4, 0u);
    seven->SetActive(1);
    EXPECT_EQ(records[2].w4, 1u);
}

TEST_F(PortalTest, ProgressRestoresOpenPortals)
{
    Portals()->EndLoad(&world);
    GizmoProgress* progress = Portals()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Portals()->SaveProgress(&world, progress); // 3 closed, 7 open
    EXPECT_EQ(progress->items[0]->GetBit(0), 0);
    EXPECT_EQ(progress->items[0]->GetBit(1), 1);
    // Both states are swapped so that the load has to change each record: bit 0 closes records[0],
    // and bit 1 opens records[2].
    records[0].w4 = 1;
    records[2].w4 = 0;
    Portals()->LoadProgress(&world, progress);
    EXPECT_EQ(records[0].w4, 0u);
    EXPECT_EQ(records[2].w4, 1u);
    Portals()->LoadProgress(&world, nullptr); // no record: every portal open
    EXPECT_EQ(records[0].w4, 1u);
    delete progress;

    world.levelScene = nullptr;
    // A load that ran would open this portal, so the flags staying 0 show that it returned early.
    records[0].w4 = 0;
    Portals()->LoadProgress(&world, nullptr); // without a scene nothing happens
    EXPECT_EQ(records[0].w4, 0u);
}

// The level's portal doors apply their state afresh after a progress load:
// their shown and hidden marks go, the trigger-at-end setting stays.
TEST_F(PortalTest, LoadingProgressLetsThePortalDoorsApplyAgain)
{
    PortalDoor doors[2];
    doors[0].flags = kPortalDoorShown | kPortalDoorTriggerAtEnd;
    doors[1].flags = kPortalDoorHidden;
    world.portalDoors = doors;
    world.portalDoorCount = 2;
    Portals()->EndLoad(&world);
    // Null progress is enough here, since the doors are reset before the progress is looked at.
    Portals()->LoadProgress(&world, nullptr);
    EXPECT_EQ(doors[0].flags, kPortalDoorTriggerAtEnd);
    EXPECT_EQ(doors[1].flags, 0u);
    // The doors are local to this test, so the world must let go of them before they go out of
    // scope.
    world.portalDoors = nullptr;
    world.portalDoorCount = 0;
}
} // namespace
