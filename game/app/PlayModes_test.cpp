#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameConfig.h"
#include "game/basics/GameRandom.h"
#include "game/extras/Extras.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemMarkersTestSupport_test.h"
#include "game/app/PlayModes.h"
#include "game/levels/Episodes.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include "game/app/Pause.h"
#include "game/hud/GameTimers.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The extra that switches the adaptive difficulty on, in a list of its own.
const ExtraDefinition kAdaptiveCheat{"CHEAT_ADAPTIVE_DIFFICULTY"};

// A save block over two areas, the extras answer and the play state, all
// given back.
class PlayModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedExtras_ = gExtras;
        extras_[0].definition = &kAdaptiveCheat;
        Extras_Init(extras_);
        Extras_SetOn(&kAdaptiveCheat, 1);
        ASSERT_TRUE(saveData_.allocated());
        gAreas = areas_;
        gAreaCount = 2;
        gPlayState = PlayState{};
        gAdaptive = AdaptiveDifficulty{};
        for (int i = 0; i < 2; ++i)
            savedPlayers_[i] = PlayerSlots[i];
        savedSeed_ = Game_GetRandomSeed();
    }
    void TearDown() override
    {
        gExtras = savedExtras_;
        gAreas = nullptr;
        gAreaCount = 0;
        gCurrentWorld = nullptr;
        gPlayState = PlayState{};
        gAdaptive = AdaptiveDifficulty{};
        for (int i = 0; i < 2; ++i)
            PlayerSlots[i] = savedPlayers_[i];
        Game_SetRandomSeed(savedSeed_);
    }
    uint32_t FlagsWord(int32_t area) const
    {
        uint32_t w;
        std::memcpy(&w, gSaveData.areas + 20 * area + 8, 4);
        return w;
    }

    ExtrasState savedExtras_{};
    ExtraRecord extras_[2];
    ScopedSaveData saveData_;
    AreaRecord areas_[2];
    CharacterInstance* savedPlayers_[2] = {};
    uint32_t savedSeed_ = 0;
};

TEST_F(PlayModesTest, TheHitRulesStopAtTheirLimitsAndTheDriftDoesNot)
{
    struct Case {
        int16_t level;
        float meter, delta;
        int16_t levelAfter;
        float meterAfter;
    };
    const Case cases[] = {
        {4, 1.1f, 0.1f, 4, 1.2f},   // at the top the meter keeps its value
        {-4, -0.2f, -0.1f, -4, -0.3f},
        {2, 0.9f, 0.2f, 3, 0.5f},   // a rise resets the meter
        {0, 0.1f, -0.2f, -1, 0.5f},
    };
    for (const Case& c : cases) {
        gAdaptive.level = c.level;
        gAdaptive.meter = c.meter;
        EXPECT_FLOAT_EQ(AdaptiveDifficulty_AddHit(c.delta), c.meterAfter) << c.level;
        EXPECT_EQ(gAdaptive.level, c.levelAfter) << c.level;
    }

    // A high meter held for 30 seconds raises the level even from 4.
    gAdaptive.level = 4;
    gAdaptive.meter = 0.95f;
    gAdaptive.driftTimer = 0.0f;
    int frames = 0;
    while (gAdaptive.level == 4 && frames < 2000) {
        AdaptiveDifficulty_Step(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(gAdaptive.level, 5);
    EXPECT_NEAR(frames, 1800, 2);
    EXPECT_EQ(gAdaptive.meter, 0.5f);

    // Off without the extra, or while another subsystem holds it.
    gAdaptive.meter = 0.95f;
    Extras_SetOn(&kAdaptiveCheat, 0);
    EXPECT_EQ(AdaptiveDifficulty_AddHit(0.5f), 0.95f);
    AdaptiveDifficulty_ClearUnlessCheat();
    EXPECT_EQ(gAdaptive.meter, 0.0f);
    Extras_SetOn(&kAdaptiveCheat, 1);
    gAdaptive.holdWords[1] = 1;
    EXPECT_EQ(AdaptiveDifficulty_AddHit(0.5f), 0.0f);

    AdaptiveDifficulty_Reset(0);
    EXPECT_EQ(gAdaptive.enabled, 0);
    EXPECT_EQ(gAdaptive.level, 0);
    EXPECT_EQ(gAdaptive.meter, 0.5f);
}

TEST_F(PlayModesTest, OpenedBitsAndAwardsStayInsideTheAreaEntries)
{
    AreaSave_SetOpened(1, 3);
    EXPECT_EQ(FlagsWord(1), 1u << 21);
    EXPECT_EQ(AreaSave_IsOpened(1), 1);
    AreaSave_SetOpened(1, 2); // only the low bit counts
    EXPECT_EQ(AreaSave_IsOpened(1), 0);
    const std::vector<uint8_t> before(gSaveData.block.data, gSaveData.block.data + kSaveDataBytes);
    AreaSave_SetOpened(-1, 1);
    AreaSave_SetOpened(2, 1); // past the area table
    EXPECT_EQ(std::memcmp(before.data(), gSaveData.block.data, kSaveDataBytes), 0);
    EXPECT_EQ(AreaSave_IsOpened(-1), 0);

    WorldInfo world;
    world.areaIndex = 0;
    gSaveData.areas[4] = 1;
    gSaveData.areas[5] = 1;
    AreaSave_ClearAward(&world, 1);
    EXPECT_EQ(AreaSave_GetCurrentAward(&world, 0), 1);
    EXPECT_EQ(AreaSave_GetCurrentAward(&world, 1), 0);
}

TEST_F(PlayModesTest, TheAreaEntriesAnswerAsTheAreaSaveTableWithTheSameStoryBit)
{
    AreaSaves_SetSource(&kSaveDataAreaSaves);
    EXPECT_EQ(AreaSave_IsComplete(1), 0);
    AreaSave_SetOpened(1, 1);
    EXPECT_EQ(AreaSave_IsComplete(1), 1);
    EXPECT_EQ(AreaSave_Record(1), gSaveData.areas + 20);
    EXPECT_EQ(AreaSave_BestTime(1), 0.0f) << "the entries keep no best time";
    EXPECT_EQ(AreaSave_Record(2), nullptr) << "past the area table";
    AreaSaves_SetSource(nullptr);
}

// Area 0 counts and is complete, area 1 does not count; of five levels two
// are bonus levels, and three done levels lie outside the counted area.
TEST_F(PlayModesTest, AreaCountsTakeTheCountedAreasAndTheDoneLevelsOutsideThem)
{
    areas_[0].completionByte = 1;
    gSaveData.areas[8 + 2] = 0x80; // area 0: bit 23 of its flags word
    gSaveData.areas[20 + 8 + 2] = 0x80;
    std::vector<LevelRecord> levels(5);
    const uint8_t areaOf[5] = {0, 1, 255, 1, 1};
    for (int i = 0; i < 5; ++i) {
        levels[i].areaIndex = areaOf[i];
        gSaveData.levels[12 * i + 3] = 0x40; // every level's bonus bit done
    }
    levels[0].bonusFlags = levels[3].bonusFlags = 2;
    LevelRecord* const keptLevels = gLevels;
    const int32_t keptCount = gLevelCount;
    gLevels = levels.data();
    gLevelCount = 5;

    struct Case {
        int32_t area, complete, total;
    };
    // One area alone; past the table nothing; all: 1 area + 2 bonus levels,
    // done 1 area + levels 1 and 2 (level 0 lies in the counted area; the
    // count stops at the number of bonus levels, so level 3 is not reached).
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 0}, Case{2, 0, 0}, Case{-1, 3, 3}}) {
        int32_t complete = -7, total = -7;
        AreaSave_Count(&complete, &total, c.area);
        EXPECT_EQ(complete, c.complete) << c.area;
        EXPECT_EQ(total, c.total) << c.area;
    }
    gSaveData.levels[12 * 1 + 3] = 0;
    int32_t complete = 0, total = 0;
    AreaSave_Count(&complete, &total, -1);
    EXPECT_EQ(complete, 3) << "level 3 now fills the second place";
    AreaSave_Count(nullptr, nullptr, -1);

    gLevels = keptLevels;
    gLevelCount = keptCount;
}

TEST_F(PlayModesTest, TrueHeroTargetsOnlyForTrueHeroAreasInThePlayMode)
{
    areas_[0].storyCoins = 300;
    areas_[0].freeplayCoins = 500;
    WorldInfo world;
    world.areaIndex = 0;
    world.area = &areas_[0];
    gCurrentWorld = &world;
    gSaveData.areas[4] = 1;
    struct Case {
        uint32_t flags;
        int32_t freePlay, hub;
        int32_t target;
    };
    const Case cases[] = {
        {0x80000000u, 0, 0, 300}, {0x80000000u, 1, 0, 500}, {0x80000000u | 0x20, 0, 0, 0},
        {0x80000000u | 0x2, 0, 0, 0}, {0x80000000u | 0x100, 0, 0, 300}, {0x40, 0, 0, 0}, {0x80000000u, 0, 1, 0},
    };
    for (const Case& c : cases) {
        areas_[0].flags = c.flags;
        gPlayState.freePlay = c.freePlay;
        gPlayState.hubMode = c.hub;
        int32_t flags = -1;
        EXPECT_EQ(TrueHero_GetTarget(&flags), c.target) << std::hex << c.flags;
        EXPECT_EQ(flags, 1);
    }
    EXPECT_EQ(TrueHero_GetTarget(nullptr), 0);
}

TEST_F(PlayModesTest, AChallengeDrawnForAMissingSecondPlayerTakesTheFirst)
{
    ItemMarkerPool texts; // the level's world text
    auto floating = [] {
        const float at[3] = {1.0f, 2.0f, 3.0f};
        return WorldText_AddSimple("10", at, 1.0f, at, 1.0f, 255, 255, 255, 0, 5.0f) != nullptr;
    };
    auto shown = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            n += gWorldTextPool[i].inUse ? 1 : 0;
        return n;
    };
    CharacterInstance first;
    first.stateFlags = kCharacterPlayerControlled;
    PlayerSlots[0] = &first;
    PlayerSlots[1] = nullptr;
    Game_SetRandomSeed(12345); // the first draw is 41382: player 1
    gPlayState.challengeEndSound = 1;
    ASSERT_TRUE(floating());
    Challenge_Start(2, 0);
    EXPECT_EQ(gPlayState.challengeMode, 2);
    EXPECT_EQ(gPlayState.challengePlayer, 0);
    EXPECT_EQ(gPlayState.challengeEndSound, 0);
    EXPECT_EQ(shown(), 0) << "the text floating before the challenge is gone";
    ASSERT_TRUE(floating());
    Challenge_Start(1, 1); // skipped
    EXPECT_EQ(gPlayState.challengeMode, 2);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(Game_IsPlainPlay(), 0);
}

// A challenge begins with the challenge clock the game timers run back at 0 (whatever an earlier
// challenge left on it) and its counter cleared; from then the timers count it in a challenge area.
TEST_F(PlayModesTest, BeginningAChallengeRestartsTheClockTheTimersRunAndClearsItsCounter)
{
    const GameTimerSet savedTimers = gGameTimers;
    GameTimer_Set(&gGameTimers.areaChallenge, 40.0f);
    gChallengeScreen.shownValue = 7;
    Challenge_Begin();
    EXPECT_EQ(gPlayState.challengeMode, 1);
    EXPECT_EQ(gGameTimers.areaChallenge.time, 0.0f);
    EXPECT_EQ(gChallengeScreen.shownValue, 0);
    GameTimerConditions c;
    c.levelFlags = kLevelFlagPlayerTimers;
    c.playerPresent = 1;
    c.hasArea = 1;
    c.areaFlags = kAreaFlagChallengeClock;
    c.challengeState = gPlayState.challengeMode;
    GameTimers_Step(&c, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(gGameTimers.areaChallenge.time, 0.25f);
    gGameTimers = savedTimers;
    gChallengeScreen = ChallengeScreenState{};
}

// Handing the challenge to a player eases the default camera over for 1.5 seconds.
TEST_F(PlayModesTest, SettingTheChallengePlayerBlendsTheCamera)
{
    auto camera = std::make_unique<GameCamera>();
    *camera = GameCamera{};
    camera->mode = 0;
    GameCamera* kept = gGameCamDefault;
    gGameCamDefault = camera.get();
    Challenge_SetPlayer(1);
    EXPECT_EQ(gPlayState.challengePlayer, 1);
    EXPECT_EQ(camera->blendStarted, 1);
    EXPECT_FLOAT_EQ(camera->blendDuration, 1.5f);
    EXPECT_FLOAT_EQ(camera->blendTimer, 0.0f);
    gGameCamDefault = nullptr;
    Challenge_SetPlayer(0); // no camera: only the index
    EXPECT_EQ(gPlayState.challengePlayer, 0);
    gGameCamDefault = kept;
}

TEST_F(PlayModesTest, FlagWordsAndTheVersionLabel)
{
    struct Case {
        const char* line;
        int32_t value;
    };
    const Case cases[] = {{"flag", 1}, {"flag OFF", 0}, {"flag off", 0}, {"flag on", 1}, {"flag 0", 1}};
    for (const Case& c : cases) {
        std::string text = std::string(c.line) + "\n";
        RyParser* p = RyParOpenMem("flag.txt", text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_NE(p, nullptr);
        ASSERT_GT(RyParNextLine(p), 0);
        ASSERT_GT(RyParNextWord(p), 0);
        EXPECT_EQ(Config_ReadFlag(p), c.value) << c.line;
        RyParCloseFile(p);
    }

    ry::test::FileLayerRoot root;
    std::strcpy(gVersionString, "kept");
    Version_Load("stuff\\version.txt"); // missing
    EXPECT_STREQ(gVersionString, "kept");
    root.Write("stuff\\version.txt", std::string(64, 'v') + "\nsecond\n");
    Version_Load("stuff\\version.txt"); // 64 characters: too long
    EXPECT_STREQ(gVersionString, "kept");
    root.Write("stuff\\version.txt", "Build 1.0.3\nsecond\n");
    Version_Load("stuff\\version.txt");
    EXPECT_STREQ(gVersionString, "Build 1.0.3");
    gVersionString[0] = 0;
}

} // namespace
