/*
 * Checks how the level's flow graph follows its gizmos: wiring two gizmos makes boxes and links,
 * removing one takes its boxes away, and group members are chained and rechained as instances come
 * and go. The fixture puts a new graph into the world, so calls that take the world and calls that
 * take the flow work on the same boxes. Most checks look a gizmo's box up again instead of keeping
 * a pointer, since removal deletes boxes.
 */
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

class FlowTest : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        flow = new GIZFLOW();
        flow->gizmoSys = sys;
        current = this;
    }
    void TearDown() override
    {
        // Goes before the base TearDown, while the gizmo system that the flow points to is still
        // there.
        delete flow;
        current = nullptr;
        GizmoFixture::TearDown();
    }
    FLOWBOX* BoxOf(GizmoBase* g) { return GIZFLOW_FindBoxForGizmo(flow, g); }
    // Looks at one direction only; which list is passed decides whether children or parents are
    // searched.
    static bool Links(CSListHeader<FLOWLINK>& links, FLOWBOX* to)
    {
        for (FLOWLINK* l = links.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
            if (l->box == to)
                return true;
        return false;
    }
    // Source to target: a child link in the source's box and a parent link in the target's.
    bool Wired(GizmoBase* from, GizmoBase* to)
    {
        // Both halves must be present. A wire with one side left over, as after reversing a pair,
        // does not count as wired.
        FLOWBOX* a = BoxOf(from);
        FLOWBOX* b = BoxOf(to);
        return a && b && Links(a->children, b) && Links(b->parents, a);
    }
    // A reference, so assigning flow in SetUp also sets the graph that world-based calls find.
    GIZFLOW*& flow = world.flow; // the level's flow graph
    static inline FlowTest* current = nullptr;
};

TEST_F(FlowTest, WiringMakesBoxesAtTheNextFreePlace)
{
    TestGizmo* a = Place(kTypeA, "a");
    TestGizmo* b = Place(kTypeA, "b");
    flow->nextFreeX = 400.0f;
    ASSERT_TRUE(GIZFLOW_WireGizmos(&world, a, b));
    FLOWBOX* boxA = BoxOf(a);
    FLOWBOX* boxB = BoxOf(b);
    ASSERT_NE(boxA, nullptr);
    ASSERT_NE(boxB, nullptr);
    for (FLOWBOX* box : {boxA, boxB}) {
        EXPECT_STREQ(box->name, "DyncamicFlowBox");
        EXPECT_EQ(box->flags, kFlowPending | kFlowInFreePlay | kFlowInStory);
    }
    EXPECT_EQ(boxA->x, 400.0f);
    EXPECT_EQ(boxA->y, 0.0f);
    EXPECT_EQ(boxB->x, 400.0f);
    EXPECT_EQ(boxB->y, -200.0f);
    // The pair shares one column, with the target 200 below the source, and the next free x moves
    // on by 200, from 400 to 600.
    EXPECT_EQ(flow->nextFreeX, 600.0f);
    EXPECT_EQ(boxB->index, 1);
    EXPECT_TRUE(Wired(a, b));
    EXPECT_TRUE(flow->changed);

    // Wiring the same pair again succeeds but adds neither boxes nor links.
    ASSERT_TRUE(GIZFLOW_WireGizmos(&world, a, b));
    EXPECT_EQ(boxA->children.count, 1u);
    EXPECT_EQ(boxB->parents.count, 1u);
    EXPECT_EQ(flow->boxes.count, 2u);

    // The other way round: the old wire keeps its parent side in b only.
    ASSERT_TRUE(GIZFLOW_WireGizmos(&world, b, a));
    EXPECT_TRUE(Wired(b, a));
    EXPECT_FALSE(Links(boxA->children, boxB));
    EXPECT_TRUE(Links(boxB->parents, boxA));

    EXPECT_FALSE(GIZFLOW_WireGizmos(&world, a, nullptr));
}

TEST_F(FlowTest, RemovingAGizmoTakesEveryBoxThatHoldsItAndThenTheUnlinked)
{
    TestGizmo* a = Place(kTypeA, "a");
    TestGizmo* b = Place(kTypeA, "b");
    TestGizmo* c = Place(kTypeA, "c");
    TestGizmo* d = Place(kTypeA, "d");
    TestGizmo* e = Place(kTypeA, "e");
    ASSERT_TRUE(GIZFLOW_WireGizmos(&world, a, b));
    ASSERT_TRUE(GIZFLOW_WireGizmos(&world, d, e));
    // A second box that holds a together with c, wired to d.
    auto* set = new FLOWGIZMOSET();
    for (GizmoBase* g : {static_cast<GizmoBase*>(a), static_cast<GizmoBase*>(c)}) {
        auto* fg = new FLOWGIZMO();
        fg->gizmo = g;
        set->gizmos.Append(fg);
    }
    auto* shared = new FLOWBOX();
    shared->payload = set;
    flow->boxes.Append(shared);
    // Wires the shared box to d in both directions, so the removal has links on both sides to
    // clear.
    auto* toD = new FLOWLINK();
    toD->box = BoxOf(d);
    shared->children.Append(toD);
    auto* fromShared = new FLOWLINK();
    fromShared->box = shared;
    BoxOf(d)->parents.Append(fromShared);
    // One box each for a, b, d and e, plus the shared one.
    ASSERT_EQ(flow->boxes.count, 5u);

    GIZFLOW_RemoveGizmo(flow, a, nullptr);
    // Both boxes of a go, b's box is left unlinked and goes too; d and e stay wired.
    EXPECT_EQ(flow->boxes.count, 2u);
    // b itself was not removed; its box goes because its only link led to a.
    EXPECT_EQ(BoxOf(b), nullptr);
    EXPECT_TRUE(Wired(d, e));
    // The link from the shared box must go with that box, or d would keep a pointer to a deleted
    // parent.
    EXPECT_EQ(BoxOf(d)->parents.count, 0u);
}

TEST_F(FlowTest, GroupMembersAreChainedInMemberOrder)
{
    TestGizmo* m1 = Place(kTypeA, "m1");
    TestGizmo* m2 = Place(kTypeA, "m2");
    TestGizmo* m3 = Place(kTypeB, "m3");
    GizmoGroupTemplate* t = GizmoGroupTemplate_Create(&world, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "group");
    for (GizmoBase* m : {static_cast<GizmoBase*>(m1), static_cast<GizmoBase*>(m2), static_cast<GizmoBase*>(m3)})
        ASSERT_TRUE(GizmoGroupTemplate_AddMember(t, m, true, false));
    EXPECT_FALSE(GizmoGroupTemplate_AddMember(t, m1, true, false));
    // The first member becomes the default although the last argument was false for all three.
    EXPECT_EQ(t->defaultMember->gizmo, m1);

    const float at[3] = {1, 0, 1};
    // An id of -1 starts a new group; the id of an existing group joins it.
    auto instance = [&](GizmoBase* from, int16_t id) {
        return static_cast<TestGizmo*>(
            Gizmo_InstanceFromTemplate(&world, from, at, 0, 0, 0, id, 1, 0));
    };
    // InstanceGizmo joins without wiring (group flag is the wire switch): wire as the builder does.
    TestGizmo* i1 = instance(m1, -1);
    ASSERT_NE(i1->groupRecord, nullptr);
    GizmoGroup* group = i1->groupRecord;
    // The third member is placed before the second, so the chain first has to close over the gap
    // and later open for m2.
    TestGizmo* i3 = instance(m3, static_cast<int16_t>(group->id));
    ASSERT_EQ(i3->groupRecord, group);
    EXPECT_TRUE(Wired(i1, i3));
    TestGizmo* i2 = instance(m2, static_cast<int16_t>(group->id));
    ASSERT_EQ(i2->groupRecord, group);
    // The direct wire must go when i2 steps in between, or i1 would drive i3 by two ways.
    EXPECT_FALSE(Wired(i1, i3));
    EXPECT_TRUE(Wired(i1, i2));
    EXPECT_TRUE(Wired(i2, i3));
    EXPECT_TRUE(BoxOf(i1)->flags & kFlowStartInvisible);

    // Taking out the middle member joins its neighbours again.
    GizmoManager::DeleteGizmo(i2->manager, i2, 1);
    EXPECT_TRUE(Wired(i1, i3));
    GizmoGroupManager* groups = GizmoGroups_Manager(&world);
    EXPECT_EQ(groups->groups.count, 1u);
    GizmoManager::DeleteGizmo(i1->manager, i1, 1);
    EXPECT_EQ(groups->groups.count, 1u);
    // The group lasts as long as it has a member: i3 alone still kept it, and its deletion ends
    // the group.
    GizmoManager::DeleteGizmo(i3->manager, i3, 1);
    EXPECT_EQ(groups->groups.count, 0u);
}

TEST_F(FlowTest, RebuildJoinsInstancesAtOnePlace)
{
    TestGizmo* item = Place(kTypeA, "x_item");
    TestGizmo* dig = Place(kTypeB, "x_dig");
    GizmoGroupTemplate* t = GizmoGroupTemplate_Create(&world, "x_group");
    GizmoGroupTemplate_AddMember(t, item, true, true);
    GizmoGroupTemplate_AddMember(t, dig, true, false);
    const float p1[3] = {3.0f, 1.0f, 2.0f};
    // Off by 0.0005 in x and z, close enough to count as the same place. The later move to 3.01 is
    // about 0.01 away and splits the pair, so the tolerance lies between the two.
    const float p2[3] = {3.0005f, 1.0f, 1.9995f};
    TestGizmo* a = Instance(item, p1);
    TestGizmo* b = Instance(dig, p2);
    ASSERT_NE(a->groupRecord, b->groupRecord);
    // Both groups are marked by hand before the rebuild, and the mark is set again before the
    // second one.
    a->groupRecord->changed = 1;
    b->groupRecord->changed = 1;
    GizmoGroups_Rebuild(&world);
    ASSERT_NE(a->groupRecord, nullptr);
    EXPECT_EQ(a->groupRecord, b->groupRecord);
    // The two groups became one, and the emptied one is gone from the manager.
    EXPECT_EQ(GizmoGroups_Manager(&world)->groups.count, 1u);
    EXPECT_EQ(b->GetGroupLeader(), a); // the default member's instance

    b->position[0] = 3.01f; // moved alone, not through the group
    b->groupRecord->changed = 1;
    GizmoGroups_Rebuild(&world);
    EXPECT_NE(a->groupRecord, b->groupRecord);
}

} // namespace
