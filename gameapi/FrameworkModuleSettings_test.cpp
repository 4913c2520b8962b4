// Module settings with behaviour beyond a store: pending lists, capped counts,
// slots, kept scales, swaps, focus modes and the 16-bit clock.
#include "gameapi/FrameworkModuleSettings.h"

#include <gtest/gtest.h>

namespace {

// Nodes are pushed on the front of the pending list, so it runs newest first. Taking them moves
// each onto the front of the done list, which restores queue order: c, b, a before done becomes a,
// b, c, done.
TEST(ModuleSettings, PendingListsReverseOntoTheDoneList)
{
    LevelPendingNode done{nullptr}, a{nullptr}, b{nullptr}, c{nullptr};
    int table = 0;
    LevelData_InitPending(&table);
    EXPECT_EQ(levelPending.nameTable, &table);
    EXPECT_EQ(levelPending.matrix[0], 1.0f);
    EXPECT_EQ(levelPending.matrix[1], 0.0f);
    levelPending.done = &done;
    // Pending a, b, c (c last queued, first in the list).
    c.next = &b;
    b.next = &a;
    levelPending.pending = &c;
    EXPECT_EQ(LevelData_TakePending(), &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(c.next, &done);
    EXPECT_EQ(levelPending.pending, nullptr);
    // A new initialisation clears the global list heads, which would otherwise keep pointing at
    // this test's stack nodes.
    LevelData_InitPending(nullptr);
    EXPECT_EQ(levelPending.done, nullptr);
}

TEST(ModuleSettings, CapsSlotsScalesSwapsAndFocus)
{
    int list = 0, array = 0;
    // Counts are kept within 0 to 128: 129 is stored as 128 and -4 as 0.
    const struct {
        int32_t count, stored;
    } counts[] = {{5, 5}, {128, 128}, {129, 128}, {-4, 0}};
    for (const auto& c : counts) {
        CharacterContacts_Set(&list, &array, c.count);
        EXPECT_EQ(characterContacts.count, c.stored) << c.count;
    }

    timedEffectSettings = {};
    TimedEffects_SetGroupSlots(3, 77);
    EXPECT_EQ(timedEffectSettings.groupSlot, 77);
    EXPECT_EQ(timedEffectSettings.slots[3], 77);
    // An index below the table behaves like one past it: the group slot changes and the table does
    // not.
    TimedEffects_SetGroupSlots(-1, 5);
    TimedEffects_SetGroupSlots(99, 6); // past the table: only the group slot
    EXPECT_EQ(timedEffectSettings.groupSlot, 6);
    EXPECT_EQ(timedEffectSettings.slots[3], 77);

    Text_SetFontScale(2.0f);
    // A scale of 0 is ignored, so the earlier 2.0 must remain.
    Text_SetFontScale(0.0f);
    EXPECT_EQ(textSettings.fontScale, 2.0f);
    int fontA = 0, fontB = 0;
    textSettings.font = nullptr;
    EXPECT_EQ(Text_SwapFont(&fontA), nullptr);
    EXPECT_EQ(Text_SwapFont(&fontB), &fontA);
    // This result is not checked, since the word may hold anything beforehand. The last swap
    // leaves it at 0.
    Settings_SwapWord(3);
    EXPECT_EQ(Settings_SwapWord(4), 3);
    EXPECT_EQ(Settings_SwapWord(0), 4);

    int object = 0, other = 0;
    const struct {
        // Modes 11, 12 and 13 become 13 when the argument is 13 and 11 for the other arguments
        // tried. Modes 10 and 14 stay as they are, even with 13.
        int32_t before, argument, after;
    } modes[] = {{11, 13, 13}, {13, 11, 11}, {12, 0, 11}, {10, 13, 10}, {14, 13, 14}};
    for (const auto& m : modes) {
        guiFocus.mode = m.before;
        GuiFocus_Set(&object, m.argument);
        EXPECT_EQ(guiFocus.mode, m.after) << m.before << "," << m.argument;
    }
    GuiFocus_ClearIf(&other);
    EXPECT_EQ(guiFocus.focus, &object);
    GuiFocus_ClearIf(&object);
    EXPECT_EQ(guiFocus.focus, nullptr);
    GuiFocus_Set(&object, 0);
    // Null clears the focus whoever holds it, whereas another object's pointer, as tested above,
    // does not.
    GuiFocus_ClearIf(nullptr);
    EXPECT_EQ(guiFocus.focus, nullptr);

    uintptr_t four[4] = {1, 0, 2, 0};
    SlotList4_Add(four, 9);
    SlotList4_Add(four, 8);
    SlotList4_Add(four, 7); // all used
    EXPECT_EQ(four[1], 9u);
    EXPECT_EQ(four[3], 8u);
}

TEST(ModuleSettings, TheClockWrapsAtSixteenBitsAndKeepsFractions)
{
    const ClockSettings saved = clockSettings;
    // Static, so that the lambda can write to it without a capture.
    static uint16_t told = 0;
    clockSettings = {};
    clockSettings.ticks = 65530;
    clockSettings.rate = 2.0f;
    clockSettings.tell = [](uint16_t t) { told = t; };
    // The argument is scaled by the rate: 65530 + 4 x 2 = 65538, which wraps at 65536 to 2.
    Clock_SetTicks(4.0f);
    EXPECT_EQ(clockSettings.ticks, 2);
    EXPECT_EQ(told, 2);
    // Each call adds 0.25 x 2 = 0.5. The first half tick must be carried over for the second to
    // bring the clock from 2 to 3.
    Clock_SetTicks(0.25f);
    Clock_SetTicks(0.25f);
    EXPECT_EQ(clockSettings.ticks, 3);
    clockSettings = saved;
}

} // namespace
