/*
 * Checks the hint gizmos against a small hint display and one player, both built by the fixture
 * and installed in the game's globals. Tests place hints around that player, let PostUpdate mark
 * the near ones, trigger them, and read the result from the hint and from the display's records.
 * The file tests build level file bytes for several section versions and check the fields they
 * turn into. One more test works through the editor's class helper and level containers. Since the
 * code under test works on globals, SetUp and TearDown have to mirror each other.
 */
#include "game/gizmos/GizmoHints.h"

#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoManager.h"
#include "game/hud/Hints.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "gameapi/levels/BufferedDataFile.h"

#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/editor/EdClassManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// A row's position is the type's index: the hint type sits in row 1, so kTypeHint has to follow if
// rows are moved. The null row ends the table.
constexpr GizmoTypeTableRow kHintTypes[] = {{RegisterTestA, nullptr}, {DevAduz_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeHint = 1;

// The game's hint display: its gizmo slot (a free record, id 0) that takes a gizmo's hint, then
// the one type record, "Tip".
const HintPromptRow kDisplayRows[] = {{7, "Tip", nullptr, 1}};
HintRecord* FreeRecord() { return &gHints.records[0]; }
HintRecord* TipRecord() { return &gHints.records[1]; }

class GizmoHintTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kHintTypes; }
    void SetUp() override
    {
        // The globals are copied before anything below overwrites them. The base SetUp comes
        // later, so the type id saved here is the one from before this fixture's own type table is
        // in use.
        savedType_ = gGizmoHintType;
        savedHints_ = gHints;
        savedActionTypes_ = gActionTypes;
        savedActionCount_ = gActionTypeCount;
        gHints = HintSystem{};
        uint8_t* at = displayArena_.data();
        // Two records: the free gizmo slot plus the single row of kDisplayRows. A row added there
        // needs a larger count here and in Hint_Setup.
        Hint_BuildRecords(&at, 2, kDisplayRows);
        Hint_Setup(nullptr, doneBits_, 2);
        // The player stands in an action that lets it use things.
        actionTypes_[0].flags = kActionLetsUse;
        gActionTypes = actionTypes_;
        gActionTypeCount = 1;
        GizmoFixture::SetUp();
        current = this;
        // Each slot is saved and then emptied, so the player made below is the sole character in
        // the slots.
        for (int i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        // The player stands from height 0 to 2 with its centre at 1. Hint() places its gizmos at
        // height 1 by default, level with that centre, and the height tests count from the top at
        // 2.
        player = std::make_unique<CharacterInstance>();
        player->playerIndex = 0;
        player->stateFlags = kCharPlayerControlled;
        player->scaledRadius = 0.5f;
        player->centre[1] = 1.0f;
        player->topPoint[1] = 2.0f;
        player->bottomPoint[1] = 0.0f;
        PlayerSlots[0] = player.get();
    }
    void TearDown() override
    {
        // The slots go back first, while the player they point to still exists; the player itself
        // is a member and dies after TearDown.
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        // The requirement test is global, so it is taken out here even if a test body stopped
        // early.
        GizmoHint_SetRequirementTest(nullptr);
        GizmoFixture::TearDown();
        gGizmoHintType = savedType_;
        gHints = savedHints_;
        gActionTypes = savedActionTypes_;
        gActionTypeCount = savedActionCount_;
        current = nullptr;
    }
    // Gives null when the manager at that index is not a hint manager, which the first test
    // asserts before anything relies on it.
    GizmoHintManager* Hints() { return dynamic_cast<GizmoHintManager*>(GizmoSys_GetManager(sys, kTypeHint)); }
    // Makes a hint 0.2 to the side of the origin. With the default height and radius it lies
    // within the player's reach, so a test can change one property and know that this decided the
    // result. The name must fit the hint's name field, as strcpy does not measure it.
    GizmoHint* Hint(const char* name, float height = 1.0f, float radius = 1.0f)
    {
        const float at[3] = {0.2f, height, 0.0f};
        auto* h = static_cast<GizmoHint*>(GizmoManager::CreateGizmo(Hints(), &world, at, 0, 0));
        std::strcpy(h->name, name);
        h->radius = radius;
        return h;
    }
    std::unique_ptr<CharacterInstance> player;
    static inline GizmoHintTest* current = nullptr;
    static constexpr uint32_t kActionLetsUse = 0x4;

private:
    // Memory for the display's records. As a member it lasts until TearDown has put the saved
    // gHints back.
    std::vector<uint8_t> displayArena_ = std::vector<uint8_t>(4096, 0);
    uint32_t doneBits_[2] = {};
    ActionType actionTypes_[1];
    HintSystem savedHints_{};
    ActionType* savedActionTypes_ = nullptr;
    int32_t savedActionCount_ = 0;
    int32_t savedType_ = -1;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

TEST_F(GizmoHintTest, WhichHintsAreFound)
{
    ASSERT_EQ(gGizmoHintType, kTypeHint);
    ASSERT_NE(Hints(), nullptr);
    GizmoHint* waiting = Hint("waiting");
    // The hint is in reach, so the wait time alone decides: 0.5 left means not found, 0 means
    // found.
    waiting->waitTime = 0.5f;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
    waiting->waitTime = 0.0f;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), waiting);
    // Waiting again, this hint stays out of the searches below and "high" is the one candidate.
    waiting->waitTime = 1.0f;

    // 2.0 above the character's top (2.0): radius 1.0 misses, 2.5 reaches.
    GizmoHint* high = Hint("high", 4.0f, 1.0f);
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
    high->radius = 2.5f;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), high);

    // The requirement test refuses; a computer character finds nothing.
    high->requirement = 3;
    // A lambda without captures converts to the plain function pointer wanted here. It answers 0,
    // a refusal, for requirement 3 and 1 for any other.
    GizmoHint_SetRequirementTest([](CharacterInstance*, uint32_t r) { return r == 3 ? 0 : 1; });
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
    GizmoHint_SetRequirementTest(nullptr);
    player->stateFlags = 0;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
    player->stateFlags = kCharPlayerControlled;

    // Mode 2 takes hidden hints too; mode 0 does not.
    high->flags &= ~kGizmoVisible;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 2), high);

    // "Played" reads 1 for an active hint never played.
    EXPECT_EQ(waiting->GetOutput(0, 0), 1u);
    // Output 0 is 1 while the hint is active or once it has played: inactive with a count of 0
    // gives 0, and a count of 1 brings it back to 1 although the hint stays inactive.
    waiting->SetActive(0);
    EXPECT_EQ(waiting->GetOutput(0, 0), 0u);
    waiting->playedCount = 1;
    EXPECT_EQ(waiting->GetOutput(0, 0), 1u);
    EXPECT_EQ(waiting->GetOutput(1, 0), 0u);
    EXPECT_STREQ(waiting->GetOutputName(0), "Played");
}

TEST_F(GizmoHintTest, TriggeringShowsNearHintsAndNegativeSettingsWithdrawOnce)
{
    GizmoHint* tip = Hint("tip");
    // The update sets the player-near flag; it runs before the trigger, as in the game hint
    // display test below.
    Hints()->PostUpdate(&world, 0.1f);
    EXPECT_TRUE(tip->hintFlags & kHintPlayerNear);
    GizmoHint_TriggerNearest(Hints(), player.get());
    EXPECT_EQ(FreeRecord()->gizmo, tip) << "the display's free record took it";
    EXPECT_EQ(tip->playedCount, 1u);
    // A nonzero id makes the slot look occupied, so the hint finds no taker and its count stays at
    // 1.
    FreeRecord()->id = 9; // a display that takes nothing does not count
    GizmoHint_TriggerNearest(Hints(), player.get());
    EXPECT_EQ(tip->playedCount, 1u);
    FreeRecord()->id = 0;

    // Shown, the type's record is withdrawn, once: taken off the screen and
    // made pending again, so it may show again.
    tip->settings = -1;
    tip->hintType = TipRecord();
    gHints.current = TipRecord();
    // Both records start as done and share one name. A search by name that began at record 0 would
    // stop at the gizmo slot, so the checks below show that it is passed over.
    TipRecord()->state = kHintDone;
    FreeRecord()->state = kHintDone;
    FreeRecord()->name = TipRecord()->name; // the gizmo slot is never a type's record
    GizmoHint_TriggerNearest(Hints(), player.get());
    EXPECT_EQ(gHints.current, nullptr);
    EXPECT_EQ(TipRecord()->state, kHintPending);
    EXPECT_EQ(FreeRecord()->state, kHintDone);
    EXPECT_FALSE(tip->flags & kGizmoActive);
    // The record is put on screen again by hand. The hint became inactive with the first
    // withdrawal, so a second trigger must leave the record there.
    gHints.current = TipRecord();
    GizmoHint_TriggerNearest(Hints(), player.get());
    EXPECT_EQ(gHints.current, TipRecord());
    gHints.current = nullptr;
    EXPECT_EQ(GizmoHint_FindNearest(Hints(), player.get(), 0), nullptr);
}

TEST_F(GizmoHintTest, CompletionHidesAndOnlyResetBringsTheHintBack)
{
    GizmoHint* tip = Hint("Tip_One");
    // The lookup ignores case: "tip_one" finds "Tip_One".
    GizmoHint* found = GizmoHint_FindByName(Hints(), "tip_one");
    ASSERT_EQ(found, tip);
    GizmoHint_SetComplete(found, true);
    EXPECT_FALSE(tip->flags & kGizmoVisible);
    EXPECT_FALSE(tip->flags & kGizmoActive);
    tip->SetActive(1);
    EXPECT_FALSE(tip->flags & kGizmoActive); // complete hints cannot be activated
    // Taking completion back does not undo the hiding; visible and active return with Reset.
    GizmoHint_SetComplete(found, false);
    EXPECT_FALSE(tip->flags & (kGizmoVisible | kGizmoActive));
    tip->Reset(&world);
    EXPECT_TRUE(tip->flags & kGizmoVisible);
    EXPECT_TRUE(tip->flags & kGizmoActive);

    // Progress keeps active, visible, bit 22 and completion.
    GizmoHint_SetComplete(tip, true);
    tip->hintFlags |= kHintSaved22;
    GizmoProgress* progress = Hints()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Hints()->SaveProgress(&world, progress);
    tip->Reset(&world);
    // Cleared by hand after the save, so that its return can come from LoadProgress alone.
    tip->hintFlags &= ~kHintComplete;
    Hints()->LoadProgress(&world, progress);
    EXPECT_TRUE(tip->hintFlags & kHintComplete);
    EXPECT_TRUE(tip->hintFlags & kHintSaved22);
    EXPECT_FALSE(tip->flags & kGizmoVisible);
    // The caller owns what CreateProgress returns.
    delete progress;
}

// A DevAduz section of one hint in the given section version.
std::string HintFile(int32_t version, const Giz& record)
{
    Giz section;
    // The version is stored in one signed byte and the count of 1 in two bytes, followed by the
    // record as given. A record that is too short or too long therefore shifts everything read
    // after it.
    section.i8(static_cast<int8_t>(version)).i16(1).raw(record.bytes.data(), record.bytes.size()); // the compact header
    Giz file;
    file.i32(11).section("DevAduz", section).i32(0).u8(0);
    return file.bytes;
}

// Adds files and text to the hint fixture, for hints that come from section bytes instead of
// CreateGizmo.
class GizmoHintFileTest : public GizmoHintTest {
protected:
    // The string banks know the hints' text "say_hi"; a text they do not know is a placeholder.
    void SetUp() override
    {
        GizmoHintTest::SetUp();
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\nsay_hi All \"\" Hello\n");
        RyStringBankSetCurrent(0);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its text.
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    void TearDown() override
    {
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        GizmoHintTest::TearDown();
    }
    // Being a member, it exists before SetUp writes text.txt and until TearDown is done.
    ry::test::FileLayerRoot files_;
    GizmoHint* Read(const std::string& bytes)
    {
        LoadGizBytes(bytes);
        // The hint just read is taken from the end of the manager's list, so one test can load
        // several files in turn. The result is null if that gizmo is not a hint.
        return dynamic_cast<GizmoHint*>(Hints()->gizmos.Last());
    }
};

// The fields of versions before 7 up to the settings' neighbours.
Giz& OldHead(Giz& g) { return g.vec(1, 2, 3).f32(9.0f).i32(-4).i32(77).f32(6.0f).f32(8.0f); }

TEST_F(GizmoHintFileTest, SectionVersionsOfTheHintRecord)
{
    Giz v5;
    v5.str("hint_five");
    OldHead(v5).str("DEFAULT").str("nobody").vec(4, 5, 6).vec(7, 8, 9).str("Tip").str("say_hi").f32(2.0f).i32(1).i32(0).i32(1);
    GizmoHint* h = Read(HintFile(5, v5));
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "hint_five");
    EXPECT_EQ(h->position[2], 3.0f);
    EXPECT_EQ(h->settings, -4);
    EXPECT_EQ(h->fileValue, 77);
    EXPECT_EQ(h->hintPoint[1], 5.0f);
    EXPECT_EQ(h->radius, 2.0f);
    EXPECT_STREQ(h->typeName, "Tip");
    EXPECT_EQ(h->hintType, TipRecord());
    EXPECT_STREQ(h->textName, "say_hi");
    // The three option values do not stand in bit order: the file holds option 19, then 17, then
    // 18. Here 1, 0, 1 sets 19 and 18; in version 4 below 0, 1, 0 sets 17 alone.
    EXPECT_EQ(h->hintFlags & (kHintOption17 | kHintOption18 | kHintOption19), kHintOption19 | kHintOption18);

    // Version 4: sixteen raw bytes, no terminator needed.
    Giz v4;
    v4.raw("ABCDEFGHIJKLMNOP", 16);
    OldHead(v4).str("").str("").vec(0, 0, 0).vec(0, 0, 0).str("Unknown").str("").f32(1.0f).i32(0).i32(1).i32(0);
    h = Read(HintFile(4, v4));
    ASSERT_NE(h, nullptr);
    // The sixteenth byte gives way to the terminator, so the P is lost.
    EXPECT_STREQ(h->name, "ABCDEFGHIJKLMNO");
    // A type name the display has no record for falls back to DEFAULT, and the hint is left
    // without a type record.
    EXPECT_STREQ(h->typeName, "DEFAULT");
    EXPECT_EQ(h->hintType, nullptr);
    EXPECT_EQ(h->hintFlags & (kHintOption17 | kHintOption18 | kHintOption19), kHintOption17);

    // Version 3 has no option bits: its radius is the last field.
    Giz v3;
    // The name field has a fixed width: five letters and eleven zero bytes make sixteen.
    v3.raw("three\0\0\0\0\0\0\0\0\0\0\0", 16);
    OldHead(v3).str("").str("").vec(0, 0, 0).vec(0, 0, 0).str("Tip").str("").f32(1.5f);
    h = Read(HintFile(3, v3));
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "three");
    EXPECT_EQ(h->radius, 1.5f);
    EXPECT_EQ(h->hintFlags & (kHintOption17 | kHintOption18 | kHintOption19), 0u);
    // Checked last, so it covers all three loads.
    EXPECT_EQ(sys->errorText[0], 0);
}

TEST_F(GizmoHintFileTest, Version7ReadsBackWhatItWrote)
{
    Giz v7;
    v7.i32(5).vec(1, 2, 3).f32(1.25f).vec(4, 5, 6).f32(3.0f).f32(5.0f).str("DEFAULT").str("DEFAULT").str("Tip")
        .str("text").i32(0).i32(1).i32(1).i32(512).i32(9);
    // The name and position follow the hint's own fields in version 7. The position is therefore
    // 10, 0, 0 and not the 1, 2, 3 at the start of the record.
    v7.str("seven").vec(10, 0, 0).u8(1).u8(0).i32(0).u8(0);
    const std::string bytes = HintFile(7, v7);
    GizmoHint* h = Read(bytes);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "seven");
    EXPECT_EQ(h->position[0], 10.0f);
    EXPECT_EQ(h->settings, 512);
    EXPECT_EQ(h->requirement, 9u);
    EXPECT_EQ(h->hintFlags & (kHintOption17 | kHintOption18 | kHintOption19), kHintOption17 | kHintOption18);

    // A negative name length reads as empty and the reading goes on.
    Giz bad;
    // The -3 stands where the first string's length belongs. If the reader took a wrong number of
    // bytes for it, "Tip" and the name "bad" would not land in their fields.
    bad.i32(5).vec(1, 2, 3).f32(1.25f).vec(4, 5, 6).f32(3.0f).f32(5.0f).i8(-3).str("").str("Tip").str("")
        .i32(0).i32(0).i32(0).i32(0).i32(0);
    bad.str("bad").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    h = Read(HintFile(7, bad));
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "bad");
    EXPECT_EQ(h->hintType, TipRecord());
}
TEST_F(GizmoHintTest, TheEditorFindsAndDeletesHintsThroughTheContainersClassTable)
{
    // The containers below live in an inner block, so they are destroyed before the saved pointer
    // is put back at the end.
    LevelContainerManager* savedManager = gLevelContainerManager;
    {
        LevelContainerManager containers;
        LevelContainer level("level", nullptr);
        LevelContainer other("other", nullptr);
        // The container without hints comes first, so the walk has to pass it to reach the level.
        containers.containers.Append(&other);
        containers.containers.Append(&level);
        // Set before the managers are recreated, since the checks look for the new hint manager in
        // this container's class table.
        container = &level;
        GizmoSys_RecreateManagers(&world, sys);
        GizmoManager* hints = GizmoSys_GetManager(sys, kTypeHint);
        ASSERT_NE(hints, nullptr);
        // The table hands out EdClassManager pointers. The cast converts the manager to that type
        // first, because a base part may have a different address.
        EXPECT_EQ(LevelContainer_GetManager(&level, kHintClassId), dynamic_cast<EdClassManager*>(hints));
        EXPECT_EQ(gDevAduzHelper.managedSlot, 16);
        GizmoBase* a = GizmoManager::CreateGizmo(hints, &world, nullptr, 0, 0);
        GizmoBase* b = GizmoManager::CreateGizmo(hints, &world, nullptr, 0, 0);
        // The walk skips the container without hints and ends after the last.
        void* first = gDevAduzHelper.NextObject(nullptr, nullptr);
        EXPECT_EQ(first, a);
        EXPECT_EQ(gDevAduzHelper.NextObject(first, nullptr), b);
        EXPECT_EQ(gDevAduzHelper.NextObject(b, nullptr), nullptr);
        // With the first hint gone, the walk must start at the second.
        gDevAduzHelper.DestroyObject(a, 0, 0, nullptr);
        EXPECT_EQ(hints->gizmos.count, 1u);
        EXPECT_EQ(gDevAduzHelper.NextObject(nullptr, nullptr), b);
        // The gizmo system's end takes the manager out of the table again.
        GizmoSys_Destroy(sys);
        // Cleared so that the fixture's TearDown does not meet the destroyed system.
        sys = nullptr;
        EXPECT_EQ(LevelContainer_GetManager(&level, kHintClassId), nullptr);
        EXPECT_EQ(level.things.count, 0u);
        container = nullptr;
        // The containers are locals that die before the manager declared above them, so they leave
        // its list first.
        containers.containers.Unlink(&level);
        containers.containers.Unlink(&other);
    }
    gLevelContainerManager = savedManager;
}
// A hint the player triggers is handed to the game's hint display: a free
// record of the display takes it, and forgets it when the hint goes away.
TEST_F(GizmoHintTest, ATriggeredHintIsHandedToTheGamesHintDisplay)
{
    GizmoHint* tip = Hint("tip");
    Hints()->PostUpdate(&world, 0.1f);
    GizmoHint_TriggerNearest(Hints(), player.get());
    EXPECT_EQ(tip->playedCount, 1u);
    // Searches all the records, so the test does not depend on which free one took the hint.
    auto held = [&] {
        for (int32_t i = 0; i < gHints.count; ++i)
            if (gHints.records[i].gizmo == tip)
                return true;
        return false;
    };
    EXPECT_TRUE(held());
    GizmoManager::DeleteGizmo(Hints(), tip, 0);
    // The hint no longer exists here, so the records are compared with null and not with the old
    // pointer.
    for (int32_t i = 0; i < gHints.count; ++i)
        EXPECT_EQ(gHints.records[i].gizmo, nullptr);
}
} // namespace
