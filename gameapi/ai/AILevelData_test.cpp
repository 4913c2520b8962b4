/*
 * Checks the level look-ups against a manager filled by hand, and the AI property setter that
 * keeps cosines beside its angles. The look-up test appends objects in a known order and reads
 * them back by name, index and count, through a record whose world is that manager. The property
 * test writes through keys and compares the record with a snapshot to show which writes leave it
 * alone.
 */
#include "gameapi/ai/AILevelData.h"

#include "gameapi/ai/AIProperties.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AILevelDataLookups, NamesIndexesAndCounts)
{
    AIManager manager;
    AILevelData data;
    data.world = &manager;
    AIConvexLocator* first = new AIConvexLocator();
    AIConvexLocator* second = new AIConvexLocator();
    AIConvexLocator* unnamed = new AIConvexLocator();
    first->name = ShortString_Create("Gate");
    second->name = ShortString_Create("GATE");
    // The unnamed locator comes first, so the walk has to pass a null name before it reaches Gate.
    // The third differs from Gate only in case, which shows that the earlier one wins.
    manager.locators.Append(unnamed);
    manager.locators.Append(first);
    manager.locators.Append(second);
    EXPECT_EQ(AILevelData_FindLocator(&data, "gate"), first);
    EXPECT_EQ(AILevelData_FindLocator(&data, "No_Name"), nullptr); // an unset name never matches
    EXPECT_EQ(AILevelData_FindLocator(nullptr, "gate"), nullptr);

    AIConvexArea* areas[3];
    for (AIConvexArea*& a : areas) {
        a = new AIConvexArea();
        manager.areas.Append(a);
    }
    areas[1]->name = ShortString_Create("Yard");
    AIConvexArea stranger;
    EXPECT_EQ(AILevelData_FindArea(&data, "yard"), areas[1]);
    EXPECT_EQ(AILevelData_GetAreaIndex(&data, areas[2]), 2);
    EXPECT_EQ(AILevelData_GetAreaIndex(&data, &stranger), -1);
    EXPECT_EQ(AILevelData_GetAreaCount(&data), 3);

    AIConvexCreature* spawners[5];
    for (AIConvexCreature*& s : spawners) {
        s = new AIConvexCreature();
        manager.spawners.Append(s);
    }
    EXPECT_EQ(AILevelData_GetCreatureCount(&data), 5);
    // With five entries, indexes 0 to 2 are walked from the head and 3 and 4 from the tail, so
    // both directions are covered.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(AILevelData_GetCreature(&data, i), spawners[i]) << i;
    EXPECT_EQ(AILevelData_GetCreature(&data, 5), nullptr);
    EXPECT_EQ(AILevelData_GetCreature(&data, -1), nullptr);

    // A record without a manager finds nothing.
    AILevelData empty;
    EXPECT_EQ(AILevelData_FindArea(&empty, "yard"), nullptr);
}

TEST(AIProperties, AnglesKeepTheirCosinesAndTheRenderModeIsGlobal)
{
    AIProperties record;
    const float ninety = 90.0f, zero = 0.0f;
    EdRefAIProperties_SetProperty(&record, kAIPropMaxDropAngle, &ninety);
    EXPECT_FLOAT_EQ(record.maxDropAngle, 90.0f);
    EXPECT_NEAR(record.maxDropAngleCos, 0.0f, 1e-6f);
    EdRefAIProperties_SetProperty(&record, kAIPropMaxDropAngle, &zero);
    EXPECT_NEAR(record.maxDropAngleCos, 1.0000035f, 1e-7f); // the engine polynomial's cosine
    const float thirty = 30.0f;
    EdRefAIProperties_SetProperty(&record, kAIPropMaxStepAngle, &thirty);
    EXPECT_NEAR(record.maxStepAngleCos, std::cos(30.0 * M_PI / 180.0), 1e-5);

    const AIProperties before = record;
    const uint16_t mode = 3;
    // The render mode is a global that outlasts the test, so it is put back at the end. A failed
    // EXPECT does not stop the test, so the restore still runs.
    const uint16_t saved = gAISpecialRenderMode;
    EdRefAIProperties_SetProperty(&record, kAIPropSpecialRenderMode, &mode);
    EdRefAIProperties_SetProperty(&record, 0x80000005u, &thirty);
    EXPECT_EQ(gAISpecialRenderMode, 3);
    EXPECT_EQ(record.specialRenderMode, before.specialRenderMode);
    EXPECT_EQ(record.specialRenderModeOn, before.specialRenderModeOn);
    EXPECT_EQ(record.maxStepAngle, before.maxStepAngle);
    EXPECT_EQ(record.maxDropAngleCos, before.maxDropAngleCos);
    gAISpecialRenderMode = saved;
}

} // namespace
