/*
 * Drives the extras page through its real update and line building, with the game's globals
 * replaced for each test. The fixture saves those globals, installs a small text table, one area
 * and a private save block, and puts the globals back afterwards. Press turns a list row into a
 * page line, runs one update and returns the sound it played, which is how the tests tell
 * accepted, refused and ignored input apart. The second test checks text, colour and opacity of
 * the built lines without drawing them.
 */
#include "game/extras/ExtrasMenu.h"

#include "game/characters/Players.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/front-end/PausePage.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/extras/Extras.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "gameapi/gui/MenuText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The input of the next frame; Press fills it and Update copies it into a menu level.
MenuPageInput gInput;

// The game's list over a save block of the test's own, one area, a text table
// with the menu's words, and the page's input and pop recorded.
struct ExtrasMenuTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(save.allocated());
        savedExtras = gExtras;
        savedAreas = gAreas, savedAreaCount = gAreaCount, savedLevelCount = gLevelCount;
        savedBonus = gBonusAreaFlag, savedArea = gCurrentAreaIndex;
        savedPages = gMenuPages;
        savedTable = gKuboapiText.table, savedCount = gKuboapiText.count;
        // Gives each id a non-null text, so only the five words set below differ from empty.
        for (auto& t : texts)
            t = "";
        texts[kExtrasTextOn] = "on";
        texts[kExtrasTextOff] = "off";
        texts[kExtrasTextBrick] = "brick";
        texts[kExtrasTextBrickMissing] = "missing";
        texts[kExtrasTextBrickFound] = "found";
        gKuboapiText.table = texts;
        gKuboapiText.count = kTexts;
        Extras_Init(Extras_GameList());
        gAreas = areas;
        gAreaCount = 1;
        gLevelCount = 0;
        gBonusAreaFlag = 0;
        gCurrentAreaIndex = 0;
        gMenuPages = MenuPagesState{};
        pages_.Open({kPagePause, kPageExtras});
        gInput = MenuPageInput{};
    }
    void TearDown() override
    {
        gExtras = savedExtras;
        gAreas = savedAreas, gAreaCount = savedAreaCount, gLevelCount = savedLevelCount;
        gBonusAreaFlag = savedBonus, gCurrentAreaIndex = savedArea;
        gMenuPages = savedPages;
        gKuboapiText.table = savedTable, gKuboapiText.count = savedCount;
    }
    // Presses accept (or back) on the line of the row.
    int32_t Press(int32_t row, bool back = false)
    {
        // The page takes a line index, not a list row, so the row is looked up among the shown
        // ones.
        int32_t rows[64];
        const int32_t n = ExtrasMenu_Rows(rows, 64);
        gInput = MenuPageInput{};
        // Stays -1 when the row isn't shown, so Press(-1) stands for accept with no line selected.
        gInput.item = -1;
        for (int32_t i = 0; i < n; ++i)
            if (rows[i] == row)
                gInput.item = i;
        gInput.accept = !back;
        gInput.back = back;
        // No sound has this value here, so a returned -1 means that the page played none.
        gMenuPages.menuSound = -1;
        Update();
        return gMenuPages.menuSound;
    }
    // A frame of the page with the input on its stack level, as the stack's input step leaves it.
    static void Update()
    {
        // A new level for every frame, so nothing carries over from one press to the next.
        MenuState level{};
        // An item of -1 is stored as 65535, and the page's own cast to int16_t makes it -1 again.
        level.items[1] = uint16_t(gInput.item);
        level.outputs[12] = gInput.accept ? 1 : 0;
        level.outputs[13] = gInput.back ? 1 : 0;
        ExtrasMenu_Update(&level);
    }
    // Covers the highest text id the page uses, 112.
    static constexpr int32_t kTexts = 120;
    const char* texts[kTexts] = {};
    ScopedSaveData save;
    AreaRecord areas[1];
    ExtrasState savedExtras;
    AreaRecord* savedAreas = nullptr;
    int32_t savedAreaCount = 0, savedLevelCount = 0, savedBonus = 0, savedArea = -1;
    MenuPagesState savedPages;
    game::test::PageStack pages_{kPagePause, kPageExtras};
    const char** savedTable = nullptr;
    int32_t savedCount = 0;
};

} // namespace

TEST_F(ExtrasMenuTest, AcceptTogglesOnlyWhatMayBeSwitched)
{
    const int32_t silhouettes = Extras_FindByName("CHEAT_SILHOUETTES");
    EXPECT_EQ(Press(silhouettes), kSoundRefused) << "locked";
    EXPECT_EQ(gExtras.list[silhouettes].on, 0);

    // The 0 leaves the brick marks alone; unlocking by itself is enough to allow the switch.
    Extras_Unlock(silhouettes, 0);
    EXPECT_EQ(Press(silhouettes), kSoundAccept);
    EXPECT_EQ(gExtras.list[silhouettes].on, 1);
    // The on byte alone would not show this: the mask must have been recomputed too.
    EXPECT_EQ(Extras_MaskFlags(0x1, 0), 0x1u);
    EXPECT_EQ(Press(silhouettes), kSoundAccept);
    EXPECT_EQ(gExtras.mask, 0u);

    // A score extra is refused in a bonus area, even unlocked.
    const int32_t scorex2 = Extras_FindByName("CHEAT_SCOREX2");
    Extras_Unlock(scorex2, 0);
    // The current area now counts as a bonus area, so the refusal comes from the block and not
    // from a missing unlock.
    gBonusAreaFlag = 1;
    EXPECT_EQ(Press(scorex2), kSoundRefused);
    EXPECT_EQ(gExtras.list[scorex2].on, 0);
    gBonusAreaFlag = 0;
    EXPECT_EQ(Press(scorex2), kSoundAccept);
    // Shows that the extra takes effect as well as being marked on: 1 times 2.
    EXPECT_EQ(Extras_ScoreMultiplier(1), 2u);

    // An always-available extra needs no unlocking.
    const ExtraDefinition always{"CHEAT_ALWAYS", "Always", kExtraAlwaysAvailable};
    const int32_t disguises = Extras_FindByName("CHEAT_DISGUISES");
    gExtras.list[disguises].definition = &always;
    // This row was never unlocked in the save block, so only the flag in its definition can let it
    // through.
    EXPECT_EQ(Press(disguises), kSoundAccept);
    EXPECT_EQ(gExtras.list[disguises].on, 1);

    // No line selected: refused; nothing pressed: nothing happens.
    EXPECT_EQ(Press(-1), kSoundRefused);
    gInput = MenuPageInput{};
    gMenuPages.menuSound = -1;
    Update();
    // Still the preset value: without accept or back the page returns before it plays a sound.
    EXPECT_EQ(gMenuPages.menuSound, -1);

    EXPECT_EQ(Press(silhouettes, true), kSoundBack);
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kPagePause})) << "the extras page closed";
}

TEST_F(ExtrasMenuTest, LinesSayWhatEachExtraNeedsAndFadeAwayFromTheCentre)
{
    EXPECT_STREQ(gExtras.list[0].definition->displayText, "CHEAT_SILHOUETTES") << "no bank text: the key";
    const int32_t icerink = Extras_FindByName("CHEAT_ICERINK");
    const int32_t disguises = Extras_FindByName("CHEAT_DISGUISES");
    const int32_t scorex2 = Extras_FindByName("CHEAT_SCOREX2");
    gAreaCount = 2;
    Extras_LinkArea(icerink, 0);   // brick number 0
    Extras_LinkArea(disguises, 1); // brick number 1
    Extras_Unlock(0, 0);
    Extras_Unlock(scorex2, 0);
    // The second area's brick is found.
    gSaveData.block.SetU32(SaveLayout::kAreas + SaveLayout::kAreaEntryBytes + 8, 0x200);

    ExtrasMenuLine lines[64];
    ASSERT_EQ(ExtrasMenu_Lines(lines, 64, 1, 0), gExtras.count) << "no extra of this list is hidden";
    EXPECT_EQ(std::string(lines[0].text), "CHEAT_SILHOUETTES: off");
    EXPECT_EQ(lines[0].alpha, 128);
    EXPECT_EQ(lines[0].colour[0], gMenuText.normal[0]);
    EXPECT_EQ(std::string(lines[1].text), "brick 1: missing");
    // A locked line has half opacity: 0.5 of 128 is 64, with no fade at the centre.
    EXPECT_EQ(lines[1].alpha, 64);
    EXPECT_EQ(lines[1].y, 0.0f);
    EXPECT_EQ(lines[1].colour[0], 223);
    EXPECT_EQ(lines[1].colour[1], 63);
    EXPECT_EQ(std::string(lines[2].text), "CHEAT_DISGUISES: found");
    EXPECT_EQ(lines[2].alpha, 64);
    // Two lines away the fade has begun; past 0.6 nothing shows.
    EXPECT_EQ(std::string(lines[3].text), "CHEAT_CARROTWANDS: found") << "no brick counts as found";
    // Two lines are 0.21328 away, 0.06328 into a fade 0.45 long, which leaves about 0.86 of the
    // locked line's 64, or 55.
    EXPECT_NEAR(lines[3].alpha, 55, 1);
    // Six lines away is 0.63984, past the end of the fade.
    EXPECT_EQ(lines[7].alpha, 0);

    // An unlocked score extra is dimmed where score extras are blocked.
    EXPECT_EQ(ExtrasMenu_Lines(lines, 64, scorex2, 0), gExtras.count);
    EXPECT_EQ(lines[scorex2].alpha, 128);
    gBonusAreaFlag = 1;
    ExtrasMenu_Lines(lines, 64, scorex2, 0);
    EXPECT_EQ(std::string(lines[scorex2].text), "CHEAT_SCOREX2: off");
    // The text still reads as available while the opacity halves from 128 to 64.
    EXPECT_EQ(lines[scorex2].alpha, 64);
}
