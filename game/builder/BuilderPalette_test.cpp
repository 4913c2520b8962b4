/*
 * Checks the palette queries without a running level, on editors, pieces and gizmos built by hand.
 * Table cases cover the grid layout and the variant clock, one test covers the unlock index and
 * the name rules of tutorials 5 and 6, and the last builds a small template list and reads it
 * through both list builders. That list grows as the last test goes on, so its expected counts
 * depend on the order of the steps.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(BuilderPalette, GridLayout)
{
    // Among the cases, 40 shows the cap of five rows, 7 with two fixed rows gives 4 columns by
    // rounding up, and 3 with four fixed columns ignores them because the entries don't fill one
    // row.
    struct Case {
        int32_t n, fixedColumns, fixedRows, columns, rows;
    } cases[] = {
        {10, 0, 0, 3, 4}, {40, 0, 0, 8, 5}, {25, 0, 0, 5, 5}, {7, 0, 2, 4, 2}, {0, 0, 0, 1, 1},
        {6, 1, 0, 1, 6},  {6, 0, 1, 6, 1},  {9, 0, 0, 3, 3},  {12, 4, 0, 4, 3}, {3, 4, 0, 1, 3},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no layout yields, so an output left unwritten fails the test.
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
    // The set is global, so the test installs its own and restores the old one at the end.
    gBuilderUnlockSet = set;
    auto builder = std::make_unique<BuilderEditor>();
    BuilderPiece piece{};
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    piece.unlock = 512; // outside the set: not tested
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    piece.unlock = 9;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 1);
    // Index 9 lies in byte 9 >> 3 = 1, at bit 9 & 7 = 1, which is the value 0x2.
    set[1] = 0x2;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, nullptr, &piece), 0);
    set[1] = 0;

    GizmoBase gizmo;
    // The word sits in the middle of the name, so a match from the start only would miss it.
    std::strcpy(gizmo.name, "MyVehicleNull2");
    builder->tutorialActive = 1;
    // The piece is locked again by index 9, so the 0 expected here comes from the tutorial's name
    // rule, which is tried first.
    builder->tutorialNumber = 6;
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, &piece), 0);
    builder->tutorialNumber = 5;
    // The same name that tutorial 6 opens is locked in tutorial 5, and no piece is needed for that
    // answer.
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, nullptr), 1);
    // Lower case on purpose: the name match ignores case.
    std::strcpy(gizmo.name, "bpgreenPlate");
    EXPECT_EQ(Builder_IsPieceLocked(builder.get(), nullptr, &gizmo, &piece), 0);
    gBuilderUnlockSet = kept;
}

TEST(BuilderPalette, FourVariantsChangeEveryHalfSecond)
{
    const int32_t expected[] = {0, 1, 2, 3, 0, 1};
    // Samples the middle of each half second, away from the switching points. The fifth sample,
    // 2.25, wraps past the two-second cycle back to variant 0.
    for (int32_t step = 0; step < 6; ++step)
        EXPECT_EQ(Builder_VariantIndex(4, 0, 0.25f + 0.5f * static_cast<float>(step)), expected[step]) << step;
    // A single variant shows whatever the clock says, and returning early also avoids a cycle of
    // length 0.
    EXPECT_EQ(Builder_VariantIndex(1, 0, 3.0f), 0);
    // 5 * 0.1 + 0.25 = 0.75, which falls in the second half second.
    EXPECT_EQ(Builder_VariantIndex(4, 5, 0.25f), 1); // the category shifts the phase by 0.5
}

// The template list offers the entries whose template has a class word and
// its own piece: menu (20 every menu), item group and category filters,
// race and socket pieces never; the placed-pieces form groups them by the
// piece chain and filters by class.
TEST(BuilderPalette, TemplateEntriesAndPlacedPiecesFilterTheTemplateList)
{
    auto builder = std::make_unique<BuilderEditor>();
    struct Row {
        const char* name;
        uint8_t menu;
        int8_t category;
        uint32_t flags, cls;
    };
    // Lamp, Crate and Frog can be offered. Start and Socket carry excluded flags, and Idle has no
    // class word.
    const Row rows[] = {
        {"Lamp", 4, 1, 0, 0x1000},      {"Crate", 4, 2, 0, 0x1000}, {"Frog", 11, 1, 0, 0x10},
        {"Start", 4, -1, 0x4000, 0x1000}, {"Idle", 4, -1, 0, 0},    {"Socket", 5, -1, 0x20, 0x200},
    };
    constexpr int32_t kRows = sizeof rows / sizeof rows[0];
    BuilderPiece pieces[kRows] = {};
    GizmoBase gizmos[kRows];
    WorldInfo world;
    for (int32_t i = 0; i < kRows; ++i) {
        std::strcpy(pieces[i].name, rows[i].name);
        pieces[i].menu = rows[i].menu;
        pieces[i].category = rows[i].category;
        pieces[i].items = -1;
        pieces[i].flags = rows[i].flags;
        pieces[i].next = i + 1 < kRows ? &pieces[i + 1] : nullptr;
        std::strcpy(gizmos[i].name, rows[i].name);
        gizmos[i].builderPiece = &pieces[i];
        gizmos[i].builderClass = rows[i].cls;
    }
    world.builderPieces = &pieces[0];
    // The template list in another order than the chain.
    for (int32_t i : {2, 1, 0, 3, 4, 5})
        Builder_ListAppend(builder->templates, &gizmos[i]);
    GizmoBase renamed;
    std::strcpy(renamed.name, "NotACrate"); // a template named apart from its piece
    renamed.builderPiece = &pieces[1];
    renamed.builderClass = 0x1000;
    // Points at Crate's piece but has another name, so both list builders must skip it; otherwise
    // the counts of 3 below would be 4.
    Builder_ListAppend(builder->templates, &renamed);

    BuilderPiece* found[kBuilderListCapacity] = {};
    void* entries[kBuilderListCapacity] = {};
    BuilderEntryList list;
    list.pieces = found;
    list.entries = entries;
    list.selected = static_cast<BuilderListNode*>(builder->templates.head)->next; // Crate's node
    // Frog, Crate and Lamp come out in the order they were appended, which puts the selected Crate
    // at position 1.
    EXPECT_EQ(Builder_TemplateEntries(builder.get(), kBuilderEveryMenu, &list, -1, -1), 3);
    EXPECT_EQ(found[0], &pieces[2]);
    EXPECT_EQ(found[1], &pieces[1]);
    EXPECT_EQ(found[2], &pieces[0]);
    EXPECT_EQ(list.selectedIndex, 1);
    EXPECT_EQ(list.columns * list.rows >= 3, true);
    // Without a list only the count is answered: Lamp and Crate, as Start and Idle of the same
    // menu are left out.
    EXPECT_EQ(Builder_TemplateEntries(builder.get(), 4, nullptr, -1, -1), 2);
    // Category 1 over every menu finds Lamp in menu 4 and Frog in menu 11.
    EXPECT_EQ(Builder_TemplateEntries(builder.get(), kBuilderEveryMenu, nullptr, -1, 1), 2);
    // An empty result still lays out as 1 by 1, so the menu code has no zero columns to divide by.
    EXPECT_EQ(Builder_TemplateEntries(builder.get(), 12, &list, -1, -1), 0);
    EXPECT_EQ(list.columns, 1);
    EXPECT_EQ(list.rows, 1);

    EXPECT_EQ(Builder_PlacedPieces(builder.get(), &world, kBuilderEveryMenu, 0, &list, -1, -1), 3);
    EXPECT_EQ(found[0], &pieces[0]) << "chain order";
    EXPECT_EQ(found[2], &pieces[2]);
    // Only Frog's class word has the bit 0x10; the other templates on offer have 0x1000.
    EXPECT_EQ(Builder_PlacedPieces(builder.get(), &world, kBuilderEveryMenu, 0x10, &list, -1, -1), 1);
    EXPECT_EQ(found[0], &pieces[2]);

    // At most 100 entries are kept.
    std::vector<GizmoBase> many(120);
    for (GizmoBase& g : many) {
        std::strcpy(g.name, "Lamp");
        g.builderPiece = &pieces[0];
        g.builderClass = 0x1000;
        // All 120 share Lamp's piece. The template order reaches 100 after the 3 earlier entries
        // and 97 of these, while the chain order fills up within Lamp, its first piece, and has to
        // stop from the inner loop.
        Builder_ListAppend(builder->templates, &g);
    }
    EXPECT_EQ(Builder_TemplateEntries(builder.get(), kBuilderEveryMenu, &list, -1, -1), kBuilderListCapacity);
    EXPECT_EQ(Builder_PlacedPieces(builder.get(), &world, kBuilderEveryMenu, 0, &list, -1, -1), kBuilderListCapacity);
}

} // namespace
