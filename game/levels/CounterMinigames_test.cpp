// The counter minigames on the level's real message lists: the defence
// lesson's ticks and its completion delay, the sports camp's waves; the rows
// reach a recording panel.

#include "game/levels/CounterMinigames.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/FightGroups.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gizmo_test;

struct Row {
    std::vector<uint16_t> ids;
    std::vector<uint8_t> ticks;
    std::vector<float> scales;
    bool tickPass;
};
std::vector<Row>* gRows = nullptr;

class CounterMinigames : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedServices_ = gCounterMinigameServices;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = 0.1f;
        gRows = &rows_;
        gCounterMinigameServices.characterId = [](const char* name) {
            return uint16_t(std::string(name) == kDefenceStudent ? 3 : std::string(name) == kCampSnake ? 9 : 4);
        };
        gCounterMinigameServices.drawRow = [](const uint16_t* ids, const uint8_t* ticks, const float* scales,
                                              int32_t count, float, int32_t, float, int32_t, bool tickPass) {
            Row r{std::vector<uint16_t>(ids, ids + count), {}, std::vector<float>(scales, scales + count), tickPass};
            if (ticks)
                r.ticks.assign(ticks, ticks + count);
            gRows->push_back(r);
        };
    }
    void TearDown() override
    {
        gCounterMinigameServices = savedServices_;
        Game_FrameTime = savedFrame_;
        gRows = nullptr;
        GizmoFixture::TearDown();
    }
    KUBOMessage* Level(const char* name)
    {
        return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), &world, name,
                                                   reinterpret_cast<uintptr_t>(&world), nullptr);
    }
    KUBOMessage* Global(const char* name)
    {
        return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
    }
    void Frame()
    {
        DefenceLesson_PlayUpdate(&world);
        rows_.clear();
        DefenceLesson_DrawHud(&world);
    }

    CounterMinigameServices savedServices_;
    float savedFrame_ = 0.0f;
    std::vector<Row> rows_;
};

TEST_F(CounterMinigames, TheDefenceRowStaysTwoSecondsAfterTheLastStudentThenEasesAway)
{
    DefenceLesson_BeginPlay(&world);
    Frame();
    ASSERT_EQ(rows_.size(), 2u) << "the icons, then the ticks";
    EXPECT_EQ(rows_[0].ids, std::vector<uint16_t>(5, 3));
    EXPECT_EQ(rows_[1].ticks, std::vector<uint8_t>(5, 0));
    for (int32_t i = 1; i <= 4; ++i)
        Level(("kidsafe" + std::to_string(i)).c_str())->value = 1.0f;
    for (int32_t f = 0; f < 30; ++f)
        Frame();
    EXPECT_EQ(gCounterMinigame.timer, kMinigameCompleteDelay) << "four of five: no countdown";
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    EXPECT_NEAR(gCounterMinigame.tickScale[0], 0.7f, 0.01f);
    EXPECT_NEAR(gCounterMinigame.iconScale[4], 0.7f, 0.05f);

    Level("kidsafe5")->value = 1.0f;
    for (int32_t f = 0; f < 19; ++f)
        Frame();
    EXPECT_GT(gCounterMinigame.timer, 0.0f);
    EXPECT_GT(gCounterMinigame.iconScale[0], 0.25f) << "still shown inside the two seconds";
    Frame();
    Frame();
    EXPECT_EQ(gCounterMinigame.timer, 0.0f) << "never below 0";
    for (int32_t f = 0; f < 80; ++f)
        Frame();
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_LT(gCounterMinigame.iconScale[i], 0.01f);
        EXPECT_LT(gCounterMinigame.tickScale[i], 0.01f);
    }
}

TEST_F(CounterMinigames, TheDefenceRowNeedsTheLessonMessage)
{
    DefenceLesson_BeginPlay(&world);
    gCounterMinigame.complete = nullptr;
    Frame();
    EXPECT_TRUE(rows_.empty());
}

TEST_F(CounterMinigames, TheCampRebuildsItsIconsPerWaveAndTicksByKind)
{
    SportsCampB_BeginPlay(&world);
    KUBOMessage* wave = Global("WaveNumber");
    KUBOMessage* setup = Global("SetupIcons");
    wave->value = 5.0f;
    SportsCampB_PlayUpdate(&world);
    EXPECT_EQ(setup->value, 1.0f) << "another wave only marks the icons set up";
    EXPECT_EQ(gCounterMinigame.iconCount, 0);

    setup->value = 0.0f;
    wave->value = 2.0f;
    SportsCampB_PlayUpdate(&world);
    EXPECT_EQ(setup->value, 1.0f);
    ASSERT_EQ(gCounterMinigame.iconCount, 11);
    Global(kCampEnemyKills)->value = 2.0f;
    Global("SnakesKilled")->value = 1.0f;
    rows_.clear();
    SportsCampB_DrawHud(&world);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[0].ids, (std::vector<uint16_t>{4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9}));
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}));

    wave->value = 0.0f;
    rows_.clear();
    SportsCampB_DrawHud(&world);
    EXPECT_TRUE(rows_.empty()) << "nothing before the first wave";
}

TEST_F(CounterMinigames, TheCampsHeroNeverTicksAndItsFamilyStartsTheDelay)
{
    SportsCampA_BeginPlay(&world);
    SportsCampA_PlayUpdate(&world);
    for (const char* member : kCampFamily)
        Global((std::string("Collect") + member).c_str())->value = 1.0f;
    SportsCampA_PlayUpdate(&world);
    EXPECT_LT(gCounterMinigame.timer, kMinigameCompleteDelay);
    rows_.clear();
    SportsCampA_DrawHud(&world);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    for (const char* member : kCampFamily)
        Global((std::string("Collect") + member).c_str())->value = 0.0f;
}

TEST(CounterMinigameRows, TheCharmLessonsRowCarriesItsCounter)
{
    const GameHandlerEntry& row = kDovanLevelHandlers[kDovanStoryLevel];
    ASSERT_STREQ(row.name, "Y1Charms");
    EXPECT_EQ(row.handlers[kSlotBeginPlay], CharmLesson_BeginPlay);
    EXPECT_EQ(row.handlers[kSlotPlayUpdate], CharmLesson_PlayUpdate);
    EXPECT_EQ(row.handlers[kSlotDrawHud], CharmLesson_DrawHud);
    EXPECT_NE(row.handlers[kSlotExit], nullptr) << "an empty exit";
}

// The pixies are the live characters of group byte 2.
TEST_F(CounterMinigames, PixiesTickAsTheirFightGroupLosesMembers)
{
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    CharacterInstance pixies[5];
    for (CharacterInstance& p : pixies)
        p.ai.spawnGroup = 2;
    gCharacterInstances = pixies;
    gCharacterCount = 5;
    PixieLesson_BeginPlay(&world);
    PixieLesson_PlayUpdate(&world);
    rows_.clear();
    PixieLesson_DrawHud(&world);
    EXPECT_TRUE(rows_.empty()) << "drawn only while its message is 1.0";
    Level("draw_pixie_icons")->value = 1.0f;
    for (int32_t i = 0; i < 3; ++i)
        pixies[i].stateFlags = kCharInUse | kCharActive;
    PixieLesson_DrawHud(&world);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(rows_[0].scales, (std::vector<float>{0.3f, 0.3f, 1.0f, 1.0f, 1.0f}));
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

} // namespace
