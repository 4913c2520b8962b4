/*
 * Tests how locators and sets keep track of each other, and what is derived from a set: centroid,
 * bounds, paths, the cell grid and the 64-bit membership mask. All but the heading test fill a set
 * through AIConvexLocatorSet_AddLocator, then change it and look at the set's members, the
 * locator's own list of sets or the derived values. Each test makes its own objects; the last one
 * also borrows a slot of the global level editor and has to give it back.
 */
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace {

// The defaults matter to the bounds checks: a radius of 0.5 widens x by half a unit on either
// side, and a height of 2 raises the top.
std::unique_ptr<AIConvexLocator> At(float x, float y, float z, float radius = 0.5f, float height = 2.0f)
{
    auto l = std::make_unique<AIConvexLocator>();
    const float p[3] = {x, y, z};
    l->SetPosition(p);
    l->radius = radius;
    l->height = height;
    return l;
}

} // namespace

TEST(AILocatorSets, MembershipCentroidAndBounds)
{
    auto a = At(0, 0, 0), b = At(4, 1, 2);
    AIConvexLocatorSet set;
    set.flags = kLocatorSetMarksMembers;
    AIConvexLocatorSet_AddLocator(&set, a.get());
    // Adding the same locator again must change neither list, so both counts stay at one.
    AIConvexLocatorSet_AddLocator(&set, a.get());
    EXPECT_EQ(set.members.size(), 1u);
    EXPECT_EQ(a->sets.size(), 1u);
    EXPECT_NE(a->flags & kLocatorInMarkingSet, 0u);
    AIConvexLocatorSet_AddLocator(&set, b.get());
    EXPECT_EQ(set.lastMember, b.get());
    EXPECT_FLOAT_EQ(set.centroid[0], 2.0f);
    EXPECT_FLOAT_EQ(set.centroid[2], 1.0f);
    // In x the radius counts, giving 0 - 0.5 and 4 + 0.5. In y it does not: the range runs from
    // the lowest position, 0, to the highest top, 1 + 2 = 3.
    float lo[4], hi[4];
    AIConvexLocatorSet_GetBounds(&set, lo, hi);
    EXPECT_FLOAT_EQ(lo[0], -0.5f);
    EXPECT_FLOAT_EQ(hi[0], 4.5f);
    EXPECT_FLOAT_EQ(hi[1], 3.0f);
    EXPECT_FLOAT_EQ(lo[1], 0.0f);

    AIConvexLocatorSet_RemoveLocator(&set, b.get(), 1);
    EXPECT_EQ(set.lastMember, a.get());
    EXPECT_FLOAT_EQ(set.centroid[0], 0.0f);
    EXPECT_TRUE(b->sets.empty());
    // An emptied set keeps its last centroid.
    AIConvexLocatorSet_AddLocator(&set, b.get());
    // With a gone the centroid moves to b at (4, 1, 2), and that value must still stand once b is
    // removed too.
    AIConvexLocatorSet_RemoveLocator(&set, a.get(), 1);
    AIConvexLocatorSet_RemoveLocator(&set, b.get(), 1);
    EXPECT_TRUE(set.members.empty());
    EXPECT_EQ(set.lastMember, nullptr);
    EXPECT_FLOAT_EQ(set.centroid[0], 4.0f);
    EXPECT_FLOAT_EQ(set.centroid[2], 2.0f);
}

TEST(AILocatorSets, LocatorsAndSetsLetGoOfEachOtherWhenDeleted)
{
    auto a = At(0, 0, 0);
    auto set = std::make_unique<AIConvexLocatorSet>();
    AIConvexLocatorSet other;
    AIConvexLocatorSet_AddLocator(set.get(), a.get());
    AIConvexLocatorSet_AddLocator(&other, a.get());
    // Deleting the set must take just its own pointer out of a's list; deleting a then has to
    // clear it from other, which is still alive.
    set.reset();
    EXPECT_EQ(a->sets, std::vector<AIConvexLocatorSet*>{&other});
    a.reset();
    EXPECT_TRUE(other.members.empty());
}

TEST(AILocatorSets, RotationGivesTheHeading)
{
    // A full turn is 65536 units, so a quarter is 16384 and a half 0x8000. The half turn is
    // expected as +32768, not wrapped to -32768.
    struct Case {
        float m00, m02;
        int32_t heading;
    } cases[] = {{-1, 0, 0x8000}, {1, 0, 0}, {0, -1, 16384}, {0, 1, -16384}};
    for (const Case& c : cases)
        EXPECT_NEAR(AILocator_HeadingFromRow(c.m00, c.m02), c.heading, 1) << c.m00 << "," << c.m02;
    AIConvexLocator locator;
    EdRefAIConvexLocator rotation(nullptr, "Mtx", "Rotation", kLocatorRotation, 64, 0);
    // The first row holds the same -1 and 0 as the first case above, so setting the whole matrix
    // must give the same half turn.
    const float m[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    rotation.SetValue(static_cast<PlaceableBase*>(static_cast<Placeable*>(&locator)), 0, m, 64);
    EXPECT_EQ(locator.heading, 0x8000);
}

TEST(AILocatorSets, PathsCloseOverTheSet)
{
    AIConvexLocatorSet set;
    set.name = ShortString_Create("March");
    std::vector<std::unique_ptr<AIConvexLocator>> ls;
    // A square whose last locator is back on the first.
    const float corners[5][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0.05f}};
    for (const auto& c : corners) {
        ls.push_back(At(c[0], 0, c[1]));
        AIConvexLocatorSet_AddLocator(&set, ls.back().get());
    }
    LocatorPath path;
    LocatorPath_Init(&path, &set);
    EXPECT_STREQ(ShortString_Text(path.name), "March");
    // The fifth point is 0.05 from the first, within the 0.1 limit, so it is snapped onto it and
    // no point is added. Points take four floats, hence 4 * 4 + 2 for its z.
    ASSERT_EQ(path.PointCount(), 5);
    EXPECT_FLOAT_EQ(path.points[4 * 4 + 2], 0.0f); // the last repeats the first
    // The mean x of all five points would be 8 / 5 = 1.6; 2.0 means the closing point is not
    // counted twice.
    EXPECT_FLOAT_EQ(path.centroid[0], 2.0f);
    EXPECT_FLOAT_EQ(path.length, 16.0f);
    EXPECT_EQ(path.mode, 6);
    EXPECT_FLOAT_EQ(path.settings[13], 262144.0f);
    EXPECT_FLOAT_EQ(path.topMargin, 0.5f);
    EXPECT_FLOAT_EQ(path.heightSpan, 1.0f);

    // Apart by more than 0.1: one point more, closing the loop.
    ls.back()->SetPosition(std::vector<float>{0, 0, 2}.data());
    LocatorPath_Init(&path, &set);
    ASSERT_EQ(path.PointCount(), 6);
    EXPECT_FLOAT_EQ(path.points[4 * 4 + 2], 2.0f);
    EXPECT_FLOAT_EQ(path.points[4 * 5 + 2], 0.0f);

    // One locator: a path of its one point.
    AIConvexLocatorSet single;
    auto only = At(3, 1, 3);
    AIConvexLocatorSet_AddLocator(&single, only.get());
    LocatorPath_Init(&path, &single);
    ASSERT_EQ(path.PointCount(), 1);
    EXPECT_FLOAT_EQ(path.points[0], 3.0f);
    EXPECT_FLOAT_EQ(path.centroid[1], 1.0f);
    AIConvexLocatorSet none;
    // The path still holds the single point of the call before, which an empty set must clear.
    LocatorPath_Init(&path, &none);
    EXPECT_EQ(path.PointCount(), 0);
}

TEST(AILocatorSets, TheGridIndexesTheSetByCell)
{
    AIConvexLocatorSet set;
    std::vector<std::unique_ptr<AIConvexLocator>> ls;
    for (float x : {0.0f, 31.0f, 63.0f}) {
        // The radius of 0.5 stretches x from 0..63 to -0.5..63.5, the width of 64, and z from 1 to
        // 0.5..1.5, the depth of 1.
        ls.push_back(At(x, 0, 1.0f, 0.5f, 0.0f));
        AIConvexLocatorSet_AddLocator(&set, ls.back().get());
    }
    LocatorGrid grid;
    LocatorGrid_Create(&grid, &set);
    // 64 wide, 1 deep: 32 columns of 2, one row.
    EXPECT_EQ(grid.columns, 32u);
    EXPECT_EQ(grid.rows, 1u);
    EXPECT_FLOAT_EQ(grid.cellWidth, 2.0f);
    EXPECT_EQ(grid.count, 3);
    // 31.2 and the second locator's 31 fall in the same column of width 2, while 0 and 63 lie many
    // columns away.
    const float p[3] = {31.2f, 0, 1};
    const auto& cell = grid.cells[grid.CellIndex(p)];
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0], ls[1].get());
    // An emptied set leaves an empty 1 x 1 grid.
    for (auto& l : ls)
        AIConvexLocatorSet_RemoveLocator(&set, l.get(), 1);
    LocatorGrid_Rebuild(&grid);
    EXPECT_EQ(grid.cells.size(), 1u);
    EXPECT_EQ(grid.count, 0);
}

TEST(AILocatorSets, TheSixtyFourBitSetterFollowsTheManagersSets)
{
    const int32_t slot = 27;
    LevelContainer* container = LevelContainer_Create("Sets", nullptr);
    gLevelEditor.slots[slot].container = container;
    AIManager* manager = AIManager_Attach(container);
    std::vector<AIConvexLocatorSet*> sets;
    // Sets 0 to 63 have a bit in the mask; 64 and 65 lie past its end.
    for (int i = 0; i < 66; ++i) {
        sets.push_back(new AIConvexLocatorSet);
        manager->locatorSets.Append(sets.back());
    }
    AIConvexLocator locator(slot);
    AIConvexLocatorSet_AddLocator(sets[65], &locator); // beyond the 64th: never touched
    AIConvexLocatorSet_AddLocator(sets[3], &locator);
    EXPECT_EQ(AIConvexLocator_GetSetMask(&locator), uint64_t(1) << 3);
    // The 1 is widened to 64 bits before the shift, since shifting a 32-bit int by 63 is
    // undefined.
    const uint64_t mask = (uint64_t(1) << 0) | (uint64_t(1) << 63);
    // Setting the mask replaces membership within the first 64 sets: the locator leaves set 3 and
    // joins 0 and 63, while set 65 keeps it.
    AIConvexLocator_SetSetMask(&locator, mask);
    EXPECT_EQ(AIConvexLocator_GetSetMask(&locator), mask);
    EXPECT_EQ(sets[3]->members.size(), 0u);
    EXPECT_EQ(sets[63]->members.size(), 1u);
    EXPECT_EQ(sets[65]->members.size(), 1u);
    AIConvexLocator_SetSetMask(&locator, 0);
    AIConvexLocatorSet_RemoveLocator(sets[65], &locator, 1);
    EXPECT_TRUE(locator.sets.empty());
    AIManager_Detach(container);
    // Emptied before the container is deleted, so that the global editor is not left with a
    // dangling pointer.
    gLevelEditor.slots[slot].container = nullptr;
    delete container;
}
