#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/levels/Episodes.h"
#include "game/levels/SuperCounter.h"
#include "game/app/DovanConfig.h"
#include "game/app/GameConfig.h"
#include "game/app/GameHookRecords.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameRules.h"
#include "game/app/KuboGame.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class DovanConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDovanMagic = DovanMagicSettings{};
        gSpellInterface = SpellInterfaceRecord{};
        gEpisodeCount = 3;
        for (EpisodeRecord& e : episodes_)
            e = EpisodeRecord{};
        gEpisodes = episodes_;
        game_.InstallGameConfig();
    }
    void TearDown() override
    {
        GameConfig_UnknownKeywordHook = nullptr;
        delete gGameConfigObject;
        gGameConfigObject = nullptr;
        gDovanMagic = DovanMagicSettings{};
        GameHookRecords_Reset();
        GameRuleHooks_Reset();
        gEpisodeCount = 0;
        gEpisodes = nullptr;
        GameRules_ResetDefaults();
        // The counters a load took live in the fixture's arena.
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
    }
    void Load(const char* text)
    {
        root_.Write("stuff\\game.txt", text);
        uint8_t* cursor = arena_;
        uint8_t* end = arena_ + sizeof arena_;
        GameConfig_Load("stuff\\game.txt", &cursor, &end, 0);
    }

    ry::test::FileLayerRoot root_;
    DovanGame game_;
    EpisodeRecord episodes_[kMaxEpisodes];
    alignas(16) uint8_t arena_[256] = {};
};

TEST_F(DovanConfigTest, InstallAppliesTheMagicSwitches)
{
    ASSERT_NE(gGameConfigObject, nullptr);
    EXPECT_EQ(GameConfig_UnknownKeywordHook, &DovanConfig_HandleKeyword);
    EXPECT_EQ(gDovanMagic.magicMode, 2);
    // Mode 2 turns switch 2 on at the first Apply.
    EXPECT_EQ(gDovanMagic.masterSwitches[2], 1);
    // The magic targets sparkle with switch 0, play alone with switch 1 and hold back with switch 2.
    EXPECT_EQ(gGizmoMagicSettings.sparkles, 1);
    EXPECT_EQ(gGizmoMagicSettings.speedUp, 1);
    EXPECT_EQ(gGizmoMagicSettings.holdBack, 1);
    EXPECT_FLOAT_EQ(gGizmoMagicSettings.speedMultiplier, 0.666f);
    EXPECT_FLOAT_EQ(gGizmoMagicSettings.levitationThreshold, 0.7f);
    // The locomote highlight sparkles with switch 0 and tests the reach with switch 2.
    EXPECT_EQ(gLocomoteHighlight.enabled, 1);
    EXPECT_EQ(gLocomoteHighlight.reachTest, 1);
    EXPECT_EQ(gSpellInterface.bytes[3], 1);
    // The spell-letter unit reads the same switches and the game's tuning: its glints are on,
    // auto-building allowed, the alternative control with switch 2, the aim held 0.7 s.
    EXPECT_EQ(gSpellItOptions.enabled, 1);
    EXPECT_EQ(gSpellItOptions.altMode, 1);
    EXPECT_EQ(gSpellItOptions.altMode2, 1);
    EXPECT_EQ(gSpellItOptions.altScale, 0.666f);
    EXPECT_EQ(gSpellItOptions.useLimit, 0.7f);
}

TEST_F(DovanConfigTest, GameKeywordsReachTheHandlerAndApplyRuns)
{
    // The install sets spell byte 0; cleared, the flourish keyword has its effect.
    EXPECT_EQ(gSpellInterface.bytes[0], 1);
    gSpellInterface.bytes[0] = 0;
    Load("magic_twinkles off\n"
         "magic_fireandforget off\n"
         "magichud\n"
         "wandflourish\n"
         "wandflourish_gap -1\n"
         "wandshoottarget\n"
         "die_air auto\n");
    EXPECT_EQ(gDovanMagic.masterSwitches[0], 0);
    EXPECT_EQ(gSpellItOptions.enabled, 0) << "no glints";
    EXPECT_EQ(gGizmoMagicSettings.sparkles, 0);
    EXPECT_EQ(gGizmoMagicSettings.speedUp, 0);
    EXPECT_EQ(gDovanMagic.magicHud, 1);
    EXPECT_EQ(gSpellInterface.bytes[0], 1);
    EXPECT_EQ(gDovanMagic.wandFlourish, 1);
    EXPECT_EQ(gDovanMagic.wandFlourishGap, 0.0f);
    EXPECT_EQ(gSpellInterface.bytes[1], 1);
    EXPECT_EQ(gGameConfig.dieAirMode, 2); // the file's own keywords are not handed on
}

TEST_F(DovanConfigTest, WandFlourishWhenTheByteIsSetChangesNothing)
{
    gSpellInterface.bytes[0] = 1;
    Load("wandflourish\n");
    EXPECT_EQ(gDovanMagic.wandFlourish, 0);
}

TEST_F(DovanConfigTest, HousePointsNeedAYearWordAndAnEpisodeInRange)
{
    Load("house_points year_2 ashvale:120 dunmere=-5 year_3 nothing thistledown_7\n"
         "house_points ashvale:99\n"
         "house_points year_9 ashvale:1\n"
         "house_points year_0 ashvale:1\n"
         "house_points year\n");
    EXPECT_EQ(gEpisodes[1].housePoints[0], 120);
    EXPECT_EQ(gEpisodes[1].housePoints[3], -5);
    EXPECT_EQ(gEpisodes[1].housePoints[2], 7);
    EXPECT_EQ(gEpisodes[1].housePoints[1], 0);
    for (int e : {0, 2})
        for (int h = 0; h < 4; ++h)
            EXPECT_EQ(gEpisodes[e].housePoints[h], 0) << e << " " << h;
}

} // namespace
