// Module settings with behaviour beyond a store: pending lists, capped counts,
// slots, kept scales, swaps, focus modes and the 16-bit clock.
#include "gameapi/framework/FrameworkModuleSettings.h"

#include "gameapi/charsys/CharAnimAccessors.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ModuleSettings, PendingListsReverseOntoTheDoneList)
{
    LevelPendingNode done{nullptr}, a{nullptr}, b{nullptr}, c{nullptr};
    int table = 0;
    LevelData_InitPending(&table);
    EXPECT_EQ(levelPending.nameTable, &table);
    EXPECT_EQ(levelPending.matrix[0], 1.0f);
    EXPECT_EQ(levelPending.matrix[1], 0.0f);
    // Set after LevelData_InitPending, which would have cleared it.
    levelPending.done = &done;
    // Pending a, b, c (c last queued, first in the list).
    c.next = &b;
    b.next = &a;
    levelPending.pending = &c;
    // c is moved first, then b, then a, each to the front of the done list, so a ends up as its
    // head and the old done node as its tail.
    EXPECT_EQ(LevelData_TakePending(), &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(c.next, &done);
    EXPECT_EQ(levelPending.pending, nullptr);
    // Also drops the pointers to this test's local nodes, which the global lists would otherwise
    // keep after it returns.
    LevelData_InitPending(nullptr);
    EXPECT_EQ(levelPending.done, nullptr);
}

TEST(ModuleSettings, CapsSlotsScalesSwapsAndFocus)
{
    int list = 0, array = 0;
    const struct {
        // Both sides of the upper limit, and a negative count that must become 0.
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
    // Neither -1 nor 99 names an entry, so each call changes the group slot alone and entry 3
    // keeps its 77.
    TimedEffects_SetGroupSlots(-1, 5);
    TimedEffects_SetGroupSlots(99, 6); // past the table: only the group slot
    EXPECT_EQ(timedEffectSettings.groupSlot, 6);
    EXPECT_EQ(timedEffectSettings.slots[3], 77);

    Text_SetFontScale(2.0f);
    Text_SetFontScale(0.0f);
    EXPECT_EQ(textSettings.fontScale, 2.0f);
    int fontA = 0, fontB = 0;
    // Gives the first swap a known previous font.
    textSettings.font = nullptr;
    EXPECT_EQ(Text_SwapFont(&fontA), nullptr);
    EXPECT_EQ(Text_SwapFont(&fontB), &fontA);
    // The result is ignored because the word's earlier value is not known here; the last swap
    // leaves it at 0.
    Settings_SwapWord(3);
    EXPECT_EQ(Settings_SwapWord(4), 3);
    EXPECT_EQ(Settings_SwapWord(0), 4);

    int object = 0, other = 0;
    const struct {
        // Modes 10 and 14 lie just outside the mapped range and must stay as they are even with
        // the argument 13. Mode 12 must turn into 11 for an argument other than 13.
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
    // The focus is set again so that the null call has something to clear.
    GuiFocus_Set(&object, 0);
    GuiFocus_ClearIf(nullptr);
    EXPECT_EQ(guiFocus.focus, nullptr);

    // Free entries at 1 and 3, so the search must step over used ones: 9 lands at index 1 and 8 at
    // index 3.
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
    clockSettings = {};
    clockSettings.ticks = 65530;
    clockSettings.rate = 2.0f;
    // 4 times rate 2 is 8 ticks; 65530 + 8 = 65538, which wraps past 65536 to 2.
    Clock_SetTicks(4.0f);
    EXPECT_EQ(clockSettings.ticks, 2);
    // Each call is worth half a tick. The first leaves 0.5 in the remainder, and the second
    // completes tick 3.
    Clock_SetTicks(0.25f);
    Clock_SetTicks(0.25f);
    EXPECT_EQ(clockSettings.ticks, 3);
    clockSettings = saved;
}

TEST(ScreenOverlay, ScalesOncePerLevelAndTheMaterialOnce)
{
    // The pool lives in this local vector, so the global overlay and the pool setting must both
    // let go of it before the test ends.
    std::vector<RYMTL> materials(4);
    RyMtlPoolSet(materials.data(), int32_t(materials.size()));
    RyDListGlobalInit(16);
    const ScreenOverlay saved = screenOverlay;
    const int32_t w = ryScreenWidth, h = ryScreenHeight;
    // A zeroed overlay has done clear and no material, so the first call takes the whole path.
    screenOverlay = ScreenOverlay{};

    ryScreenWidth = 640;
    ryScreenHeight = 480;
    Screen_PrepareOverlay();
    // 1024 is the smallest power of two not below 640, and 512 the one for 480.
    EXPECT_FLOAT_EQ(screenOverlay.scaleX, 639.0f / 1024.0f);
    EXPECT_FLOAT_EQ(screenOverlay.scaleY, 479.0f / 512.0f);
    RYMTL* m = screenOverlay.material;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->colour[0], 1.0f);
    EXPECT_EQ(m->colour[2], 1.0f);
    const uint32_t s = m->stateA;
    const struct {
        // Shift, width and expected value of each field in the state word; the last row is the
        // single bit 26.
        int shift, bits;
        uint32_t want;
    } fields[] = {{8, 4, 0}, {12, 2, 0}, {16, 2, 1}, {18, 2, 1}, {20, 2, 2}, {22, 2, 3}, {24, 2, 2}, {26, 1, 1}};
    for (const auto& f : fields)
        EXPECT_EQ((s >> f.shift) & ((1u << f.bits) - 1u), f.want) << f.shift;
    EXPECT_FLOAT_EQ(screenOverlay.depth, 0.999f);
    EXPECT_EQ(screenOverlay.word, 1);

    // Done for this level: a new size is not read until the flag is cleared.
    ryScreenWidth = 1024;
    Screen_PrepareOverlay();
    EXPECT_FLOAT_EQ(screenOverlay.scaleX, 639.0f / 1024.0f);
    screenOverlay.done = 0;
    Screen_PrepareOverlay();
    // 1024 is already a power of two, so it is its own divisor.
    EXPECT_FLOAT_EQ(screenOverlay.scaleX, 1023.0f / 1024.0f);
    EXPECT_EQ(screenOverlay.material, m); // made only the first time

    // A zero-sized screen gives zero scales, not a division fault.
    screenOverlay.done = 0;
    ryScreenWidth = 0;
    // Height 1 is the largest size that still gives a zero scale.
    ryScreenHeight = 1;
    Screen_PrepareOverlay();
    EXPECT_EQ(screenOverlay.scaleX, 0.0f);
    EXPECT_EQ(screenOverlay.scaleY, 0.0f);

    // Puts back the earlier material pointer along with the flag and scales, so none into the
    // local pool remains here.
    screenOverlay = saved;
    ryScreenWidth = w;
    ryScreenHeight = h;
    RyMtlPoolSet(nullptr, 0);
}

TEST(ModuleSettings, CollisionDataFrameworkByteAndDefaultRecord)
{
    int levelData = 0;
    int32_t fallback = 4;
    Collision_SetWorld(&levelData, nullptr);
    EXPECT_EQ(Collision_GetLevelData(), &levelData);
    EXPECT_EQ(Collision_GetWorld(), nullptr);
    Collision_SetDefault(&fallback);
    EXPECT_EQ(Collision_GetDefault(), &fallback);
    Collision_SetWorld(nullptr, nullptr);
    Collision_SetDefault(nullptr);
    EXPECT_EQ(Collision_GetLevelData(), nullptr);

    // The process's framework object: a second one would take over its globals.
    ASSERT_NE(gGameFramework, nullptr);
    // The object is shared by the whole process, so its byte is saved and put back after the
    // check.
    const auto movieEnded = gGameFramework->movieEnded;
    gGameFramework->movieEnded = 1;
    EXPECT_EQ(Framework_GetByte(gGameFramework), 1);
    gGameFramework->movieEnded = movieEnded;
    EXPECT_EQ(Framework_GetByte(nullptr), 0);
    EXPECT_EQ(CharAnim_GetDefaultRecord(), &charAnimDefaultOverride);
}

TEST(ModuleSettings, PlayerTwoIsResetOnlyInTheTwoPlayerGuiModes)
{
    const RyPadPort savedPorts[2] = {RyPadPorts[0], RyPadPorts[1]};
    const int32_t savedMode = guiFocus.mode;
    const int8_t savedPort = RyPadGetCurrentPort();
    const struct {
        uint8_t secondActive;
        int32_t mode;
        bool reset;
    } cases[] = {{1, 11, true}, {1, 13, true}, {1, 12, false}, {1, 0, false}, {0, 11, false}};
    for (const auto& c : cases) {
        // Pad numbers that differ from each other and from the -1 a reset leaves, so an untouched
        // port can be told from a reset one.
        RyPadPorts[0].pad = 2;
        RyPadPorts[1].pad = 3;
        RyPadPorts[1].active = c.secondActive;
        guiFocus.mode = c.mode;
        // Starts on port 1, so that the switch to port 0 shows.
        RyPadSetCurrentPort(1);
        Pads_ResetPlayerTwo();
        EXPECT_EQ(RyPadPorts[1].pad, c.reset ? -1 : 3) << c.mode;
        EXPECT_EQ(RyPadPorts[0].pad, c.reset ? -1 : 2) << c.mode;
        EXPECT_EQ(RyPadGetCurrentPort(), c.reset ? 0 : 1) << c.mode;
    }
    // The loop changed global ports, mode and current port, so the saved values go back for later
    // tests.
    RyPadPorts[0] = savedPorts[0];
    RyPadPorts[1] = savedPorts[1];
    guiFocus.mode = savedMode;
    RyPadSetCurrentPort(savedPort);
}

} // namespace
