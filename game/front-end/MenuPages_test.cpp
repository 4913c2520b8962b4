/*
 * Tests the menu pages by calling their enter and action functions directly with hand-built input,
 * then checking the page stack, the shared gMenuPages state and the systems the pages reach. The
 * fixture gives each test its own options record and a stack with the options page open over page
 * 1. Tests that swap a global for a local object or change the language or level selection put the
 * old value back themselves, so later tests are not affected.
 */
#include "game/front-end/MenuPages.h"
#include "game/front-end/CodeEntry.h"
#include "game/front-end/ExitPage.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/progress/SaveData.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"
#include "game/levels/LevelSelection.h"
#include "gameapi/sound/SoundInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Record {
    std::vector<std::string> calls;
};
Record* gRec = nullptr;

// Points the save data at a buffer owned by the fixture, so edits stay out of whatever record was
// there before, and restores the old pointer afterwards. That matters because the buffer dies with
// the fixture.
class MenuPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRec = &rec_;
        // Cleared before and after each test, since the options copy and the one-shot flags would
        // otherwise carry over into the next.
        gMenuPages = MenuPagesState{};
        // The options record the page edits is the save data's.
        savedOptions_ = gSaveData.options;
        gSaveData.options = options_;
        pages_.Open({1, kPageOptions}); // the options over page 1
    }
    void TearDown() override
    {
        gSaveData.options = savedOptions_;
        gMenuPages = MenuPagesState{};
        gRec = nullptr;
    }
    // Leaves back false and time at zero, so a test that depends on the page's clock must set the
    // time itself.
    static MenuPageInput At(int32_t item, bool accept = false, bool left = false, bool right = false)
    {
        MenuPageInput in;
        in.item = item;
        in.accept = accept;
        in.left = left;
        in.right = right;
        return in;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : rec_.calls)
            n += c == call;
        return n;
    }
    Record rec_;
    uint8_t options_[SaveLayout::kOptionsBytes] = {};
    uint8_t* savedOptions_ = nullptr;
    // Dereferences without a check, so it may be used only while a stored record exists, which
    // SetUp arranges.
    OptionsSettings& Stored() { return *GameMenus_StoredSettings(); }
    game::test::PageStack pages_{1, 17, kPageOptions, kPageSaving, kPageGoToLevel, kPageLanguage};
};

// Every frame of the page hands the copy's volumes to the sound, before and after an edit.
TEST_F(MenuPagesTest, TheOptionsCopyIsAppliedEveryFrameAndAtOnceWhenTheLevelChanges)
{
    ry::test::SoundScope sounds{{"sfxnone"}};
    ASSERT_TRUE(sounds.ok());
    ASSERT_NE(gSoundSystem, nullptr);
    Stored().bytes[6] = 4;
    Stored().bytes[4] = 5; // the effects at half
    FrontEnd_OptionsPageEnter();
    // Three cases: another item highlighted, a step right that raises the level from 4 to 5, and
    // the level item with no key pressed.
    const MenuPageInput frames[] = {At(1), At(0, false, false, true), At(0)};
    for (const MenuPageInput& in : frames) {
        // A value the page would not produce, so the 0.5 expected below proves that this very call
        // applied the volume and not an earlier one.
        gSoundSystem->effectsVolume = -1.0f; // nothing applied yet this frame
        FrontEnd_OptionsPageActions(in);
        EXPECT_FLOAT_EQ(gSoundSystem->effectsVolume, 0.5f) << "item " << in.item;
    }
    EXPECT_EQ(gMenuPages.copy.bytes[6], 5);
}

TEST_F(MenuPagesTest, TheOptionsLevelStaysWithinZeroAndTen)
{
    Stored().bytes[6] = 0;
    FrontEnd_OptionsPageEnter();
    // Each limit is pushed against once, and the last step from 10 to 9 shows that the level still
    // moves after being held at the top.
    FrontEnd_OptionsPageActions(At(0, false, true));
    EXPECT_EQ(gMenuPages.copy.bytes[6], 0);
    gMenuPages.copy.bytes[6] = 10;
    FrontEnd_OptionsPageActions(At(0, false, false, true));
    EXPECT_EQ(gMenuPages.copy.bytes[6], 10);
    FrontEnd_OptionsPageActions(At(0, false, true));
    EXPECT_EQ(gMenuPages.copy.bytes[6], 9);
}

TEST_F(MenuPagesTest, LeavingTheOptionsPlaysBackWithoutChangesAndAcceptWithThem)
{
    Stored().bytes[6] = 5;
    FrontEnd_OptionsPageEnter();
    FrontEnd_OptionsPageActions(At(5, true)); // the leave item
    EXPECT_EQ(gMenuPages.menuSound, kSoundBack);
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1})) << "the options closed";

    // The first half closed the options, so the page is opened again over page 1, which lets the
    // enter function reload the copy.
    pages_.Open({kPageOptions});
    FrontEnd_OptionsPageEnter();
    FrontEnd_OptionsPageActions(At(1, true)); // the switch
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    // Cleared because the switch already chose the accept sound; the next check must see the one
    // chosen on leaving.
    gMenuPages.menuSound = -1;
    FrontEnd_OptionsPageActions(At(5, true));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    EXPECT_EQ(Stored().bytes[7], 1); // stored on leaving
    // Opened from elsewhere the copy is not reloaded.
    pages_.Open({17, kPageOptions});
    // The stored level now differs from the copy's 5, so a reload would show up as 2 in the check
    // below.
    Stored().bytes[6] = 2;
    FrontEnd_OptionsPageEnter();
    EXPECT_EQ(gMenuPages.copy.bytes[6], 5);
}

TEST_F(MenuPagesTest, TheLanguagePageTakesTheHighlightedLanguageAfterTenSeconds)
{
    MenuPageInput in = At(7);
    in.time = 9.9f;
    const int32_t kept = RyLangGetCurrent();
    // Starts from row 0, so that a change to row 7 can be told apart from no change at all.
    RyLangSetCurrent(RyLanguageTable[0].id);
    pages_.Open({kPageLanguage});
    LanguagePage_Actions(in);
    EXPECT_EQ(RyLangGetCurrent(), RyLanguageTable[0].id);
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1, kPageOptions, kPageLanguage}));
    // Exactly the limit, which counts as reached.
    in.time = 10.0f;
    LanguagePage_Actions(in);
    EXPECT_EQ(RyLangGetCurrent(), RyLanguageTable[7].id) << "the highlighted row's language";
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1, kPageOptions})) << "the language page closed";
    RyLangSetCurrent(kept);
}

TEST_F(MenuPagesTest, VictoryPlaysOnceAndTheCompletionMarkingRepeatsAfterFiveSeconds)
{
    ry::test::SoundScope sounds{{"sfxnone", "Victory"}};
    ASSERT_TRUE(sounds.ok());
    const LevelSelectionState keptSelection = gLevelSelection;
    MenuPageInput in;
    int marks = 0; // the frames that mark the level finished
    // Quarter-second steps are exact in floating point, so the frames at 1.5 and 5.0 meet their
    // thresholds exactly. The last frame is at 5.75.
    for (float t = 0.0f; t < 6.0f; t += 0.25f) {
        in.time = t;
        // Reset on each frame so the sum counts the frames that mark the level, rather than seeing
        // one mark many times.
        gLevelSelection.levelCompleted = 0;
        CompletionPage_Update(in);
        marks += gLevelSelection.levelCompleted;
    }
    gLevelSelection = keptSelection;
    EXPECT_EQ(sounds.Voices("Victory"), 1);
    EXPECT_EQ(marks, 4); // 5.0, 5.25, 5.5, 5.75
}

TEST_F(MenuPagesTest, TheSavingPageRequestsASaveOnlyWhenAllowedAndThenGoesOn)
{
    // The request goes to the framework's save system.
    FrameworkSave save;
    FrameworkSave* const keptSave = gFrameworkSave;
    gFrameworkSave = &save;
    save.pendingRequest = -1;
    // The engine's save core is up and idle.
    RySaveCore_pc core;
    RySaveCore* const keptCore = RySave.core;
    RySave.core = &core;
    // The first entry uses up the skip and requests nothing; the second, with the same device and
    // save state, makes the request.
    gMenuPages.saveSkip = 1;
    pages_.Open({kPageSaving});
    SavingPage_Enter();
    EXPECT_EQ(save.pendingRequest, -1) << "skipped once";
    EXPECT_EQ(gMenuPages.saveSkip, 0);
    SavingPage_Enter();
    EXPECT_EQ(save.pendingRequest, 0) << "the save asked for";
    // The save object is local, so the global must stop pointing at it before the test ends. The
    // waiting checks that follow depend on the core's busy flag instead.
    gFrameworkSave = keptSave;
    core.busy = 1; // the save runs
    SavingPage_Update();
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1, kPageOptions, kPageSaving})) << "waiting";
    core.busy = 0;
    SavingPage_Update();
    RySave.core = keptCore;
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1, kPageOptions, kPageGoToLevel}))
        << "replaced by the go-to-level page";
    // The go-to-level page without a destination closes.
    GoToLevelPage_Enter();
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{1, kPageOptions}));
    EXPECT_EQ(gMenuPages.leaveRequested, 0);
}

TEST_F(MenuPagesTest, TheRowsCarryEachPageOnce)
{
    int32_t count = 0;
    const MenuRegistration* rows = MenuPages_Rows(&count);
    ASSERT_EQ(count, 19);
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(rows[i].id);
    // Comparing the whole list catches a missing, repeated or reordered row. The index checks
    // below rely on this order: index 4 is page 6 and index 13 is page 32.
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 9, 10, 12, 16, 17, 18, 19, 32, 34, 35, 37, 38, 39}));
    EXPECT_NE(rows[2].enter, nullptr) << "the options page loads its settings";
    EXPECT_TRUE(rows[3].draw && rows[3].frame) << "the extras page draws and takes its input";
    EXPECT_EQ(rows[4].enter, &CodeEntry_Init);
    EXPECT_EQ(rows[13].frame, &ExitPage_Update);
}

} // namespace
