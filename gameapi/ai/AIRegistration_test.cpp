/*
 * Exercises the hook setters, the script table registries and the link flags at their limits: full
 * tables, overlong names, out-of-range modes. All of these are process-wide globals, so the
 * fixture empties the registries around each test, while the hook test saves and restores its own
 * state.
 */
#include "gameapi/ai/AIRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Resetting beforehand guards against tables registered by other code in the program, and
// resetting afterwards keeps this test's tables from leaking out.
struct AIRegistrationTest : ::testing::Test {
    void SetUp() override
    {
        AIScript_ResetTables();
        AINavLinkFlags_Reset();
    }
    void TearDown() override
    {
        AIScript_ResetTables();
        AINavLinkFlags_Reset();
    }
};

// The hooks are never called here; only their addresses are compared.
void HookA() {}
void HookB() {}

TEST_F(AIRegistrationTest, SettersFillTheirSlots)
{
    const AIHookTable saved = gAIHooks;
    AIHooks_SetSlots4And5(&HookA);
    EXPECT_EQ(gAIHooks.slots[4], &HookA);
    EXPECT_EQ(gAIHooks.slots[5], &HookA);
    // Setting slot 5 after the pair shows that the single setter leaves slot 4 alone.
    AIHooks_SetSlot5(&HookB);
    EXPECT_EQ(gAIHooks.slots[4], &HookA);
    EXPECT_EQ(gAIHooks.slots[5], &HookB);
    AIHooks_SetSlots6And7(&HookB);
    EXPECT_EQ(gAIHooks.slots[6], &HookB);
    AIHooks_SetSlot46(&HookA);
    EXPECT_EQ(gAIHooks.slots[46], &HookA);
    AIHooks_SetOptionFlag(1);
    EXPECT_EQ(gAIHooks.optionFlag, 1);
    gAIHooks = saved;

    const int32_t mode = gAIMode;
    // Only the first value is in range, so the mode must still be 2 after 3, -1 and 7.
    for (int32_t v : {2, 3, -1, 7}) AIHooks_SetMode(v);
    EXPECT_EQ(gAIMode, 2);
    AIHooks_SetMode(0);
    EXPECT_EQ(gAIMode, 0);
    gAIMode = mode;
}

TEST_F(AIRegistrationTest, ScriptTablesKeepTheDefaultFirstAndHoldThree)
{
    // Registering the default table itself must give one entry, not two.
    AIScript_RegisterConditionTable(gAIDefaultConditionTable);
    EXPECT_EQ(gAIConditionTables.count, 1);
    EXPECT_EQ(gAIConditionTables.tables[0], gAIDefaultConditionTable);

    // The registry keeps pointers to these local arrays, so the reset in TearDown is what drops
    // them once the test body has ended.
    AIScriptCommand a[] = {{"JumpA", nullptr, 0, 0, 0}, {"JumpB", nullptr, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
    AIScriptCommand b[] = {{"Run", nullptr, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
    AIScriptCommand c[] = {{"Stop", nullptr, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
    AIScript_RegisterActionTable(a); // the default goes first
    EXPECT_EQ(gAIActionTables.count, 2);
    EXPECT_EQ(gAIActionTables.tables[0], gAIDefaultActionTable);
    EXPECT_EQ(gAIActionTables.tables[1], a);
    EXPECT_EQ(a[1].tableIndex, 1);
    EXPECT_EQ(a[1].entryIndex, 1);
    EXPECT_EQ(gAIDefaultActionTable[0].tableIndex, 0);
    AISystem_AddActionTable(b);
    EXPECT_EQ(b[0].tableIndex, 2);
    AIScript_AddActionTable(c); // a fourth: ignored
    EXPECT_EQ(gAIActionTables.count, 3);
    // The 0 is the initial value, untouched because the refused table is never numbered.
    EXPECT_EQ(c[0].tableIndex, 0);
    AIScript_RegisterActionTable(nullptr);
    EXPECT_EQ(gAIActionTables.count, 3);
}

TEST_F(AIRegistrationTest, LinkFlagsAndTheirChoiceList)
{
    AINavLinkFlags_RegisterBuiltIn();
    ASSERT_EQ(gAILinkFlags.count, 3);
    // The lower-case spelling also checks that the lookup ignores case.
    EXPECT_EQ(AINavLinkFlags_Find("block"), 0x80000000u);
    EXPECT_EQ(AINavLinkFlags_Find("PermBlock"), 0x40000000u);
    EXPECT_EQ(AINavLinkFlags_Find("nothing"), 0u);
    EXPECT_STREQ(gAILinkFlagChoices[1].name, "Temporary Block");
    EXPECT_EQ(gAILinkFlagChoices[1].sign, -1);
    EXPECT_EQ(gAILinkFlagChoices[0].sign, 0);
    EXPECT_EQ(gAILinkFlagChoices[3].name, nullptr);

    // The name field has 64 bytes including the terminator, so 63 characters is the longest name
    // accepted.
    const std::string exactly64(64, 'x');
    const std::string just63(63, 'y');
    AI_RegisterLinkFlag(exactly64.c_str(), "long", 4);
    AINavLinkFlags_Register(nullptr, "none", 4);
    AINavLinkFlags_Register("Zero", "zero", 0);
    EXPECT_EQ(gAILinkFlags.count, 3);
    AINavLinkFlags_Register(just63.c_str(), std::string(40, 's').c_str(), 8);
    EXPECT_EQ(gAILinkFlags.count, 4);
    EXPECT_EQ(std::string(gAILinkFlags.records[3].name), just63);
    EXPECT_EQ(std::string(gAILinkFlags.records[3].shortName), std::string(31, 's')); // held to its field

    // Four flags are present, so 28 of these 40 fit and 12 are dropped. The shift stays below 28,
    // so no value is 0 and only the full registry can refuse one.
    for (uint32_t i = 0; i < 40; ++i) AINavLinkFlags_Register("Flag", "f", 1u << (i % 28));
    EXPECT_EQ(gAILinkFlags.count, kAILinkFlags);
    EXPECT_EQ(gAILinkFlagChoices[kAILinkChoices].name, nullptr); // the terminator stays

    AINavLinkFlags_Reset();
    EXPECT_EQ(gAILinkFlags.count, 0);
    EXPECT_EQ(gAILinkFlagChoices[0].name, nullptr);
    // Record 5 was filled by the loop above, so a zero here shows that the records were wiped and
    // not just the count.
    EXPECT_EQ(gAILinkFlags.records[5].value, 0u);
}

} // namespace
