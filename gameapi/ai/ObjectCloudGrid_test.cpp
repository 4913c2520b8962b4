/*
 * Checks the grid through its public cells: how many entries an object's square produces, how
 * squares beyond the border are clamped, and the order of the list inside a cell. The tests share
 * a fixture that builds a fresh 8 by 8 grid for each of them.
 */
#include "gameapi/ai/ObjectCloudGrid.h"

#include <gtest/gtest.h>

namespace {

struct Ball : ObjectCloudObject {
    Ball(float x, float z, float r) : r(r)
    {
        position[0] = x;
        position[2] = z;
    }
    float Radius() const override { return r; }
    float r;
};

struct Clouds : ::testing::Test {
    // Unit cells from origin 0 make a non-negative coordinate's whole part its cell index.
    void SetUp() override { ASSERT_TRUE(ObjectCloudGrid_Init(&grid, 8, 8, 1.0f, 1.0f, 0.0f, 0.0f)); }
    int Count(int column, int row) const { return grid.cells[row * grid.across + column].count; }
    // Outlives the balls local to each test body; its destructor frees entries without reading
    // their object pointers.
    ObjectCloudGrid grid;
};

TEST_F(Clouds, AnObjectOverThreeCellsEachWayIsEnteredNineTimes)
{
    Ball b(3.5f, 4.5f, 1.0f); // x 2.5-4.5, z 3.5-5.5
    ObjectCloud_InsertObject(&grid, &b);
    EXPECT_EQ(grid.total, 9);
    for (int column = 2; column <= 4; ++column)
        for (int row = 3; row <= 5; ++row) {
            EXPECT_EQ(Count(column, row), 1) << column << ", " << row;
            EXPECT_EQ(grid.cells[row * 8 + column].first->object, &b);
        }
    EXPECT_EQ(Count(1, 3), 0);
    EXPECT_EQ(Count(5, 5), 0);
}

TEST_F(Clouds, ObjectsPartlyOutsideAreClampedToTheEdgeCells)
{
    Ball left(0.1f, 2.5f, 0.2f); // x -0.1 to 0.3: truncation gives column 0 twice over
    ObjectCloud_InsertObject(&grid, &left);
    EXPECT_EQ(Count(0, 2), 1);
    EXPECT_EQ(grid.total, 1);
    Ball far(-2.5f, 2.5f, 0.1f); // wholly left: columns -2 to -2, clamped to 0
    ObjectCloud_InsertObject(&grid, &far);
    EXPECT_EQ(Count(0, 2), 2);
    // Spans 9.3 to 9.7, so column and row are both 9 and clamp to 7, the last index.
    Ball past(9.5f, 9.5f, 0.2f);
    ObjectCloud_InsertObject(&grid, &past);
    EXPECT_EQ(Count(7, 7), 1);
}

TEST_F(Clouds, EntriesAreAppendedAtTheTailAndEmptyingFreesThem)
{
    // Both squares stay between 1 and 2 on each axis, so each ball makes one entry, in the same
    // cell.
    Ball a(1.5f, 1.5f, 0.1f), b(1.6f, 1.4f, 0.2f);
    ObjectCloud_InsertObject(&grid, &a);
    ObjectCloud_InsertObject(&grid, &b);
    const ObjectCloudCell& c = grid.cells[1 * 8 + 1];
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.first->object, &a);
    EXPECT_EQ(c.last->object, &b);
    EXPECT_EQ(c.last->previous, c.first);
    EXPECT_EQ(c.first->next, c.last);
    // Columns run from 4 to 2, so the insert returns early and the total stays at 2.
    Ball negative(3.0f, 3.0f, -1.0f); // a negative radius turns the square inside out
    ObjectCloud_InsertObject(&grid, &negative);
    EXPECT_EQ(grid.total, 2);
    ObjectCloudGrid_Empty(&grid);
    EXPECT_EQ(grid.total, 0);
    EXPECT_EQ(grid.cells[9].first, nullptr);
    // Zero columns are refused before the existing cells are touched.
    EXPECT_FALSE(ObjectCloudGrid_Init(&grid, 0, 4, 1.0f, 1.0f, 0, 0));
}

} // namespace
