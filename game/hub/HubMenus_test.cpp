#include "game/hub/HubMenus.h"

#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Record {
    std::vector<std::string> calls;
    int32_t below = -1;
    bool story = false;
    bool done = false;
};
Record* gRec = nullptr;

class HubMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gHubMenuServices;
        gRec = &rec_;
        gHubMenuOptions = HubMenuOptions{};
        HubMenuServices s{};
        s.playSound = [](int32_t id) { gRec->calls.push_back("sound " + std::to_string(id)); };
        s.menuBelow = [] { return gRec->below; };
        s.pop = [] { gRec->calls.push_back("pop"); };
        s.push = [](int32_t id) { gRec->calls.push_back("push " + std::to_string(id)); };
        s.storyCompleted = [] { return gRec->story; };
        s.levelDone = [] { return gRec->done; };
        gHubMenuServices = s;
    }
    void TearDown() override
    {
        gHubMenuServices = saved_;
        gHubMenuOptions = HubMenuOptions{};
        gRec = nullptr;
    }
    HubMenuServices saved_;
    Record rec_;
};

TEST_F(HubMenusTest, WithTwoPlayersUpFromOneAndDownFromTheOtherMovesUp)
{
    HubMenuPad pads[2];
    pads[0].present = pads[1].present = true;
    pads[0].down = true;
    pads[1].up = true;
    EXPECT_EQ(HubMenus_Direction(pads), -1);
    pads[1].present = false; // an absent player's buttons do not count
    EXPECT_EQ(HubMenus_Direction(pads), 1);

    rec_.story = true;
    LevelOptions_Enter();
    EXPECT_EQ(gHubMenuOptions.option, 1);
    pads[1].present = true;
    LevelOptions_Update(pads, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 68"}));
}

TEST_F(HubMenusTest, BackingOutReturnsAtOnceToTheEpisodeMenuAndElsewhereClosesLaterWithASecondBackSound)
{
    HubMenuPad back[2];
    back[0].present = true;
    back[0].back = true;
    const HubMenuPad none[2] = {{true}, {}};
    rec_.below = kMenuEpisodeList;
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70", "pop"}));

    rec_.calls.clear();
    rec_.below = 17; // opened from the shop
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70"}));
    for (int i = 0; i < 5; ++i)
        LevelOptions_Update(none, 0.1f, false); // 0.5 s
    EXPECT_EQ(rec_.calls.size(), 1u);
    LevelOptions_Update(none, 0.1f, false); // 0.6 s
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70", "sound 70", "pop"}));
}

TEST_F(HubMenusTest, StoryOnlyAreasShowOneOptionAndFreePlayIsDimmedUntilTheStoryIsDone)
{
    const char* lines[3];
    int32_t alpha[3];
    gHubMenuServices.areaFlags = [] { return kAreaStoryOnly; };
    EXPECT_EQ(LevelOptions_Lines(lines, alpha, false, false), 1);
    HubMenuPad down[2];
    down[0].present = down[0].down = true;
    LevelOptions_Enter();
    LevelOptions_Update(down, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);

    gHubMenuServices.areaFlags = [] { return 0u; };
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, false), 2);
    EXPECT_STREQ(lines[0], "STORY");
    EXPECT_EQ(alpha[1], 0x20);
    LevelOptions_Update(down, 0.1f, false); // refused while dimmed
    EXPECT_EQ(gHubMenuOptions.option, 0);
    rec_.done = true; // the door variant goes by the level's own mark
    LevelOptions_Update(down, 0.1f, true);
    EXPECT_EQ(gHubMenuOptions.option, 1);
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, true), 2);
    EXPECT_EQ(alpha[1], 0x80);
}

TEST_F(HubMenusTest, ABuilderDoorWithNoProgressShowsOnlyPlayBonus)
{
    const char* lines[3];
    ASSERT_EQ(BuilderDoor_Lines(lines), 1);
    EXPECT_STREQ(lines[0], "PLAY_BONUS");
    rec_.done = true;
    gHubMenuServices.firstTutorialStepSet = [] { return true; };
    gHubMenuServices.tutorialOffered = [] { return true; };
    ASSERT_EQ(BuilderDoor_Lines(lines), 3);
    EXPECT_STREQ(lines[0], "REPLAY_BONUS");
    EXPECT_STREQ(lines[1], "BUILDLEVEL");
    EXPECT_STREQ(lines[2], "BUILDTUTORIAL");
}

TEST_F(HubMenusTest, AStoryLevelOfAnEpisodeWithAnIntroductionStartsTheIntroductionFirst)
{
    static LevelRecord level, intro;
    static const LevelRecord* next = nullptr;
    static const LevelRecord* continued = nullptr;
    next = continued = nullptr;
    gHubMenuServices.introductionLevel = [](const LevelRecord*) -> const LevelRecord* { return &intro; };
    gHubMenuServices.setNextLevel = [](const LevelRecord* l) { next = l; };
    gHubMenuServices.setContinueLevel = [](const LevelRecord* l) { continued = l; };
    HubMenus_StartStoryLevel(&level);
    EXPECT_EQ(next, &intro);
    EXPECT_EQ(continued, &level);
    gHubMenuServices.freePlay = [] { return true; };
    HubMenus_StartStoryLevel(&level);
    EXPECT_EQ(next, &level);
}

} // namespace
