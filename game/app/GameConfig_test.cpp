/*
 * Writes small configuration texts into a test file root, loads them and compares the global rule
 * settings that result. Those settings are globals, so the fixture resets the rules before and
 * after each test, and the test that loads many texts also resets them between loads. A byte arena
 * in the fixture plays the permanent buffer, and its cursor shows how much memory the
 * super-counter records took. A recording hook collects the lines whose keyword the reader does
 * not know.
 */
#include "game/chartypes/CharList.h"
#include "game/levels/SuperCounter.h"
#include "game/app/GameConfig.h"
#include "game/app/GameRules.h"
#include "game/levels/AreaTable.h"
#include "game/sound/MusicListTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gUnknown;
// The hook runs with the keyword already read, so that word comes from RyParWordText and only the
// words after it from RyParReadWord. They are rejoined with single spaces, so the comparison does
// not depend on the line's spacing.
void RecordingUnknown(RyParser* parser)
{
    char word[64];
    RyParWordText(parser, word, sizeof word);
    std::string line = word;
    while (RyParReadWord(parser, word, sizeof word))
        line += std::string(" ") + word;
    gUnknown.push_back(line);
}

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameRules_ResetDefaults();
        gUnknown.clear();
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
        cursor_ = arena_;
        end_ = arena_ + sizeof arena_;
    }
    void TearDown() override
    {
        GameConfig_UnknownKeywordHook = nullptr;
        GameRules_ResetDefaults();
        // These globals may point into the fixture's arena or at a test's local records, which end
        // with the test, so the pointers must not outlive it.
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
        gCharList = nullptr;
        gCharListCount = 0;
    }
    // Rewinds the cursor but leaves end_ alone, so a test can shrink the arena first and then
    // load. The rules are not reset here; a test that loads several texts does that itself.
    void Load(const std::string& text)
    {
        root_.Write("stuff\\game.txt", text);
        cursor_ = arena_;
        GameConfig_Load("stuff\\game.txt", &cursor_, &end_, 48);
    }

    ry::test::FileLayerRoot root_;
    // Room for the 48 records Load asks for plus 1024 spare bytes, so the record limit is reached
    // before the memory runs out. With 16-byte alignment, aligning the cursor to 4 moves nothing
    // and the first record starts exactly at arena_.
    alignas(16) uint8_t arena_[48 * sizeof(SuperCounterRecord) + 1024] = {};
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
};

TEST_F(GameConfigTest, SubKeywordLinesAndFlagsThatConsumeTheirWord)
{
    Load("die_air off speed 3\n"
         "walljump checksurfacetype slidespeed 7\n"
         "hearts display max 9 extramax -3\n"
         "levelname all normal\n"
         "targeting rot_time -2\n"
         "buck_clearance -0.4 ; a comment\n"
         "\n"
         "punch_gap 0.5\n"
         "stun_time 0\n"
         "fadetype_ingame spinwipe\n"
         "fadetype_areachange nosuchfade\n");
    const GameConfigValues& c = gGameConfig;
    EXPECT_EQ(c.dieAirMode, 0);
    EXPECT_EQ(c.dieAirSpeed, 3.0f);
    EXPECT_EQ(c.wallJumpCheckSurface, 1);
    EXPECT_EQ(c.wallJumpSlideSpeed, 0.0f); // the flag took "slidespeed"
    EXPECT_EQ(c.heartsDisplay, 1);
    EXPECT_EQ(c.heartsMax, 4); // "max" went with "display"; 9 is no sub-keyword
    EXPECT_EQ(c.heartsExtraMax, 1);
    // "all" ends its line, so the "normal" after it cannot narrow the mask; -1 has every bit set.
    EXPECT_EQ(c.levelNameMask, -1);
    // The sign is dropped: -2 is read as 2, and the clearance of -0.4 below as 0.4.
    EXPECT_EQ(gTargetingSettings.rotateTime, 2.0f);
    EXPECT_FLOAT_EQ(c.buckClearance, 0.4f);
    EXPECT_EQ(gFightSettings.punchGapObjects, 0.5f);
    EXPECT_EQ(gFightSettings.punchGapCharacters, 0.5f);
    // A time of 0 is not taken over; the setting reads 5.
    EXPECT_EQ(gFightSettings.stunTime, 5.0f);
    EXPECT_EQ(c.fadeTypeInGame, 4);
    EXPECT_EQ(c.fadeTypeAreaChange, 0);
}

TEST_F(GameConfigTest, ValueRowsOfTheTable)
{
    // Each row reads its setting back as an integer, so fractions are multiplied by 10 before the
    // cast cuts them: -3.5 is compared as -35. Mode and streaks share one number the same way,
    // mode 2 with streaks 0 giving 20. The readers capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char* line;
        int32_t (*read)();
        int32_t expected;
    };
    const Case cases[] = {
        {"die_air no_gravity_chance 250", [] { return (int32_t)gGameConfig.dieAirNoGravityChance; }, 100},
        {"die_air no_gravity_chance 0", [] { return (int32_t)gGameConfig.dieAirNoGravityChance; }, 0},
        {"die_air", [] { return gGameConfig.dieAirMode; }, 1},
        {"die_air auto no_streaks", [] { return gGameConfig.dieAirMode * 10 + gGameConfig.dieAirStreaks; }, 20},
        {"levelname normal user", [] { return gGameConfig.levelNameMask; }, 5},
        {"hearts max 0", [] { return gGameConfig.heartsMax; }, 1},
        {"punch_gap -1", [] { return (int32_t)(gFightSettings.punchGapObjects * 10); }, 3},
        {"adaptive_difficulty off", [] { return (int32_t)gGameConfig.adaptiveDifficulty; }, 0},
        {"allowcutskip", [] { return (int32_t)gGameConfig.allowCutSkip; }, 1},
        {"allowcutskip maybe", [] { return (int32_t)gGameConfig.allowCutSkip; }, 1},
        {"dof_disable_cutonly", [] { return gGameConfig.depthOfFieldMode; }, 1},
        {"default_tiedup_locator 16", [] { return gGameConfig.tiedUpLocator; }, -1},
        {"default_pants_locator 12", [] { return gGameConfig.pantsLocator; }, 12},
        {"shooting do_los_checks off", [] { return (int32_t)gShootingSettings.lineOfSight; }, 0},
        {"items special_cycles_items", [] { return (int32_t)gItemSettings.specialCyclesItems; }, 1},
        {"lunge gravity -3.5", [] { return (int32_t)(gGameConfig.lungeGravity * 10); }, -35},
        {"high_jump_height bad", [] { return (int32_t)gGameConfig.highJumpHeight; }, 0},
    };
    for (const Case& c : cases) {
        // Without the reset a row could pass on what the row before it set, as with the two
        // allowcutskip rows that both expect 1.
        GameRules_ResetDefaults();
        Load(std::string(c.line) + "\n");
        EXPECT_EQ(c.read(), c.expected) << c.line;
    }
}

TEST_F(GameConfigTest, MusicLooksUpThreeKindsAndNamesResolveThroughTheCharacterList)
{
    CharListEntry chars[3];
    RyStrNCpy(chars[0].name, "Hero", sizeof chars[0].name);
    RyStrNCpy(chars[1].name, "Friend", sizeof chars[1].name);
    RyStrNCpy(chars[2].name, "Cart", sizeof chars[2].name);
    chars[2].kindFlags = 0x2000;
    chars[1].awkwardLocator = 3;
    gCharList = chars;
    gCharListCount = 3;
    const CurrentMusicList music("ALBUM level\nQUIET Theme_A\nACTION Theme_A\nNOMUSIC Theme_A\nQUIET Other\n");
    Load("music Theme_A\n"
         "builder players friend nobody\n"
         "awkward_locator 7\n"
         "awkward_wand_locator 99\n");
    // Each of the three kinds finds its own track of the name.
    const uint32_t kinds[3] = {1, 2, 32};
    for (int k = 0; k < 3; ++k) {
        const int32_t track = music.Find(kinds[k], "Theme_A");
        ASSERT_GE(track, 0) << k;
        EXPECT_EQ(gGameConfig.defaultMusic[k].current, track) << k;
        EXPECT_EQ(gGameConfig.defaultMusic[k].copy, track) << k;
    }
    // A matching name alone must not be enough: the first and third kinds have to end on different
    // tracks.
    EXPECT_NE(gGameConfig.defaultMusic[0].current, gGameConfig.defaultMusic[2].current);
    // The lower-case name still finds entry 1, and the unknown name shows as 0xFFFF.
    EXPECT_EQ(gGameConfig.builderPlayers[0], 1);
    EXPECT_EQ(gGameConfig.builderPlayers[1], 0xFFFF);
    EXPECT_EQ(chars[0].awkwardLocator, 7);
    EXPECT_EQ(chars[1].awkwardLocator, 3); // already set
    EXPECT_EQ(chars[2].awkwardLocator, 255); // a vehicle
}

TEST_F(GameConfigTest, SuperCounterBlocksAndTheFortyNinth)
{
    GameConfig_UnknownKeywordHook = RecordingUnknown;
    // A pickup entry is kept when its area is known.
    AreaRecord area;
    RyStrNCpy(area.name, "Yard", sizeof area.name);
    gAreas = &area;
    gAreaCount = 1;
    std::string text = "supercounter_start\nsupercounter_end\n"; // no entry: the record is reused
    text += "supercounter_start\npickup stud in_area nowhere\nsupercounter_end\n"; // reused as well
    for (int i = 0; i < 48; ++i)
        text += "supercounter_start\nid " + std::to_string(i) + "\npickup stud in_area yard\nsupercounter_end\n";
    text += "supercounter_start\nentry one\ndie_air auto\nsupercounter_end\n";
    Load(text);
    ASSERT_NE(gSuperCounters, nullptr);
    EXPECT_EQ(gSuperCounterCount, 48);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gSuperCounters), arena_);
    EXPECT_EQ(cursor_, arena_ + 48 * sizeof(SuperCounterRecord));
    for (int i = 0; i < 48; ++i) {
        EXPECT_EQ(gSuperCounters[i].entryCount, 1) << i;
        // The ids line up with the indices from 0 only if the two blocks without a kept entry used
        // up no record.
        EXPECT_EQ(gSuperCounters[i].saveId, i) << i;
        EXPECT_EQ(gSuperCounters[i].entries[0].area, 0) << i;
        EXPECT_EQ(gSuperCounters[i].flags & kSuperCounterConfigured, kSuperCounterConfigured) << i;
    }
    // The 49th block's lines were read as keywords.
    EXPECT_EQ(gGameConfig.dieAirMode, 2);
    // The reader knows supercounter_start and die_air even with all records used, so just the
    // other two lines of the block reach the hook.
    ASSERT_EQ(gUnknown.size(), 2u);
    EXPECT_EQ(gUnknown[0], "entry one");
    EXPECT_EQ(gUnknown[1], "supercounter_end");
    // TearDown does not clear the area globals, and area is a local of this test.
    gAreas = nullptr;
    gAreaCount = 0;
}

TEST_F(GameConfigTest, MissingFileChangesNothingAndAFullArenaTakesNoRecords)
{
    SuperCounterRecord kept[2];
    gSuperCounters = kept;
    gSuperCounterCount = 2;
    GameConfig_Load("stuff\\nothere.txt", &cursor_, &end_, 48);
    EXPECT_EQ(gSuperCounters, kept);
    EXPECT_EQ(cursor_, arena_);

    // 64 bytes cannot hold 48 records, so the cursor must stay put and the array becomes null with
    // count 0, replacing the kept one. The ordinary keywords must still be read.
    end_ = arena_ + 64;
    Load("die_air auto\n");
    EXPECT_EQ(gSuperCounters, nullptr);
    EXPECT_EQ(gSuperCounterCount, 0);
    EXPECT_EQ(cursor_, arena_);
    EXPECT_EQ(gGameConfig.dieAirMode, 2);
}

} // namespace
