#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(BuilderPalette, GridLayout)
{
    struct Case {
        int32_t n, fixedColumns, fixedRows, columns, rows;
    } cases[] = {
        {10, 0, 0, 3, 4}, {40, 0, 0, 8, 5}, {25, 0, 0, 5, 5}, {7, 0, 2, 4, 2}, {0, 0, 0, 1, 1},
        {6, 1, 0, 1, 6},  {6, 0, 1, 6, 1},  {9, 0, 0, 3, 3},  {12, 4, 0, 4, 3}, {3, 4, 0, 1, 3},
    };
    for (const Case& c : cases) {
        int32_t columns = -1, rows = -1;
        Builder_GridLayout(c.n, &columns, &rows, c.fixedColumns, c.fixedRows);
        EXPECT_EQ(columns, c.columns) << c.n << " " << c.fixedColumns << " " << c.fixedRows;
        EXPECT_EQ(rows, c.rows) << c.n << " " << c.fixedColumns << " " << c.fixedRows;
    }
}

TEST(BuilderPalette, UnlockIndexZeroIsNeverLockedAndTutorialsGateByName)
{
    uint8_t set[64] = {};
    uint8_t* kept = gBuilderUnlockSet;
    gBuilderUnlockSet = set;
    auto builder = std::make_unique<BuilderEditor>();
    BuilderPiece piece{};
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    piece.unlock = 512; // outside the set: not tested
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    piece.unlock = 9;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 1);
    set[1] = 0x2;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    set[1] = 0;

    GizmoBase gizmo;
    std::strcpy(gizmo.name, "MyVehicleNull2");
    builder->tutorialActive = 1;
    builder->tutorialNumber = 6;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, &piece), 0);
    builder->tutorialNumber = 5;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, nullptr), 1);
    std::strcpy(gizmo.name, "bpgreenPlate");
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, &piece), 0);
    gBuilderUnlockSet = kept;
}

TEST(BuilderPalette, FourVariantsChangeEveryHalfSecond)
{
    const int32_t expected[] = {0, 1, 2, 3, 0, 1};
    for (int32_t step = 0; step < 6; ++step)
        EXPECT_EQ(Builder_VariantIndex(4, 0, 0.25f + 0.5f * static_cast<float>(step)), expected[step]) << step;
    EXPECT_EQ(Builder_VariantIndex(1, 0, 3.0f), 0);
    EXPECT_EQ(Builder_VariantIndex(4, 5, 0.25f), 1); // the category shifts the phase by 0.5
}

} // namespace
